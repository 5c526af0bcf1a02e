// PCX images through the built program: loading messages, the recoloured
// output images byte for byte, their names and order, and the failures of
// single image-table pairs.
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ExpectedText.h"
#include "support/PcxFixture.h"
#include "support/ProgramRunner.h"
#include "support/ScratchDir.h"
#include "palette/Palette.h"

namespace {

const PaletteKind kDos = PaletteKind::Dos;
const PaletteKind kWin = PaletteKind::Win;

// An 8 x 2 image file: two scan lines of eight pixels in `data`.
std::string Pcx(const Bytes& data, PaletteKind kind)
{
    return AsText(MakePcxFile(data, kind, MakePcxHeader(8, 2)));
}

// One block of the table file for an unnamed replace option.
std::string Block(const std::string& from, const std::string& to, const std::map<int, int>& pairs)
{
    return "// from : " + from + " \r\n// to :   " + to + " \r\n" + RecordLine(pairs) + "\r\n\r\n";
}

// Console text of a run that reads `options` cleanly and writes tables of
// the given counts for `images` output images.
std::string Written(const std::string& options, const std::vector<int>& tableCounts, int images)
{
    std::string text = ParsedQuietly(options);
    for (const int count : tableCounts) {
        text += "Creating " + std::to_string(count) + " table(s).\n";
    }
    return text + TablesWritten(images);
}

const char* const kCannotCreate = "Error: could write image file.\n";

TEST(PcxE2eTest, TypicalRunWritesOneImagePerTable)
{
    const std::string options =
        "[color]\nname = Roof\npalette = dos\nindex = 0x20 33\n"
        "[replace]\nfrom = Roof\nto = 80 81 82 83\npalette = dos\n";
    const Bytes truck = {0x20, 0x21, 0xC3, 0x05, 0xC3, 0x20, 0xC1, 0x20, 0xC5, 0x21, 0xC2, 0x0F};
    const E2eCase c{
        "truck.pcx with the colour Roof replaced twice",
        {{"opt.ini", options}, {"truck.pcx", Pcx(truck, kDos)}},
        {"-c", "opt.ini", "-a", "truck.pcx"},
        Written(options, {2}, 2),
        {{"recolor.txt", Block("Roof", "80 81", {{32, 80}, {33, 81}}) + Block("Roof", "82 83", {{32, 82}, {33, 83}})},
         {"truck_0.pcx", Pcx({0x50, 0x51, 0xC3, 0x05, 0xC3, 0x50, 0x50, 0xC5, 0x51, 0xC2, 0x0F}, kDos)},
         {"truck_1.pcx", Pcx({0x52, 0x53, 0xC3, 0x05, 0xC3, 0x52, 0x52, 0xC5, 0x53, 0xC2, 0x0F}, kDos)}},
    };
    CheckE2eCase(c);
}

// Names of any script, given on the command line and in the option file,
// reach their files as they are written: on Windows too, where the old
// code pages lack most of these characters.
TEST(PcxE2eTest, NamesInAnyScriptReachTheirFiles)
{
    const std::string options = "[generic]\noutput = таблицы-żółw.txt\n[replace]\nfrom = 0x20\nto = 80 81\n";
    const Bytes image = {0x20, 0xC3, 0x05};
    const E2eCase c{
        "an option file, its table file and an image named outside ASCII",
        {{"Łódź 選項.ini", options}, {"Łódź 画像.pcx", Pcx(image, kWin)}},
        {"-c", "Łódź 選項.ini", "-a", "Łódź 画像.pcx"},
        Written(options, {2}, 2),
        {{"таблицы-żółw.txt", Block("0x20", "80", {{32, 80}}) + Block("0x20", "81", {{32, 81}})},
         {"Łódź 画像_0.pcx", Pcx({0x50, 0xC3, 0x05}, kWin)},
         {"Łódź 画像_1.pcx", Pcx({0x51, 0xC3, 0x05}, kWin)}},
    };
    CheckE2eCase(c);
}

TEST(PcxE2eTest, RecoloredImagesByteForByte)
{
    const std::string workedExample = "[replace]\nfrom = 5 16\nto = 200 17\n";
    const std::string identityDos = "[replace]\nfrom = 7\nto = 7\npalette = dos\n";
    const std::string identityWin = "[replace]\nfrom = 7\nto = 7\n";
    const std::string dosAndWin =
        "[replace]\nfrom = 0x10\nto = 0x11\npalette = dos\n[replace]\nfrom = 0xD7\nto = 0x30\n";
    // Single pixels, runs, a one-pixel run of a value of 0xC0 and up, a run
    // of 63 across both scan lines: nothing that the writer shortens.
    const Bytes identityData = {0x07, 0x00, 0xC2, 0x07, 0xC1, 0xC8, 0xBF, 0xFF, 0xFF};
    // DOS 0x01 (10 10 10) is Windows 0xD7, which the table maps to 0x30;
    // DOS 0x06 is Windows 0x20, DOS 0xF5 is 0xD9, DOS 0xFE is 0xE2.
    const Bytes dosData = {0x01, 0xC3, 0x06, 0xC2, 0xF5, 0x10, 0x01, 0xC4, 0xFE, 0xC4, 0x40};
    const E2eCase cases[] = {
        {"worked example: 05, C3 10, C1 07 become C1 C8, C3 11, 07",
         {{"opt.ini", workedExample}, {"a.pcx", Pcx({0x05, 0xC3, 0x10, 0xC1, 0x07}, kWin)}},
         {"-c", "opt.ini", "-a", "a.pcx"},
         Written(workedExample, {1}, 1),
         {{"recolor.txt", Block("5 16", "200 17", {{5, 200}, {16, 17}})},
          {"a_0.pcx", Pcx({0xC1, 0xC8, 0xC3, 0x11, 0x07}, kWin)}}},
        {"identity table of the DOS palette reproduces a DOS image",
         {{"opt.ini", identityDos}, {"a.pcx", Pcx(identityData, kDos)}},
         {"-c", "opt.ini", "-a", "a.pcx"},
         Written(identityDos, {1}, 1),
         {{"recolor.txt", Block("7", "7", {})}, {"a_0.pcx", Pcx(identityData, kDos)}}},
        {"identity table of the Windows palette reproduces a Windows image",
         {{"opt.ini", identityWin}, {"a.pcx", Pcx(identityData, kWin)}},
         {"-c", "opt.ini", "-a", "a.pcx"},
         Written(identityWin, {1}, 1),
         {{"recolor.txt", Block("7", "7", {})}, {"a_0.pcx", Pcx(identityData, kWin)}}},
        {"DOS image with a DOS and a Windows table: pixels moved, palettes of the tables",
         {{"opt.ini", dosAndWin}, {"a.pcx", Pcx(dosData, kDos)}},
         {"-c", "opt.ini", "-a", "a.pcx"},
         Written(dosAndWin, {1, 1}, 2),
         {{"recolor.txt", Block("0x10", "0x11", {{0x10, 0x11}}) + Block("0xD7", "0x30", {{0xD7, 0x30}})},
          {"a_0.pcx", Pcx({0x01, 0xC3, 0x06, 0xC2, 0xF5, 0x11, 0x01, 0xC4, 0xFE, 0xC4, 0x40}, kDos)},
          {"a_1.pcx", Pcx({0x30, 0xC3, 0x20, 0xC2, 0xD9, 0x10, 0x30, 0xC4, 0xE2, 0xC4, 0x40}, kWin)}}},
        {"897-byte DOS image with a Windows table: 897 bytes, Windows palette",
         {{"opt.ini", identityWin}, {"blank.pcx", Pcx({}, kDos)}},
         {"-c", "opt.ini", "-a", "blank.pcx"},
         Written(identityWin, {1}, 1),
         {{"recolor.txt", Block("7", "7", {})}, {"blank_0.pcx", Pcx({}, kWin)}}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

TEST(PcxE2eTest, OutputNamesAndOrder)
{
    const std::string oneTable = "[replace]\nfrom = 1\nto = 2\n";
    const std::string threeTables = "[replace]\nfrom = 1\nto = 2 3 4\n";
    std::string elevenTables = "[replace]\nfrom = 9\nto =";
    std::map<std::string, std::string> elevenOutputs;
    std::string elevenBlocks;
    for (int j = 0; j <= 10; ++j) {
        elevenTables += " " + std::to_string(20 + j);
        elevenBlocks += Block("9", std::to_string(20 + j), {{9, 20 + j}});
        elevenOutputs["a_" + std::to_string(j) + ".pcx"] = Pcx({0xC8, static_cast<std::uint8_t>(20 + j), 0x05}, kWin);
    }
    elevenTables += "\n";
    elevenOutputs["recolor.txt"] = elevenBlocks;

    const E2eCase cases[] = {
        {"two images and three tables: a_0 to a_2, then b_0 to b_2",
         {{"opt.ini", threeTables}, {"a.pcx", Pcx({0x01, 0xC7, 0x05}, kWin)}, {"b.pcx", Pcx({0xCF, 0x01}, kWin)}},
         {"-c", "opt.ini", "-a", "a.pcx", "-a", "b.pcx"},
         Written(threeTables, {3}, 6),
         {{"recolor.txt", Block("1", "2", {{1, 2}}) + Block("1", "3", {{1, 3}}) + Block("1", "4", {{1, 4}})},
          {"a_0.pcx", Pcx({0x02, 0xC7, 0x05}, kWin)},
          {"a_1.pcx", Pcx({0x03, 0xC7, 0x05}, kWin)},
          {"a_2.pcx", Pcx({0x04, 0xC7, 0x05}, kWin)},
          {"b_0.pcx", Pcx({0xCF, 0x02}, kWin)},
          {"b_1.pcx", Pcx({0xCF, 0x03}, kWin)},
          {"b_2.pcx", Pcx({0xCF, 0x04}, kWin)}}},
        {"eleven tables: the last output is a_10.pcx",
         {{"opt.ini", elevenTables}, {"a.pcx", Pcx({0xC8, 0x09, 0x05}, kWin)}},
         {"-c", "opt.ini", "-a", "a.pcx"},
         Written(elevenTables, {11}, 11),
         elevenOutputs},
        {"outputs beside their inputs; the name .pcx alone gives _0.pcx",
         {{"opt.ini", oneTable}, {"gfx/truck.pcx", Pcx({0x01}, kWin)}, {".pcx", Pcx({0x01}, kWin)}},
         {"-c", "opt.ini", "-a", "gfx/truck.pcx", "-a", ".pcx"},
         Written(oneTable, {1}, 2),
         {{"recolor.txt", Block("1", "2", {{1, 2}})},
          {"gfx/truck_0.pcx", Pcx({0x02}, kWin)},
          {"_0.pcx", Pcx({0x02}, kWin)}}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

TEST(PcxE2eTest, ExistingOutputsAndOutputsThatCannotBeCreated)
{
    const std::string twoTables = "[replace]\nfrom = 1\nto = 2 3\n";
    const std::string blocks = Block("1", "2", {{1, 2}}) + Block("1", "3", {{1, 3}});
    const E2eCase cases[] = {
        {"an existing, longer output file is replaced",
         {{"opt.ini", twoTables}, {"a.pcx", Pcx({0x01}, kWin)}, {"a_0.pcx", std::string(3000, 'x')}},
         {"-c", "opt.ini", "-a", "a.pcx"},
         Written(twoTables, {2}, 2),
         {{"recolor.txt", blocks}, {"a_0.pcx", Pcx({0x02}, kWin)}, {"a_1.pcx", Pcx({0x03}, kWin)}}},
        {"a folder named a_0.pcx fails that pair only",
         {{"opt.ini", twoTables}, {"a.pcx", Pcx({0x01}, kWin)}, {"b.pcx", Pcx({0x01}, kWin)},
          {"a_0.pcx/keep.txt", "kept"}},
         {"-c", "opt.ini", "-a", "a.pcx", "-a", "b.pcx"},
         Written(twoTables, {2}, 4) + kCannotCreate,
         {{"recolor.txt", blocks},
          {"a_1.pcx", Pcx({0x03}, kWin)},
          {"b_0.pcx", Pcx({0x02}, kWin)},
          {"b_1.pcx", Pcx({0x03}, kWin)}}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

// A pixel whose colour the table's palette lacks: that pair is refused before
// its file is opened, so an existing file of that name stays as it was.
TEST(PcxE2eTest, ImageColorsMissingFromTheTablesPaletteRefuseThePair)
{
    const std::string dosAndWin = "[replace]\nfrom = 5\nto = 6\npalette = dos\n[replace]\nfrom = 5\nto = 6\n";
    // DOS 0x20 (48 2C 04) has no Windows index; Windows 0x01 (EE 00 EE) has
    // no DOS index.
    const E2eCase c{
        "DOS image with DOS 0x20, Windows image with Windows 0x01",
        {{"opt.ini", dosAndWin},
         {"truck.pcx", Pcx({0x05, 0xC3, 0x20}, kDos)},
         {"truck_1.pcx", "an older truck_1"},
         {"w.pcx", Pcx({0xC2, 0x05, 0x01}, kWin)}},
        {"-c", "opt.ini", "-a", "truck.pcx", "-a", "w.pcx"},
        Written(dosAndWin, {1, 1}, 4) +
            "Error: cannot write truck_1.pcx: the image uses colors that the win palette lacks.\n"
            "Error: cannot write w_0.pcx: the image uses colors that the dos palette lacks.\n",
        {{"recolor.txt", Block("5", "6", {{5, 6}}) + Block("5", "6", {{5, 6}})},
         {"truck_0.pcx", Pcx({0x06, 0xC3, 0x20}, kDos)},
         {"w_1.pcx", Pcx({0xC2, 0x06, 0x01}, kWin)}},
    };
    CheckE2eCase(c);
}

TEST(PcxE2eTest, AnImageThatFailsToLoadStopsTheRunBeforeAnythingIsWritten)
{
    const std::string options = "[replace]\nfrom = 1\nto = 2\n";
    const std::string good = Pcx({0x01}, kWin);
    std::string badVersion = good;
    badVersion[1] = 4;
    std::string depth = good;
    depth[3] = 4;
    std::string planes = good;
    planes[65] = 3;
    std::string noMarker = good;
    noMarker[128 + 1] = 0x0B;
    std::string mismatch = good;
    mismatch[mismatch.size() - 1] = 0x00;

    const E2eCase cases[] = {
        {"three names, the second bad: one message, no table file",
         {{"opt.ini", options}, {"a.pcx", good}, {"b.pcx", badVersion}, {"c.pcx", good}},
         {"-c", "opt.ini", "-a", "a.pcx", "-a", "b.pcx", "-a", "c.pcx"},
         ParsedQuietly(options) + "Error: unsupported version.\n",
         {}},
        {"every name is tried; messages in command-line order",
         {{"opt.ini", options}, {"empty.pcx", ""}, {"short.pcx", good.substr(0, 127)}, {"depth.pcx", depth},
          {"planes.pcx", planes}, {"marker.pcx", noMarker}, {"mismatch.pcx", mismatch}, {"good.pcx", good},
          {"upper.PCX", good}},
         {"-c", "opt.ini", "-a", "upper.PCX", "-a", "missing.pcx", "-a", "empty.pcx", "-a", "short.pcx", "-a",
          "good.pcx", "-a", "depth.pcx", "-a", "planes.pcx", "-a", "marker.pcx", "-a", "mismatch.pcx"},
         ParsedQuietly(options) +
             "Error: filename does not end with .pcx\n"
             "Error: file missing.pcx could not be opened.\n"
             "Error: Could not read from input file.\n"
             "Error: not a pcx file.\n"
             "Error: invalid color depth.\n"
             "Error: unsupported number of color planes.\n"
             "Error: palette byte not found.\n"
             "Error: palette mismatch, neither dos nor win.\n",
         {}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

// An uncompressed fixture of tests/e2e/fixtures, written by a real tool
// (see make_uncompressed.sh there).
std::string Fixture(const std::string& name)
{
    std::ifstream file(std::string(TINTBROOK_SOURCE_DIR) + "/tests/e2e/fixtures/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file an uncompressed image must give: its header and data length
// kept, each data byte moved by colour into the table's palette and then
// mapped through `pairs`, and the table's palette block.
std::string RecoloredByteForByte(const std::string& file, PaletteKind imageKind, PaletteKind tableKind,
                                 const std::map<int, int>& pairs)
{
    const CPalette source(imageKind);
    const CPalette target(tableKind);
    std::string out = file.substr(0, 128);
    for (std::size_t i = 128; i + 769 < file.size(); ++i) {
        const std::uint32_t moved = target.FindColor(source.Entry(static_cast<std::uint8_t>(file[i])));
        const auto pair = pairs.find(static_cast<int>(moved));
        out += static_cast<char>(pair == pairs.end() ? moved : pair->second);
    }
    out += '\x0C';
    return out + AsText(PaletteBytes(tableKind));
}

// GraphicsMagick and ImageMagick write PCX files with encoding byte 0: every
// data byte is one pixel, also those of 0xC0 and above. Each byte is
// recoloured on its own and nothing shifts, whichever side of 0xC0 its
// value moves to.
TEST(PcxE2eTest, UncompressedImagesFromToolsAreRecolouredByteForByte)
{
    const std::string allValues = Fixture("gm-all-values.pcx");
    const std::string winOdd = Fixture("im-win-odd.pcx");
    ASSERT_EQ(allValues.size(), 897u + 256u);
    ASSERT_EQ(allValues[2], '\0');
    ASSERT_EQ(winOdd[2], '\0');
    EXPECT_EQ(std::set<char>(allValues.begin() + 128, allValues.end() - 769).size(), 256u);

    // Single pixels across 0xC0 both ways, and a run-byte value kept.
    const std::string options =
        "[replace]\nfrom = 0x20 0xC8 0x05 0xC1\nto = 0xC9 0x10 0xD0 0xC1\npalette = dos\n"
        "[replace]\nfrom = 0xD7 0xE0\nto = 0x30 0xBF\n";
    const std::map<int, int> dosPairs = {{0x20, 0xC9}, {0xC8, 0x10}, {0x05, 0xD0}};
    const std::map<int, int> winPairs = {{0xD7, 0x30}, {0xE0, 0xBF}};
    const E2eCase c{
        "a DOS image of every index and a Windows image, a DOS and a Windows table",
        {{"opt.ini", options}, {"all.pcx", allValues}, {"odd.pcx", winOdd}},
        {"-c", "opt.ini", "-a", "all.pcx", "-a", "odd.pcx"},
        Written(options, {1, 1}, 4) +
            "Error: cannot write all_1.pcx: the image uses colors that the win palette lacks.\n",
        {{"recolor.txt", Block("0x20 0xC8 0x05 0xC1", "0xC9 0x10 0xD0 0xC1", dosPairs) +
                             Block("0xD7 0xE0", "0x30 0xBF", winPairs)},
         {"all_0.pcx", RecoloredByteForByte(allValues, kDos, kDos, dosPairs)},
         {"odd_0.pcx", RecoloredByteForByte(winOdd, kWin, kDos, dosPairs)},
         {"odd_1.pcx", RecoloredByteForByte(winOdd, kWin, kWin, winPairs)}},
    };
    CheckE2eCase(c);
}

// Ten tables of one replace option, each mapping 1 to 10 + j, applied to
// `images` one-pixel images i0.pcx, i1.pcx, ...
E2eCase ManyOutputs(const std::string& name, int images)
{
    std::string options = "[replace]\nfrom = 1\nto =";
    std::string blocks;
    for (int j = 0; j < 10; ++j) {
        options += " " + std::to_string(10 + j);
        blocks += Block("1", std::to_string(10 + j), {{1, 10 + j}});
    }
    options += "\n";
    E2eCase c{name, {{"opt.ini", options}}, {"-c", "opt.ini"}, Written(options, {10}, 10 * images),
              {{"recolor.txt", blocks}}};
    for (int i = 0; i < images; ++i) {
        const std::string image = "i" + std::to_string(i);
        c.inputs[image + ".pcx"] = Pcx({0x01}, kWin);
        c.args.insert(c.args.end(), {"-a", image + ".pcx"});
        for (int j = 0; j < 10; ++j) {
            c.expectedWritten[image + "_" + std::to_string(j) + ".pcx"] =
                Pcx({static_cast<std::uint8_t>(10 + j)}, kWin);
        }
    }
    return c;
}

TEST(PcxE2eTest, MoreThanAHundredOutputsShowEveryTenth)
{
    CheckE2eCase(ManyOutputs("exactly 100 outputs: no progress lines", 10));

    // The tenth output, i0_9.pcx, cannot be created: its error line follows
    // the progress line printed just before it is made.
    E2eCase c = ManyOutputs("110 outputs: 10th to 110th image", 11);
    c.inputs["i0_9.pcx/keep.txt"] = "kept";
    c.expectedWritten.erase("i0_9.pcx");
    c.expectedOutput += "10th image\n" + std::string(kCannotCreate);
    for (int k = 20; k <= 110; k += 10) {
        c.expectedOutput += std::to_string(k) + "th image\n";
    }
    CheckE2eCase(c);
}

#ifndef _WIN32
// Lowers the size limit of files this process and its children write, and
// makes writes past it fail instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit lowered = m_previous;
        lowered.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

#endif

TEST(PcxE2eTest, FailedWriteRemovesThePartialImage)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows sets no limit on the size of the files a process writes; a write that fails part way "
                    "needs a full disk";
#else
    const std::string options = "[replace]\nfrom = 5\nto = 6\n";
    ScratchDir dir;
    dir.Write("opt.ini", options);
    dir.Write("big.pcx", Pcx(Bytes(3000, 0x05), kWin));
    dir.Write("small.pcx", Pcx({0x05}, kWin));

    std::string output;
    {
        // The table file and the small image fit, the big image does not.
        const FileSizeLimit limit(2500);
        output = RunProgram(dir.Path(), {"-c", "opt.ini", "-a", "big.pcx", "-a", "small.pcx"});
    }
    EXPECT_EQ(output, kBannerLine + Written(options, {1}, 2) + kCannotCreate);
    const std::map<std::string, std::string> files = dir.Files();
    EXPECT_EQ(files.count("big_0.pcx"), 0u) << "partial file left behind";
    ASSERT_EQ(files.count("small_0.pcx"), 1u);
    EXPECT_EQ(files.at("small_0.pcx"), Pcx({0x06}, kWin));
    EXPECT_EQ(files.size(), 5u);
#endif
}

}  // namespace
