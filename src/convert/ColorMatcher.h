// The colour rule: which palette index a colour goes to.
//
//   - A colour of the palette goes to its own index.
//   - Any other colour goes to the nearest allowed palette colour, by
//     Euclidean distance in sRGB (0 to 255 a component) or, with the Lab
//     metric, by CIE76 (Euclidean distance in CIELAB, D65); of equally near
//     colours, the lowest index.
//   - The allowed colours are every entry that is not special, or all 256
//     with `allowSpecial`.
//
// For sRGB the search looks only at the entries that can be nearest to some
// colour of the colour's cell, one of 16 x 16 x 16 cells of the colour cube,
// listed once when the matcher is built; for Lab it looks at every allowed
// entry. A matcher is shared and never changes; what a conversion learns
// goes into its own CColorCache.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "convert/LabColor.h"
#include "palette/PaletteKind.h"

enum class ColorMetric : std::uint8_t { Rgb, Lab };

/// Where one colour goes.
struct ColorMatch {
    std::uint8_t index = 0;
    bool exact = false;    ///< The colour is the palette colour of `index`.
    float distance = 0;    ///< How far it moved, in the matcher's metric.
};

/// Packs a colour as 0xRRGGBB.
constexpr std::uint32_t PackRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return (red << 16) | (green << 8) | blue;
}

class CColorMatcher {
public:
    CColorMatcher(PaletteKind palette, ColorMetric metric, bool allowSpecial);

    /// Returns the shared, immutable matcher of these settings, built on
    /// first use.
    static const CColorMatcher& Get(PaletteKind palette, ColorMetric metric, bool allowSpecial);

    /// Returns where the colour 0xRRGGBB goes.
    ColorMatch Match(std::uint32_t rgb) const;
    /// Returns the index of exactly the colour 0xRRGGBB, or -1.
    int ExactIndex(std::uint32_t rgb) const;

    PaletteKind Palette() const { return m_palette; }
    ColorMetric Metric() const { return m_metric; }
    /// Each entry as 0xRRGGBB.
    const std::array<std::uint32_t, 256>& EntryColors() const { return m_rgb; }

    static constexpr std::uint32_t kCellsPerSide = 16;
    static constexpr std::uint32_t kCellSide = 256 / kCellsPerSide;
    static constexpr std::uint32_t kCells = kCellsPerSide * kCellsPerSide * kCellsPerSide;
    /// Returns the cell of the colour 0xRRGGBB.
    static std::uint32_t CellOf(std::uint32_t rgb)
    {
        return ((rgb >> 20) & 0xF) << 8 | ((rgb >> 12) & 0xF) << 4 | ((rgb >> 4) & 0xF);
    }
    /// Writes the index of every colour of `cell` at indices[0xRRGGBB].
    void FillCell(std::uint32_t cell, std::uint8_t* indices) const;

private:
    ColorMatch NearestRgb(std::uint32_t rgb) const;
    ColorMatch NearestLab(std::uint32_t rgb) const;
    void ListCellCandidates();

    PaletteKind m_palette;
    ColorMetric m_metric;
    std::vector<std::uint8_t> m_allowed;            ///< Allowed indices, ascending.
    std::array<std::uint32_t, 256> m_rgb{};         ///< Each entry as 0xRRGGBB.
    std::array<LabColor, 256> m_lab{};
    std::vector<std::uint32_t> m_sortedColors;      ///< 0xRRGGBB << 8 | index, ascending.
    std::vector<std::uint32_t> m_cellStart;         ///< Per cell, into m_cellCandidates; one more at the end.
    std::vector<std::uint8_t> m_cellCandidates;     ///< Ascending within each cell.
};

/// Remembers the matches of colours, one per thread. For sRGB: the index of
/// every colour, 16 MB, each cell of the matcher filled when a colour of it
/// first comes (RgbIndex). For Lab: a direct-mapped table of 65,536 recent
/// colours in front of the matcher (Lookup).
class CColorCache {
public:
    explicit CColorCache(const CColorMatcher& matcher);

    const CColorMatcher& Matcher() const { return m_matcher; }

    /// The index of the colour 0xRRGGBB. REQUIRES: the sRGB metric.
    std::uint8_t RgbIndex(std::uint32_t rgb)
    {
        Prepare(rgb);
        return m_indices[rgb];
    }
    /// Fills the cell of the colour 0xRRGGBB if it is new and starts loading
    /// the colour's index from memory, so that a loop may ask for the
    /// indices of many colours at once. REQUIRES: the sRGB metric.
    void Prepare(std::uint32_t rgb)
    {
        const std::uint32_t cell = CColorMatcher::CellOf(rgb);
        if (!m_cellFilled[cell]) {
            FillCell(cell);
        }
        __builtin_prefetch(&m_indices[rgb]);
    }
    /// The index of a colour given to Prepare. REQUIRES: the sRGB metric.
    std::uint8_t PreparedIndex(std::uint32_t rgb) const { return m_indices[rgb]; }

    /// The match of the colour 0xRRGGBB. REQUIRES: the Lab metric.
    const ColorMatch& Lookup(std::uint32_t rgb)
    {
        Slot& slot = m_slots[Hash(rgb)];
        if (slot.key != (rgb | kFilled)) {
            slot.key = rgb | kFilled;
            slot.match = m_matcher.Match(rgb);
        }
        return slot.match;
    }

private:
    static constexpr std::uint32_t kFilled = 0x80000000u;
    static constexpr std::uint32_t kSlotBits = 16;

    struct Slot {
        std::uint32_t key = 0;
        ColorMatch match;
    };

    static std::uint32_t Hash(std::uint32_t rgb) { return (rgb * 2654435761u) >> (32 - kSlotBits); }
    void FillCell(std::uint32_t cell);

    const CColorMatcher& m_matcher;
    std::vector<Slot> m_slots;
    std::unique_ptr<std::uint8_t[]> m_indices;
    std::vector<bool> m_cellFilled;
};
