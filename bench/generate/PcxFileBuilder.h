// Writes a canvas as an 8-bit, one-plane PCX file with a built-in palette,
// encoding each scan line the way common PCX writers do: runs of up to 63
// equal pixels, a single pixel below 0xC0 as its own byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "palette/PaletteKind.h"

/// Rarely seen encodings that a reader must still handle; off by default.
struct PcxOddities {
    /// Every this many rows, a zero-length run (0xC0 and a value) follows
    /// the row's pixels; 0 for none.
    std::uint32_t zeroRunEvery = 0;
    /// A last data byte that starts a run but has no value byte.
    bool trailingRunByte = false;
};

/// Returns the whole file: header, encoded rows, marker and palette of `kind`.
std::vector<std::uint8_t> BuildPcxFile(const CCanvas& canvas, PaletteKind kind, const PcxOddities& oddities = {});

/// Writes `bytes` to the file `name`; exits the program on failure.
void WriteFileOrDie(const std::string& name, const std::vector<std::uint8_t>& bytes);
/// The same for text.
void WriteFileOrDie(const std::string& name, const std::string& text);
