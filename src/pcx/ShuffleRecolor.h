// The run-stream kernel on x86-64 processors with SSSE3, SSE4.1 and POPCNT
// (GCC or Clang), an entry of the table of RecolorKernels.h chosen at run
// time where the quicker kernels are not.
//
// It takes the portable loop's 64-byte steps (RecolorSteps.h) in 16-byte
// vectors, as the AVX2 kernel of Avx2Recolor.h does in 32-byte ones: the
// run bytes, the 0xC1 bytes and the new values of 0xC0 or more are found
// by compares, the map is looked up by 16-entry shuffles in the rows that
// it changes (ChangedRows.h), or in all sixteen and chosen by blends, and
// a step with splice points is packed by the shuffles of ShufflePacking.h
// instead of byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcx/ByteMap.h"

namespace shuffle_recolor {

/// Returns true iff this build and this processor run the shuffle kernel.
bool Available();

/// RecolorRuns of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

/// RecolorPixels of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

}  // namespace shuffle_recolor
