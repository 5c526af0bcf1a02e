// How the pixel values of an image become the values of one output: the
// table's entry for each value, after moving the value by exact colour into
// the table's palette when the image and the table have different palettes.
// Both recolouring paths (CPcxImage::RecolorData and CRecolorPlan) use it,
// so they agree on every value by construction.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "palette/PaletteKind.h"

struct CRemapTable;

/// The new value of each of the 256 pixel values, and which values have no
/// colour in the table's palette (only possible when the kinds differ).
struct ValueMap {
    std::array<std::uint8_t, 256> values{};  ///< Zero where `missing` is set.
    std::array<bool, 256> missing{};
};

/// Returns the map of `table` for an image of palette `imageKind`.
ValueMap MakeValueMap(PaletteKind imageKind, const CRemapTable& table);

/// A set of pixel values: true for the members.
using ValueSet = std::array<bool, 256>;

/// Returns the values that some table of `tables` maps to another value in
/// an image of palette `imageKind`. It depends on the image only through its
/// palette kind, so the plans of many images can share it.
ValueSet MappedValues(PaletteKind imageKind, const std::vector<CRemapTable>& tables);
