// Builds PCX files in memory for tests: a valid header, the given encoded
// pixel bytes and the palette block of a built-in palette. Tests damage one
// thing of such a file and check the single error line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/PaletteKind.h"

using Bytes = std::vector<std::uint8_t>;

/// A valid 128-byte header of a `width` x `height` 8-bit, one-plane image.
Bytes MakePcxHeader(std::uint16_t width = 4, std::uint16_t height = 1);

/// A whole file: header, `data`, marker and the palette of `kind`.
Bytes MakePcxFile(const Bytes& data, PaletteKind kind, const Bytes& header = MakePcxHeader());

/// The bytes as a string, for writing files and comparing them.
std::string AsText(const Bytes& bytes);

/// The 768 palette bytes of the built-in palette of `kind`.
Bytes PaletteBytes(PaletteKind kind);
