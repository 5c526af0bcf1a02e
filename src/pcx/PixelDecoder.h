// Decodes the pixels of a loaded image into palette indices, for drawing.
// The program itself never decodes (it recolours the run stream as it
// stands); the browser studio draws every image, before and after, from
// this decoder in the program's WebAssembly module, so that what it shows
// follows the same reading of the data as the recolouring: runs by the rule
// of PcxFormat.h, or every byte one pixel when the encoding byte is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPcxImage;

/// The size of an image as its header gives it.
struct PcxSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    /// The bytes of each line: the pixels, then any padding.
    std::uint32_t lineBytes = 0;
};

/// A grid of palette indices, line after line, top line first: every
/// `step`-th pixel of every `step`-th line of an image, from the first.
struct DecodedPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t step = 1;
    std::vector<std::uint8_t> indices;
    /// True when the data held every line, padding included; false when it
    /// ended early and the pixels beyond its end stayed index 0.
    bool complete = false;
};

/// The most pixels a decoded grid may hold: the largest canvas a browser
/// draws. A header may claim 65536 x 65536 pixels for a file of a few bytes.
constexpr std::size_t kMaxDecodedPixels = std::size_t{1} << 28;

/// Reads the size from a 128-byte header into `size`. Returns false when
/// the window is empty (a corner beyond the other) or the lines are
/// shorter than the width: such an image cannot be drawn.
bool ReadPcxSize(const std::vector<std::uint8_t>& header, PcxSize& size);

/// Returns the smallest step that brings the longer side of `size` to at
/// most `maxSide` pixels; 1 for a `maxSide` of 0 (full size).
std::uint32_t StepToFit(const PcxSize& size, std::uint32_t maxSide);

/// Decodes every `step`-th pixel of every `step`-th line of `image` into
/// `out`. Pixels beyond the end of the data stay index 0, and a last run
/// byte without its value gives no pixel. Returns false, leaving `out`
/// empty, when the size cannot be drawn (see ReadPcxSize) or the grid would
/// hold more than kMaxDecodedPixels pixels.
/// REQUIRES: `image` loaded (m_valid), `step` at least 1.
bool DecodePixels(const CPcxImage& image, std::uint32_t step, DecodedPixels& out);
