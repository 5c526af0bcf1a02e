// The recolouring plan must give, for every table, exactly the bytes of the
// run-by-run path (CPcxImage::RecolorData): the plan is only a faster way to
// the same output. Each test builds images and tables, recolours them both
// ways and compares.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pcx/ImageRecolor.h"
#include "pcx/PcxEncoding.h"
#include "pcx/PcxImage.h"
#include "pcx/RecolorKernels.h"
#include "pcx/RecolorPlan.h"
#include "pcx/ValueMap.h"
#include "support/ConsoleCapture.h"
#include "support/PcxFixture.h"
#include "support/ScratchDir.h"
#include "tables/RemapTable.h"

namespace {

using Limits = CRecolorPlan::Limits;

// Empty when equal; otherwise the sizes and the first difference, so that a
// failure on a long stream stays readable.
template <typename A, typename B>
std::string Difference(const A& actual, const B& expected)
{
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) {
        ++i;
    }
    if (i == actual.size() && i == expected.size()) {
        return "";
    }
    return std::to_string(actual.size()) + " bytes instead of " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(i);
}

// A run stream with every kind of run, drawing values from `values`: single
// pixels, 0xC1 runs of any value (also below 0xC0, which the run-by-run rule
// shortens, unless `canonical`), runs of 2 to 63, zero-length runs, and now
// and then a last run byte without its value.
Bytes RandomStream(std::mt19937& random, std::size_t runs, const std::vector<std::uint8_t>& values,
                   bool canonical = false)
{
    Bytes data;
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> length(2, 63);
    for (std::size_t i = 0; i < runs; ++i) {
        const std::uint8_t value = values[pick(random)];
        const int k = kind(random);
        if ((k < 5 || canonical) && value < 0xC0) {
            data.push_back(value);
        } else if (k < 8) {
            data.insert(data.end(), {0xC1, value});
        } else if (k < 9) {
            data.insert(data.end(), {static_cast<std::uint8_t>(0xC0 | length(random)), value});
        } else {
            data.insert(data.end(), {0xC0, value});
        }
    }
    if (kind(random) < 3) {
        data.push_back(static_cast<std::uint8_t>(0xC0 | length(random)));
    }
    return data;
}

// A table that maps `changes` values of `values` elsewhere, often across 0xC0.
CRemapTable RandomTable(std::mt19937& random, PaletteKind kind, const std::vector<std::uint8_t>& values,
                        int changes)
{
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    std::uniform_int_distribution<int> target(0, 255);
    CRemapTable table = MakeTable(kind);
    for (int i = 0; i < changes; ++i) {
        table.SetPair(values[pick(random)], target(random));
    }
    return table;
}

// The file the plain path writes: header, run-by-run data, palette block.
Bytes RunByRunFile(const CPcxImage& image, const CRemapTable& table, bool& recolored)
{
    Bytes file = image.Header();
    recolored = image.RecolorData(table, file);
    const PaletteBlock& palette = GetPaletteBlock(table.m_paletteKind);
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

// `limits` with the index learnt whatever it costs.
Limits Learning(Limits limits)
{
    limits.learnAlways = true;
    return limits;
}

// Builds every table's file, in order, with the plan and run by run and
// compares them; the plan patches its file from table to table where it
// can. A refused table leaves the plan's file as it was. Each file is also
// built by a fresh plan, which cannot patch.
void ExpectPlanMatchesRunByRunOnce(const CPcxImage& image, const std::vector<CRemapTable>& tables, Limits limits)
{
    CRecolorPlan plan = MakePlan(image, tables, limits);
    for (std::size_t j = 0; j < tables.size(); ++j) {
        SCOPED_TRACE("table " + std::to_string(j));
        const ByteBuffer before = plan.File();
        bool recolored = false;
        const Bytes expected = RunByRunFile(image, tables[j], recolored);
        ASSERT_EQ(plan.BuildFile(tables[j]), recolored);
        ASSERT_EQ(Difference(plan.File(), recolored ? ByteBuffer(expected.begin(), expected.end()) : before), "");

        CRecolorPlan fresh = MakePlan(image, tables, limits);
        ASSERT_EQ(fresh.BuildFile(tables[j]), recolored);
        if (recolored) {
            ASSERT_EQ(Difference(fresh.File(), expected), "");
        }
    }
}

// The same with the index learnt always, which reaches every way of
// building a file, and where it pays only, which may leave it out.
void ExpectPlanMatchesRunByRun(const CPcxImage& image, const std::vector<CRemapTable>& tables, Limits limits)
{
    for (const bool always : {true, false}) {
        SCOPED_TRACE(always ? "index always learnt" : "index learnt where it pays");
        limits.learnAlways = always;
        ExpectPlanMatchesRunByRunOnce(image, tables, limits);
    }
}

std::vector<std::uint8_t> AllValues()
{
    std::vector<std::uint8_t> values;
    for (int v = 0; v < 256; ++v) {
        values.push_back(static_cast<std::uint8_t>(v));
    }
    return values;
}

}  // namespace

