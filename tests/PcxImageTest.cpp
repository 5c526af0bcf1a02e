// Loading, recolouring and the byte-level pieces of CPcxImage. Each loading
// case starts from one valid file built in memory, damages one thing and
// checks the one line the loader prints.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <array>

#include "palette/Palette.h"
#include "pcx/PcxEncoding.h"
#include "pcx/RecolorKernels.h"
#include "pcx/PcxImage.h"
#include "support/ConsoleCapture.h"
#include "support/PcxFixture.h"
#include "support/ScratchDir.h"
#include "tables/RemapTable.h"

namespace {

// Each of these strings is the whole console output expected from one failed load, line end
// included, so a loader that printed a second message after the first would fail the comparison
// too.
const char* const kNotPcx = "Error: not a pcx file.\n";
const char* const kBadVersion = "Error: unsupported version.\n";
const char* const kBadDepth = "Error: invalid color depth.\n";
const char* const kBadPlanes = "Error: unsupported number of color planes.\n";
const char* const kNoMarker = "Error: palette byte not found.\n";
const char* const kMismatch = "Error: palette mismatch, neither dos nor win.\n";
const char* const kEmpty = "Error: Could not read from input file.\n";
const char* const kBadName = "Error: filename does not end with .pcx\n";

// Pixel data of the valid image: single pixels, runs, a run of 63.
const Bytes kSampleData = {0x05, 0xC3, 0x10, 0xC1, 0x07, 0xFF, 0x2A, 0xC1, 0xC8};

// What a load leaves behind: the image in its final state and the text printed on the way. Both
// are kept because a failed load shows itself in two places, the message and the emptied image.
struct LoadResult {
    CPcxImage image;
    std::string output;
};

LoadResult LoadFromBytes(const Bytes& bytes)
{
    LoadResult result{CPcxImage("test.pcx"), {}};
    // The capture begins only after the image is constructed, so the output holds what the load
    // itself prints. The text must be copied out before the capture goes out of scope.
    ConsoleCapture capture;
    result.image.LoadBytes(bytes);
    result.output = capture.Text();
    return result;
}

// Same as LoadFromBytes, but through Load(), so the name test, the open step and the read are
// exercised as well.
LoadResult LoadFromFile(const std::string& name)
{
    LoadResult result{CPcxImage(name), {}};
    ConsoleCapture capture;
    result.image.Load();
    result.output = capture.Text();
    return result;
}

// A refused image must hold nothing, whichever test refused it. This matters most for the palette
// tests, which fail only after the header has been accepted: no header or data may stay behind
// from the half-finished load.
void ExpectRejected(const LoadResult& result)
{
    EXPECT_FALSE(result.image.IsValid());
    EXPECT_TRUE(result.image.Header().empty());
    EXPECT_TRUE(result.image.Data().empty());
}

// ---------------------------------------------------------------- loading

TEST(PcxLoadTest, ValidImagesLoadWithTheirPaletteKindAndVerbatimBytes)
{
    for (const PaletteKind kind : {PaletteKind::Dos, PaletteKind::Win}) {
        SCOPED_TRACE(kind == PaletteKind::Dos ? "dos" : "win");
        Bytes header = MakePcxHeader(9, 1);
        header[64] = 0x77;  // bytes that are not examined are still kept
        // 0x0C is also the value of the palette marker. As the last header byte it sits right
        // before the pixel data and must not be taken for the marker.
        header[127] = 0x0C;
        const LoadResult result = LoadFromBytes(MakePcxFile(kSampleData, kind, header));
        EXPECT_EQ(result.output, "");
        EXPECT_TRUE(result.image.IsValid());
        EXPECT_EQ(result.image.GetPaletteKind(), kind);
        EXPECT_EQ(result.image.Header(), header);
        EXPECT_EQ(result.image.Data(), kSampleData);
    }
}

TEST(PcxLoadTest, FileOf897BytesLoadsWithEmptyData)
{
    const Bytes file = MakePcxFile({}, PaletteKind::Dos);
    // 128 header bytes, 1 marker byte and 768 palette bytes make 897, which leaves no room for
    // pixel data. One byte less is rejected, as the test of short files shows.
    ASSERT_EQ(file.size(), 897u);
    const LoadResult result = LoadFromBytes(file);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(result.image.IsValid());
    EXPECT_EQ(result.image.GetPaletteKind(), PaletteKind::Dos);
    EXPECT_EQ(result.image.Header(), MakePcxHeader());
    EXPECT_TRUE(result.image.Data().empty());
}

// Each case changes header bytes of a valid file; at most one message is
// printed, the first failing test in the order manufacturer, version, bits
// per pixel, planes.
TEST(PcxLoadTest, HeaderTestsInOrderGiveOneMessageAtMost)
{
    struct Case {
        const char* name;
        // Offset and new value of each header byte to overwrite. Offset 0 is the manufacturer, 1
        // the version, 2 the encoding, 3 the bits per pixel and 65 the number of planes.
        std::vector<std::pair<std::size_t, std::uint8_t>> changes;
        const char* expected;  // empty: the file loads
    };
    // The rows with several wrong fields pin the order of the tests. Version 3 with 4 bits per
    // pixel must report the version, and 4 bits with 4 planes must report the depth; swapping two
    // tests in the loader would change the message.
    const Case cases[] = {
        {"manufacturer 0x0B", {{0, 0x0B}}, kNotPcx},
        {"manufacturer 0", {{0, 0x00}}, kNotPcx},
        {"everything wrong", {{0, 0x0B}, {1, 3}, {3, 4}, {65, 3}}, kNotPcx},
        {"version 3", {{1, 3}}, kBadVersion},
        {"version 3 and 4 bits", {{1, 3}, {3, 4}}, kBadVersion},
        {"version 6 and 3 planes", {{1, 6}, {65, 3}}, kBadVersion},
        {"1 bit per pixel", {{3, 1}}, kBadDepth},
        {"4 bits per pixel, 4 planes", {{3, 4}, {65, 4}}, kBadDepth},
        {"24 bit: 8 bits, 3 planes", {{65, 3}}, kBadPlanes},
        {"0 planes", {{65, 0}}, kBadPlanes},
        {"encoding 0", {{2, 0}}, ""},
        {"fields not examined", {{4, 0xFF}, {16, 0xC0}, {64, 0xFF}, {66, 0}, {68, 2}, {127, 0xFF}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is built anew for each case, so the damage of one case cannot carry over into
        // the next.
        Bytes file = MakePcxFile(kSampleData, PaletteKind::Win);
        for (const auto& [offset, value] : c.changes) {
            file[offset] = value;
        }
        const LoadResult result = LoadFromBytes(file);
        EXPECT_EQ(result.output, c.expected);
        if (*c.expected != '\0') {
            ExpectRejected(result);
        } else {
            EXPECT_TRUE(result.image.IsValid());
            EXPECT_EQ(result.image.Data(), kSampleData);
        }
    }
}

TEST(PcxLoadTest, ShortFilesAreRejectedWithoutReadingPastTheirEnd)
{
    // With no pixel data this is the shortest file that loads, 897 bytes, so every proper prefix
    // of it has to be refused.
    const Bytes valid = MakePcxFile({}, PaletteKind::Win);
    // The length must not exceed the 897 bytes of the valid file, or the end iterator would lie
    // outside it.
    const auto prefix = [&](std::size_t length) { return Bytes(valid.begin(), valid.begin() + length); };
    // 896 bytes: a header whose last byte is the marker value, then a whole
    // palette. Counting back 769 bytes lands inside the header.
    Bytes header127Marker = MakePcxHeader();
    header127Marker[127] = 0x0C;
    Bytes trailerInHeader = header127Marker;
    const Bytes palette = PaletteBytes(PaletteKind::Win);
    // The file now has 0x0C at offset 127 and a complete Windows palette behind it, so the marker
    // and palette tests would both pass on their own. Only the length, one byte short of 897,
    // gives the reason to refuse it.
    trailerInHeader.insert(trailerInHeader.end(), palette.begin(), palette.end());
    Bytes badVersion = prefix(200);
    // The file is also too short for a palette. Expecting the version message shows that the
    // header fields are tested before the marker is looked for.
    badVersion[1] = 4;

    struct Case {
        const char* name;
        Bytes file;
        const char* expected;
    };
    // The message changes at 128 bytes. Below that there is no full header and the file counts as
    // not being PCX, even with the right first byte; from 128 bytes on the header tests run, and
    // the missing palette is what gets reported.
    const Case cases[] = {
        {"1 byte, the manufacturer", prefix(1), kNotPcx},
        {"2 bytes", prefix(2), kNotPcx},
        {"127 bytes", prefix(127), kNotPcx},
        {"128 bytes, header only", prefix(128), kNoMarker},
        {"200 bytes, bad version", badVersion, kBadVersion},
        {"896 bytes", prefix(896), kNoMarker},
        {"896 bytes, marker in the header", trailerInHeader, kNoMarker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = LoadFromBytes(c.file);
        EXPECT_EQ(result.output, c.expected);
        ExpectRejected(result);
    }
}

TEST(PcxLoadTest, PaletteMarkerIsCountedBackFromTheEnd)
{
    // The file has 128 + 9 + 769 = 906 bytes, so its marker is at 906 - 769 = 137, directly behind
    // the pixel data. The cases below move or damage what the loader finds at that distance from
    // the end.
    const Bytes valid = MakePcxFile(kSampleData, PaletteKind::Dos);
    Bytes noMarker = valid;
    noMarker[128 + kSampleData.size()] = 0x0B;
    Bytes oneAppended = valid;
    // At 907 bytes the marker position becomes 138, which holds the first palette byte, 0x00. The
    // appended byte has the marker's value but stands at the very end, where it does not count.
    oneAppended.push_back(0x0C);
    // DOS entry 0x19 is 40 3C 0C: after 78 more bytes the marker position
    // holds its blue byte, and the 768 bytes behind it are no palette.
    Bytes markerInPalette = valid;
    // The file grows to 984 bytes and the marker position to 215. That is byte 77 of the palette
    // starting at 138, and 77 = 3 * 25 + 2 is the blue byte of entry 25, or 0x19. The marker test
    // passes by chance and the palette comparison has to refuse the file.
    markerInPalette.insert(markerInPalette.end(), 78, 0x00);

    struct Case {
        const char* name;
        Bytes file;
        const char* expected;
    };
    const Case cases[] = {
        {"marker 0x0B", noMarker, kNoMarker},
        {"one byte appended", oneAppended, kNoMarker},
        {"appended, 0x0C at L - 769", markerInPalette, kMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = LoadFromBytes(c.file);
        EXPECT_EQ(result.output, c.expected);
        ExpectRejected(result);
    }
}

TEST(PcxLoadTest, SecondMarkerAndPaletteAppendedMakeTheFirstPartOfTheData)
{
    Bytes file = MakePcxFile(kSampleData, PaletteKind::Win);
    const Bytes dosFile = MakePcxFile({}, PaletteKind::Dos);
    // The DOS file was built without pixel data, so everything after its 128 header bytes is the
    // marker and the palette.
    const Bytes dosTrailer(dosFile.begin() + 128, dosFile.end());
    const Bytes firstTrailer(file.begin() + 128 + kSampleData.size(), file.end());
    file.insert(file.end(), dosTrailer.begin(), dosTrailer.end());

    const LoadResult result = LoadFromBytes(file);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(result.image.IsValid());
    // The file's first palette is the Windows one, but the last 769 bytes decide the kind. The
    // first marker and palette become ordinary data: 9 + 769 = 778 bytes.
    EXPECT_EQ(result.image.GetPaletteKind(), PaletteKind::Dos);
    Bytes expectedData = kSampleData;
    expectedData.insert(expectedData.end(), firstTrailer.begin(), firstTrailer.end());
    EXPECT_EQ(result.image.Data(), expectedData);
}

TEST(PcxLoadTest, PaletteMustEqualABuiltInPaletteEntryByEntry)
{
    // Replaces only the last 768 bytes, so the marker in front of them stays valid and the load
    // gets as far as the palette comparison. The palette passed in must be exactly 768 bytes long.
    const auto withPalette = [](const Bytes& palette) {
        Bytes file = MakePcxFile(kSampleData, PaletteKind::Win);
        std::copy(palette.begin(), palette.end(), file.end() - 768);
        return file;
    };
    // Changes one byte of a built-in palette. An entry takes three bytes in the order red, green,
    // blue, so entry 0x64's blue is at 3 * 0x64 + 2 = 302.
    const auto changed = [](PaletteKind kind, std::size_t offset, std::uint8_t value) {
        Bytes palette = PaletteBytes(kind);
        palette[offset] = value;
        return palette;
    };
    // The two palettes swapped at two indices: every colour is still in the
    // palette, but not at its own index.
    Bytes swapped = PaletteBytes(PaletteKind::Dos);
    // Exchanges entry 0x10 (bytes 48 to 50) with entry 0x40 (bytes 192 to 194). A comparison that
    // only asked whether each colour occurs somewhere would accept this palette.
    std::swap_ranges(swapped.begin() + 3 * 0x10, swapped.begin() + 3 * 0x11, swapped.begin() + 3 * 0x40);
    // DOS up to 0x7F, Windows from 0x80: each half matches one palette.
    Bytes halves = PaletteBytes(PaletteKind::Dos);
    const Bytes win = PaletteBytes(PaletteKind::Win);
    // Bytes 384 to 767 come from the Windows palette. Each entry now equals the same entry of one
    // built-in palette, so a loader that chose the palette anew for each entry would accept the
    // mixture; one palette has to match throughout.
    std::copy(win.begin() + 3 * 0x80, win.end(), halves.begin() + 3 * 0x80);

    struct Case {
        const char* name;
        Bytes palette;
    };
    // The changes are of one step and include the first byte and entries at the far end. Byte 3 *
    // 255 + 1 = 766 is the last but one, so a comparison that stopped early or allowed near
    // colours would let it through.
    const Case cases[] = {
        {"dos, entry 0x64 blue + 1", changed(PaletteKind::Dos, 3 * 0x64 + 2, 0x6D)},
        {"dos, entry 0 red", changed(PaletteKind::Dos, 0, 0x01)},
        {"dos, entry 255 green", changed(PaletteKind::Dos, 3 * 255 + 1, 0xFE)},
        {"win, entry 0x01 red", changed(PaletteKind::Win, 3 * 0x01, 0xED)},
        {"win, entry 0xFE blue", changed(PaletteKind::Win, 3 * 0xFE + 2, 0xFD)},
        {"dos, two entries swapped", swapped},
        {"dos and win halves", halves},
        {"all zero", Bytes(768, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = LoadFromBytes(withPalette(c.palette));
        EXPECT_EQ(result.output, kMismatch);
        ExpectRejected(result);
    }
}

TEST(PcxLoadTest, DetectPaletteTellsTheKinds)
{
    CPcxImage dos("a.pcx");
    // DetectPalette gets a bare pointer without a length, so 768 readable bytes must lie behind
    // it. The temporary vector lives until the end of the full expression, which covers the call.
    EXPECT_TRUE(dos.DetectPalette(PaletteBytes(PaletteKind::Dos).data()));
    EXPECT_EQ(dos.GetPaletteKind(), PaletteKind::Dos);

    CPcxImage win("a.pcx");
    EXPECT_TRUE(win.DetectPalette(PaletteBytes(PaletteKind::Win).data()));
    EXPECT_EQ(win.GetPaletteKind(), PaletteKind::Win);

    CPcxImage neither("a.pcx");
    EXPECT_FALSE(neither.DetectPalette(Bytes(768, 0x40).data()));
    // After a failed detection the kind still reads as Win, so GetPaletteKind alone cannot tell a
    // Windows image from an unrecognised one. The return value, or IsValid after a load, has to be
    // asked first.
    EXPECT_EQ(neither.GetPaletteKind(), PaletteKind::Win);
}

// The name is tested before the file is opened: a bad name gives the name message even though the
// file is missing too. The comparison is case-sensitive and needs the dot, while a bare ".pcx" is
// long enough to pass.
TEST(PcxLoadTest, NameMustEndInLowerCasePcx)
{
    struct Case {
        const char* name;
        const char* expected;
    };
    // Names that pass the name test reach the open step: no such file exists.
    const Case cases[] = {
        {"truck.PCX", kBadName},
        {"truck.Pcx", kBadName},
        {"truck.pcx.bak", kBadName},
        {"truck.pcx ", kBadName},
        {"truckpcx", kBadName},
        {"pcx", kBadName},
        {"", kBadName},
        {".pcx", "Error: file .pcx could not be opened.\n"},
        {"no/such/dir/truck.pcx", "Error: file no/such/dir/truck.pcx could not be opened.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = LoadFromFile(c.name);
        EXPECT_EQ(result.output, c.expected);
        ExpectRejected(result);
    }
}

TEST(PcxLoadTest, FilesOnDiskThatCannotBeLoaded)
{
    ScratchDir dir;
    dir.Write("empty.pcx", "");
    // Writing a file below folder.pcx makes folder.pcx a directory. On Linux a directory can be
    // opened for reading and fails only at the first read, so the loader has to recognise it to
    // report an open failure and not the read message.
    dir.Write("folder.pcx/inside.txt", "x");
    // One byte, the correct manufacturer value. The file opens and reads, so the refusal must come
    // from the header test.
    dir.Write("short.pcx", "\x0A");

    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {dir.PathOf("missing.pcx"), "Error: file " + dir.PathOf("missing.pcx") + " could not be opened.\n"},
        {dir.PathOf("folder.pcx"), "Error: file " + dir.PathOf("folder.pcx") + " could not be opened.\n"},
        {dir.PathOf("empty.pcx"), kEmpty},
        {dir.PathOf("short.pcx"), kNotPcx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = LoadFromFile(c.name);
        EXPECT_EQ(result.output, c.expected);
        ExpectRejected(result);
    }
}

// Empty input must stop at the read message. Going on to the header test would print the not-PCX
// message as well, and the comparison with the whole output would catch that.
TEST(PcxLoadTest, EmptyBytesGiveTheReadMessageOnly)
{
    const LoadResult result = LoadFromBytes({});
    EXPECT_EQ(result.output, kEmpty);
    ExpectRejected(result);
}

TEST(PcxLoadTest, FileOnDiskIsReadAsBytes)
{
    ScratchDir dir;
    // Line ends and end-of-file bytes in the data come through unchanged.
    const Bytes data = {0x0D, 0x0A, 0x1A, 0x0A, 0x0D, 0x00};
    const Bytes file = MakePcxFile(data, PaletteKind::Dos);
    // A stream opened in text mode on Windows would turn 0D 0A into 0A and stop at 1A, so this
    // data comes back whole only if the file is opened in binary mode.
    dir.Write("truck.pcx", AsText(file));
    const LoadResult result = LoadFromFile(dir.PathOf("truck.pcx"));
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(result.image.IsValid());
    EXPECT_EQ(result.image.GetPaletteKind(), PaletteKind::Dos);
    EXPECT_EQ(result.image.Header(), MakePcxHeader());
    EXPECT_EQ(result.image.Data(), data);
}

// ------------------------------------------------------------ recolouring

TEST(PcxRecolorTest, RunsAreRecoloredOneForOne)
{
    struct Case {
        const char* name;
        PaletteKind kind;
        // Table entries as index and new value. An index not named keeps its own value, so an
        // empty list is the identity.
        std::vector<std::pair<int, int>> pairs;
        Bytes data;
        Bytes expected;
    };
    // In the worked example 05 becomes C8, which as a lone byte would read as a run byte and is
    // therefore written C1 C8. C3 10 keeps its length and becomes C3 11. C1 07 is a run of one
    // whose value stays below 0xC0, so it shrinks to 07. Runs are translated one at a time: 05 06
    // with 5 mapped to 6 gives 06 06, not C2 06.
    const Case cases[] = {
        {"worked example, win", PaletteKind::Win, {{5, 0xC8}, {0x10, 0x11}, {7, 7}},
         {0x05, 0xC3, 0x10, 0xC1, 0x07}, {0xC1, 0xC8, 0xC3, 0x11, 0x07}},
        {"worked example, dos", PaletteKind::Dos, {{5, 0xC8}, {0x10, 0x11}, {7, 7}},
         {0x05, 0xC3, 0x10, 0xC1, 0x07}, {0xC1, 0xC8, 0xC3, 0x11, 0x07}},
        {"run of 63", PaletteKind::Win, {{0x2A, 0x2B}}, {0xFF, 0x2A}, {0xFF, 0x2B}},
        {"run of 63 to 0xC0", PaletteKind::Win, {{0x2A, 0xC0}}, {0xFF, 0x2A}, {0xFF, 0xC0}},
        {"run of 2 stays two bytes", PaletteKind::Win, {}, {0xC2, 0x01}, {0xC2, 0x01}},
        {"single pixel 0xC0 and up grows", PaletteKind::Win, {{1, 0xBF}, {2, 0xC0}}, {0x01, 0x02},
         {0xBF, 0xC1, 0xC0}},
        {"C1 below 0xC0 shrinks", PaletteKind::Win, {{0xC5, 0x05}}, {0xC1, 0xC5, 0xC1, 0x06}, {0x05, 0x06}},
        {"neighbours not merged", PaletteKind::Win, {{5, 6}}, {0x05, 0x06, 0xC2, 0x05, 0xC3, 0x06},
         {0x06, 0x06, 0xC2, 0x06, 0xC3, 0x06}},
        {"zero-length run", PaletteKind::Win, {{9, 0x30}}, {0xC0, 0x09, 0x09}, {0xC0, 0x30, 0x30}},
        {"zero-length run of a small value", PaletteKind::Dos, {}, {0xC0, 0x05}, {0xC0, 0x05}},
        {"trailing run byte kept", PaletteKind::Win, {{5, 6}, {0xC5, 0x01}}, {0x05, 0xC5}, {0x06, 0xC5}},
        {"lone run byte", PaletteKind::Dos, {{0xFF, 1}}, {0xFF}, {0xFF}},
        {"trailing zero-length run byte", PaletteKind::Win, {}, {0xC2, 0x07, 0xC0}, {0xC2, 0x07, 0xC0}},
        {"entry's low eight bits", PaletteKind::Win, {{3, 0x105}, {4, 0x1C8}}, {0x03, 0x04},
         {0x05, 0xC1, 0xC8}},
        {"empty data", PaletteKind::Win, {{0, 1}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPcxImage image = MakeImage(c.kind, c.data);
        Bytes out;
        EXPECT_TRUE(image.RecolorData(MakeTable(c.kind, c.pairs), out));
        // Comparing hex text and not the vectors makes a failure readable in the notation the
        // cases use.
        EXPECT_EQ(Hex(out), Hex(c.expected));
    }
}

// Between the palettes a pixel first moves to the index of its colour in
// the table's palette, then goes through the table.
TEST(PcxRecolorTest, PixelsMoveByExactColorBetweenPalettes)
{
    struct Case {
        const char* name;
        PaletteKind imageKind;
        PaletteKind tableKind;
        // The indices here belong to the table's palette, not to the image's.
        std::vector<std::pair<int, int>> pairs;
        Bytes data;
        Bytes expected;
    };
    // The rows with pairs prove the order of the two steps. DOS 0x01 moves to Windows 0xD7 and
    // then becomes 0x30; the pair for 0x01 itself would give 0x99 and must not be used. The length
    // rule applies to the final value, so a single 01 that ends as D7 is written C1 D7.
    const Case cases[] = {
        // 10 10 10 is DOS 0x01 and Windows 0xD7.
        {"dos 0x01 to win 0xD7", PaletteKind::Dos, PaletteKind::Win, {}, {0x01}, {0xC1, 0xD7}},
        {"win 0xD7 to dos 0x01", PaletteKind::Win, PaletteKind::Dos, {}, {0xC4, 0xD7}, {0xC4, 0x01}},
        // 64 64 64 is DOS 0x06 and Windows 0x20.
        {"dos 0x06 to win 0x20", PaletteKind::Dos, PaletteKind::Win, {}, {0xC3, 0x06}, {0xC3, 0x20}},
        // 20 44 70 is DOS 0xF5 and Windows 0xD9.
        {"dos 0xF5 to win 0xD9", PaletteKind::Dos, PaletteKind::Win, {}, {0xC1, 0xF5}, {0xC1, 0xD9}},
        {"same colour, same index", PaletteKind::Dos, PaletteKind::Win, {}, {0x10, 0xFF, 0xFF}, {0x10, 0xFF, 0xFF}},
        {"table applies to the moved index", PaletteKind::Dos, PaletteKind::Win, {{0xD7, 0x30}, {0x01, 0x99}},
         {0x01, 0xC2, 0x01}, {0x30, 0xC2, 0x30}},
        {"win 0x20 to dos 0x06, remapped", PaletteKind::Win, PaletteKind::Dos, {{0x06, 0x07}, {0x20, 0x99}},
         {0x20}, {0x07}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPcxImage image = MakeImage(c.imageKind, c.data);
        Bytes out;
        EXPECT_TRUE(image.RecolorData(MakeTable(c.tableKind, c.pairs), out));
        EXPECT_EQ(Hex(out), Hex(c.expected));
    }
}

// There is no nearest-colour fallback: one pixel value without an exact match refuses the whole
// image, whether it stands alone, in a run or after data that could be converted.
TEST(PcxRecolorTest, ColorMissingFromTheTablesPaletteFails)
{
    struct Case {
        const char* name;
        PaletteKind imageKind;
        Bytes data;
    };
    // DOS 0x20, 0x21, 0x28, 0x58, 0x6A, 0x88 are not in the Windows palette;
    // Windows 0x01 to 0x06 are not in the DOS palette.
    const Case cases[] = {
        {"dos 0x20 pixel", PaletteKind::Dos, {0x05, 0x20}},
        {"dos 0x88 in a run", PaletteKind::Dos, {0xC5, 0x88, 0x05}},
        {"dos 0x6A after good runs", PaletteKind::Dos, {0x01, 0xC2, 0x10, 0x6A}},
        {"win 0x01 pixel", PaletteKind::Win, {0x01}},
        {"win 0x06 in a run", PaletteKind::Win, {0xFF, 0x06}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table always gets the other kind, so that every pixel has to move between the
        // palettes.
        const PaletteKind tableKind = c.imageKind == PaletteKind::Dos ? PaletteKind::Win : PaletteKind::Dos;
        const CPcxImage image = MakeImage(c.imageKind, c.data);
        Bytes out;
        // Only the return value is checked. What is left in the output after a refusal is not laid
        // down here, so callers must not rely on it.
        EXPECT_FALSE(image.RecolorData(MakeTable(tableKind), out));
        // With a table of its own kind the same data recolours.
        Bytes sameKind;
        EXPECT_TRUE(image.RecolorData(MakeTable(c.imageKind), sameKind));
    }
}

// Encoding byte 0: every data byte is one pixel, also 0xC0 and above, so
// each byte goes through the value map on its own and the length stays.
TEST(PcxRecolorTest, UncompressedImagesAreRecoloredByteForByte)
{
    struct Case {
        const char* name;
        PaletteKind imageKind;
        PaletteKind tableKind;
        std::vector<std::pair<int, int>> pairs;
        Bytes data;
        Bytes expected;  // empty with `refused`
        // A separate flag is needed because an empty expected output is also the correct result
        // for empty data.
        bool refused;
    };
    // In the second row C3 10 would be a run of three in the encoded form. Here C3 maps to 10 and
    // 10 to 11 independently, giving 10 11. In the first row 05 becomes C8 without a C1 in front,
    // since no byte is read as a count.
    const Case cases[] = {
        {"values across 0xC0 both ways", PaletteKind::Win, PaletteKind::Win, {{5, 0xC8}, {0xC8, 5}},
         {0x05, 0xC8, 0x05, 0xC8}, {0xC8, 0x05, 0xC8, 0x05}, false},
        {"bytes that would be run bytes are pixels", PaletteKind::Dos, PaletteKind::Dos, {{0xC3, 0x10}, {0x10, 0x11}},
         {0xC3, 0x10, 0xC1, 0x07, 0xFF}, {0x10, 0x11, 0xC1, 0x07, 0xFF}, false},
        {"last byte 0xC5 is a pixel", PaletteKind::Win, PaletteKind::Win, {{0xC5, 0x01}}, {0x07, 0xC5}, {0x07, 0x01},
         false},
        {"identity keeps every byte", PaletteKind::Dos, PaletteKind::Dos, {}, {0xC0, 0x00, 0xC1, 0xBF},
         {0xC0, 0x00, 0xC1, 0xBF}, false},
        // DOS 0x01 is Windows 0xD7; DOS 0xF5 is Windows 0xD9.
        {"moved by colour into the table's palette", PaletteKind::Dos, PaletteKind::Win, {{0xD9, 0x02}},
         {0x01, 0xF5, 0x10}, {0xD7, 0x02, 0x10}, false},
        {"a colour the table's palette lacks", PaletteKind::Dos, PaletteKind::Win, {}, {0xC5, 0x20}, {}, true},
        {"empty data", PaletteKind::Win, PaletteKind::Win, {{0, 1}}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPcxImage image = MakeImageWithEncoding(c.imageKind, c.data, 0);
        // The expected bytes below make sense only for an uncompressed image, so the test stops
        // here if the encoding byte was not recognised.
        ASSERT_TRUE(image.IsUncompressed());
        Bytes out;
        EXPECT_EQ(image.RecolorData(MakeTable(c.tableKind, c.pairs), out), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(Hex(out), Hex(c.expected));
        }
    }
    // Any other encoding byte keeps the run rule.
    for (const std::uint8_t encoding : {1, 2, 0xFF}) {
        const CPcxImage image = MakeImageWithEncoding(PaletteKind::Win, {0xC3, 0x05}, encoding);
        EXPECT_FALSE(image.IsUncompressed());
        Bytes out;
        EXPECT_TRUE(image.RecolorData(MakeTable(PaletteKind::Win, {{5, 6}}), out));
        EXPECT_EQ(Hex(out), Hex(Bytes{0xC3, 0x06}));
    }
}

// ------------------------------------------------------- encoding pieces

// The values an image holds are the values of its runs, a run of length 0
// and a last run byte without its value included; with encoding byte 0
// every byte, also 0xC0 and above.
TEST(PcxRecolorTest, PixelValuesFollowTheEncodingByte)
{
    struct Case {
        const char* name;
        Bytes data;
        std::uint8_t encoding;
        std::vector<int> values;
    } cases[] = {
        {"runs and single pixels", {0xC3, 0x05, 0x07}, 1, {0x05, 0x07}},
        {"the same bytes uncompressed", {0xC3, 0x05, 0x07}, 0, {0x05, 0x07, 0xC3}},
        {"a run of length 0", {0xC0, 0x09}, 1, {0x09}},
        {"a last run byte without its value", {0x07, 0xC4}, 1, {0x07}},
        {"a last byte of 0xC4 uncompressed", {0x07, 0xC4}, 0, {0x07, 0xC4}},
        {"no data", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PixelValues has to agree with what RecolorData translates. The value of a zero-length
        // run counts because it is mapped too, while a last run byte counts only when
        // uncompressed, since in the encoded form it is copied unmapped.
        const std::array<bool, 256> present = MakeImageWithEncoding(PaletteKind::Win, c.data, c.encoding).PixelValues();
        std::vector<int> values;
        for (int v = 0; v < 256; ++v) {
            // Collecting by index sorts the values and drops duplicates, so the cases list them in
            // ascending order: the uncompressed bytes C3 05 07 are expected as 05, 07, C3.
            if (present[v]) {
                values.push_back(v);
            }
        }
        EXPECT_EQ(values, c.values);
    }
}

TEST(PcxEncodingTest, AppendRunWritesOneRun)
{
    struct Case {
        std::uint32_t count;
        std::uint8_t value;
        Bytes expected;
    };
    // Only a count of one with a value below 0xC0 is written as a single byte. Everything else is
    // 0xC0 plus the count, then the value: 1 x C0 gives C1 C0 and 63 x 00 gives FF 00. The count
    // has six bits, so 63 is the largest and 0 is still written as C0.
    const Case cases[] = {
        {1, 0x00, {0x00}},       {1, 0x05, {0x05}},       {1, 0xBF, {0xBF}},
        {1, 0xC0, {0xC1, 0xC0}}, {1, 0xFF, {0xC1, 0xFF}}, {2, 0x05, {0xC2, 0x05}},
        {0, 0x05, {0xC0, 0x05}}, {0, 0xC8, {0xC0, 0xC8}}, {63, 0x00, {0xFF, 0x00}},
        {63, 0xFF, {0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.value));
        // The output already holds a byte, which shows that AppendRun adds to the end and leaves
        // what is there alone.
        Bytes out = {0x42};
        AppendRun(c.count, c.value, out);
        Bytes expected = {0x42};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Hex(out), Hex(expected));
    }
}

// Each kernel the program may run: those of the table that this processor
// runs, and the one chosen. They must give the same bytes.
struct RunKernel {
    const char* name;
    RecolorRunsFunction recolor;
};
// The names end up in the failure trace, so a wrong byte can be traced to one kernel.
std::vector<RunKernel> RunKernels()
{
    std::vector<RunKernel> kernels = {{"chosen", RecolorRuns}};
    for (const RecolorKernel& kernel : RecolorKernels()) {
        // This has to be asked before a kernel is called: running vector instructions the
        // processor does not have would end the whole test program.
        if (kernel.available()) {
            kernels.push_back({kernel.name, kernel.recolorRuns});
        }
    }
    return kernels;
}

// The kernel is given room for its output and no more: it must write
// nothing past the end it returns, whatever the runs grow or shrink to.
TEST(PcxEncodingTest, RecolorRunsWritesNothingPastItsOutput)
{
    ByteMap toHigh{};
    ByteMap toLow{};
    for (std::size_t v = 0; v < 256; ++v) {
        // Setting the top two bits puts every result at 0xC0 or above, so each single pixel needs
        // a C1 in front and doubles in size. The other map clears them, so each run of one loses
        // its C1. Together they give the largest growth and the largest shrinkage.
        toHigh[v] = static_cast<std::uint8_t>(v | 0xC0);
        toLow[v] = static_cast<std::uint8_t>(v & 0x3F);
    }
    struct Case {
        const char* name;
        Bytes data;
        // A reference, so the maps must outlive the cases; they are locals declared before them.
        const ByteMap& values;
        Bytes expected;
    };
    // For example C5 10 07 with the growing map: the run keeps its length and becomes C5 D0, and
    // the last pixel 07 becomes C7, written C1 C7. With the shrinking map C1 D1 becomes the single
    // byte 11.
    const Case cases[] = {
        {"every single pixel grows", {0x01, 0x02, 0x03}, toHigh, {0xC1, 0xC1, 0xC1, 0xC2, 0xC1, 0xC3}},
        {"every short run shrinks", {0xC1, 0xD1, 0xC1, 0xC2}, toLow, {0x11, 0x02}},
        {"last single pixel grows", {0xC5, 0x10, 0x07}, toHigh, {0xC5, 0xD0, 0xC1, 0xC7}},
        {"last byte a run byte without value", {0x07, 0xC1}, toLow, {0x07, 0xC1}},
        {"zero-length run keeps two bytes", {0xC0, 0xD5}, toLow, {0xC0, 0x15}},
        {"one byte", {0xC7}, toHigh, {0xC7}},
        {"no bytes", {}, toHigh, {}},
    };
    for (const RunKernel& kernel : RunKernels()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kernel.name) + ": " + c.name);
            // Eight guard bytes follow the expected output. The kernel is not told how much room
            // it has, so a store that is too wide shows up as a changed guard byte.
            Bytes out(c.expected.size() + 8, 0xEE);
            const std::uint8_t* end = kernel.recolor(c.data.data(), c.data.size(), c.values, out.data());
            // The returned pointer is the only statement of how much was written. If it is wrong
            // the comparisons below mean nothing, so this check ends the test.
            ASSERT_EQ(static_cast<std::size_t>(end - out.data()), c.expected.size());
            EXPECT_EQ(Hex(Bytes(out.begin(), out.begin() + c.expected.size())), Hex(c.expected));
            EXPECT_EQ(Hex(Bytes(out.begin() + c.expected.size(), out.end())), Hex(Bytes(8, 0xEE)));
        }
    }
}

// Long streams take the kernel's 64-byte steps, which work out runs and
// splice points as bit masks: they must give, byte for byte, what AppendRun
// gives run after run, at every length around the step edges, and write
// nothing past the output.
TEST(PcxEncodingTest, RecolorRunsMatchesAppendRunOnLongStreams)
{
    // The fixed seed and the standard's exact definition of this generator give the same streams
    // on every run and platform, so a failure can be repeated.
    std::mt19937 random(1234);
    ByteMap toHigh{};
    ByteMap toLow{};
    ByteMap scrambled{};
    // The vector kernels look a byte up only in the rows of sixteen values
    // that a map changes: these change two rows, one across 0xC0 each way,
    // and none.
    ByteMap twoRows{};
    ByteMap identity{};
    for (std::size_t v = 0; v < 256; ++v) {
        toHigh[v] = static_cast<std::uint8_t>(v | 0xC0);
        toLow[v] = static_cast<std::uint8_t>(v & 0x3F);
        // 167 is odd, so this is a permutation of the 256 values, for example 0 to 0x5B and 1 to
        // 2. Results fall on both sides of 0xC0, so runs grow and shrink in one stream.
        scrambled[v] = static_cast<std::uint8_t>(v * 167 + 91);
        identity[v] = static_cast<std::uint8_t>(v);
        // Row 0x3 moves up across 0xC0 (0x35 to 0xC5), row 0xD moves down (0xD5 to 0x15), and the
        // rest stay. The line reads toLow and identity at the same index, so it must come after
        // they are set.
        twoRows[v] = v >> 4 == 0x3 ? static_cast<std::uint8_t>(v ^ 0xF0) : v >> 4 == 0xD ? toLow[v] : identity[v];
    }
    struct Case {
        const char* name;
        int singlePercent;  // the rest: 0xC1 runs, longer runs and zero-length runs
        const ByteMap& values;
    };
    const Case cases[] = {
        {"single pixels growing", 100, toHigh},
        {"short runs shrinking", 0, toLow},
        {"mixed, scrambled", 60, scrambled},
        {"mostly single pixels, scrambled", 90, scrambled},
        {"mixed, growing", 50, toHigh},
        {"mixed, two rows changed", 60, twoRows},
        {"mixed, unchanged", 60, identity},
    };
    for (const Case& c : cases) {
        // These are counts of runs, not bytes. A run takes one or two bytes, so 64 runs give
        // between 64 and 128 bytes and the stream ends at varying offsets within a step.
        for (const std::size_t runs : {40, 63, 64, 65, 127, 128, 129, 1000}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(runs) + " runs");
            Bytes data;
            for (std::size_t i = 0; i < runs; ++i) {
                const std::uint8_t value = static_cast<std::uint8_t>(random() % 256);
                const int kind = static_cast<int>(random() % 100);
                // A value of 0xC0 or above cannot stand alone, so a draw meant as a single pixel
                // falls through to the C1 form. With 60 percent, draw 30 and value 12 give 12,
                // draw 30 and value D4 give C1 D4, draw 63 gives a C1 run because it divides by 3,
                // and draw 70 gives a run of random length.
                if (kind < c.singlePercent && value < 0xC0) {
                    data.push_back(value);
                } else if (kind < c.singlePercent || kind % 3 == 0) {
                    data.insert(data.end(), {0xC1, value});
                } else {
                    data.insert(data.end(), {static_cast<std::uint8_t>(0xC0 | (random() % 64)), value});
                }
            }
            // The reference result comes from a plain walk with AppendRun, which has its own test.
            // At this point every run byte is followed by its value, so reading one byte ahead
            // stays inside the data; the lone run byte may only be added afterwards.
            Bytes expected;
            for (std::size_t pos = 0; pos < data.size();) {
                if (data[pos] < 0xC0) {
                    AppendRun(1, c.values[data[pos]], expected);
                    pos += 1;
                } else {
                    AppendRun(data[pos] & 0x3F, c.values[data[pos + 1]], expected);
                    pos += 2;
                }
            }
            // Every other stream ends in a run byte without its value,
            // which stays as it is.
            if (runs % 2 == 1) {
                data.push_back(0xC1);
                expected.push_back(0xC1);
            }
            for (const RunKernel& kernel : RunKernels()) {
                SCOPED_TRACE(kernel.name);
                // The guard is 32 bytes here, as the long streams reach the wide steps, where a
                // single store covers many bytes.
                Bytes out(expected.size() + 32, 0xEE);
                const std::uint8_t* end = kernel.recolor(data.data(), data.size(), c.values, out.data());
                ASSERT_EQ(static_cast<std::size_t>(end - out.data()), expected.size());
                EXPECT_EQ(Hex(Bytes(out.begin(), out.begin() + expected.size())), Hex(expected));
                EXPECT_EQ(Hex(Bytes(out.begin() + expected.size(), out.end())), Hex(Bytes(32, 0xEE)));
            }
        }
    }
}

// Uncompressed pixels map one for one, at every length around the wide
// kernel's 64-byte steps and the NEON kernel's 16-byte ones.
TEST(PcxEncodingTest, RecolorPixelsMapsEveryByte)
{
    // The pixel kernels have a different signature from the run kernels, so they are gathered here
    // and not through RunKernels, with the same question about the processor first.
    std::vector<std::pair<const char*, RecolorPixelsFunction>> kernels = {{"chosen", RecolorPixels}};
    for (const RecolorKernel& kernel : RecolorKernels()) {
        if (kernel.available()) {
            kernels.push_back({kernel.name, kernel.recolorPixels});
        }
    }
    // Every row of sixteen values changed, and one row alone: the vector
    // kernels look bytes up in each way.
    ByteMap scrambled{};
    ByteMap oneRow{};
    for (std::size_t v = 0; v < 256; ++v) {
        scrambled[v] = static_cast<std::uint8_t>(v * 167 + 91);
        // Only 0x70 to 0x7F change, for example 0x70 to 0x6B; a kernel that touched a neighbouring
        // row would show in the comparison.
        oneRow[v] = static_cast<std::uint8_t>(v >> 4 == 0x7 ? v * 167 + 91 : v);
    }
    for (const auto& kernel : kernels) {
        // Pointers, so that the trace below can tell which map is in use by comparing addresses.
        for (const ByteMap* values : {&scrambled, &oneRow}) {
            for (const std::size_t size : {0, 1, 63, 64, 65, 200}) {
                SCOPED_TRACE(std::string(kernel.first) + ", " + std::to_string(size) + " bytes" +
                             (values == &oneRow ? ", one row" : ""));
                Bytes data(size);
                Bytes expected(size);
                for (std::size_t i = 0; i < size; ++i) {
                    // The step of 7 is odd, so up to 256 bytes no value repeats: 250, 1, 8 and so
                    // on. The longest input also holds values of 0xC0 and above, which must be
                    // mapped like the others and not read as counts.
                    data[i] = static_cast<std::uint8_t>(i * 7 + 250);
                    expected[i] = (*values)[data[i]];
                }
                Bytes out(size + 8, 0xEE);
                EXPECT_EQ(kernel.second(data.data(), size, *values, out.data()), out.data() + size);
                // With the guard bytes added to the expected output, one comparison covers both
                // the mapped pixels and the bytes behind them.
                expected.insert(expected.end(), 8, 0xEE);
                EXPECT_EQ(Hex(out), Hex(expected));
            }
        }
    }
}

TEST(PcxEncodingTest, PaletteBlockIsMarkerAndPaletteOfTheKind)
{
    struct Case {
        PaletteKind kind;
        // Entry 1 tells the kinds apart. Entries 0 and 255 are checked against the same bytes for
        // both palettes, so they could not show that the wrong one was written.
        std::uint8_t entry1[3];
    };
    const Case cases[] = {
        {PaletteKind::Dos, {0x10, 0x10, 0x10}},
        {PaletteKind::Win, {0xEE, 0x00, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind == PaletteKind::Dos ? "dos" : "win");
        std::ostringstream stream;
        WritePaletteBlock(stream, c.kind);
        const std::string block = stream.str();
        // One marker byte and 3 * 256 palette bytes. The check must stop the test, because the
        // substr calls below throw when they start past the end.
        ASSERT_EQ(block.size(), 769u);
        EXPECT_EQ(block[0], '\x0C');
        EXPECT_EQ(block.substr(1), AsText(PaletteBytes(c.kind)));
        // The length is given because the text starts with a zero byte; built from the literal
        // alone the string would be empty.
        EXPECT_EQ(block.substr(1, 3), std::string("\x00\x00\xFF", 3));
        EXPECT_EQ(block.substr(4, 3), std::string(c.entry1, c.entry1 + 3));
        // Entry 255 starts at 1 + 3 * 255 = 766 and ends with the block.
        EXPECT_EQ(block.substr(766, 3), "\xFF\xFF\xFF");
        // The ready-made block and the one written to a stream must be the same bytes, so either
        // can be used to finish a file.
        const PaletteBlock& shared = GetPaletteBlock(c.kind);
        EXPECT_EQ(std::string(shared.begin(), shared.end()), block);
    }
}

TEST(PcxEncodingTest, OutputNameCarriesTheTableIndex)
{
    struct Case {
        const char* name;
        std::uint32_t index;
        const char* expected;
    };
    // Only the last four characters are replaced, so a.pcx.pcx gives a.pcx_3.pcx and a folder
    // called old.pcx keeps its name; searching for the first ".pcx" would break both. 4294967295
    // is the largest 32-bit index and would print as -1 if it passed through a signed type.
    const Case cases[] = {
        {"gfx/truck.pcx", 2, "gfx/truck_2.pcx"},
        {"truck.pcx", 0, "truck_0.pcx"},
        {"truck.pcx", 10, "truck_10.pcx"},
        {"truck.pcx", 4294967295u, "truck_4294967295.pcx"},
        {".pcx", 1, "_1.pcx"},
        {"a.pcx.pcx", 3, "a.pcx_3.pcx"},
        {"old.pcx/new.pcx", 7, "old.pcx/new_7.pcx"},
        {"../up two.pcx", 5, "../up two_5.pcx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is worked out from the constructor argument alone; no image has been loaded
        // here.
        EXPECT_EQ(CPcxImage(c.name).OutputName(c.index), c.expected);
    }
}

}  // namespace
