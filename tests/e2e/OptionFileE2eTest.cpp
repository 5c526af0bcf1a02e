// The option file through the built program: the reader's progress and
// failures, and the [color] section's errors, warnings and index lists.

#include <gtest/gtest.h>

#include "support/ExpectedText.h"
#include "support/ProgramRunner.h"

namespace {

// Every copy of the line gets its own line feed, so the text ends in one and the reader sees a
// further, empty line: Lines(100, "# note") counts as 101 lines. A count of zero gives an empty
// text.
std::string Lines(int count, const std::string& line)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += line + "\n";
    }
    return text;
}

// A run whose only check happens at the end of the file: every dot first,
// then the check's lines, then an empty table file.
E2eCase CheckedAtEnd(const std::string& name, const std::string& options, const std::string& messages)
{
    // Each message must bring its own line end, and the first one continues the line of dots. The
    // "\n" added after them then leaves a blank line, or merely ends the dots when there are no
    // messages. The empty recolor.txt means that the options passed in must not produce a table.
    return {name, {{"opt.txt", options}}, {"-c", "opt.txt"},
            "Parse optionfile\n" + DotsFor(options) + messages + "\n" + TablesWritten(), {{"recolor.txt", ""}}};
}

// Uses the colour named Roof in a verbose table file, so that its final
// index list shows on the "replaces" line.
std::string VerboseUseOfRoof(const std::string& palette, const std::string& to)
{
    // The text has to open with a head, because that head is what triggers the check of the colour
    // section placed before it. The names in `to` are matched by position with the colour's final
    // index list.
    return "[generic]\nverbose = on\n[replace]\nfrom = Roof\nto = " + to + "\npalette = " + palette + "\n";
}

// `indexTexts` and `targets` must end in a blank of their own, as in "20 21 ", since the line end
// is put straight after them. `to` comes without one, because the blank after it is added here.
std::string RoofTable(const std::string& to, const std::string& indexTexts, const std::string& targets,
                      const std::map<int, int>& pairs)
{
    return "// from : Roof \r\n// to :   " + to + " \r\n// replaces: " + indexTexts + "\r\n// with:     " +
           targets + "\r\n" + RecordLine(pairs) + "\r\n\r\n";
}