TEST(RecolorPlanTest, EdgeStreamsMatchRunByRun)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pairs;
        Bytes data;
    };
    const Case cases[] = {
        {"worked example", {{5, 0xC8}, {0x10, 0x11}, {7, 7}}, {0x05, 0xC3, 0x10, 0xC1, 0x07}},
        {"single pixels grow", {{1, 0xBF}, {2, 0xC0}}, {0x01, 0x02, 0x01, 0x02}},
        {"C1 runs shrink", {{0xC5, 0x05}}, {0xC1, 0xC5, 0xC1, 0x06, 0xC1, 0xC5}},
        {"C1 below 0xC0 shrinks with no table change", {}, {0xC1, 0x05, 0xC3, 0x05}},
        {"grow and shrink side by side", {{1, 0xD0}, {0xD0, 1}}, {0x01, 0xC1, 0xD0, 0x01, 0xC1, 0xD0}},
        {"zero-length run keeps two bytes", {{9, 0x30}, {0x30, 0xC8}}, {0xC0, 0x09, 0x09, 0xC0, 0x30}},
        {"trailing run byte kept", {{5, 0xC6}}, {0x05, 0xC5}},
        {"lone run byte", {{0xFF, 1}}, {0xFF}},
        {"run of 63", {{0x2A, 0x05}}, {0xFF, 0x2A}},
        {"entry's low eight bits", {{3, 0x105}, {4, 0x1C8}}, {0x03, 0x04}},
        {"identity", {}, {0x05, 0xC3, 0x10, 0xC1, 0xF0, 0xC0, 0x00}},
        {"empty data", {{0, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPcxImage image = MakeImage(PaletteKind::Win, c.data);
        for (std::size_t blockSize : {2, 3, 32768}) {
            SCOPED_TRACE("block size " + std::to_string(blockSize));
            ExpectPlanMatchesRunByRun(image, {MakeTable(PaletteKind::Win, c.pairs)}, {blockSize, 0});
        }
    }
}

TEST(RecolorPlanTest, WorkedExampleGivesTheRunByRunBytes)
{
    const CPcxImage image = MakeImage(PaletteKind::Dos, {0x05, 0xC3, 0x10, 0xC1, 0x07});
    const std::vector<CRemapTable> tables = {MakeTable(PaletteKind::Dos, {{5, 0xC8}, {0x10, 0x11}})};
    CRecolorPlan plan = MakePlan(image, tables, Learning({}));
    ASSERT_TRUE(plan.BuildFile(tables[0]));
    EXPECT_TRUE(plan.Covers(tables[0]));
    const ByteBuffer& file = plan.File();
    ASSERT_EQ(file.size(), 128u + 5u + 769u);
    EXPECT_EQ(Hex(Bytes(file.begin() + 128, file.begin() + 133)), "C1 C8 C3 11 07");
}

// Random streams over many block sizes, budgets and palette pairs. A budget
// of one position lists almost nothing, so those tables go run by run; the
// others are patched and spliced.
TEST(RecolorPlanTest, RandomStreamsMatchRunByRun)
{
    struct Case {
        const char* name;
        std::size_t runs;
        Limits limits;
        PaletteKind imageKind;
        PaletteKind tableKind;
        bool fewValues;
    };
    const Case cases[] = {
        {"tiny blocks", 400, {2, 0}, PaletteKind::Win, PaletteKind::Win, false},
        {"odd blocks", 900, {7, 0}, PaletteKind::Dos, PaletteKind::Dos, false},
        {"64-byte blocks", 3000, {64, 0}, PaletteKind::Dos, PaletteKind::Dos, true},
        {"default blocks, long stream", 120000, {}, PaletteKind::Dos, PaletteKind::Dos, false},
        {"largest blocks", 70000, {65535, 0}, PaletteKind::Win, PaletteKind::Win, true},
        {"block size above the largest", 70000, {1000000, 0}, PaletteKind::Win, PaletteKind::Win, true},
        {"budget of one position", 2000, {128, 1}, PaletteKind::Dos, PaletteKind::Dos, false},
        {"budget of part of the stream", 5000, {256, 1500}, PaletteKind::Win, PaletteKind::Win, true},
        {"dos image, win tables", 3000, {100, 0}, PaletteKind::Dos, PaletteKind::Win, false},
        {"win image, dos tables", 3000, {100, 0}, PaletteKind::Win, PaletteKind::Dos, false},
    };
    std::mt19937 random(20240611);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> values =
            c.fewValues ? std::vector<std::uint8_t>{0x00, 0x07, 0x3F, 0xBF, 0xC0, 0xC1, 0xD7, 0xFF} : AllValues();
        const CPcxImage image = MakeImage(c.imageKind, RandomStream(random, c.runs, values));
        std::vector<CRemapTable> tables = {MakeTable(c.tableKind)};
        for (int changes : {1, 2, 5, 20, 60, 200}) {
            tables.push_back(RandomTable(random, c.tableKind, values, changes));
        }
        ExpectPlanMatchesRunByRun(image, tables, c.limits);
    }
}

// Images between palettes whose colours the table's palette lacks are
// refused by both paths; with colours it has they recolour alike.
TEST(RecolorPlanTest, MissingColorsAreRefusedLikeRunByRun)
{
    struct Case {
        const char* name;
        PaletteKind imageKind;
        Bytes data;
    };
    // DOS 0x20 and 0x88 are not in the Windows palette; Windows 0x01 to 0x06
    // are not in the DOS palette.
    const Case cases[] = {
        {"dos 0x20 pixel", PaletteKind::Dos, {0x05, 0x20}},
        {"dos 0x88 in a run", PaletteKind::Dos, {0xC5, 0x88, 0x05}},
        {"dos 0x88 in a zero-length run", PaletteKind::Dos, {0x07, 0xC0, 0x88}},
        {"win 0x06 in a short run", PaletteKind::Win, {0xC1, 0x06}},
        {"all present", PaletteKind::Dos, {0x01, 0xC2, 0x10, 0xC1, 0xF5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaletteKind other = c.imageKind == PaletteKind::Dos ? PaletteKind::Win : PaletteKind::Dos;
        const CPcxImage image = MakeImage(c.imageKind, c.data);
        ExpectPlanMatchesRunByRun(image, {MakeTable(other), MakeTable(other, {{0x10, 0xC8}}), MakeTable(c.imageKind)},
                                  {});
    }
}

TEST(RecolorPlanTest, TablesChangingUnlistedValuesGoRunByRun)
{
    std::mt19937 random(7);
    // Canonical: no 0xC1 run below 0xC0, which every table would shorten.
    const CPcxImage image = MakeImage(PaletteKind::Win, RandomStream(random, 4000, AllValues(), true));
    const CRemapTable changesOne = MakeTable(PaletteKind::Win, {{0x40, 0x41}});
    const CRemapTable changesMany = RandomTable(random, PaletteKind::Win, AllValues(), 200);
    const std::vector<CRemapTable> tables = {changesOne, changesMany, changesOne};

    const CRecolorPlan roomy = MakePlan(image, tables, Learning({}));
    EXPECT_TRUE(roomy.Covers(changesOne));
    EXPECT_TRUE(roomy.Covers(changesMany));

    // Room for the value that most tables change, not for the others.
    const CRecolorPlan tight = MakePlan(image, tables, Learning({32768, image.Data().size() / 100}));
    EXPECT_TRUE(tight.Covers(changesOne));
    EXPECT_FALSE(tight.Covers(changesMany));
    ExpectPlanMatchesRunByRun(image, tables, {32768, image.Data().size() / 100});
}

// Tables made like those of a combine section: table (a, b) joins part a of
// one replacement with part b of another, b changing fastest, so that
// neighbours share most entries. The second replacement's values cross
// 0xC0 in its later parts only, so runs keep their lengths over several
// tables and then change them.
std::vector<CRemapTable> CombinedTables(std::mt19937& random, PaletteKind kind, const std::vector<std::uint8_t>& first,
                                        const std::vector<std::uint8_t>& second, int parts)
{
    std::uniform_int_distribution<int> low(0, 0xBF);
    std::uniform_int_distribution<int> high(0xC0, 0xFF);
    std::uniform_int_distribution<int> any(0, 255);
    std::vector<std::vector<std::pair<int, int>>> firstParts(parts);
    std::vector<std::vector<std::pair<int, int>>> secondParts(parts);
    for (int p = 0; p < parts; ++p) {
        for (std::uint8_t v : first) {
            firstParts[p].push_back({v, any(random)});
        }
        for (std::uint8_t v : second) {
            const bool sameSide = p < parts / 2;
            const bool isLow = v < 0xC0;
            secondParts[p].push_back({v, sameSide == isLow ? low(random) : high(random)});
        }
    }
    std::vector<CRemapTable> tables;
    for (int a = 0; a < parts; ++a) {
        for (int b = 0; b < parts; ++b) {
            CRemapTable table = MakeTable(kind, firstParts[a]);
            for (const auto& pair : secondParts[b]) {
                table.SetPair(pair.first, pair.second);
            }
            tables.push_back(table);
        }
    }
    return tables;
}

// Most of these tables are patched into the last file; some splice blocks,
// some land between a refused and an uncovered table.
TEST(RecolorPlanTest, NeighbouringTablesPatchTheLastFile)
{
    struct Case {
        const char* name;
        std::size_t runs;
        Limits limits;
        bool canonical;
    };
    const Case cases[] = {
        {"default blocks", 60000, {}, true},
        {"small blocks", 6000, {64, 0}, true},
        {"tiny blocks, short runs below 0xC0", 3000, {5, 0}, false},
        {"tight budget", 6000, {128, 600}, true},
    };
    std::mt19937 random(5150);
    const std::vector<std::uint8_t> first = {0x10, 0x11, 0x12, 0xC4, 0xC5};
    const std::vector<std::uint8_t> second = {0x20, 0x21, 0x7F, 0xD0, 0xFE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPcxImage image = MakeImage(PaletteKind::Dos, RandomStream(random, c.runs, AllValues(), c.canonical));
        std::vector<CRemapTable> tables = CombinedTables(random, PaletteKind::Dos, first, second, 6);
        // A refused table and one in the other palette in the middle.
        tables.insert(tables.begin() + 9, MakeTable(PaletteKind::Win));
        tables.insert(tables.begin() + 15, MakeTable(PaletteKind::Win, {{0x10, 0x11}}));
        ExpectPlanMatchesRunByRun(image, tables, c.limits);
    }
}

// A table like the last in layout patches the last file; one that changes
// run lengths rebuilds it; one that changes a value the index could not
// list goes through the kernel whole. Every file still matches.
TEST(RecolorPlanTest, EachTableTakesItsWay)
{
    using Way = CFileBuilder::Way;
    std::mt19937 random(2718);
    const CPcxImage image = MakeImage(PaletteKind::Dos, RandomStream(random, 60000, AllValues(), true));
    CRemapTable many = RandomTable(random, PaletteKind::Dos, AllValues(), 200);
    const std::vector<CRemapTable> tables = {
        MakeTable(PaletteKind::Dos, {{0x10, 0x11}, {0x20, 0x21}}),
        MakeTable(PaletteKind::Dos, {{0x10, 0x12}, {0x20, 0x21}}),
        MakeTable(PaletteKind::Dos, {{0x10, 0xD0}, {0x20, 0x21}}),
        MakeTable(PaletteKind::Dos, {{0x10, 0xD0}, {0x20, 0x22}}),
        many,
    };
    const Way expected[] = {Way::Rebuilt, Way::Patched, Way::Rebuilt, Way::Patched, Way::RunByRun};
    // Room for the two values that most tables change, not for all 200.
    CRecolorPlan plan = MakePlan(image, tables, Learning({32767, image.Data().size() / 20}));
    for (std::size_t j = 0; j < tables.size(); ++j) {
        SCOPED_TRACE("table " + std::to_string(j));
        bool recolored = false;
        const Bytes file = RunByRunFile(image, tables[j], recolored);
        ASSERT_TRUE(plan.BuildFile(tables[j]));
        EXPECT_EQ(plan.LastWay(), expected[j]);
        EXPECT_EQ(Difference(plan.File(), file), "");
    }
}

// An uncompressed image through a plan gets the same bytes as byte for byte.
TEST(RecolorPlanTest, UncompressedImagesMatchByteForByte)
{
    std::mt19937 random(314);
    for (const PaletteKind tableKind : {PaletteKind::Dos, PaletteKind::Win}) {
        SCOPED_TRACE(tableKind == PaletteKind::Dos ? "dos tables" : "win tables");
        Bytes data(5000);
        for (std::uint8_t& byte : data) {
            byte = static_cast<std::uint8_t>(random() % 256);
            // Colours the Windows palette lacks would refuse every Windows table.
            if (tableKind == PaletteKind::Win && (byte == 0x20 || byte == 0x21 || byte == 0x28 || byte == 0x58 ||
                                                  byte == 0x6A || byte == 0x88)) {
                byte = 0x10;
            }
        }
        const CPcxImage image = MakeImageWithEncoding(PaletteKind::Dos, data, 0);
        std::vector<CRemapTable> tables = CombinedTables(random, tableKind, {0x10, 0xC4}, {0x20, 0xD0}, 3);
        tables.push_back(RandomTable(random, tableKind, AllValues(), 100));
        for (const Limits limits : {Limits{}, Limits{64, 10}}) {
            ExpectPlanMatchesRunByRun(image, tables, limits);
        }
    }
}

// The index costs about two passes of decoding: it is learnt for many
// tables that it lets patch the last file, not for a table alone, nor for
// tables that each splice every block in a layout unlike the last one's.
// Every file matches either way.
TEST(RecolorPlanTest, TheIndexIsLearntOnlyWhereItPays)
{
    std::mt19937 random(1234);
    const CPcxImage image = MakeImage(PaletteKind::Dos, RandomStream(random, 400000, AllValues(), true));
    const std::vector<std::uint8_t> first = {0x10, 0x11, 0x12, 0xC4, 0xC5};
    const std::vector<std::uint8_t> second = {0x20, 0x21, 0x7F, 0xD0, 0xFE};
    const std::vector<CRemapTable> neighbours = CombinedTables(random, PaletteKind::Dos, first, second, 6);
    std::vector<CRemapTable> alternating;
    for (int j = 0; j < 36; ++j) {
        CRemapTable table = RandomTable(random, PaletteKind::Dos, AllValues(), 60);
        // Every single pixel of 0x30 or 0x31 grows, by turns.
        table.SetPair(j % 2 == 0 ? 0x30 : 0x31, 0xE0);
        alternating.push_back(table);
    }
    struct Case {
        const char* name;
        std::vector<CRemapTable> tables;
        bool learnt;
    };
    const Case cases[] = {
        {"many neighbouring tables", neighbours, true},
        {"a table alone", {neighbours.front()}, false},
        {"layouts that alternate", alternating, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakePlan(image, c.tables).HasIndex(), c.learnt);
    }
    ExpectPlanMatchesRunByRunOnce(image, alternating, {});

    // An image of one block is sampled whole, so the sample costs as much
    // as a pass of learning: a thousand tables pay for both, and under the
    // wide kernel sixteen do not, so the image is not even sampled.
    const CPcxImage sprite = MakeImage(PaletteKind::Dos, RandomStream(random, 12000, AllValues(), true));
    ASSERT_LT(sprite.Data().size(), CPositionIndex::BlockSizeOf(Limits()));
    EXPECT_TRUE(MakePlan(sprite, CombinedTables(random, PaletteKind::Dos, first, second, 32)).HasIndex());
    if (std::string(ChosenKernel().name) == "wide") {
        EXPECT_FALSE(MakePlan(sprite, CombinedTables(random, PaletteKind::Dos, first, second, 4)).HasIndex());
    }
}

// Written in pieces, a file is the one built whole, with or without an
// index and recoloured whole or a piece at a time, for run-length-encoded
// and uncompressed images alike; pieces are cut also where a long stretch
// of bytes of 0xC0 or more leaves no byte below 0xC0 to cut after.
TEST(RecolorPlanTest, WriteFileHandsOverTheBuiltFileInPieces)
{
    std::mt19937 random(4242);
    Bytes data = RandomStream(random, 500000, AllValues(), true);
    for (int i = 0; i < 400000; ++i) {
        data.insert(data.end(), {0xC2, 0xD0});
    }
    const Bytes tail = RandomStream(random, 20000, AllValues());
    data.insert(data.end(), tail.begin(), tail.end());
    std::vector<CRemapTable> tables = CombinedTables(random, PaletteKind::Dos, {0x10, 0xD0}, {0x20, 0xC5}, 2);
    tables.push_back(RandomTable(random, PaletteKind::Dos, AllValues(), 100));
    for (const bool uncompressed : {false, true}) {
        SCOPED_TRACE(uncompressed ? "uncompressed" : "run-length encoded");
        const CPcxImage image = MakeImageWithEncoding(PaletteKind::Dos, data, uncompressed ? 0 : 1);
        const std::vector<ValueMap> maps = MakeValueMaps(image.GetPaletteKind(), tables);
        CRecolorPlan withIndex = MakePlan(image, tables, Learning({}));
        CRecolorPlan wholeFiles(image.Header(), image.Data(), image.GetPaletteKind());
        Limits pieces;
        pieces.wholeFiles = false;
        CRecolorPlan withoutIndex(image.Header(), image.Data(), image.GetPaletteKind(), pieces);
        for (std::size_t j = 0; j < tables.size(); ++j) {
            SCOPED_TRACE("table " + std::to_string(j));
            bool recolored = false;
            const Bytes expected = RunByRunFile(image, tables[j], recolored);
            ASSERT_TRUE(recolored);
            for (CRecolorPlan* plan : {&withIndex, &wholeFiles, &withoutIndex}) {
                ASSERT_FALSE(plan->Refuses(maps[j]));
                Bytes file;
                std::size_t pieces = 0;
                plan->WriteFile(maps[j], [&](const std::uint8_t* bytes, std::size_t size) {
                    EXPECT_LE(size, kPieceSize + image.Header().size() + PaletteBlock().size());
                    file.insert(file.end(), bytes, bytes + size);
                    ++pieces;
                });
                EXPECT_GE(pieces, 3u);
                EXPECT_EQ(Difference(file, expected), "");
            }
        }
    }
}

// ------------------------------------------------------- the image step's door

// Every plan the door chooses for a run of tables writes the files and
// console lines of the run-by-run writer, a refused table included, for
// run-length-encoded and uncompressed images alike. The tables are cut
// into two runs, whose plans share the image's index where the shape says
// so.
TEST(ImageRecolorTest, EveryPlanWritesTheRunByRunFiles)
{
    std::mt19937 random(99);
    const Bytes data = RandomStream(random, 20000, AllValues());
    std::vector<CRemapTable> tables = CombinedTables(random, PaletteKind::Dos, {0x01, 0xE0}, {0x33, 0xC1}, 3);
    for (int changes : {0, 40, 150}) {
        tables.push_back(RandomTable(random, PaletteKind::Dos, AllValues(), changes));
    }
    // The image has colours that the Windows palette lacks.
    tables.insert(tables.begin() + 2, MakeTable(PaletteKind::Win));
    const std::vector<CRemapTable> alone = {tables.back()};
    const std::size_t file = MakeImage(PaletteKind::Dos, data).FileSize();
    struct Case {
        const char* name;
        const std::vector<CRemapTable>& tables;
        ImageStepShape shape;
        bool shares;
        int hasIndex;  // -1: as the estimate finds
    } cases[] = {
        {"one CPU where it pays", tables, {1, 0, 0, 1, false}, false, -1},
        {"one CPU, learnt", tables, {1, 0, 0, 1, true}, false, 1},
        {"workers, each run its index", tables, {3, file, 0, 1, true}, false, 1},
        {"workers, a table alone in pieces", alone, {3, file, 0, 1, false}, false, 0},
        {"workers share a learnt index", tables, {3, file, 1, 2, true}, true, 1},
        {"workers share no index for a table alone", alone, {3, file, 1, 2, false}, true, 0},
    };
    for (const Case& c : cases) {
        for (const std::uint8_t encoding : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (encoding == 0 ? ", uncompressed" : ""));
            const ScratchDir dir;
            const CPcxImage image = MakeImageWithEncoding(PaletteKind::Dos, data, encoding, dir.PathOf("a.pcx"));
            std::string expectedLines;
            {
                ConsoleCapture runByRunLines;
                for (std::uint32_t j = 0; j < c.tables.size(); ++j) {
                    image.WriteRecolored(j, c.tables[j]);
                }
                expectedLines = runByRunLines.Text();
            }
            EXPECT_EQ(expectedLines.find("palette lacks.") != std::string::npos, c.tables.size() > 1);
            const std::map<std::string, std::string> expectedFiles = dir.Files();
            for (const auto& entry : expectedFiles) {
                std::filesystem::remove(dir.PathOf(entry.first));
            }
            const std::vector<ValueMap> maps = MakeValueMaps(image.GetPaletteKind(), c.tables);
            const std::uint32_t count = static_cast<std::uint32_t>(c.tables.size());
            const std::uint32_t split = count / 2;
            const std::vector<std::pair<std::uint32_t, std::uint32_t>> runs =
                split == 0 ? std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, count}}
                           : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, split}, {split, count}};
            CSharedIndex shared;
            for (std::size_t r = 0; c.shares && r < runs.size(); ++r) {
                shared.AddUser();
            }
            ConsoleCapture lines;
            for (const auto& [first, end] : runs) {
                CImageRecolor recolor(image, maps, first, end, c.shape, c.shares ? &shared : nullptr);
                if (c.hasIndex >= 0) {
                    EXPECT_EQ(recolor.HasIndex(), c.hasIndex == 1);
                }
                for (std::uint32_t j = first; j < end; ++j) {
                    recolor.Write(j);
                }
                if (c.shares) {
                    shared.Release();
                }
            }
            EXPECT_EQ(lines.Text(), expectedLines);
            EXPECT_EQ(dir.Files(), expectedFiles);
        }
    }
}

