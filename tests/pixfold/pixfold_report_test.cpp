// pixfold's report() in-process, for the faults no run reaches today: one that its table has
// no row for, for the file it is about, says which fault it is and that file's name.
#include <gtest/gtest.h>

#define main pixfold_main
// The program's own source, for report() and its table, which live in its unnamed namespace.
#include "pixfold/pixfold.cpp"  // NOLINT(bugprone-suspicious-include)
#undef main

namespace {

TEST(PixfoldReport, AFaultWithNoRowForItsFileIsNamedWithTheFile)
{
    struct Case {
        Subject subject;
        Fault fault;
        const char* says;
    };
    const Case cases[] = {
        {Subject::picture, Fault::short_cell,
         "\npixfold: ``in.ppm'' unexpected fault: short_cell!\a\n"},
        {Subject::align_file, Fault::pixels,
         "\npixfold: ``in.ppm'' unexpected fault: pixels!\a\n"},
        {Subject::palette_file, static_cast<Fault>(99),
         "\npixfold: ``in.ppm'' unexpected fault: unknown fault!\a\n"},
        {Subject::old_cell, Fault::short_cell,
         "\npixfold: pixel read error!\a\n\npixfold: ``in.ppm'' convert error!\a\n"},
        {Subject::picture, Fault::close, ""},  // a row that says nothing is a row
    };
    const Options options{};
    set_program_name("pixfold");
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(report(c.subject, c.fault, "in.ppm", options), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.says) << fault_name(c.fault);
    }
    set_program_name(nullptr);
}

}  // namespace
