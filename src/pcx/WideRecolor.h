// The recolouring kernels on processors with 512-bit byte vectors (x86-64
// with AVX-512 VBMI and VBMI2, built with GCC or Clang), the first entry of
// the table of RecolorKernels.h, chosen at run time where the processor has
// them.
//
// Why: where tables move values across 0xC0, millions of runs change length
// and every output byte after the first of them moves. One run at a time,
// each run waits for the decoding of the one before, and a byte-wide
// splice costs several nanoseconds. Here 64 stream bytes are taken at once:
// the 256-entry map is looked up for all of them in three instructions, the
// run bytes, the single pixels that grow and the 0xC1 runs that shrink are
// worked out as 64-bit masks, and each stream byte becomes a pair of output
// slots (a 0xC1 that is kept only for a grown pixel, and the byte itself,
// dropped only for a shrunk run's 0xC1) that one compress instruction packs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcx/ByteMap.h"

namespace wide_recolor {

/// Returns true iff this build and this processor run the wide kernels.
bool Available();

/// RecolorRuns of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

/// RecolorPixels of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

}  // namespace wide_recolor
