// The pieces of tintbrook-check: which line each message of a section's
// check belongs to, how findings are ordered, name suggestions, wide
// encodings, the pixels a table recolours, and long image names.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/ConsoleCapture.h"
#include "app/RemapJob.h"
#include "check/Findings.h"
#include "check/ImageCheck.h"
#include "check/MessageAttribution.h"
#include "check/NameSuggestion.h"
#include "check/OptionFileCheck.h"
#include "check/PixelCounts.h"
#include "check/TextEncoding.h"
#include "pcx/PcxFormat.h"
#include "support/PcxFixture.h"
#include "support/ScratchDir.h"

namespace {

// A section of `name` whose key/value lines stand on lines 2, 3, ... under
// its head on line 1.
CheckedSection Section(const std::string& name, const std::vector<std::string>& lines)
{
    CheckedSection section;
    section.name = name;
    section.headLine = 1;
    section.known = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        section.keyLines.push_back({i + 2, lines[i]});
    }
    return section;
}

// Flattens the attributed messages to one "line text" row each, in the order they are returned.
// One string comparison thus checks the line, the wording and the order together.
std::string Attributed(const CheckedSection& section)
{
    CRemapJob job;
    std::string text;
    for (const AttributedMessage& message : AttributeCheckMessages(section, job)) {
        text += std::to_string(message.line) + " " + message.text + "\n";
    }
    return text;
}

TEST(MessageAttributionTest, EachMessageGoesToTheLineFromWhichOnItIsPrinted)
{
    static const struct {
        const char* what;
        const char* section;
        std::vector<std::string> lines;
        const char* expected;
    } cases[] = {
        {"each copy of a repeated message at its own line", "color",
         {"name = Sea", "index = 300", "index = 15", "index = 400"},
         "3 Error: index value out of range.\n5 Error: index value out of range.\n"},
        {"a missing key belongs to the head", "replace", {"name = x", "from = 1"},
         "1 Error: Both from and to values for replacement need to be given.\n"},
        {"a message that a later line mends is gone (no name), the others keep the check's order", "color",
         {"index = 12", "value = 1 2", "name = a b"},
         "4 Error: color name must not contain whitespaces.\n"
         "3 Error: incorrect number of values for RGB definition.\n"},
        {"a message with its explanation lines", "replace", {"from = 1 2", "to = 3"},
         "3 Error: number of replacement options does not fit!.\n"
         "3 Number of To colors must be a multiple of number of From colors.\n"
         "3 Number of From colors: 2, number of To colors: 1\n"},
        {"a clean section prints nothing", "generic", {"output = t.txt"}, ""},
    };
    for (const auto& c : cases) {
        // The capture must stand before the call to Attributed: the second expectation shows that
        // the attribution hands its messages back without letting them reach the console.
        CConsoleCapture console;
        EXPECT_EQ(Attributed(Section(c.section, c.lines)), c.expected) << c.what;
        EXPECT_EQ(console.Text(), "") << c.what;
    }
}

TEST(FindingListTest, PrintsByFileInFirstOrderThenByLineKeepingNotesAfterTheirFinding)
{
    CFindingList findings;
    findings.Warning("opt.txt", 7, "seven");
    findings.Note("opt.txt", 7, "about seven");
    findings.Error("a.pcx", 0, "image");
    findings.Error("opt.txt", 2, "two");
    std::ostringstream out;
    findings.Print(out);
    EXPECT_EQ(out.str(),
              "opt.txt:2: error: two\n"
              "opt.txt:7: warning: seven\n"
              "opt.txt:7: note: about seven\n"
              "a.pcx: error: image\n");
    EXPECT_EQ(findings.Count(Severity::Error), 2u);
    EXPECT_TRUE(findings.Any());

    CFindingList notesOnly;
    notesOnly.Note("opt.txt", 1, "a note alone is no finding");
    EXPECT_FALSE(notesOnly.Any());
}

