// pixset's report() in-process, for the faults no run reaches today: one that its table has no
// row for says which fault it is and the file's name (the set's where the failure names none),
// after the set's line where it has one.
#include <gtest/gtest.h>

#define main pixset_main
// The program's own source, for report() and its table, which live in its unnamed namespace.
#include "pixset/pixset.cpp"  // NOLINT(bugprone-suspicious-include)
#undef main

namespace {

TEST(PixsetReport, AFaultWithNoRowIsNamedWithTheFile)
{
    struct Case {
        Fault fault;
        SetFailure failure;
        const char* says;
    };
    const Case cases[] = {
        {Fault::stdin_twice, {"a.cel", 0, 0, 0},
         "\npixset: ``a.cel'' unexpected fault: stdin_twice!\a\n"},
        {Fault::short_cell, {"a.cel", 12, 0, 0},
         "\npixset: doll.cnf line 12: ``a.cel'' unexpected fault: short_cell!\a\n"},
        {static_cast<Fault>(99), {nullptr, 0, 0, 0},
         "\npixset: ``doll.cnf'' unexpected fault: unknown fault!\a\n"},
        {Fault::pixels, {"a.cel", 12, 0, 0},
         "\npixset: doll.cnf line 12: ``a.cel'' pixel read error!\a\n"},
    };
    set_program_name("pixset");
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(report(c.fault, c.failure, "doll.cnf"), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says) << fault_name(c.fault);
    }
    set_program_name(nullptr);
}

}  // namespace
