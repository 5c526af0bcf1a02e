// Replace and generic sections through the built program: the table file,
// byte for byte, and the lines printed while it is written.

#include <gtest/gtest.h>

#include "support/ExpectedText.h"
#include "support/PlatformFaults.h"
#include "support/ProgramRunner.h"

namespace {

// The table file ends its lines in this way on every platform, while the expected console text in
// this file uses a bare line feed.
const char* const kLineEnd = "\r\n";

// The text of one table block. `heading` is the whole heading line without
// line end, or empty for none; `replaces` and `with` are written only when
// `verbose` is set.
std::string Block(const std::string& heading, const std::string& fromNames, const std::string& toNames,
                  const std::map<int, int>& pairs, bool verbose = false, const std::string& replaces = "",
                  const std::string& with = "")
{
    std::string text;
    if (!heading.empty()) {
        text += heading + kLineEnd;
    }
    // The name lists are passed with a blank after each name, as in "1 2 ", and go in unchanged.
    // An empty list leaves only the label.
    text += "// from : " + fromNames + kLineEnd + "// to :   " + toNames + kLineEnd;
    if (verbose) {
        text += "// replaces: " + replaces + kLineEnd + "// with:     " + with + kLineEnd;
    }
    // The record line is followed by an empty line. For the pairs 1 to 3 and 2 to 4 the record
    // begins "-1 * 257 00 00 03 04 03 04": after the first 00 come the entries for index 0, 1, 2
    // and so on, and an index without a pair keeps its own value.
    return text + RecordLine(pairs) + kLineEnd + kLineEnd;
}

// A run that reads `options` without a word and writes `tables`, one
// "Creating N table(s)." line per replace option.
E2eCase Writes(const std::string& name, const std::string& options, const std::string& creatingLines,
               const std::string& tableFile, const std::string& fileName = "recolor.txt")
{
    // The fields in order are the case's name, the files to put in place, the arguments, the
    // printed text and the files the run must write. No image is given, so the table file is the
    // only output.
    return {name, {{"opt.txt", options}}, {"-c", "opt.txt"},
            ParsedQuietly(options) + creatingLines + TablesWritten(), {{fileName, tableFile}}};
}

// A run whose last section fails its check with `messages`: all dots first.
E2eCase FailsAtEnd(const std::string& name, const std::string& options, const std::string& messages)
{
    // The table file is expected to exist but be empty: an error in the last section does not keep
    // the program from opening it, there is just no table to put in.
    return {name, {{"opt.txt", options}}, {"-c", "opt.txt"},
            "Parse optionfile\n" + DotsFor(options) + messages + "\n" + TablesWritten(), {{"recolor.txt", ""}}};
}

// Consecutive numbers with single blanks between them and none at the ends: NumberList(20, 3) is
// "20 21 22".
std::string NumberList(int first, int count)
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += (i == 0 ? "" : " ") + std::to_string(first + i);
    }
    return list;
}

// `count` targets 0, 1, 2, ... 255, 0, 1 ...
std::string CyclingTargets(int count)
{
    std::string to;
    for (int i = 0; i < count; ++i) {
        // The wrap keeps each target within 0 to 255 however many are asked for: target 256 is 0
        // again.
        to += (i == 0 ? "" : " ") + std::to_string(i % 256);
    }
    return to;
}

// An option mapping index 1 to each of `count` cycling targets.
std::string ManyTables(int count)
{
    // With a single source each target makes a table of its own, so `count` is also the number of
    // tables.
    return "[replace]\nfrom = 1\nto = " + CyclingTargets(count) + "\n";
}

std::string ManyTablesFile(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        // The option has no name line, so its blocks have no heading.
        text += Block("", "1 ", std::to_string(i % 256) + " ", {{1, i % 256}});
    }
    return text;
}

