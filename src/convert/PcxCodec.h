// Indexed images to and from PCX files of the kind the program accepts:
// version 5, 8 bits, one plane, the palette block of a built-in palette.
// Written files keep each scan line's runs to that line, with lines of an
// even number of bytes (an odd width is padded with one pixel of index 0),
// run-length encoded by the rule of PcxEncoding.h or, uncompressed, with
// encoding byte 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/IndexedImage.h"

class CPcxImage;

/// The widest and tallest image a PCX file holds here.
constexpr std::uint32_t kMaxPcxWidth = 65534;
constexpr std::uint32_t kMaxPcxHeight = 65535;

/// Returns the whole file of `image`. REQUIRES: 1 <= width <= kMaxPcxWidth,
/// 1 <= height <= kMaxPcxHeight.
std::vector<std::uint8_t> EncodePcx(const IndexedImage& image, bool compressed);

/// Decodes the pixels of a loaded image into `out`. On failure (a window
/// the lines cannot hold, data that ends before the last line) returns false
/// and sets `error`.
bool DecodePcx(const CPcxImage& image, IndexedImage& out, std::string& error);
