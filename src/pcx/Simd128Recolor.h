// The run-stream kernel of the WebAssembly build with 128-bit SIMD, which
// every current browser runs: the entry "simd128" of the table of
// RecolorKernels.h, the first that runs there. It is the shuffle kernel of
// ShuffleRecolor.h in WebAssembly's vectors: the portable loop's 64-byte
// steps (RecolorSteps.h), with the run bytes, the 0xC1 bytes and the new
// values of 0xC0 and up found by compares, and words with splice points
// packed by the shuffles of ShufflePacking.h. WebAssembly has no run-time
// choice of instructions: a module built without SIMD
// (TINTBROOK_WASM_SIMD=OFF) leaves this kernel out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcx/ByteMap.h"

namespace simd128_recolor {

/// Returns true iff this build has the kernel.
bool Available();

/// RecolorRuns of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

}  // namespace simd128_recolor
