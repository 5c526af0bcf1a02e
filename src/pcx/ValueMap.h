// How the pixel values of an image become the values of one output: the
// table's entry for each value, after moving the value by exact colour into
// the table's palette when the image and the table have different palettes.
// A map is made once per table and image palette kind, and every
// recolouring path reads it, so they agree on every value by construction.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "palette/PaletteKind.h"
#include "pcx/PcxEncoding.h"

struct CRemapTable;

/// The new value of each of the 256 pixel values, the values with no colour
/// in the table's palette (only possible when the kinds differ), and the
/// table's palette, which the output takes.
struct ValueMap {
    ByteMap values{};  ///< Zero where `missing` is set.
    std::bitset<256> missing;
    PaletteKind paletteKind = PaletteKind::Win;

    /// Returns true iff a value of `present` has no colour in the table's
    /// palette: such an image cannot be written with this table.
    bool Refuses(const ValueSet& present) const;
};

/// Returns the map of `table` for an image of palette `imageKind`.
ValueMap MakeValueMap(PaletteKind imageKind, const CRemapTable& table);

/// Returns the maps of `tables`, in order, for images of `imageKind`.
std::vector<ValueMap> MakeValueMaps(PaletteKind imageKind, const std::vector<CRemapTable>& tables);
