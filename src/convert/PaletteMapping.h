// A decoded picture taken into a palette by the colour rule (ColorMatcher.h),
// pixel by pixel, without dithering; pixels with alpha below 128 go to the
// transparent index. What was done is counted for the report.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "convert/ColorMatcher.h"
#include "convert/DecodedImage.h"
#include "convert/IndexedImage.h"

/// Alpha below this is transparent.
constexpr std::uint8_t kOpaqueAlpha = 128;

/// How many of the first inexact pixels a mapping keeps the positions of.
constexpr std::size_t kKeptPositions = 5;

/// What mapping a picture did.
struct MappingCounts {
    std::uint64_t exact = 0;        ///< Opaque pixels exactly a palette colour.
    std::uint64_t moved = 0;        ///< Opaque pixels moved to the nearest colour.
    std::uint64_t transparent = 0;  ///< Pixels with alpha below 128.
    std::uint64_t special = 0;      ///< Pixels put on a special index, transparent ones too.
    float largestMove = 0;          ///< The largest distance a pixel moved.
    /// The (x, y) of the first moved pixels, in reading order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> firstMoved;
};

/// Maps every pixel of `image` through `cache` (and its matcher) into `out`.
/// Transparent pixels go to `transparentIndex` when there is one; without
/// it they are only counted, and `out` is not to be used when any were.
void MapToPalette(const DecodedImage& image, CColorCache& cache, std::optional<std::uint8_t> transparentIndex,
                  IndexedImage& out, MappingCounts& counts);