// An output file grows by one byte for each single pixel that its map
// takes to 0xC0 or more; runs and uncompressed pixels keep their length.
TEST(ImageRecolorTest, GrowthBoundCountsTheSinglePixelsThatGrow)
{
    struct Case {
        const char* name;
        Bytes data;
        std::uint8_t encoding;
        std::vector<std::vector<std::pair<int, int>>> maps;
        std::size_t growth;
    } cases[] = {
        {"single pixels taken across 0xC0", {0x10, 0x10, 0x11, 0x10}, 1, {{{0x10, 0xC5}}}, 3},
        {"values of runs keep their length", {0xC2, 0x10, 0xC1, 0x10, 0x10}, 1, {{{0x10, 0xC5}}}, 1},
        {"a value that stays below 0xC0", {0x10, 0x10}, 1, {{{0x10, 0xBF}}}, 0},
        {"the map that grows most", {0x10, 0x11, 0x11}, 1, {{{0x10, 0xC0}}, {{0x11, 0xFF}}}, 2},
        {"an uncompressed image", {0x10, 0x10}, 0, {{{0x10, 0xC5}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPcxImage image = MakeImageWithEncoding(PaletteKind::Win, c.data, c.encoding);
        std::vector<CRemapTable> tables;
        for (const auto& pairs : c.maps) {
            tables.push_back(MakeTable(PaletteKind::Win, pairs));
        }
        EXPECT_EQ(GrowthBound(image, MakeValueMaps(PaletteKind::Win, tables)), c.growth);
    }
}
