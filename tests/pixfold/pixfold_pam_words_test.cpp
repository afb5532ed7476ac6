// Every PAM header gives its own words whole: a NUL byte is no end of a word, and MAXVAL comes
// from the PAM header itself, never from a format line before it.
#include <gtest/gtest.h>

#include "pixfold_fixtures.h"

using namespace fold;

namespace {

const std::vector<std::string> keep{"-k", "-"};
const std::string header_error = message("``*stdin*'' ppm header read error!");

std::string nul(const std::string& before, const std::string& after)
{
    return before + std::string(1, '\0') + after;
}

TEST(PixfoldPamWords, ANulInAWordFailsTheHeader)
{
    const std::string w = "WIDTH 1\n";
    const std::string h = "HEIGHT 1\n";
    const std::string d = "DEPTH 3\n";
    const std::string m = "MAXVAL 255\n";
    const std::string end = "ENDHDR\n";
    const std::string pixel = rgb_bytes({{5, 5, 5}});
    std::vector<Case> cases;
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"in a number's word", "P7\n" + nul("WIDTH", "zz 1\n") + h + d + m + end},
        {"after a word", "P7\n" + w + h + nul("DEPTH", " 3\n") + m + end},
        {"after a number", "P7\n" + nul("WIDTH 1", "\n") + h + d + m + end},
        {"in the tuple type", "P7\n" + w + h + d + m + nul("TUPLTYPE RGB", "CMYK\n") + end},
        {"after the tuple type", "P7\n" + w + h + d + m + nul("TUPLTYPE RGB", "\n") + end},
        {"in ENDHDR's line", "P7\n" + w + h + d + m + nul("ENDHDR", "x\n")},
        {"after ENDHDR", "P7\n" + w + h + d + m + nul("ENDHDR", "\n")},
    };
    for (const auto& b : bad)
        cases.push_back({b.first, keep, b.second + pixel, "", header_error, 255});
    // A comment is no word: its text, NUL and all, changes nothing.
    cases.push_back({"in a comment", keep, "P7\n" + nul("# a", "b\n") + w + h + d + m + end + pixel,
                     cel8(1, 1, {0}) + kcf24({{5, 5, 5}}), "", 0});
    run_cases(cases);
}

// A PBM format line sets maxval 1 for the PBM numbers that would follow it; a PAM header after
// it still needs a MAXVAL of its own.
TEST(PixfoldPamWords, MaxvalComesFromThePamHeaderAlone)
{
    const std::string pam = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\n";
    const std::string grey = bytes({0, 1});
    run_cases({
        {"P1 before", keep, "P1\n" + pam + "ENDHDR\n" + grey, "", header_error, 255},
        {"P4 before", keep, "P4\n" + pam + "ENDHDR\n" + grey, "", header_error, 255},
        {"P1 before, MAXVAL given", keep, "P1\n" + pam + "MAXVAL 1\nENDHDR\n" + grey,
         cel8(2, 1, {0, 1}) + kcf24({{0, 0, 0}, {255, 255, 255}}), "", 0},
    });
}

}  // namespace
