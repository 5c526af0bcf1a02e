// Facts of the two built-in palettes that colour options, replacements and
// image recolouring rely on.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "palette/Palette.h"

namespace {

// Short access to the shared DOS palette; the tests read it through a const reference and cannot
// alter it for one another.
const CPalette& Dos()
{
    return CPalette::Get(PaletteKind::Dos);
}

const CPalette& Win()
{
    return CPalette::Get(PaletteKind::Win);
}

// Collects the marked indices into a set, so the whole mark can be compared with an expected set
// at once. A missing and a surplus index both show up.
std::set<std::uint32_t> SpecialIndices(const CPalette& palette)
{
    std::set<std::uint32_t> special;
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        if (palette.IsSpecial(i)) {
            special.insert(i);
        }
    }
    return special;
}

// Both ends belong to the range, so Range(0xD7, 0xFE) has 40 members. If `first` is above `last`
// the set is empty. `last` must stay below the largest 32-bit value, or the loop condition would
// hold for good.
std::set<std::uint32_t> Range(std::uint32_t first, std::uint32_t last)
{
    std::set<std::uint32_t> indices;
    for (std::uint32_t i = first; i <= last; ++i) {
        indices.insert(i);
    }
    return indices;
}

// Leaves the special mark out, since the palettes mark different indices and the comparison is
// about colour alone.
bool SameColor(const PaletteEntry& a, const PaletteEntry& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A value-initialised kind must be Win, so code that leaves the kind unset gets the Windows
// palette. The size and the two numbers are pinned as well, so reordering the enumerators fails
// here.
TEST(PaletteTest, KindIsOneByteWithWinZero)
{
    EXPECT_EQ(sizeof(PaletteKind), 1u);
    EXPECT_EQ(static_cast<int>(PaletteKind::Win), 0);
    EXPECT_EQ(static_cast<int>(PaletteKind::Dos), 1);
    EXPECT_EQ(PaletteKind{}, PaletteKind::Win);
    EXPECT_EQ(Dos().GetKind(), PaletteKind::Dos);
    EXPECT_EQ(Win().GetKind(), PaletteKind::Win);
    EXPECT_EQ(CPalette::Size(), 256u);
}

TEST(PaletteTest, FindColorLookups)
{
    // Each row gives a colour and the index expected in either palette. The same grey can sit at
    // different places: 0x94 three times is 0x09 in DOS but 0xF5 in Win. Components above 255 must
    // not be cut to a byte: 256, 0, 255 would otherwise turn into 0, 0, 255 and be found at index
    // 0.
    static const struct {
        std::uint32_t red, green, blue;
        std::uint32_t dos, win;
    } cases[] = {
        {0x00, 0x00, 0xFF, 0, 0},
        {0xFF, 0xFF, 0xFF, 255, 255},
        {0x10, 0x10, 0x10, 0x01, 0xD7},
        {0x48, 0x2C, 0x04, 0x20, kColorNotFound},
        {0xEE, 0x00, 0xEE, kColorNotFound, 0x01},
        {1, 2, 3, kColorNotFound, kColorNotFound},
        {256, 0, 255, kColorNotFound, kColorNotFound},
        {256, 0, 0, kColorNotFound, kColorNotFound},
        {0x100 + 0x00, 0x00, 0xFF, kColorNotFound, kColorNotFound},
        {72, 44, 4, 32, kColorNotFound},
        {0x58, 0x3C, 0x14, 33, kColorNotFound},
        {0x94, 0x94, 0x94, 0x09, 0xF5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dos().FindColor(c.red, c.green, c.blue), c.dos) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(Win().FindColor(c.red, c.green, c.blue), c.win) << c.red << "," << c.green << "," << c.blue;
    }
}

TEST(PaletteTest, SpecialIndices)
{
    // 0xD7 to 0xFE are 40 indices, and index 0 makes 41.
    std::set<std::uint32_t> dos = Range(0xD7, 0xFE);
    dos.insert(0x00);
    EXPECT_EQ(SpecialIndices(Dos()), dos);
    EXPECT_EQ(dos.size(), 41u);

    // Ten indices from the start, 28 from 0xD9 to 0xF4 and nine from 0xF6 to 0xFE make 47. The gap
    // at 0xF5 is an ordinary grey in this palette.
    std::set<std::uint32_t> win = Range(0x00, 0x09);
    for (std::uint32_t i : Range(0xD9, 0xF4)) {
        win.insert(i);
    }
    for (std::uint32_t i : Range(0xF6, 0xFE)) {
        win.insert(i);
    }
    EXPECT_EQ(SpecialIndices(Win()), win);
    EXPECT_EQ(win.size(), 47u);
    EXPECT_FALSE(Win().IsSpecial(0xF5));
    EXPECT_FALSE(Win().IsSpecial(0xFF));
    EXPECT_FALSE(Dos().IsSpecial(0xFF));
    // The mark plays no part in finding a colour.
    EXPECT_EQ(Dos().FindColor(Dos().Entry(0)), 0u);
}

// Because no colour occurs twice, looking up the colour of entry i must lead back to i. With a
// duplicate, one of the two indices could not be reached through FindColor.
TEST(PaletteTest, NoColorRepeatsWithinAPalette)
{
    for (const CPalette* palette : {&Dos(), &Win()}) {
        std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> colors;
        for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
            const PaletteEntry& entry = palette->Entry(i);
            EXPECT_LE(entry.red, 255u);
            EXPECT_LE(entry.green, 255u);
            EXPECT_LE(entry.blue, 255u);
            colors.insert({entry.red, entry.green, entry.blue});
            EXPECT_EQ(palette->FindColor(entry), i);
        }
        // The set drops repeated colours, so fewer than 256 members would mean a duplicate.
        EXPECT_EQ(colors.size(), 256u);
    }
}