// Counts lines the way the reader shows them as dots: a final line feed starts one more, empty
// line. "a\nb\n" gives 3, and an empty text gives 1. Carriage returns do not count.
int LineCount(const std::string& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(OptionFileE2eTest, ReaderProgressAndFailures)
{
    // A table file name that ends in a carriage return: Linux takes it,
    // Windows refuses such a name.
#ifdef _WIN32
    const std::pair<std::string, std::map<std::string, std::string>> kTableFileWithCarriageReturn = {
        "Error: Cannot open output file t.txt\r!\nCreating 0 images.\n", {}};
#else
    // The first member is the console text after the dots, the second the files written. Of the
    // two carriage returns in "output = t.txt\r\r\n", the one before the line feed belongs to the
    // line end and the other becomes the last character of the file name.
    const std::pair<std::string, std::map<std::string, std::string>> kTableFileWithCarriageReturn = {
        "Creating 1 table(s).\n" + TablesWritten(),
        {{"t.txt\r", "// from : 1 \r\n// to :   2 \r\n" + RecordLine({{1, 2}}) + "\r\n\r\n"}}};
#endif
    const std::string failsAtLine5 = "[color]\nname = Dark Red\nindex = 10\n# next\n[color]\nname = B\nindex = 11\n";
    // The same bad name as above, but with no head after it, so the check runs at the end of the
    // file. The [replace] section was complete by then and uses plain indices instead of the
    // colour, which is why its table is still created.
    const std::string failsAtEnd = "[replace]\nfrom = 1\nto = 2\n[color]\nname = Dark Red\nindex = 10\n";
    // Index 13 is the one that must reach the colour A. The expected pair 13 to 4 shows that
    // neither 11, after blanks, nor 12, after a tab, was taken in.
    const std::string kComments =
        "[color]\nname = A\n   # index = 11\n\t# index = 12\nindex = 13\n[replace]\nfrom = A\nto = 4\n";
    const E2eCase cases[] = {
        {"three lines ending in a line end: four dots",
         {{"opt.txt", "# a\n# b\n# c\n"}}, {"-c", "opt.txt"},
         "Parse optionfile\n....\n" + TablesWritten(), {{"recolor.txt", ""}}},
        {"a hundred lines: 79 dots",
         {{"opt.txt", Lines(100, "# note")}}, {"-c", "opt.txt"},
         "Parse optionfile\n" + Dots(79) + "\n" + TablesWritten(), {{"recolor.txt", ""}}},
        {"a failing check at the head on line 5 names line 4; nothing is written",
         {{"opt.txt", failsAtLine5}}, {"-c", "opt.txt"},
         "Parse optionfile\n.....Error: color name must not contain whitespaces.\n"
         "\nError: Parsing error at line 4\n\n",
         {}},
        {"a failing check at the end of the file drops that section only",
         {{"opt.txt", failsAtEnd}}, {"-c", "opt.txt"},
         "Parse optionfile\n" + Dots(7) + "Error: color name must not contain whitespaces.\n\n" +
             "Creating 1 table(s).\n" + TablesWritten(),
         {{"recolor.txt", "// from : 1 \r\n// to :   2 \r\n" + RecordLine({{1, 2}}) + "\r\n\r\n"}}},
        {"a carriage return without a line feed stays in the line",
         {{"opt.txt", "[generic]\r\noutput = t.txt\r\r\n[replace]\r\nfrom = 1\r\nto = 2"}}, {"-c", "opt.txt"},
         "Parse optionfile\n.....\n" + kTableFileWithCarriageReturn.first, kTableFileWithCarriageReturn.second},
        {"a failing head after more than 79 lines: the dots so far, then the error",
         {{"opt.txt", Lines(158, "# note") + "[generic]\n[generic]\n[generic]\n"}}, {"-c", "opt.txt"},
         "Parse optionfile\n" + Dots(79 * 161 / 162) + "Error: only one generic section is allowed.\n"
         "\nError: Parsing error at line 160\n\n",
         {}},
        CheckedAtEnd("only [color] opens a colour section",
                     "[Color]\nname = A\nindex = 1\n[ color ]\nname = B\nindex = 2\n[color] \nname = C\nindex = 3\n"
                     "[replace]\nfrom = A B C\nto = 4 5 6\n",
                     "Error: color A not found.\nError: color B not found.\nError: color C not found.\n"),
        {"comments after blanks are skipped; after a tab the line is a key/value line that matches nothing",
         {{"opt.txt", kComments}}, {"-c", "opt.txt"},
         ParsedQuietly(kComments) + "Creating 1 table(s).\n" + TablesWritten(),
         {{"recolor.txt", "// from : A \r\n// to :   4 \r\n" + RecordLine({{13, 4}}) + "\r\n\r\n"}}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

// The option file is taken byte for byte: a Ctrl-Z, which ends a text file
// read in Windows' text mode, is a byte like any other, and a Windows
// editor's byte-order mark before the first head is skipped.
TEST(OptionFileE2eTest, BytesAsWindowsEditorsWriteThem)
{
    // The second [replace] section lies behind the Ctrl-Z, so its table appears only if reading
    // goes on past that byte. The blank after \x1A is needed: a hex escape takes in every hex
    // digit that follows it, so a letter from a to f there would change the byte.
    const std::string ctrlZ = "[replace]\nfrom = 1\nto = 2\n# Ctrl-Z \x1A in a comment\n[replace]\nfrom = 3\nto = 4\n";
    // The three bytes EF BB BF are the UTF-8 byte-order mark. If they stayed in the first line,
    // "[replace]" would not be seen as a head and the table would be missing.
    const std::string notepad = "\xEF\xBB\xBF[replace]\r\nfrom = 1\r\nto = 2\r\n";
    // With its head unrecognised, the from and to lines belong to no section. They are passed over
    // without a message, and the table file stays empty.
    const std::string laterMark = "# note\n\xEF\xBB\xBF[replace]\nfrom = 1\nto = 2\n";
    const std::string table12 = "// from : 1 \r\n// to :   2 \r\n" + RecordLine({{1, 2}}) + "\r\n\r\n";
    // Tables are written in the order of their sections, so this block is expected after
    // `table12`.
    const std::string table34 = "// from : 3 \r\n// to :   4 \r\n" + RecordLine({{3, 4}}) + "\r\n\r\n";
    const E2eCase cases[] = {
        {"a Ctrl-Z in a comment: the next section is read", {{"opt.txt", ctrlZ}}, {"-c", "opt.txt"},
         ParsedQuietly(ctrlZ) + "Creating 1 table(s).\nCreating 1 table(s).\n" + TablesWritten(),
         {{"recolor.txt", table12 + table34}}},
        {"byte-order mark and CR LF lines: the first section is read", {{"opt.txt", notepad}}, {"-c", "opt.txt"},
         ParsedQuietly(notepad) + "Creating 1 table(s).\n" + TablesWritten(), {{"recolor.txt", table12}}},
        {"a mark after the start stays in its line, which is then no head", {{"opt.txt", laterMark}},
         {"-c", "opt.txt"}, ParsedQuietly(laterMark) + TablesWritten(), {{"recolor.txt", ""}}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

// Nearly all cases keep the faulty colour as the last section, so that its errors are printed and
// the run still ends normally with an empty table file. With a head after it, the same kind of
// error stops the run and nothing is written, as the last case shows.
TEST(OptionFileE2eTest, ColorErrorsAndWarnings)
{
    const E2eCase cases[] = {
        CheckedAtEnd("name only", "[color]\nname = x\n", "Error: no color values or indices specified.\n"),
        CheckedAtEnd("two indices out of range", "[color]\nname = x\nindex = 300 400\n",
                     "Error: index value out of range.\nError: index value out of range.\n"),
        CheckedAtEnd("256 is out of range, 255 is not", "[color]\nname = x\nindex = 255 256\n",
                     "Error: index value out of range.\n"),
        CheckedAtEnd("no range or comma syntax", "[color]\nname = x\nindex = 1-5 1,2 -1\n",
                     "Error: index value out of range.\nError: index value out of range.\n"
                     "Error: index value out of range.\n"),
        CheckedAtEnd("two values", "[color]\nname = x\nvalue = 1 2\n",
                     "Error: incorrect number of values for RGB definition.\n"),
        CheckedAtEnd("four values: count, then the first group", "[color]\nname = x\nvalue = 1 2 3 4\n",
                     "Error: incorrect number of values for RGB definition.\nError: color not in palette.\n"),
        CheckedAtEnd("component out of range", "[color]\nname = x\nvalue = 300 0 0\n",
                     "Error: color value out of range.\nError: color not in palette.\n"),
        CheckedAtEnd("a DOS colour is not in the default Windows palette", "[color]\nname = x\nvalue = 72 44 4\n",
                     "Error: color not in palette.\n"),
        CheckedAtEnd("name with a blank", "[color]\nname = Dark Red\nindex = 10\n",
                     "Error: color name must not contain whitespaces.\n"),
        CheckedAtEnd("every test reports, in order", "[color]\nindex = 999\nvalue = 1 2 3 999\n",
                     "Error: no name for color defined.\nError: index value out of range.\n"
                     "Error: incorrect number of values for RGB definition.\nError: color value out of range.\n"
                     "Error: color not in palette.\n"),
        CheckedAtEnd("special index in the DOS palette", "[color]\nname = x\npalette = dos\nindex = 215\n",
                     "Warning: color index 215 is a special color. This might yield unexpected results!\n"),
        CheckedAtEnd("215 is not special in the Windows palette", "[color]\nname = x\nindex = 215\n", ""),
        CheckedAtEnd("special index in the Windows palette", "[color]\nname = x\nPALETTE = Win\nindex = 5\n",
                     "Warning: color index 5 is a special color. This might yield unexpected results!\n"),
        CheckedAtEnd("special RGB colour, written in hex", "[color]\nname = x\npalette = DOS\nvalue = 0x00 0X00 0xFF\n",
                     "Warning: color (0,0,255) is a special color. This might yield unexpected results!\n"),
        CheckedAtEnd("special RGB colour in the Windows palette", "[color]\nname = x\nvalue = 0 0 255\n",
                     "Warning: color (0,0,255) is a special color. This might yield unexpected results!\n"),
        CheckedAtEnd("a second colour of the same name at the end of the file",
                     "[color]\nname = Red\nindex = 10\n[color]\nname = red\nindex = 20\n[color]\nNAME = Red\nindex = 30\n",
                     "Error: color name already in use.\n"),
        {"a second colour of the same name before another head",
         {{"opt.txt", "[color]\nName = Red\nindex = 10\n[color]\nname = Red\nindex = 20\n[generic]\n"}},
         {"-c", "opt.txt"},
         "Parse optionfile\n" + Dots(7) + "Error: color name already in use.\n\nError: Parsing error at line 6\n\n",
         {}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

// The final list holds the given indices first, in their order and with repeats, then the indices
// found for RGB values unless already listed. The palette decides where a value is found: 16 16 16
// is index 1 in the DOS palette but 0xD7 in the Windows one, so the same two lines give one index
// or two. It is applied at the check, so a palette line may follow the value line.
TEST(OptionFileE2eTest, CompletedColorIndexLists)
{
    static const struct {
        const char* name;
        // The lines after the name, each closed by a line feed; the dot counts below and the head
        // that follows rely on the last one.
        std::string color;
        std::string palette;
        // Printed in the middle of the dots, so each warning must end in a line feed; the
        // remaining dots then start on a new line.
        std::string warnings;
        std::string to;
        // Two-digit lower-case hex, with a blank after every number.
        std::string indexTexts;
        std::string targets;
        // A repeated index keeps its last target: 05 05 01 with 07 08 09 gives 5 to 8 and 1 to 9,
        // and the 7 is lost.
        std::map<int, int> pairs;
    } cases[] = {
        {"indices then RGB values already listed",
         "palette = dos\nindex = 0x20 33\nvalue = 72 44 4 0x58 0x3C 0x14\n", "dos", "", "1 2", "20 21 ", "01 02 ",
         {{0x20, 1}, {0x21, 2}}},
        {"an RGB value found at a listed index", "palette = dos\nindex = 1\nvalue = 16 16 16\n", "dos", "", "7",
         "01 ", "07 ", {{1, 7}}},
        {"an RGB value found at a new index", "index = 1\nvalue = 16 16 16\n", "win",
         "Warning: color index 1 is a special color. This might yield unexpected results!\n", "7 8", "01 d7 ",
         "07 08 ", {{1, 7}, {0xD7, 8}}},
        {"explicit duplicates stay, found ones are added once",
         "palette = dos\nindex = 5 5\nvalue = 16 16 16 16 16 16\n", "dos", "", "7 8 9", "05 05 01 ", "07 08 09 ",
         {{5, 8}, {1, 9}}},
        {"a later palette line still counts", "value = 72 44 4\npalette = Dos\n", "dos", "", "7", "20 ", "07 ",
         {{0x20, 7}}},
    };
    for (const auto& c : cases) {
        const std::string colorSection = "[color]\nname = Roof\n" + c.color;
        // The colour section must come first, so that the [generic] head checks it while lines are
        // still being read and its warnings split the dots.
        const std::string options = colorSection + VerboseUseOfRoof(c.palette, c.to);
        // The colour is checked at the next head: its warnings follow the
        // dots of the lines before that head.
        const int dotsBeforeCheck = LineCount(colorSection);
        // The line feed that closes the colour section makes its count take in the [generic] head
        // as well. In the case with a warning, the section has 4 line feeds, so 5 dots come before
        // the warning; the whole text has 11 lines, so 6 dots follow it. All texts here stay below
        // 79 lines, where each line gives one dot.
        CheckE2eCase({c.name, {{"opt.txt", options}}, {"-c", "opt.txt"},
                      "Parse optionfile\n" + Dots(dotsBeforeCheck) + c.warnings +
                          Dots(LineCount(options) - dotsBeforeCheck) + "\nCreating 1 table(s).\n" + TablesWritten(),
                      {{"recolor.txt", RoofTable(c.to, c.indexTexts, c.targets, c.pairs)}}});
    }
}

}  // namespace