TEST(TableFileE2eTest, WorkedExample)
{
    // Four targets over two sources make two tables, 3 4 and 5 6. With more than one table the
    // heading carries the number in brackets.
    const std::string options = "[replace]\nname = example\nfrom = 1 2\nto = 3 4 5 6\n";
    // The generic section stands after the replace section and still applies to it, since the
    // tables are written once the whole option file is read. The extra lines show the indices as
    // two hex digits, while the from and to lines keep the names as typed.
    const std::string verbose = options + "[generic]\nverbose = on\n";
    const E2eCase cases[] = {
        Writes("two tables", options, "Creating 2 table(s).\n",
               Block("// Replace: example(0)", "1 2 ", "3 4 ", {{1, 3}, {2, 4}}) +
                   Block("// Replace: example(1)", "1 2 ", "5 6 ", {{1, 5}, {2, 6}})),
        Writes("verbose", verbose, "Creating 2 table(s).\n",
               Block("// Replace: example(0)", "1 2 ", "3 4 ", {{1, 3}, {2, 4}}, true, "01 02 ", "03 04 ") +
                   Block("// Replace: example(1)", "1 2 ", "5 6 ", {{1, 5}, {2, 6}}, true, "01 02 ", "05 06 ")),
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
    // The first record line of the worked example, spelt out once in full.
    EXPECT_EQ(RecordLine({{1, 3}, {2, 4}}).substr(0, 36), "-1 * 257 00 00 03 04 03 04 05 06 07 ");
}

TEST(TableFileE2eTest, TablesOfReplaceSections)
{
    // The colour mixes hex and decimal, and 0x20 33 are the indices 32 and 33. It counts as two
    // sources, so four targets give two tables, yet the from line shows only the word Roof.
    const std::string roof =
        "[color]\nname = Roof\npalette = dos\nindex = 0x20 33\n[replace]\nfrom = Roof\nto = 80 81 82 83\npalette = dos\n";
    std::string eleven;
    for (int k = 0; k < 11; ++k) {
        // The number in the heading is a single character that goes on with letters after 9.
        const char* headings[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A"};
        eleven += Block(std::string("// Replace: e(") + headings[k] + ")", "7 ", std::to_string(20 + k) + " ",
                        {{7, 20 + k}});
    }
    // How names are shared out, in the straddling case: g stands for three indices, so seven words
    // give nine targets and three tables. The indices split as 4 5 6, then 7 20 21, then 22 8 9.
    // The words are dealt out by count, seven over three being two each, so the to lines read "4
    // 5", "6 7" and "g 8", and the 9 appears in none. With one word over two tables each gets
    // none. The "100th table" line comes only when more tables follow, so exactly 100 print
    // without it.
    const E2eCase cases[] = {
        Writes("the colour Roof, two tables", roof, "Creating 2 table(s).\n",
               Block("", "Roof ", "80 81 ", {{32, 80}, {33, 81}}) + Block("", "Roof ", "82 83 ", {{32, 82}, {33, 83}})),
        Writes("one table: no number in the heading", "[replace]\nname = single\nfrom = 0x1F\nto = 0x20\n",
               "Creating 1 table(s).\n", Block("// Replace: single", "0x1F ", "0x20 ", {{31, 32}})),
        Writes("eleven tables: the eleventh is (A)", "[replace]\nname = e\nfrom = 7\nto = " + NumberList(20, 11) + "\n",
               "Creating 11 table(s).\n", eleven),
        Writes("a repeated source: the last pair wins", "[replace]\nfrom = 5 5\nto = 1 2\n", "Creating 1 table(s).\n",
               Block("", "5 5 ", "1 2 ", {{5, 2}})),
        Writes("two options give their tables in order",
               "[replace]\nfrom = 1\nto = 2 3\n[replace]\nname = b\nfrom = 4\nto = 5 6 7\n",
               "Creating 2 table(s).\nCreating 3 table(s).\n",
               Block("", "1 ", "2 ", {{1, 2}}) + Block("", "1 ", "3 ", {{1, 3}}) +
                   Block("// Replace: b(0)", "4 ", "5 ", {{4, 5}}) + Block("// Replace: b(1)", "4 ", "6 ", {{4, 6}}) +
                   Block("// Replace: b(2)", "4 ", "7 ", {{4, 7}})),
        Writes("a DOS colour in a Windows replacement moves by RGB",
               "[color]\nname = grey\npalette = dos\nindex = 1 9\n[replace]\nname = x\nfrom = grey 10\nto = 11 12 13\n",
               "Creating 1 table(s).\n", Block("// Replace: x", "grey 10 ", "11 12 13 ", {{0xD7, 11}, {0xF5, 12}, {10, 13}})),
        Writes("colour names share out by count when a table is part of a colour",
               "[color]\nname = pair\nindex = 20 21\n[replace]\nfrom = 1\nto = pair\n", "Creating 2 table(s).\n",
               Block("", "1 ", "", {{1, 20}}) + Block("", "1 ", "", {{1, 21}})),
        Writes("names straddling tables share out by count",
               "[color]\nname = g\nindex = 20 21 22\n[replace]\nfrom = 1 2 3\nto = 4 5 6 7 g 8 9\n",
               "Creating 3 table(s).\n",
               Block("", "1 2 3 ", "4 5 ", {{1, 4}, {2, 5}, {3, 6}}) + Block("", "1 2 3 ", "6 7 ", {{1, 7}, {2, 20}, {3, 21}}) +
                   Block("", "1 2 3 ", "g 8 ", {{1, 22}, {2, 8}, {3, 9}})),
        Writes("150 tables", ManyTables(150), "Creating 150 table(s).\n100th table\n", ManyTablesFile(150)),
        Writes("exactly 100 tables", ManyTables(100), "Creating 100 table(s).\n", ManyTablesFile(100)),
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

TEST(TableFileE2eTest, RefusedReplaceSections)
{
    // No palette line means the Windows palette, so this colour fits the replacement below it and
    // only the counts are wrong. It holds three indices but counts as one in the message.
    const std::string red = "[color]\nname = red\nindex = 10 11 12\n";
    // The same colour stands in both lists of the palette case. Each use gives one error, although
    // it has two indices, so two lines are expected.
    const std::string dosOnly = "[color]\nname = brown\npalette = dos\nindex = 0x20 0x21\n";
    // An unknown name in the from list hides those in the to list, while range errors are reported
    // for both lists. A word like 12ab that is not wholly a number is looked up as a colour. The
    // colour defined too late cannot use FailsAtEnd: another section follows the faulty one, so
    // the run stops there with a line number and writes no table file.
    const E2eCase cases[] = {
        FailsAtEnd("no to list", "[replace]\nfrom = 1\n",
                   "Error: Both from and to values for replacement need to be given.\n"),
        FailsAtEnd("targets that do not divide: tokens are counted, not indices", red + "[replace]\nfrom = red\nto = 1 2\n",
                   "Error: number of replacement options does not fit!.\n"
                   "Number of To colors must be a multiple of number of From colors.\n"
                   "Number of From colors: 1, number of To colors: 2\n"),
        FailsAtEnd("undefined names in both lists: only the from list is printed",
                   "[replace]\nfrom = a 1 b\nto = c 2 d\n", "Error: color a not found.\nError: color b not found.\n"),
        FailsAtEnd("undefined names in the to list", "[replace]\nfrom = 1\nto = 12ab\n", "Error: color 12ab not found.\n"),
        {"a colour defined after its use", {{"opt.txt", "[replace]\nfrom = late\nto = 1\n[color]\nname = late\nindex = 10\n"}},
         {"-c", "opt.txt"}, "Parse optionfile\n....Error: color late not found.\n\nError: Parsing error at line 3\n\n", {}},
        FailsAtEnd("indices outside 0 to 255, each token once, from list first",
                   "[replace]\nfrom = 256 -1 0x10\nto = 1 2 300\n",
                   "Error: index value out of range.\nError: index value out of range.\n"
                   "Error: index value out of range.\n"),
        FailsAtEnd("a colour missing from the replacement's palette", dosOnly + "[replace]\nfrom = 1 brown\nto = brown 2\n",
                   "Error: color not in palette.\nError: color not in palette.\n"),
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

TEST(TableFileE2eTest, GenericSection)
{
    const std::string table = "[replace]\nfrom = 1\nto = 2\n";
    const std::string plain = Block("", "1 ", "2 ", {{1, 2}});
    const std::string verbose = Block("", "1 ", "2 ", {{1, 2}}, true, "01 ", "02 ");
    // The second generic section is refused as a whole, so the table still goes to first.txt, and
    // the replace section between the two is kept.
    const std::string second = "[generic]\noutput = first.txt\n" + table + "[generic]\noutput = second.txt\n";
    // One blank after the equals sign is dropped and a second belongs to the value, so the file
    // name begins with a blank. In the same way "false " with a blank behind it is not a known
    // word and leaves verbose on. Within one section the last output line wins. A file in a folder
    // that does not exist cannot be opened, and then not even the "Creating" line for the tables
    // appears.
    const E2eCase cases[] = {
        Writes("output name kept as written", "[generic]\nOutput = Tables.TXT\n" + table, "Creating 1 table(s).\n", plain,
               "Tables.TXT"),
        Writes("two spaces after = give a leading blank", "[generic]\noutput =  lead.txt\n" + table,
               "Creating 1 table(s).\n", plain, " lead.txt"),
        Writes("a later output line wins", "[generic]\noutput = a.txt\noutput = b.txt\n" + table,
               "Creating 1 table(s).\n", plain, "b.txt"),
        Writes("verbose = TRUE", "[generic]\nverbose = TRUE\n" + table, "Creating 1 table(s).\n", verbose),
        Writes("VERBOSE=On", "[generic]\nVERBOSE=On\n" + table, "Creating 1 table(s).\n", verbose),
        Writes("verbose off again", "[generic]\nverbose = on\nverbose = off\n" + table, "Creating 1 table(s).\n", plain),
        Writes("unknown verbose words change nothing", "[generic]\nverbose = on\nverbose = yes\nverbose = 1\nverbose = false \n" + table,
               "Creating 1 table(s).\n", verbose),
        {"a second generic section at the end: the first one's settings", {{"opt.txt", second}}, {"-c", "opt.txt"},
         "Parse optionfile\n" + DotsFor(second) + "Error: only one generic section is allowed.\n\nCreating 1 table(s).\n" +
             TablesWritten(),
         {{"first.txt", plain}}},
        {"a table file that cannot be opened: no tables, count 0",
         {{"opt.txt", "[generic]\noutput = missing/t.txt\n" + table}}, {"-c", "opt.txt"},
         ParsedQuietly("[generic]\noutput = missing/t.txt\n" + table) +
             "Error: Cannot open output file missing/t.txt!\nCreating 0 images.\n",
         {}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

TEST(TableFileE2eTest, ATableFileThatCannotBeWrittenCompletely)
{
    SKIP_ON_WINDOWS(kNoFullDevice);
    // The device opens like a file and refuses the data only afterwards, so the line about the
    // table is printed before the error, unlike the case above where opening fails. Nothing is
    // left in the scratch folder, because the output lies outside it.
    const std::string options = "[generic]\noutput = /dev/full\n[replace]\nfrom = 1\nto = 2\n";
    CheckE2eCase({"a table file that cannot be written completely", {{"opt.txt", options}}, {"-c", "opt.txt"},
                  ParsedQuietly(options) +
                      "Creating 1 table(s).\nError: Cannot write output file /dev/full!\nCreating 0 images.\n",
                  {}});
}

// Address sanitizer ends the process on an allocation this large instead of
// letting it fail, so the case runs in the plain build only.
#if !defined(__SANITIZE_ADDRESS__)
TEST(TableFileE2eTest, ACombineTooLargeForMemoryEndsWithAMessage)
{
    // Each of the three options has one source and 1000 targets, so 1000 tables. Combining all
    // three asks for 1000 * 1000 * 1000, the billion in the case's name.
    std::string options;
    for (const char* name : {"A", "B", "C"}) {
        // A, B and C replace the indices 1, 2 and 3, so no two of them share a source.
        const std::string source = std::to_string(name[0] - 'A' + 1);
        options += std::string("[replace]\nname = ") + name + "\nfrom = " + source + "\nto = " + CyclingTargets(1000) + "\n";
    }
    options += "[combine]\ncombine = A B C\n";
    // The message comes straight after the dots and no file is expected, so the failure has to
    // come before the table file is opened.
    CheckE2eCase({"a billion tables", {{"opt.txt", options}}, {"-c", "opt.txt"},
                  "Parse optionfile\n" + DotsFor(options) + "Error: not enough memory for this job.\n", {}});
}
#endif

}  // namespace