TEST(PaletteTest, ThePalettesDifferAtThirtySevenIndices)
{
    // The ranges hold 9, 12 and 10 indices, and the single ones add 6, which gives 37.
    std::set<std::uint32_t> expected = Range(0x01, 0x09);
    for (std::uint32_t i : {0x20u, 0x21u, 0x28u, 0x58u, 0x6Au, 0x88u}) {
        expected.insert(i);
    }
    for (std::uint32_t i : Range(0xD7, 0xE2)) {
        expected.insert(i);
    }
    for (std::uint32_t i : Range(0xF5, 0xFE)) {
        expected.insert(i);
    }
    std::set<std::uint32_t> differ;
    std::set<std::uint32_t> dosMissingInWin;
    std::set<std::uint32_t> winMissingInDos;
    // Two questions are asked per index: whether both palettes have the same colour at that place,
    // and whether the colour exists anywhere in the other one. DOS 0x01 differs from Win 0x01, yet
    // its grey is found in Win at 0xD7, so it counts as different but not as missing.
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        if (!SameColor(Dos().Entry(i), Win().Entry(i))) {
            differ.insert(i);
        }
        if (Win().FindColor(Dos().Entry(i)) == kColorNotFound) {
            dosMissingInWin.insert(i);
        }
        if (Dos().FindColor(Win().Entry(i)) == kColorNotFound) {
            winMissingInDos.insert(i);
        }
    }
    EXPECT_EQ(differ, expected);
    EXPECT_EQ(differ.size(), 37u);
    EXPECT_EQ(dosMissingInWin, (std::set<std::uint32_t>{0x20, 0x21, 0x28, 0x58, 0x6A, 0x88}));
    EXPECT_EQ(winMissingInDos, Range(0x01, 0x06));
}

