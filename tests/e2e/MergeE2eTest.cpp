// [merge] and [combine] sections through the built program, as the table file
// shows them: which checks fail and with what lines, and the tables,
// headings and display names of the merged and combined options.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/ExpectedText.h"
#include "support/ProgramRunner.h"

namespace {

using Names = std::vector<std::string>;
using Pairs = std::map<int, int>;

// These four messages are joined in the order they stand here when several checks fail at once, as
// in the "every flag in order" row. Each carries its own line end, so they can be added together
// without separators.
const std::string kTooFew = "Error: at least two options have to be given to merge them.\n";
const std::string kNotFound = "Error: replace option not found.\n";
// Expected once for each overlapping list, not once per section: "merge = A A" gives one line,
// while a bad combine list and a bad merge list in one section give two.
const std::string kOverlap = "Error: cannot merge options as they work on the same table indices.\n";
// Also expected when none of the names is defined: "merge = X Y" gives it after kNotFound. With A
// known and B unknown it does not appear.
const std::string kPalette = "Error: cannot merge options because output palette differs.\n";

std::string Words(const std::string& label, const Names& words)
{
    std::string line = label;
    for (const std::string& word : words) {
        // The space follows the last word too, and an empty word still adds its space. So {"",
        // "5"} puts " 5 " after the label, which is how a missing display name shows up in the
        // table file.
        line += word + " ";
    }
    return line + "\r\n";
}

// One table's block in the table file; no heading line when `heading` is empty.
std::string Block(const std::string& heading, const Names& fromNames, const Names& toNames, const Pairs& pairs)
{
    const std::string headingLine = heading.empty() ? "" : "// Replace: " + heading + "\r\n";
    // Names and pairs are passed separately because a name can be empty or a colour's name while
    // the pair holds the numbers. Names keep the order given; Pairs is a map, so {{2, 4}, {1, 3}}
    // and {{1, 3}, {2, 4}} give the same record.
    return headingLine + Words("// from : ", fromNames) + Words("// to :   ", toNames) + RecordLine(pairs) + "\r\n\r\n";
}

// The same with the index-text lines of a verbose table file.
std::string VerboseBlock(const std::string& heading, const Names& fromNames, const Names& toNames,
                         const Names& sources, const Names& targets, const Pairs& pairs)
{
    // The two index lines stand between the display names and the record. Their entries are passed
    // as finished text such as "01", so the digits expected in the file are spelled out by the
    // test itself.
    return "// Replace: " + heading + "\r\n" + Words("// from : ", fromNames) + Words("// to :   ", toNames) +
           Words("// replaces: ", sources) + Words("// with:     ", targets) + RecordLine(pairs) + "\r\n\r\n";
}

// "A(k)" with k in uppercase hex, as the heading of table k of a named option.
std::string Numbered(const std::string& name, int k)
{
    char number[16];
    // Two brackets, at most eight hex digits of a 32-bit int and the terminator fit in 16 bytes.
    // Table 10 gives "(A)" and table 11 "(B)", so a decimal heading would fail the twelve-table
    // case.
    std::snprintf(number, sizeof number, "(%X)", k);
    return name + number;
}

// A run that reads every line (a failing check can only be the last one, so
// its lines follow all dots) and writes "recolor.txt"; one "Creating" line
// per replace option left, with its table count.
E2eCase Written(const std::string& name, const std::string& options, const std::string& messages,
                const std::vector<int>& tableCounts, const std::string& tableFile)
{
    // The line end after the messages closes the line of dots when there are none. With a message,
    // which brings its own line end, it leaves an empty line instead.
    std::string output = "Parse optionfile\n" + DotsFor(options) + messages + "\n";
    // The counts follow the order in which the options write their tables, so {2, 1} means a
    // two-table option first, then a one-table option.
    for (int count : tableCounts) {
        output += "Creating " + std::to_string(count) + " table(s).\n";
    }
    output += TablesWritten();
    // The options passed in must not name another output file, since the result is expected under
    // "recolor.txt".
    return {name, {{"opt.txt", options}}, {"-c", "opt.txt"}, output, {{"recolor.txt", tableFile}}};
}

void CheckAll(const std::vector<E2eCase>& cases)
{
    // A fatal assertion inside CheckE2eCase would leave only that helper, so the cases after a
    // failing one still run.
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

TEST(MergeE2eTest, FailedChecksLeaveEveryReplaceOptionAsItWas)
{
    // A and B have different sources, 5 and 6, so they pass the overlap test together. Rows that
    // need an overlap define B with "5 6" or add a C that also replaces 5.
    const std::string a = ReplaceSection("A", "5", "1");
    const std::string aTable = Block("A", {"5"}, {"1"}, {{5, 1}});
    const std::string b = ReplaceSection("B", "6", "2");
    const std::string bTable = Block("B", {"6"}, {"2"}, {{6, 2}});
    // The section head and the key inside it are independent here: one row puts merge under
    // [combine], another puts combine under [merge]. The palette row still expects aTable for the
    // dos variant of A, as a block shows nothing of the palette.
    CheckAll({
        Written("merge = A alone", a + "[merge]\nmerge = A\n", kTooFew, {1}, aTable),
        Written("an unknown name; the palette test then looks at A only", a + "[merge]\nmerge = A B\n", kNotFound,
                {1}, aTable),
        Written("neither name defined", a + "[combine]\nmerge = X Y\n", kNotFound + kPalette, {1}, aTable),
        Written("overlapping sources", a + ReplaceSection("B", "5 6", "1 2") + "[merge]\nmerge = A B\n", kOverlap,
                {1, 1}, aTable + Block("B", {"5", "6"}, {"1", "2"}, {{5, 1}, {6, 2}})),
        Written("an option merged with itself", a + "[merge]\nmerge = A A\n", kOverlap, {1}, aTable),
        Written("overlaps in both lists are reported twice",
                a + b + ReplaceSection("C", "5", "3") + "[merge]\ncombine = A C\nmerge = B B\n", kOverlap + kOverlap,
                {1, 1, 1}, aTable + bTable + Block("C", {"5"}, {"3"}, {{5, 3}})),
        Written("mixed palettes", ReplaceSection("A", "5", "1", "dos") + b + "[merge]\nmerge = A B\n", kPalette,
                {1, 1}, aTable + bTable),
        Written("every flag in order", a + "[merge]\nmerge = X\n", kTooFew + kNotFound + kPalette, {1}, aTable),
    });
}

TEST(MergeE2eTest, AFailedCheckBeforeAnotherHeadEndsTheRun)
{
    CheckE2eCase({"merge = A, then a head on line 7",
                  {{"opt.txt", ReplaceSection("A", "5", "1") + "[merge]\nmerge = A\n[generic]\n"}},
                  {"-c", "opt.txt"},
                  "Parse optionfile\n......." + kTooFew + "\nError: Parsing error at line 6\n\n",
                  {}});
}

TEST(MergeE2eTest, MergeJoinsTablesByNumber)
{
    // A has one table and B two, so table 1 of the merged option has no partner from A. There
    // source 1 gets an empty name and no pair, leaving just {2, 5}.
    const std::string a = ReplaceSection("A", "1", "3");
    const std::string b = ReplaceSection("B", "2", "4 5");
    // The first name in the list receives the others: it gives the heading, its names come first,
    // and its section decides where the tables are written. The absorbed option no longer exists
    // afterwards, so a later "merge = B C" fails and leaves C with its own table. A number is
    // added to the heading only when the result has more than one table.
    CheckAll({
        Written("a one-table A with a two-table B: identity pairs for A's missing table",
                a + b + "[merge]\nmerge = A B\n", "", {2},
                Block("A(0)", {"1", "2"}, {"3", "4"}, {{1, 3}, {2, 4}}) +
                    Block("A(1)", {"1", "2"}, {"", "5"}, {{2, 5}})),
        Written("a two-table A with a one-table B", ReplaceSection("A", "2", "4 5") + ReplaceSection("B", "1", "3") +
                                                         "[merge]\nmerge = A B\n",
                "", {2},
                Block("A(0)", {"2", "1"}, {"4", "3"}, {{2, 4}, {1, 3}}) +
                    Block("A(1)", {"2", "1"}, {"5", ""}, {{2, 5}})),
        Written("two tables of one table each make one table without a number",
                a + ReplaceSection("B", "2", "4") + "[merge]\nmerge = A B\n", "", {1},
                Block("A", {"1", "2"}, {"3", "4"}, {{1, 3}, {2, 4}})),
        Written("the merged option writes its tables where A's section stood, before R's",
                a + ReplaceSection("R", "10", "11") + ReplaceSection("B", "2", "4") + "[merge]\nmerge = A B\n", "",
                {1, 1},
                Block("A", {"1", "2"}, {"3", "4"}, {{1, 3}, {2, 4}}) + Block("R", {"10"}, {"11"}, {{10, 11}})),
        Written("named first, a later section's option writes at its own place, after R's",
                a + ReplaceSection("R", "10", "11") + ReplaceSection("B", "2", "4") + "[merge]\nmerge = B A\n", "",
                {1, 1},
                Block("R", {"10"}, {"11"}, {{10, 11}}) + Block("B", {"2", "1"}, {"4", "3"}, {{2, 4}, {1, 3}})),
        Written("the receiving option merges again under its own name",
                a + b + ReplaceSection("C", "6", "7") + "[merge]\nmerge = A B\n[merge]\nmerge = A C\n", "", {2},
                Block("A(0)", {"1", "2", "6"}, {"3", "4", "7"}, {{1, 3}, {2, 4}, {6, 7}}) +
                    Block("A(1)", {"1", "2", "6"}, {"", "5", ""}, {{2, 5}})),
        Written("an absorbed option named by a later section",
                a + b + ReplaceSection("C", "6", "7") + "[merge]\nmerge = A B\n[merge]\nmerge = B C\n", kNotFound,
                {2, 1},
                Block("A(0)", {"1", "2"}, {"3", "4"}, {{1, 3}, {2, 4}}) +
                    Block("A(1)", {"1", "2"}, {"", "5"}, {{2, 5}}) + Block("C", {"6"}, {"7"}, {{6, 7}})),
    });
}

TEST(MergeE2eTest, CombineTakesEveryChoiceWithTheFirstOptionSlowest)
{
    std::string twoByThree;
    // The bounds 2 and 3 are the numbers of values in "3 4" and "5 6 7", and 3 + i and 5 + j pick
    // those values. For i = 1 and j = 2 this expects A(5) with 1 to 4 and 2 to 7.
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            twoByThree += Block(Numbered("A", i * 3 + j), {"1", "2"}, {std::to_string(3 + i), std::to_string(5 + j)},
                                {{1, 3 + i}, {2, 5 + j}});
        }
    }
    std::string threeOptions;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            for (int l = 0; l < 3; ++l) {
                // The number counts like digits, with C's table changing fastest. The last one, i
                // = 1, j = 1, l = 2, is (1 * 2 + 1) * 3 + 2 = 11, so A(B) maps 1 to 4, 2 to 6 and
                // 7 to 10.
                threeOptions += Block(Numbered("A", (i * 2 + j) * 3 + l), {"1", "2", "7"},
                                      {std::to_string(3 + i), std::to_string(5 + j), std::to_string(8 + l)},
                                      {{1, 3 + i}, {2, 5 + j}, {7, 8 + l}});
            }
        }
    }
    const std::string a = ReplaceSection("A", "1", "3 4");
    CheckAll({
        Written("two tables by three", a + ReplaceSection("B", "2", "5 6 7") + "[combine]\ncombine = A B\n", "", {6},
                twoByThree),
        Written("three options: twelve tables, (A0 B0 C0) to (A1 B1 C2)",
                a + ReplaceSection("B", "2", "5 6") + ReplaceSection("C", "7", "8 9 10") +
                    "[combine]\ncombine = A B C\n",
                "", {12}, threeOptions),
    });
}

