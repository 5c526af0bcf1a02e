// The byte-level pieces of the PCX format that the writer shares: one run of
// the run-length encoding, and the palette block at the end of a file.
//
// Run-length encoding: a byte of 0xC0 or more starts a run, its low six bits
// the length (0 to 63) and the next byte the palette index repeated; any
// other byte is one pixel of that index.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "palette/PaletteKind.h"

/// The palette block of a file: the marker 0x0C and 768 bytes of red, green
/// and blue for palette indices 0 to 255.
using PaletteBlock = std::array<std::uint8_t, 769>;

/// Appends one run of `count` (0 to 63) pixels of `value`: the value alone
/// for a single pixel below 0xC0, otherwise 0xC0 + count and the value.
void AppendRun(std::uint32_t count, std::uint8_t value, std::vector<std::uint8_t>& out);

/// Returns the palette block of the built-in palette of `kind`.
const PaletteBlock& GetPaletteBlock(PaletteKind kind);

/// Writes the palette block of `kind` to `stream`.
void WritePaletteBlock(std::ostream& stream, PaletteKind kind);