// Complements the checksum test: a wrong checksum only says that something changed, while a
// failure here names the index and the component.
TEST(PaletteTest, SpotChecksOfTheTables)
{
    // One entry from each row of both tables, read off the published tables.
    static const struct {
        PaletteKind kind;
        std::uint32_t index, red, green, blue;
    } cases[] = {
        {PaletteKind::Dos, 0x0F, 0xFC, 0xFC, 0xFC}, {PaletteKind::Dos, 0x1C, 0x78, 0x78, 0x40},
        {PaletteKind::Dos, 0x2D, 0xBC, 0x54, 0x6C}, {PaletteKind::Dos, 0x3E, 0x80, 0x44, 0x08},
        {PaletteKind::Dos, 0x4F, 0xD4, 0x94, 0x80}, {PaletteKind::Dos, 0x50, 0x08, 0x34, 0x00},
        {PaletteKind::Dos, 0x6A, 0x48, 0x28, 0x04}, {PaletteKind::Dos, 0x7B, 0x64, 0x28, 0x14},
        {PaletteKind::Dos, 0x8C, 0x78, 0x58, 0xE0}, {PaletteKind::Dos, 0x9D, 0x34, 0x70, 0x84},
        {PaletteKind::Dos, 0xAE, 0xA8, 0x88, 0xE0}, {PaletteKind::Dos, 0xB0, 0xD0, 0xB8, 0xFF},
        {PaletteKind::Dos, 0xC1, 0xE4, 0x90, 0x04}, {PaletteKind::Dos, 0xD2, 0xE0, 0xF4, 0xFC},
        {PaletteKind::Dos, 0xE7, 0xD2, 0x92, 0x7E}, {PaletteKind::Dos, 0xFC, 0xD8, 0xF4, 0xFC},
        {PaletteKind::Win, 0x05, 0xF2, 0x00, 0xF2}, {PaletteKind::Win, 0x20, 0x64, 0x64, 0x64},
        {PaletteKind::Win, 0x28, 0x84, 0x84, 0x84}, {PaletteKind::Win, 0x58, 0x40, 0x40, 0x40},
        {PaletteKind::Win, 0x6A, 0x50, 0x50, 0x50}, {PaletteKind::Win, 0x88, 0x30, 0x30, 0x30},
        {PaletteKind::Win, 0xD8, 0x20, 0x20, 0x20}, {PaletteKind::Win, 0xE2, 0x44, 0x60, 0x8C},
        {PaletteKind::Win, 0xF5, 0x94, 0x94, 0x94}, {PaletteKind::Win, 0xFE, 0xFF, 0x00, 0xFF},
    };
    for (const auto& c : cases) {
        const PaletteEntry& entry = CPalette::Get(c.kind).Entry(c.index);
        EXPECT_EQ(entry.red, c.red) << "index " << c.index;
        EXPECT_EQ(entry.green, c.green) << "index " << c.index;
        EXPECT_EQ(entry.blue, c.blue) << "index " << c.index;
    }
}

// FNV-1a over red, green and blue of entries 0 to 255, taken from the
// published tables: any slip in a single number changes it.
std::uint32_t PaletteChecksum(const CPalette& palette)
{
    // Start value and multiplier are the standard ones of the 32-bit FNV-1a hash.
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        const PaletteEntry& entry = palette.Entry(i);
        // The order red, green, blue is part of the result; swapping two components would change
        // the sum although the colours are the same.
        for (std::uint32_t component : {entry.red, entry.green, entry.blue}) {
            // Exclusive-or first, then multiply: that order makes it the 1a variant. The unsigned
            // product wraps modulo 2 to the 32nd, which the hash relies on.
            hash = (hash ^ component) * 16777619u;
        }
    }
    return hash;
}

// The sums cover colours only, not the special marks, which have their own test. An intended
// change to a table needs a new value here.
TEST(PaletteTest, EveryNumberOfBothTables)
{
    EXPECT_EQ(PaletteChecksum(Dos()), 0xf7aedabdu);
    EXPECT_EQ(PaletteChecksum(Win()), 0x1e4c4b79u);
}

// Building a palette anew must give the same content as the shared one. The special mark is
// compared separately because SameColor ignores it.
TEST(PaletteTest, SharedInstanceEqualsAFreshOne)
{
    for (PaletteKind kind : {PaletteKind::Dos, PaletteKind::Win}) {
        const CPalette fresh(kind);
        for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
            EXPECT_TRUE(SameColor(fresh.Entry(i), CPalette::Get(kind).Entry(i)));
            EXPECT_EQ(fresh.IsSpecial(i), CPalette::Get(kind).IsSpecial(i));
        }
    }
}

}  // namespace
