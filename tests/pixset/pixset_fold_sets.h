// The sets pixset -u's tests fold: the doll and a set of every kind a set mixes, for the round
// trip of an untouched export, and a small set that edits are made in.
#ifndef TESTS_PIXSET_FOLD_SETS_H
#define TESTS_PIXSET_FOLD_SETS_H

#include <string>
#include <vector>

#include "kiss_bytes.h"
#include "program_cases.h"
#include "run_program.h"

// A cell file of a test set, with the colour file its first line draws it through.
struct SetCellFile {
    std::string cell;
    std::string png;
    std::string kcf;  // empty for a 32-bit cell
};

struct TestSet {
    const char* what;
    Files files;
    std::vector<SetCellFile> cells;
    std::vector<int> groups;  // each page's group, as pixspill must be given it (0 past a file's last)
};

// The rows of a 4-bit cell of width pixels a row, each row whole bytes.
inline std::string rows4(const std::vector<int>& values, size_t width)
{
    std::string rows;
    for (size_t at = 0; at < values.size(); at += width)
        rows += indices4(std::vector<int>(values.begin() + long(at), values.begin() + long(at + width)));
    return rows;
}

inline std::string sixteen_groups(int groups)
{
    std::string kcf = kcf_header(24, 16, groups);
    for (int g = 0; g < groups; ++g)
        for (int k = 0; k < 16; ++k)
            kcf += bytes({(g * 16 + k) * 5 % 256, 100 + g, 255 - k});
    return kcf;
}

inline std::string twelve_bit_groups(int colors, int groups)
{
    std::string kcf = kcf_header(12, colors, groups);
    for (int i = 0; i < colors * groups; ++i)
        kcf += rgb12(i % 16, (i / 16) % 16, (i * 7) % 16);
    return kcf;
}

// The sets the round trip is tried on: the doll, and one of every kind a set mixes: groups of 16
// and of 256 colours, fewer groups than pages, 4-, 8- and 32-bit cells with offsets, colours held
// at two entries, an 8-bit cell through 16-colour groups, a cell on two lines.
inline std::vector<TestSet> test_sets()
{
    std::vector<TestSet> sets;
    sets.push_back({"the doll", {}, {{"body.cel", "body.png", "body.kcf"}, {"shirt.cel", "shirt.png", "body.kcf"},
                                    {"dress.cel", "dress.png", "clothes.kcf"}, {"veil.cel", "veil.png", ""}},
                    {0, 1}});
    std::vector<int> eight;
    for (int i = 0; i < 6 * 5; ++i)
        eight.push_back(i % 3 == 0 ? 0 : (i * 11) % 64);
    std::vector<int> four;
    for (int i = 0; i < 7 * 3; ++i)
        four.push_back(i % 4 == 0 ? 0 : (i * 5) % 16);
    std::string full = cel_header(32, 3, 2, 2, 1, 33);
    for (int i = 0; i < 6; ++i)
        full += bgra({i * 40, 255 - i * 30, 7}, i == 0 ? 0 : i * 50);
    // Colours held at two entries: 3 and 9 of group 0 alike.
    std::string twice = sixteen_groups(3);
    twice.replace(32 + 9 * 3, 3, twice.substr(32 + 3 * 3, 3));
    sets.push_back(
        {"a set of every kind",
         {{"wide.kcf", twelve_bit_groups(256, 2)},
          {"small.kcf", twice},
          {"one.kcf", kcf24({{1, 2, 3}, {200, 100, 0}, {5, 250, 5}, {9, 9, 9}})},
          {"eight.cel", cel_header(8, 6, 5, 3, 2) + indices8(eight)},
          {"across.cel", cel_header(8, 6, 5, 0, 0) + indices8(eight)},
          {"Four.CEL", cel_header(4, 7, 3, 1, 4) + rows4(four, 7)},
          {"few.cel", cel_header(4, 2, 2, 0, 0) + rows4({1, 3, 0, 2}, 2)},
          {"full.cel", full},
          {"s.cnf", "(40,30)\n%wide.kcf\n%small.kcf\n%one.kcf\n#0 eight.cel *0\n#1 across.cel *1\n#2 four.cel *1\n"
                    "#3 few.cel *2\n#4 full.cel *2\n#5 FOUR.CEL *0\n$0 0,0 1,1 2,2 3,3 4,4 5,5\n"
                    "$2 1,0 1,1 2,2 3,3 4,4 5,5\n$1 0,0 1,1 2,2 3,3 4,4 5,5\n"}},
         {{"eight.cel", "eight.png", "wide.kcf"},
          {"across.cel", "across.png", "small.kcf"},
          {"Four.CEL", "four.png", "small.kcf"},
          {"few.cel", "few.png", "one.kcf"},
          {"full.cel", "full.png", ""}},
         {0, 2, 1}});
    return sets;
}

// The page's group as pixspill is given it for a colour file: 0 past the file's last.
inline std::string group_for(const TestSet& set, const SetCellFile& c, int page)
{
    const int group = set.groups[page];
    if (c.kcf == "body.kcf" || c.kcf == "clothes.kcf")
        return std::to_string(group < 2 ? group : 0);
    if (c.kcf == "wide.kcf")
        return std::to_string(group < 2 ? group : 0);
    if (c.kcf == "one.kcf")
        return "0";
    return std::to_string(group);
}

// The small set the edits are made in: a 4-bit cell of 3 x 2 at offset (1, 0) whose colours 3 and
// 9 are alike, and an 8-bit cell, through a file of three 16-colour groups; page 1 in group 2.
inline Files edit_set()
{
    std::string kcf = sixteen_groups(3);
    kcf.replace(32 + 9 * 3, 3, kcf.substr(32 + 3 * 3, 3));
    return {
        {"c.kcf", kcf},
        {"hair.cel", cel_header(4, 3, 2, 1, 0) + rows4({3, 0, 1, 2, 9, 4}, 3)},
        {"dress.cel", cel_header(8, 2, 2, 0, 0) + indices8({17, 0, 40, 2})},
        {"s.cnf", "%c.kcf\n#0 hair.cel\n#1 dress.cel\n$0 0,0 0,0\n$2 0,0 0,0\n"},
    };
}

inline void write_files(const TempFolder& folder, const Files& files)
{
    for (const auto& file : files)
        folder.write(file.first, file.second);
}

#endif
