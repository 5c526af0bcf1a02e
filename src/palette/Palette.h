// One built-in 256-colour palette and the lookups between palette indices and
// RGB colours. Every conversion between the two goes through CPalette: colour
// options, replacements, image loading and recolouring.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "palette/PaletteKind.h"

/// The value FindColor returns when no entry has the colour asked for.
constexpr std::uint32_t kColorNotFound = 2147483647;

/// One palette entry. Components are full 32-bit values so that a query
/// such as (256, 0, 0) never matches the entry (0, 0, 0).
struct PaletteEntry {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    bool special = false;  ///< The index is on the palette's special list.
};

/// A built-in palette of exactly 256 entries; never changed once built.
class CPalette {
public:
    /// Builds the palette of `kind` from the constant palette texts.
    explicit CPalette(PaletteKind kind);

    /// Returns the shared, immutable palette of `kind`, built on first use.
    static const CPalette& Get(PaletteKind kind);

    PaletteKind GetKind() const { return m_kind; }
    static constexpr std::uint32_t Size() { return 256; }

    /// Returns the entry at `index`. REQUIRES: index < 256.
    const PaletteEntry& Entry(std::uint32_t index) const { return m_entries[index]; }

    /// Returns true iff `index` is a special colour. REQUIRES: index < 256.
    bool IsSpecial(std::uint32_t index) const { return m_entries[index].special; }

    /// Returns the lowest index holding exactly this colour, or kColorNotFound.
    std::uint32_t FindColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue) const;
    /// The same for the colour of `entry`; its special mark is ignored.
    std::uint32_t FindColor(const PaletteEntry& entry) const;

private:
    PaletteKind m_kind;
    std::vector<PaletteEntry> m_entries;
};

/// For each index of the palette of `source`, the index of the same colour
/// in the palette of `target`, or kColorNotFound. Built once per pair.
using CrossPaletteMap = std::array<std::uint32_t, 256>;

/// Returns the shared map that carries indices from `source` to `target`.
const CrossPaletteMap& GetCrossPaletteMap(PaletteKind source, PaletteKind target);