TEST(MergeE2eTest, CombineAndMergeInOneSection)
{
    // The merge line is written first on purpose: combine must still run before it. A's two tables
    // times B's one give two, and merging C's three raises that to three. The reverse order would
    // put source 6 ahead of 2 in the names.
    const std::string options = "[generic]\nverbose = on\n" + ReplaceSection("A", "1", "3 4") +
                                ReplaceSection("B", "2", "5") + ReplaceSection("C", "6", "7 8 9") +
                                "[merge]\nmerge = A C\ncombine = A B\n";
    const Names names = {"1", "2", "6"};
    const Names sources = {"01", "02", "06"};
    // In table 2 only C has a value. Sources 1 and 2 then have empty display names, but the index
    // line still lists them as 01 and 02, replaced by themselves.
    CheckE2eCase(Written("B is combined into A, then C merged into the result", options, "", {3},
                         VerboseBlock("A(0)", names, {"3", "5", "7"}, sources, {"03", "05", "07"},
                                      {{1, 3}, {2, 5}, {6, 7}}) +
                             VerboseBlock("A(1)", names, {"4", "5", "8"}, sources, {"04", "05", "08"},
                                          {{1, 4}, {2, 5}, {6, 8}}) +
                             VerboseBlock("A(2)", names, {"", "", "9"}, sources, {"01", "02", "09"}, {{6, 9}})));
}

