// The byte-level pieces of the PCX format that the writer shares: one run of
// the run-length encoding, the recolouring kernel that rewrites a whole run
// stream through a byte map, and the palette block at the end of a file.
// Every rewrite of runs in the program goes through RecolorRuns, so the run
// rule lives here alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "palette/PaletteKind.h"
#include "pcx/ByteMap.h"

/// The palette block of a file: the marker 0x0C and 768 bytes of red, green
/// and blue for palette indices 0 to 255.
using PaletteBlock = std::array<std::uint8_t, 769>;

/// Appends one run of `count` (0 to 63) pixels of `value`: the value alone
/// for a single pixel below 0xC0, otherwise 0xC0 + count and the value.
void AppendRun(std::uint32_t count, std::uint8_t value, std::vector<std::uint8_t>& out);

/// Returns the most bytes RecolorRuns writes for `size` stream bytes: every
/// single pixel may grow to two bytes.
constexpr std::size_t RecoloredRunsBound(std::size_t size)
{
    return 2 * size;
}

/// Writes the run stream data[0, size) to `out` with every run's value
/// replaced through `values`, each run written back by AppendRun's rule; a
/// last byte of 0xC0 or more, a run without its value, is copied as it
/// stands. Returns the end of what was written, and writes nothing beyond
/// it. REQUIRES: room at `out` for all of the output (at most
/// RecoloredRunsBound(size) bytes).
std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

/// Writes the uncompressed pixels data[0, size), each replaced through
/// `values`, to `out`. Returns out + size.
///
/// Both run the kernel of RecolorKernels.h that the program has chosen;
/// every kernel gives the same bytes.
std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

/// Returns the values that occur as pixels of data[0, size): the value
/// bytes of its runs, or every byte when `uncompressed`.
ValueSet PixelValues(const std::uint8_t* data, std::size_t size, bool uncompressed);

/// Returns true iff the encoding byte of `header` is 0: every data byte is
/// then one pixel.
bool IsUncompressedHeader(const std::vector<std::uint8_t>& header);

/// Returns the palette block of the built-in palette of `kind`.
const PaletteBlock& GetPaletteBlock(PaletteKind kind);

/// Writes the palette block of `kind` to `stream`.
void WritePaletteBlock(std::ostream& stream, PaletteKind kind);
