// An indexed image as a PNG file of colour type 3 (palette), eight bits a
// pixel, carrying the image's palette: a file that viewers and other tools
// show in the image's own colours.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/IndexedImage.h"

/// Returns the whole PNG file of `image`, or nothing when the image is too
/// large for the writer.
std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image);