TEST(NameSuggestionTest, SuggestsANameAtMostTwoLettersAway)
{
    // "PALLETE" reaches "palette" by two replaced letters once case is ignored, and "form" reaches
    // "from" by two as well. "colour" is more than two away from every key and gets an empty
    // answer. The empty word is two insertions from "to", the only key that short.
    const std::vector<std::string> keys = {"name", "from", "to", "palette"};
    static const struct {
        const char* word;
        const char* expected;
    } cases[] = {
        {"palete", "palette"}, {"PALLETE", "palette"}, {"form", "from"}, {"too", "to"},
        {"colour", ""},        {"", "to"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClosestName(c.word, keys), c.expected) << c.word;
    }
}

TEST(TextEncodingTest, NamesWideEncodingsWithOrWithoutTheirMark)
{
    using namespace std::string_literals;
    // The `s` suffix keeps the zero bytes inside each literal; built from a plain literal,
    // "\0[\0c" would end at its first byte and arrive empty. The UTF-32 little-endian samples
    // begin with the same bytes as the UTF-16 ones (FF FE, or "[" and a zero), so only the zeros
    // that follow tell the two apart.
    static const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"\xFF\xFE[\0"s, "UTF-16 (little-endian)"},
        {"[\0c\0"s, "UTF-16 (little-endian)"},
        {"\xFE\xFF\0["s, "UTF-16 (big-endian)"},
        {"\0[\0c"s, "UTF-16 (big-endian)"},
        {"\xFF\xFE\0\0[\0\0\0"s, "UTF-32 (little-endian)"},
        {"[\0\0\0"s, "UTF-32 (little-endian)"},
        {"\0\0\xFE\xFF"s, "UTF-32 (big-endian)"},
        {"\0\0\0["s, "UTF-32 (big-endian)"},
        {"[replace]\n", ""},
        {"\xEF\xBB\xBF[replace]\n", ""},
        {"", ""},
        {"[", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideEncodingOf(c.text), c.expected) << Hex(c.text);
    }
}

TEST(PixelCountsTest, CountsARunByItsLengthAndAnUncompressedByteAsOnePixel)
{
    // In compressed data a byte with both top bits set gives a run length in its low six bits, and
    // the next byte is the value. 0xC3 0x10 is thus three pixels of 0x10, and 0xFF 0xC8 is 63 of
    // 0xC8. Uncompressed, the same 0xC3 is a pixel of its own.
    static const struct {
        const char* what;
        Bytes data;
        bool uncompressed;
        std::vector<std::pair<int, std::uint64_t>> counts;  ///< Every value with pixels.
    } cases[] = {
        {"single pixels and runs", {0x05, 0xC3, 0x10, 0x05, 0xFF, 0xC8}, false, {{0x05, 2}, {0x10, 3}, {0xC8, 63}}},
        {"a run of length 0 has no pixel", {0xC0, 0x07, 0x08}, false, {{0x08, 1}}},
        {"a last run byte without its value has none", {0x09, 0xC5}, false, {{0x09, 1}}},
        {"uncompressed: every byte is a pixel", {0xC3, 0x10, 0xC3}, true, {{0x10, 1}, {0xC3, 2}}},
    };
    for (const auto& c : cases) {
        const CPcxImage image = c.uncompressed
                                    ? MakeImageWithEncoding(PaletteKind::Dos, c.data, pcx_format::kUncompressed)
                                    : MakeImage(PaletteKind::Dos, c.data);
        // Starts at zero throughout, so comparing whole histograms also proves that no value
        // outside the case's list was counted.
        PixelHistogram expected{};
        for (const auto& [value, count] : c.counts) {
            expected[value] = count;
        }
        EXPECT_EQ(CountPixels(image), expected) << c.what;
    }
}

