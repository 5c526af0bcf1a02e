// The PCX format as this program reads and writes it: the parts of a file,
// the header fields that loading tests, and the bytes of the run-length
// encoding. This is the one home of these numbers in the program; fuzz/ and
// bench/ keep their own on purpose, as checks written independently.
//
// File layout, L the file length:
//   0        128 bytes  header
//   128      L - 897    encoded pixel data
//   L - 769  1          palette marker 0x0C
//   L - 768  768        palette: red, green, blue of indices 0 to 255
//
// Run-length encoding: a byte of 0xC0 or more starts a run, its low six bits
// the length (0 to 63) and the next byte the palette index repeated; any
// other byte is one pixel of that index. With encoding byte 0 the data is
// not encoded: every byte is one pixel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pcx_format {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteSize = 768;
constexpr std::uint8_t kPaletteMarker = 0x0C;
/// The marker and the palette.
constexpr std::size_t kTrailerSize = kPaletteSize + 1;
constexpr std::size_t kMinimumFileSize = kHeaderSize + kTrailerSize;

// Header fields and the values loading accepts.
constexpr std::size_t kVersionOffset = 1;
constexpr std::size_t kEncodingOffset = 2;
constexpr std::size_t kBitsPerPixelOffset = 3;
constexpr std::size_t kPlanesOffset = 65;
constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kVersion = 5;
constexpr std::uint8_t kBitsPerPixel = 8;
constexpr std::uint8_t kColorPlanes = 1;
/// The encoding byte of an uncompressed image.
constexpr std::uint8_t kUncompressed = 0;

// The image's size, which loading does not test and only drawing reads: the
// window from (x min, y min) to (x max, y max), corners included, and the
// bytes of each line, which may hold padding after the last pixel. Each is
// a 16-bit word, low byte first.
constexpr std::size_t kXMinOffset = 4;
constexpr std::size_t kYMinOffset = 6;
constexpr std::size_t kXMaxOffset = 8;
constexpr std::size_t kYMaxOffset = 10;
constexpr std::size_t kLineBytesOffset = 66;

// Run-length encoding.
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr std::uint8_t kRunLengthMask = 0x3F;
/// The run byte of a run of one pixel.
constexpr std::uint8_t kShortRunByte = 0xC1;

}  // namespace pcx_format