// Where a merge or combine would ask for a display name past the end of a
// list, the name is empty; a merge list headed by a name that the combine
// step of its own section removes fails as a name not found.
TEST(MergeE2eTest, SettledCases)
{
    const std::string abc = ReplaceSection("A", "1", "3") + ReplaceSection("B", "2", "4") +
                            ReplaceSection("C", "5", "6");
    // Shared by the failing rows: a failed check cancels the whole section, so even "combine = A
    // B", which is valid by itself, must leave A and B separate.
    const std::string unchanged = Block("A", {"1"}, {"3"}, {{1, 3}}) + Block("B", {"2"}, {"4"}, {{2, 4}}) +
                                  Block("C", {"5"}, {"6"}, {{5, 6}});
    // In the last row Four has four indices and A two sources, so table 0 takes 0x20 and 0x21 and
    // table 1 takes 0x22 and 0x23. The one name Four fills the first place, and the other three
    // places are empty.
    CheckAll({
        Written("the merge head is a later name of the combine list", abc + "[merge]\ncombine = A B\nmerge = B C\n",
                kNotFound, {1, 1, 1}, unchanged),
        Written("one 4096 also when the merge list names an unknown option too",
                abc + "[merge]\ncombine = A B\nmerge = B X\n", kNotFound, {1, 1, 1}, unchanged),
        Written("the overlap test sees the lists as written", abc + "[merge]\ncombine = A B\nmerge = B B\n",
                kNotFound + kOverlap, {1, 1, 1}, unchanged),
        Written("a merge name the combine step removed is only skipped",
                abc + "[merge]\ncombine = A B\nmerge = A B C\n", "", {1},
                Block("A", {"1", "2", "5"}, {"3", "4", "6"}, {{1, 3}, {2, 4}, {5, 6}})),
        Written("a colour standing for a whole table: names past the end are empty",
                "[color]\nname = Four\nindex = 0x20 0x21 0x22 0x23\n" + ReplaceSection("A", "1 2", "Four") +
                    ReplaceSection("B", "5", "6") + "[combine]\ncombine = A B\n",
                "", {2},
                Block("A(0)", {"1", "2", "5"}, {"Four", "", "6"}, {{1, 0x20}, {2, 0x21}, {5, 6}}) +
                    Block("A(1)", {"1", "2", "5"}, {"", "", "6"}, {{1, 0x22}, {2, 0x23}, {5, 6}})),
    });
}

}  // namespace