TEST(PixelCountsTest, CountsThePixelsWhoseColorTheTableChanges)
{
    PixelHistogram pixels{};
    pixels[0x01] = 4;   // 10 10 10: DOS 0x01, Windows 0xD7
    pixels[0x20] = 2;   // a DOS colour that the Windows palette lacks
    pixels[0x30] = 8;   // the same colour at the same index in both
    // The pairs case counts the 4 pixels of 0x01 and the 8 of 0x30; 0x40 is mapped too but has no
    // pixels. Against a Windows table, 0x01 first moves to 0xD7, so the pair for 0xD7 recolours
    // its 4 pixels and the pair for 0x01 is not consulted; with the 2 pixels of the missing colour
    // that makes 6.
    static const struct {
        const char* what;
        CRemapTable table;
        std::uint64_t expected;
    } cases[] = {
        {"the identity of the image's palette", MakeTable(PaletteKind::Dos), 0},
        {"pairs of the image's palette", MakeTable(PaletteKind::Dos, {{0x01, 0x02}, {0x30, 0x31}, {0x40, 0x41}}), 12},
        {"a pixel that only moves to its colour's index keeps its colour; a missing colour counts",
         MakeTable(PaletteKind::Win), 2},
        {"the moved index is the one the table maps", MakeTable(PaletteKind::Win, {{0xD7, 0x10}, {0x01, 0x11}}), 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecoloredPixels(pixels, PaletteKind::Dos, c.table), c.expected) << c.what;
    }
}

// Two names of one file share their outputs only when the output names
// reach one file too: a hard link of another name gets outputs of its own.
TEST(ImageCheckTest, NamesOfOneFileShareOutputsOnlyInOneFolderUnderOneName)
{
    ScratchDir dir;
    dir.Write("a.pcx", AsText(MakePcxFile({0x05}, PaletteKind::Dos)));
    std::error_code error;
    // The overload with an error code does not throw, so a file system without hard links fails at
    // the assertion below with the system's own message.
    std::filesystem::create_hard_link(dir.PathOf("a.pcx"), dir.PathOf("b.pcx"), error);
    ASSERT_FALSE(error) << error.message();
    CFindingList findings;
    COptionFileCheck options("opt.txt", findings);
    options.Read("[replace]\nfrom = 11\nto = 12\n");
    const std::string a = dir.PathOf("a.pcx");
    const std::string b = dir.PathOf("b.pcx");
    // The second name is another link to the first file, and the third repeats the first name.
    // Both are the same file as `a`, but outputs are named after the image name, so only the third
    // would write the very same outputs.
    const std::vector<CheckedImage> images = CheckImages({a, b, a}, {}, options, findings);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[1].sameFileAs, a);
    EXPECT_FALSE(images[1].sameOutputs);
    EXPECT_EQ(images[2].sameFileAs, a);
    EXPECT_TRUE(images[2].sameOutputs);
    std::ostringstream out;
    findings.Print(out);
    EXPECT_NE(out.str().find("writes each of its outputs again, as " + dir.PathOf("b_0.pcx") + " and so on"),
              std::string::npos)
        << out.str();
}

// A name the length of which once overflowed the stack, in the test that
// takes an image name apart as an earlier run's output name.
TEST(ImageCheckTest, TakesAVeryLongImageNameApart)
{
    CFindingList findings;
    COptionFileCheck options("opt.txt", findings);
    options.Read("[replace]\nfrom = 11\nto = 12\n");
    // The ending "_1.pcx" gives the name the shape of an output name, which is what makes the
    // check take it apart.
    const std::string name = std::string(100000, 'a') + "_1.pcx";
    const std::vector<CheckedImage> images = CheckImages({name}, {}, options, findings);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FALSE(images[0].loaded);
    // The name belongs to no file, so the failed load is the one error. No warning may join it,
    // such as one that takes the image for an earlier output.
    EXPECT_EQ(findings.Count(Severity::Error), 1u);
    EXPECT_EQ(findings.Count(Severity::Warning), 0u);
}

}  // namespace
