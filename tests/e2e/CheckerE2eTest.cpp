// The option-file checker, tintbrook-check, run on real files in a scratch
// folder: each slip that the program passes over in silence, or reports
// without saying where, is flagged at its line; a clean file gets no finding
// and the plan of the run; the exit status tells the three cases apart. The
// checker never writes a file.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PcxFixture.h"
#include "support/ProgramRunner.h"
#include "support/ScratchDir.h"

namespace {

const PaletteKind kDos = PaletteKind::Dos;
const PaletteKind kWin = PaletteKind::Win;

// Builds a PCX file of 4 by 1 pixels as text. With encoding 1 the data is run-length coded: a byte
// from 0xC1 up gives a count in its low six bits for the byte after it, so 0x06 0x08 0xC2 0x07 is
// the four pixels 6, 8, 7, 7.
std::string Pcx(const Bytes& data, PaletteKind kind, std::uint8_t encoding = 1)
{
    Bytes header = MakePcxHeader(4, 1);
    // Byte 2 of a PCX header is the encoding. With 0 the bytes are plain pixels, so 0x20 0xC2 0x6A
    // 0x07 is four pixels as it stands, where run-length coding would read 0xC2 0x6A as two pixels
    // of 0x6A.
    header[2] = encoding;
    return AsText(MakePcxFile(data, kind, header));
}

// The finding lines: everything before the empty line that ends them.
std::string FindingsOf(const std::string& output)
{
    // The first empty line is the border, so a finding must not contain one itself. The end + 1
    // keeps the line end of the last finding, which the expected texts carry too. Output without
    // an empty line, such as the plan of a clean run, counts as having no findings.
    const std::size_t end = output.find("\n\n");
    return end == std::string::npos ? std::string() : output.substr(0, end + 1);
}

// One run of the checker and what it must report. The files and arguments describe the scratch
// folder and the command line; the findings are compared as one block of text, so wording, line
// numbers and order all count.
struct SlipCase {
    // Names the case in the trace of a failed expectation; it is not passed to the checker.
    const char* slip;
    // File name, relative to the scratch folder, to full content. A slash in the name puts the
    // file in a subfolder.
    std::map<std::string, std::string> files;
    // The arguments as the checker gets them: either the option file followed by images as bare
    // names, or the -c and -a form of the program itself.
    std::vector<std::string> args;
    std::string findings;
    // Warnings and errors both give 1, so most cases leave this at its default.
    int status = 1;  ///< 0 when the findings are notes only.
};

// The ASCII `text` in a wide encoding of `width` bytes a character, with the
// byte-order mark `mark` in front.
std::string Widened(const std::string& text, std::size_t width, bool bigEndian, const std::string& mark)
{
    // The mark is a std::string and not a C string because the UTF-32 little-endian mark, FF FE 00
    // 00, contains zero bytes that would cut a C string short. An empty mark gives text without
    // one.
    std::string wide = mark;
    for (char c : text) {
        std::string unit(width, '\0');
        // An ASCII character fits in one byte of its unit and the others stay zero. Big-endian
        // puts it last, little-endian first: "f" becomes 00 66 or 66 00 at width 2, and 00 00 00
        // 66 or 66 00 00 00 at width 4.
        unit[bigEndian ? width - 1 : 0] = c;
        wide += unit;
    }
    return wide;
}

// Runs the checker once in a scratch folder of its own, so that no case sees the files of another,
// and hands back its output and exit status for the caller to compare.
CommandResult RunInScratch(const std::map<std::string, std::string>& files, const std::vector<std::string>& args)
{
    ScratchDir dir;
    for (const auto& [name, content] : files) {
        dir.Write(name, content);
    }
    CommandResult result = RunChecker(dir.Path(), args);
    // Compares names and contents after the run, so a new, changed or deleted file is noticed.
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a result.
    EXPECT_EQ(dir.Files(), files) << "the checker changed the folder";
    return result;
}

const std::string kReplace = "[replace]\nfrom = 6 8\nto = 0x20 0x28\n";
// For the cases that need no image: the option file alone.
const std::vector<std::string> kOptionFile = {"opt.txt"};

// Comes without a line number, since it concerns the whole file, and stands before the findings
// that have one. It names the default table file, so a case that sets its own output has to spell
// the text out. It does not appear where a failed section stops the program, because then no table
// file is written at all.
const std::string kNoTable =
    "opt.txt: warning: no [replace] section makes a table, so the program writes an empty table file recolor.txt "
    "and no image\n";

TEST(CheckerE2eTest, EverySlipIsFlaggedAtItsLine)
{
    // The pixels are 6, 8, 7 and 7, so both sources of kReplace occur in the image.
    const std::string image = Pcx({0x06, 0x08, 0xC2, 0x07}, kWin);
    // The same pixels under the other palette. A case chooses between the two images to agree or
    // disagree with the palette of its sections.
    const std::string dosImage = Pcx({0x06, 0x08, 0xC2, 0x07}, kDos);
    // Two rows worth tracing. With Roof as 0x20 0x21, the sources 0x21 and Roof expand to 0x21
    // 0x20 0x21 and take the targets 40 41 42 in table 0, so 0x21 ends at 42, which is 0x2A, and
    // not at 40, which is 0x28. In the row on counts, "Roof 15" against "11 12" looks like two
    // words for two, but Roof brings two indices, so three sources face two targets and the
    // section fails.
    const SlipCase cases[] = {
        {"palette DOS in a [replace]", {{"opt.txt", kReplace + "palette = DOS\n"}}, kOptionFile,
         "opt.txt:4: warning: palette \"DOS\" is neither \"dos\" nor \"win\" (exactly, in lower case, no blanks), so "
         "the line is ignored and the section keeps its palette, \"win\" by default\n"},
        {"palette with a trailing blank", {{"opt.txt", kReplace + "palette = dos \n"}}, kOptionFile,
         "opt.txt:4: warning: palette \"dos \" is neither \"dos\" nor \"win\" (exactly, in lower case, no blanks), so "
         "the line is ignored and the section keeps its palette, \"win\" by default\n"},
        {"palette with a trailing blank in a [color]",
         {{"opt.txt", "[color]\nname = Grey\npalette = dos \nindex = 16\n[replace]\nfrom = Grey\nto = 17\n"}},
         kOptionFile,
         "opt.txt:3: warning: palette \"dos \" is neither \"dos\" nor \"win\" (any case, no blanks), so the line is "
         "ignored and the section keeps its palette, \"win\" by default\n"},
        {"misspelt key", {{"opt.txt", kReplace + "palete = dos\n"}}, kOptionFile,
         "opt.txt:4: warning: unknown key \"palete\" in a [replace] section; the line is ignored (did you mean "
         "\"palette\"?)\n"},
        {"words the generic section does not read, a misspelt key of a [color]",
         {{"opt.txt", "[generic]\nverbose = yes\noutput = t.txt \n[color]\nname = Sea\nindx = 16\n"}}, kOptionFile,
         "opt.txt: warning: no [replace] section makes a table, so the program writes an empty table file t.txt  and "
         "no image\n"
         "opt.txt:2: warning: verbose \"yes\" is none of \"on\", \"true\", \"off\" and \"false\" (any case, no "
         "blanks), so the line is ignored\n"
         "opt.txt:3: warning: the output ends in a blank, which is kept as part of it: \"t.txt \"\n"
         "opt.txt:4: error: no color values or indices specified.\n"
         "opt.txt:4: note: this last section fails its check, so the program drops it and goes on without it\n"
         "opt.txt:6: warning: unknown key \"indx\" in a [color] section; the line is ignored (did you mean "
         "\"index\"?)\n"},
        {"[Generic] head", {{"opt.txt", "[Generic]\noutput = t.txt\n" + kReplace}}, kOptionFile,
         "opt.txt:1: warning: unknown section head \"[Generic]\"; the section and all its lines are ignored (section "
         "names are exact: did you mean \"[generic]\"?)\n"},
        {"[colour] head and the colour it loses",
         {{"opt.txt", "[colour]\nname = Roof\nindex = 1\n\n[replace]\nfrom = Roof\nto = 2\n"}}, kOptionFile,
         kNoTable +
         "opt.txt:1: warning: unknown section head \"[colour]\"; the section and all its lines are ignored (section "
         "names are exact: did you mean \"[color]\"?)\n"
         "opt.txt:6: error: color Roof not found.\n"
         "opt.txt:6: note: \"Roof\" is named in the section at line 1, whose head the program does not know\n"
         "opt.txt:6: note: this last section fails its check, so the program drops it and goes on without it\n"},
        {"tab between indices and before a key",
         {{"opt.txt", "[color]\nname = Roof\nindex = 1\t2\n\tpalette = dos\n[replace]\nfrom = Roof\nto = 2 3\n"}},
         kOptionFile,
         "opt.txt:3: warning: a tab in this line: only spaces separate values, so the tab becomes part of a word\n"
         "opt.txt:3: error: index value out of range.\n"
         "opt.txt:4: warning: a tab before the key: the line is no key/value line and is ignored\n"
         "opt.txt:5: error: the section above fails its check, so the program stops reading here (\"Error: Parsing "
         "error at line 4\"), writes no file and reads no line below it; the checker stops here too\n"},
        {"a key given twice", {{"opt.txt", "[replace]\nname = x\nname = y\nfrom = 11\nto = 12\n"}}, kOptionFile,
         "opt.txt:3: warning: \"name\" is given again in this section; this line replaces line 2\n"},
        {"a byte-order mark alone, which the program skips",
         {{"opt.txt", "\xEF\xBB\xBF[replace]\nfrom = 11\nto = 12\n"}}, kOptionFile,
         "opt.txt:1: note: the file starts with a UTF-8 byte-order mark, which the program skips\n", 0},
        {"lines outside any section, and lines that are no key/value line",
         {{"opt.txt", "from = 1\n[replace]\nfrom  = 1\n to = 2\nto = 2\n[replace] \n"}}, kOptionFile,
         kNoTable +
         "opt.txt:1: warning: a key/value line before the first section head is ignored\n"
         "opt.txt:2: error: Both from and to values for replacement need to be given.\n"
         "opt.txt:2: note: this last section fails its check, so the program drops it and goes on without it\n"
         "opt.txt:3: warning: this line is ignored: a key is letters only, with at most one space on each side of "
         "\"=\" and a value after it\n"
         "opt.txt:4: warning: this line is ignored: it starts with a blank; a key/value line starts with its key\n"
         "opt.txt:6: warning: this line is ignored: a section head ends with \"]\", with nothing after it\n"},
        {"colours and replacements never used, a replacement used after a merge took it",
         {{"opt.txt",
           "[color]\nname = Unused\nindex = 30\n"
           "[replace]\nname = A\nfrom = 10\nto = 11\n[replace]\nname = B\nfrom = 12\nto = 13\n"
           "[replace]\nname = A\nfrom = 14\nto = 15\n"
           "[merge]\nmerge = A B\n[replace]\nname = C\nfrom = 16\nto = 17\n[merge]\nmerge = C B\n"}},
         kOptionFile,
         "opt.txt:1: warning: color \"Unused\" is defined but no [replace] section uses it\n"
         "opt.txt:12: warning: another replacement is already named \"A\" (line 4); [merge] and [combine] sections "
         "only ever find that one\n"
         "opt.txt:23: error: replace option not found.\n"
         "opt.txt:23: note: \"B\" was merged into \"A\" by the section at line 16 and is gone; name \"A\" instead\n"
         "opt.txt:23: note: this last section fails its check, so the program drops it and goes on without it\n"},
        {"a [color] section's errors, each at the line that causes it, and the stop at the next head",
         {{"opt.txt",
           "[color]\nname = Sea\nindex = 300\nvalue = 1 2\nindex = 400\n"
           "[replace]\nfrom = 1 2\nto = 3\n[merge]\nmerge = X\n"}},
         kOptionFile,
         "opt.txt:3: error: index value out of range.\n"
         "opt.txt:4: error: incorrect number of values for RGB definition.\n"
         "opt.txt:5: error: index value out of range.\n"
         "opt.txt:6: error: the section above fails its check, so the program stops reading here (\"Error: Parsing "
         "error at line 5\"), writes no file and reads no line below it; the checker stops here too\n"},
        {"a count that does not divide, in words and in indices",
         {{"opt.txt",
           "[color]\nname = Roof\nindex = 0x20 0x21\n[replace]\nfrom = Roof\nto = 11 12\n"
           "[replace]\nfrom = Roof 15\nto = 11 12\n"}},
         kOptionFile,
         "opt.txt:9: error: number of replacement options does not fit!.\n"
         "opt.txt:9: note: Number of To colors must be a multiple of number of From colors.\n"
         "opt.txt:9: note: Number of From colors: 2, number of To colors: 2\n"
         "opt.txt:9: note: counted in palette indices, as the tables take them (a color counts each of its "
         "indices), \"from\" gives 3 and \"to\" gives 2, and 2 is not a multiple of 3\n"
         "opt.txt:9: note: this last section fails its check, so the program drops it and goes on without it\n"},
        {"a merge's errors", {{"opt.txt", "[merge]\nmerge = X\n"}}, kOptionFile,
         kNoTable +
             "opt.txt:1: error: at least two options have to be given to merge them.\n"
             "opt.txt:2: error: replace option not found.\n"
             "opt.txt:2: error: cannot merge options because output palette differs.\n"
             "opt.txt:2: note: this last section fails its check, so the program drops it and goes on without it\n"},
        {"a source index listed twice with other targets; twice with the same targets is harmless",
         {{"opt.txt",
           "[color]\nname = Roof\nindex = 0x20 0x21\n[replace]\nfrom = 0x21\nfrom = Roof\nto = 40 41 42 50 51 52\n"
           "[replace]\nfrom = 30 30\nto = 31 31\n[replace]\nfrom = 12 13 12\nto = 14 15 16\n"}},
         kOptionFile,
         "opt.txt:6: warning: source index 0x21 is listed twice at line 5 (\"0x21\") and again here (\"Roof\") with "
         "other targets: the later pair wins, so table 0 maps 0x21 to 0x2A, not to 0x28\n"
         "opt.txt:12: warning: source index 0x0C is listed twice on this line (\"12\" and \"12\") with other "
         "targets: the later pair wins, so table 0 maps 0x0C to 0x10, not to 0x0E\n"},
        {"targets that are special colors of the table's palette, also when a color is carried over",
         {{"opt.txt",
           "[color]\nname = Pink\npalette = dos\nindex = 0xD7\n"
           "[replace]\npalette = dos\nfrom = 10 11 12\nto = 0 0xE0 0\n"
           "[replace]\npalette = win\nfrom = 13\nto = Pink\n"}},
         kOptionFile,
         "opt.txt:4: warning: color index 215 is a special color. This might yield unexpected results!\n"
         "opt.txt:8: note: target \"0\" (index 0) is a special color of the dos palette, as a [color] section warns "
         "for its own indices: this might yield unexpected results\n"
         "opt.txt:8: note: target \"0xE0\" (index 224) is a special color of the dos palette, as a [color] section "
         "warns for its own indices: this might yield unexpected results\n"
         "opt.txt:12: note: target \"Pink\" (index 7) is a special color of the win palette, as a [color] section "
         "warns for its own indices: this might yield unexpected results\n"},
        {"special targets alone are notes", {{"opt.txt", "[replace]\nfrom = 11\nto = 0\n"}}, kOptionFile,
         "opt.txt:3: note: target \"0\" (index 0) is a special color of the win palette, as a [color] section warns "
         "for its own indices: this might yield unexpected results\n",
         0},
        {"UTF-16, little-endian with its mark",
         {{"opt.txt", Widened(kReplace, 2, false, std::string("\xFF\xFE"))}}, kOptionFile,
         "opt.txt:1: error: the file is saved in UTF-16 (little-endian): the program reads it byte by byte, finds no "
         "section head in it, makes no table and writes an empty recolor.txt and no image; save it as UTF-8\n"},
        {"UTF-16, big-endian without a mark", {{"opt.txt", Widened(kReplace, 2, true, "")}}, kOptionFile,
         "opt.txt:1: error: the file is saved in UTF-16 (big-endian): the program reads it byte by byte, finds no "
         "section head in it, makes no table and writes an empty recolor.txt and no image; save it as UTF-8\n"},
        {"UTF-32, little-endian with its mark",
         {{"opt.txt", Widened(kReplace, 4, false, std::string("\xFF\xFE\0\0", 4))}}, kOptionFile,
         "opt.txt:1: error: the file is saved in UTF-32 (little-endian): the program reads it byte by byte, finds no "
         "section head in it, makes no table and writes an empty recolor.txt and no image; save it as UTF-8\n"},
        {"UTF-32, big-endian without a mark", {{"opt.txt", Widened(kReplace, 4, true, "")}}, kOptionFile,
         "opt.txt:1: error: the file is saved in UTF-32 (big-endian): the program reads it byte by byte, finds no "
         "section head in it, makes no table and writes an empty recolor.txt and no image; save it as UTF-8\n"},
        {"an empty file", {{"opt.txt", ""}}, kOptionFile,
         "opt.txt:1: warning: the file is empty, so the program writes an empty table file recolor.txt and no "
         "image\n"},
        {"a section without a palette line beside a section of the dos palette",
         {{"opt.txt", "[color]\nname = Roof\npalette = dos\nindex = 0x24\n[replace]\nfrom = Roof\nto = 0x50\n"}},
         kOptionFile,
         "opt.txt:5: warning: this [replace] section has no palette line, so the program assumes the win palette, "
         "while the [color] section at line 1 uses the dos palette; write \"palette = dos\", or \"palette = win\" if "
         "that is meant\n"},
        {"sections without a palette line for an image of the dos palette",
         {{"opt.txt", "[color]\nname = Roof\nindex = 0x24\n[replace]\nfrom = Roof\nto = 0x50\n"},
          {"a.pcx", dosImage}},
         {"opt.txt", "a.pcx"},
         "opt.txt:1: warning: this [color] section has no palette line, so the program assumes the win palette, "
         "while a.pcx uses the dos palette; write \"palette = dos\", or \"palette = win\" if that is meant\n"
         "opt.txt:4: warning: this [replace] section has no palette line, so the program assumes the win palette, "
         "while a.pcx uses the dos palette; write \"palette = dos\", or \"palette = win\" if that is meant\n"},
        {"an image named twice, and by another path to the same file",
         {{"opt.txt", kReplace}, {"a.pcx", image}},
         {"opt.txt", "a.pcx", "./a.pcx", "a.pcx"},
         "./a.pcx: warning: this is the same file as a.pcx, named before it: the program loads it again and writes "
         "each of its outputs twice, the second time over the first\n"
         "a.pcx: warning: this image is named twice: the program loads it again and writes each of its outputs "
         "twice, the second time over the first\n"},
        {"-a *.pcx: the shell's second name has no -a",
         {{"opt.txt", kReplace}, {"a.pcx", image}, {"b.pcx", image}},
         {"-c", "opt.txt", "-a", "a.pcx", "b.pcx"},
         "command line: warning: \"b.pcx\" has no option of its own, so tintbrook ignores it; every image needs its "
         "own -a (write -a a.pcx -a b.pcx, not -a *.pcx)\n"},
        {"an earlier run's output among the images, and an output that replaces an input",
         {{"opt.txt", kReplace + "palette = dos\nto = 1 2\n"}, {"a.pcx", dosImage}, {"a_0.pcx", dosImage}},
         {"opt.txt", "a.pcx", "a_1.pcx"},
         "a_1.pcx: error: file a_1.pcx could not be opened.\n"
         "a_1.pcx: warning: this looks like the output for table 1 of a.pcx from an earlier run; recolouring it "
         "again writes a_1_0.pcx and so on\n"
         "a.pcx: warning: its output for table 1 replaces a_1.pcx, which is also named as an input\n"},
        {"image errors name the file",
         {{"opt.txt", kReplace}, {"bad.pcx", "not an image"}, {"Art.PCX", image}},
         {"opt.txt", "bad.pcx", "Art.PCX"},
         "bad.pcx: error: not a pcx file.\n"
         "Art.PCX: error: filename does not end with .pcx\n"
         "Art.PCX: note: the program takes only names that end in \".pcx\" in lower case; rename it\n"},
        {"a table file that cannot be created",
         {{"opt.txt", "[generic]\noutput = out/t.txt\n" + kReplace}}, kOptionFile,
         "opt.txt:2: error: the table file out/t.txt cannot be created: there is no folder out (the program prints "
         "\"Error: Cannot open output file out/t.txt!\" and writes no image)\n"},
        // Names outside ASCII are looked up as the program opens them.
        {"a missing folder named outside ASCII",
         {{"opt.txt", "[generic]\noutput = wyjście/t.txt\n" + kReplace}}, kOptionFile,
         "opt.txt:2: error: the table file wyjście/t.txt cannot be created: there is no folder wyjście (the program "
         "prints \"Error: Cannot open output file wyjście/t.txt!\" and writes no image)\n"},
        {"an earlier output of an image named outside ASCII",
         {{"opt.txt", kReplace}, {"Łódź.pcx", image}, {"Łódź_1.pcx", image}},
         {"opt.txt", "Łódź_1.pcx"},
         "Łódź_1.pcx: warning: this looks like the output for table 1 of Łódź.pcx from an earlier run; recolouring "
         "it again writes Łódź_1_0.pcx and so on\n"},
        {"a table of the other palette that lacks the image's colours",
         {{"opt.txt", "[replace]\nname = Sand\nfrom = 7\nto = 19\npalette = win\n"},
          {"road.pcx", Pcx({0x20, 0xC2, 0x28, 0x07}, kDos)}},
         {"opt.txt", "road.pcx"},
         "road.pcx: error: table 0 of the [replace] section at opt.txt:1 (\"Sand\") will refuse this image: it is a "
         "dos image with colors that the win palette lacks (0x20 0x28), so those outputs are not written\n"},
        // Encoding byte 0: 0xC2 is a pixel, and 0x6A after it one more.
        {"an uncompressed image of the other palette",
         {{"opt.txt", "[replace]\nfrom = 7\nto = 19\npalette = win\n"},
          {"flat.pcx", Pcx({0x20, 0xC2, 0x6A, 0x07}, kDos, 0)}},
         {"opt.txt", "flat.pcx"},
         "flat.pcx: error: table 0 of the [replace] section at opt.txt:1 will refuse this image: it is a dos image "
         "with colors that the win palette lacks (0x20 0x6A), so those outputs are not written\n"},
    };
    for (const SlipCase& c : cases) {
        // Names the case for failures inside RunInScratch as well, where the loop variable is not
        // in sight.
        SCOPED_TRACE(c.slip);
        const CommandResult result = RunInScratch(c.files, c.args);
        // The whole output goes into the message because FindingsOf gives an empty text when the
        // checker printed no empty line, which alone would not show what happened.
        EXPECT_EQ(FindingsOf(result.output), c.findings) << result.output;
        // Checked apart from the text, since notes look like the other findings but leave the
        // status at 0.
        EXPECT_EQ(result.status, c.status);
    }
}

// What the new findings say the program does, it does: the program run on
// the same slips prints and writes what they claim.
TEST(CheckerE2eTest, TheProgramDoesWhatTheFindingsSay)
{
    // Starts with a PCX header of 128 bytes. One case below expects an output file to begin with
    // the same header, which also shows that size and encoding are kept.
    const std::string dosImage = Pcx({0x06, 0x08, 0xC2, 0x07}, kDos);
    // How a record line begins when the table leaves indices 0 to 4 alone: twelve characters of
    // fixed text, then one two-digit hex entry per index. The entry for index 5 comes next. With
    // "from = 5 6 5" and "to = 11 12 13" index 5 gets 11 first and then 13, so the line goes on
    // with 0D, then 0C for 6, and 07 for the untouched 7.
    const std::string identityStart = "-1 * 257 00 00 01 02 03 04 ";
    // The rows use the -c and -a form, because here the program runs and not the checker. Each
    // expects one printed line and the exact set of new files. The last row makes opt.txt a folder
    // by putting a file in it, and expects that nothing is written.
    static const struct {
        const char* slip;
        // The input files. They are taken out of the folder listing after the run, so only what
        // the program added is compared.
        std::map<std::string, std::string> files;
        std::vector<std::string> args;
        const char* printed;                           ///< A line the program prints.
        std::map<std::string, std::string> written;    ///< Each file written, and how it begins or ends.
    } cases[] = {
        {"UTF-16: no section, an empty table file", {{"opt.txt", Widened(kReplace, 2, false, "\xFF\xFE")}},
         {"-c", "opt.txt"}, "Creating 0 images.", {{"recolor.txt", ""}}},
        {"an empty file: an empty table file", {{"opt.txt", ""}}, {"-c", "opt.txt"}, "Creating 0 images.",
         {{"recolor.txt", ""}}},
        {"a source listed twice: the later pair wins",
         {{"opt.txt", "[replace]\nfrom = 5 6 5\nto = 11 12 13\n"}}, {"-c", "opt.txt"}, "Creating 1 table(s).",
         {{"recolor.txt", "// from : 5 6 5 \r\n// to :   11 12 13 \r\n" + identityStart + "0D 0C 07 "}}},
        {"an image twice by two paths: loaded twice, one output file",
         {{"opt.txt", kReplace + "palette = dos\n"}, {"a.pcx", dosImage}}, {"-c", "opt.txt", "-a", "a.pcx", "-a", "./a.pcx"},
         "Creating 2 images.", {{"recolor.txt", "// from"}, {"a_0.pcx", dosImage.substr(0, 128)}}},
        {"no palette line: the Windows palette, for a dos image too",
         {{"opt.txt", "[replace]\nfrom = 6\nto = 0x50\n"}, {"a.pcx", dosImage}}, {"-c", "opt.txt", "-a", "a.pcx"},
         "Creating 1 images.", {{"recolor.txt", "// from"}, {"a_0.pcx", AsText(PaletteBytes(kWin))}}},
        {"a folder as the option file", {{"opt.txt/kept.txt", kReplace}}, {"-c", "opt.txt"},
         "Error: File opt.txt not found.", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slip);
        // RunInScratch does not fit here: it runs the checker and demands an unchanged folder,
        // while the program is meant to write files.
        ScratchDir dir;
        for (const auto& [name, content] : c.files) {
            dir.Write(name, content);
        }
        const std::string output = RunProgram(dir.Path(), c.args);
        // The added line end makes sure that the expected text closes its line, so "Creating 1
        // images." cannot match the start of a longer message.
        EXPECT_NE(output.find(std::string(c.printed) + "\n"), std::string::npos) << output;
        std::map<std::string, std::string> files = dir.Files();
        for (const auto& [name, content] : c.files) {
            // What remains in the map is what the run created.
            files.erase(name);
        }
        // A surplus or absent output shows up here, before any content is read. The count has to
        // be taken before the loop, because files[name] adds an empty entry for a name that is not
        // there and would change it. ASSERT leaves the whole test, so later rows do not run after
        // a wrong count.
        ASSERT_EQ(files.size(), c.written.size());
        for (const auto& [name, part] : c.written) {
            const std::string& content = files[name];
            // An empty text is the beginning of any content, so an empty part is treated on its
            // own and demands an empty file. Otherwise the part may stand at either end: a table
            // file is known by its start, a PCX file by its header or by the palette at its end.
            // The size test comes before the subtraction, which would wrap around for content
            // shorter than the part and make compare throw.
            const bool found = part.empty() ? content.empty()
                                            : content.compare(0, part.size(), part) == 0 ||
                                                  (content.size() >= part.size() &&
                                                   content.compare(content.size() - part.size(), part.size(), part) == 0);
            EXPECT_TRUE(found) << name;
        }
    }
}

// The program takes names of any length; so must the checker, whose
// messages about them once went through a regular expression that recursed
// once per character and overflowed the stack.
TEST(CheckerE2eTest, LongNamesAreReportedAsTheProgramReadsThem)
{
    // Long enough to expose any work that takes stack space for each character. No [color] section
    // defines the name, so the error message has to repeat it in full.
    const std::string longName(100000, 'x');
    // Grows to 60,002 characters without a single space. Since only spaces separate values, the
    // 20,001 numbers form one word, which is then looked up as a color name and not found.
    std::string tabbed = "11";
    for (int i = 0; i < 20000; ++i) {
        tabbed += "\t12";
    }
    // In both rows the only section fails its check and is dropped as the last one, so no table is
    // left and kNoTable comes first. The expected text contains the long word uncut.
    const SlipCase cases[] = {
        {"an undefined color of 100,000 characters",
         {{"opt.txt", "[replace]\nfrom = " + longName + "\nto = 12\n"}}, kOptionFile,
         kNoTable + "opt.txt:2: error: color " + longName +
             " not found.\n"
             "opt.txt:2: note: this last section fails its check, so the program drops it and goes on without it\n"},
        {"a to list of tab-separated numbers, one name to the program",
         {{"opt.txt", "[replace]\nfrom = 11\nto = " + tabbed + "\n"}}, kOptionFile,
         kNoTable +
             "opt.txt:3: warning: a tab in this line: only spaces separate values, so the tab becomes part of a "
             "word\n"
             "opt.txt:3: error: color " + tabbed + " not found.\n"
             "opt.txt:3: note: this last section fails its check, so the program drops it and goes on without it\n"},
    };
    for (const SlipCase& c : cases) {
        SCOPED_TRACE(c.slip);
        const CommandResult result = RunInScratch(c.files, c.args);
        EXPECT_EQ(FindingsOf(result.output), c.findings);
        EXPECT_EQ(result.status, c.status);
    }
}

// The plan: each table with its index pairs (a source's last pair wins), and
// each output with the pixels whose colour its table changes; a pixel that
// only moves to its colour's index in the other palette keeps its colour.
TEST(CheckerE2eTest, CleanRunPrintsThePlanOnly)
{
    // Team has two sources, 0x20 and 33, and four targets, which makes tables 0 and 1. Door makes
    // one table and Sky two; merged they make two, and in the second Door has no target left, so
    // 0x6E keeps itself. The [generic] section stands last and still sets the file name for the
    // whole plan.
    const std::string options =
        "[color]\nname = Roof\npalette = dos\nindex = 0x20 33\n"
        "[replace]\nname = Team\nfrom = Roof\nto = 80 81 82 83\npalette = dos\n"
        "[replace]\nname = Door\nfrom = 0x6E\nto = 0xA3\npalette = win\n"
        "[replace]\nname = Sky\nfrom = 0x6F\nto = 0x90 0x91\npalette = win\n"
        "[merge]\nmerge = Door Sky\n"
        "[generic]\noutput = out.txt\n";
    // The pixels are 07 6E 6F 6F in truck.pcx and 6E 6F 21 21 in house.pcx. Table 2 changes both
    // 6E and 6F, hence 3 and 2 pixels; table 3 changes only 6F, hence 2 and 1. The two 0x21 pixels
    // of house.pcx count for nothing in tables 0 and 1, although 0x21 is a source there: those
    // tables speak of the dos palette and the image is in the win palette.
    const std::map<std::string, std::string> files = {
        {"opt.txt", options}, {"truck.pcx", Pcx({0x07, 0x6E, 0xC2, 0x6F}, kDos)},
        {"house.pcx", Pcx({0x6E, 0x6F, 0xC2, 0x21}, kWin)}};
    // The order of the images here is their order in the plan.
    const CommandResult result = RunInScratch(files, {"opt.txt", "truck.pcx", "house.pcx"});
    // The whole output is compared, so nothing may stand before the plan. Sources and targets are
    // shown as the option file writes them, decimal or hex, and the pairs in brackets always in
    // hex. An output names its palette only where it differs from that of its image.
    EXPECT_EQ(result.output,
              "Plan: 4 tables in out.txt, 2 images, 8 output images\n"
              "  table 0: \"Team\" ([replace] line 5), dos palette: Roof -> 80 81 (0x20->0x50, 0x21->0x51)\n"
              "  table 1: \"Team\" ([replace] line 5), dos palette: Roof -> 82 83 (0x20->0x52, 0x21->0x53)\n"
              "  table 2: \"Door\" ([replace] line 10, merged at line 20), win palette: 0x6E 0x6F -> 0xA3 0x90 "
              "(0x6E->0xA3, 0x6F->0x90)\n"
              "  table 3: \"Door\" ([replace] line 10, merged at line 20), win palette: 0x6E 0x6F -> 0x91 "
              "(0x6E->0x6E, 0x6F->0x91)\n"
              "  truck.pcx (dos palette, 4 pixels):\n"
              "    truck_0.pcx: 0 pixels recoloured\n"
              "    truck_1.pcx: 0 pixels recoloured\n"
              "    truck_2.pcx (win palette): 3 pixels recoloured\n"
              "    truck_3.pcx (win palette): 2 pixels recoloured\n"
              "  house.pcx (win palette, 4 pixels):\n"
              "    house_0.pcx (dos palette): 0 pixels recoloured\n"
              "    house_1.pcx (dos palette): 0 pixels recoloured\n"
              "    house_2.pcx: 2 pixels recoloured\n"
              "    house_3.pcx: 1 pixel recoloured\n"
              "No findings.\n");
    // A merged replacement and images of both palettes are no slips, so the status stays 0.
    EXPECT_EQ(result.status, 0);
}

// Outputs that a table refuses are not written, so the plan leaves them out;
// files that the run writes over are named as replaced.
TEST(CheckerE2eTest, PlanListsOnlyTheOutputsWrittenAndTheFilesTheyReplace)
{
    // The image is in the win palette and contains a color that the dos palette lacks, so Old,
    // table 0, refuses it. New makes tables 1 and 2 in the palette of the image, and both are
    // written.
    const std::string options =
        "[replace]\nname = Old\nfrom = 0x10\nto = 0x11\npalette = dos\n"
        "[replace]\nname = New\nfrom = 0x10\nto = 0x12 0x13\npalette = win\n";
    // One pixel of 0x03, which causes the refusal, and a run of three of 0x10, the source in all
    // the tables. This is why each output that is written counts 3 recoloured pixels.
    const std::string house = Pcx({0x03, 0xC3, 0x10}, kWin);
    // Two of the names that the run would write are taken beforehand: house_1.pcx and the default
    // table file. house_2.pcx is left free, to show that the remark appears only for files that
    // exist. RunInScratch also makes sure that the old contents survive the check.
    const std::map<std::string, std::string> files = {
        {"opt.txt", options}, {"house.pcx", house}, {"house_1.pcx", house}, {"recolor.txt", "old tables"}};
    const CommandResult result = RunInScratch(files, {"opt.txt", "house.pcx"});
    // The numbers of the outputs follow the tables, so a refused table leaves a gap: the list
    // starts at house_1.pcx and does not count again from 0. Table 0 itself stays in the plan,
    // since it still goes into the table file. With findings present, an empty line precedes the
    // plan and a tally closes it.
    EXPECT_EQ(result.output,
              "house.pcx: error: table 0 of the [replace] section at opt.txt:1 (\"Old\") will refuse this image: it "
              "is a win image with colors that the dos palette lacks (0x03), so those outputs are not written\n"
              "\n"
              "Plan: 3 tables in recolor.txt (replaces an existing file), 1 image, 2 output images\n"
              "  table 0: \"Old\" ([replace] line 1), dos palette: 0x10 -> 0x11 (0x10->0x11)\n"
              "  table 1: \"New\" ([replace] line 6), win palette: 0x10 -> 0x12 (0x10->0x12)\n"
              "  table 2: \"New\" ([replace] line 6), win palette: 0x10 -> 0x13 (0x10->0x13)\n"
              "  house.pcx (win palette, 4 pixels):\n"
              "    house_1.pcx: 3 pixels recoloured, replaces an existing file\n"
              "    house_2.pcx: 3 pixels recoloured\n"
              "1 error, 0 warnings.\n");
    // A plan is printed, but the refusal is an error, so the status is 1 all the same.
    EXPECT_EQ(result.status, 1);
}

// Combining pairs each table of A with each table of B, so the counts multiply: 101 times 100 is
// 10100. The record lines alone, at 780 characters each, come to about 7.9 million characters;
// comment lines and line ends make up the rest of the 8.5 MB.
TEST(CheckerE2eTest, CombineOfVeryManyTablesIsFlaggedWithItsSize)
{
    std::string targets;
    for (int i = 0; i < 101; ++i) {
        // Values from 100 to 149, so each target takes exactly four characters with its space. The
        // cut of the first target below depends on this width.
        targets += " " + std::to_string(100 + i % 50);
    }
    const std::string options = "[replace]\nname = A\nfrom = 1\nto =" + targets +
                                "\n[replace]\nname = B\nfrom = 2\nto =" + targets.substr(4) +
                                "\n[combine]\ncombine = A B\n";
    const CommandResult result = RunInScratch({{"opt.txt", options}}, kOptionFile);
    // Only the findings are compared, not what follows them for a run of this size.
    EXPECT_EQ(FindingsOf(result.output),
              "opt.txt:9: warning: this makes 10100 tables of \"A\": their part of the table file is about 8.5 MB, "
              "and every image named gets 10100 output images\n");
    // A size warning alone is enough for status 1, although the option file has no error in it.
    EXPECT_EQ(result.status, 1);
}

// Status 2 is kept for runs that never get as far as checking, so a script can tell them from a
// file with findings, which gives 1, and from a clean one, which gives 0.
TEST(CheckerE2eTest, ExitStatusTwoWhenTheCheckCannotRun)
{
    // In order: no argument at all, an option file that does not exist, an unknown option before a
    // good file, -c without its value, and a folder in place of the option file, given both as a
    // bare name and after -c.
    const std::vector<std::string> cases[] = {
        {}, {"missing.txt"}, {"--bogus", "opt.txt"}, {"-c"}, {"folder.txt"}, {"-c", "folder.txt"}};
    for (const std::vector<std::string>& args : cases) {
        // The last argument serves as the label. An empty list has no last element and calling
        // back() on it is undefined, so the run without arguments gets a label of its own.
        SCOPED_TRACE(args.empty() ? "no arguments" : args.back());
        // Writing folder.txt/kept.txt is what makes folder.txt a folder despite its name. A good
        // opt.txt lies beside it, so the bad option in the third case is the only thing that can
        // stop that run.
        const CommandResult result = RunInScratch({{"opt.txt", kReplace}, {"folder.txt/kept.txt", kReplace}}, args);
        // Neither findings nor a plan may appear in the captured output, so half a result is not
        // mistaken for a finished check.
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.status, 2);
    }
}

}  // namespace
