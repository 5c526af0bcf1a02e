// The byte-level types that the recolouring kernels and their callers
// share. A leaf: the kernels, the table of kernels and PcxEncoding all take
// these without knowing of one another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/// The new value of each of the 256 pixel values.
using ByteMap = std::array<std::uint8_t, 256>;
/// A set of pixel values: true for the members.
using ValueSet = std::array<bool, 256>;

/// A kernel's run-stream function: RecolorRuns of PcxEncoding.h, with its
/// contract and bytes.
using RecolorRunsFunction = std::uint8_t* (*)(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                              std::uint8_t* out);
/// A kernel's pixel-byte function: RecolorPixels of PcxEncoding.h, with its
/// contract and bytes.
using RecolorPixelsFunction = std::uint8_t* (*)(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                                std::uint8_t* out);
