// pixspill's report() in-process, for the faults no run reaches today: one that its table has
// no row for says which fault it is and the input's name.
#include <gtest/gtest.h>

#define main pixspill_main
// The program's own source, for report() and its table, which live in its unnamed namespace.
#include "pixspill/pixspill.cpp"  // NOLINT(bugprone-suspicious-include)
#undef main

namespace {

TEST(PixspillReport, AFaultWithNoRowIsNamedWithTheInput)
{
    struct Case {
        Fault fault;
        const char* says;
    };
    const Case cases[] = {
        {Fault::too_many_colors, "\npixspill: ``in.cel'' unexpected fault: too_many_colors!\a\n"},
        {static_cast<Fault>(99), "\npixspill: ``in.cel'' unexpected fault: unknown fault!\a\n"},
        {Fault::open, "\npixspill: ``in.cel'' open error!\a\n"},
        {Fault::close, ""},  // a row that says nothing is a row
    };
    const Options options{};
    set_program_name("pixspill");
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(report(c.fault, "in.cel", options), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says) << fault_name(c.fault);
    }
    set_program_name(nullptr);
}

}  // namespace
