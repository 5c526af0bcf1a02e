// The run-stream kernel on x86-64 processors with AVX2 (GCC or Clang), an
// entry of the table of RecolorKernels.h chosen at run time where the wide
// kernel of WideRecolor.h is not: most current desktop processors.
//
// It takes the portable loop's 64-byte steps (RecolorSteps.h) as the
// shuffle kernel does, with 32-byte vectors for the compares and for the
// map: 32 bytes are looked up at once by 16-entry shuffles, one for each
// row of sixteen values that the map changes (ChangedRows.h) where it
// changes few, else one for each of the sixteen rows and a tree of blends.
// Steps with splice points are packed by the shuffles of ShufflePacking.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcx/ByteMap.h"

namespace avx2_recolor {

/// Returns true iff this build and this processor run the AVX2 kernel.
bool Available();

/// RecolorRuns of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

/// RecolorPixels of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

}  // namespace avx2_recolor
