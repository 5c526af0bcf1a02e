// An image of palette indices, one byte a pixel, row after row from the top,
// in one of the built-in palettes: what conversion makes of a picture, and
// what a PCX file decodes to.
#pragma once

#include <cstdint>
#include <vector>

#include "palette/PaletteKind.h"

struct IndexedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PaletteKind palette = PaletteKind::Win;
    std::vector<std::uint8_t> pixels;  ///< width * height indices.
};
