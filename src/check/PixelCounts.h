// How many pixels of an image each table recolours, for the checker's plan.
// The image counts its pixels itself, as the recolouring reads its data.
#pragma once

#include <array>
#include <cstdint>

#include "pcx/PcxImage.h"
#include "tables/RemapTable.h"

/// The number of pixels of each value.
using PixelHistogram = std::array<std::uint64_t, 256>;

/// Returns the number of pixels of each value in the data of `image`.
PixelHistogram CountPixels(const CPcxImage& image);

/// Returns the number of all pixels of `histogram`.
std::uint64_t TotalPixels(const PixelHistogram& histogram);

/// Returns how many pixels of an image of `imageKind` with `histogram` get
/// another colour from `table`: a pixel that only moves to the index of its
/// colour in the table's palette keeps its colour. Pixels whose colour the
/// table's palette lacks count as recoloured; such an image is refused.
std::uint64_t RecoloredPixels(const PixelHistogram& histogram, PaletteKind imageKind, const CRemapTable& table);
