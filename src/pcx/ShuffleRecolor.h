// The run-stream kernel on x86-64 processors with SSSE3 and POPCNT (GCC or
// Clang), an entry of the table of RecolorKernels.h chosen at run time
// where the quicker kernels are not.
//
// It takes the portable loop's 64-byte steps (RecolorSteps.h), with byte
// vectors where the portable step spends most: the run bytes, the 0xC1
// bytes and the new values of 0xC0 or more are found by compares, and an
// eight-byte word with splice points is packed by shuffles instead of
// byte by byte. Each byte of such a word becomes a pair of slots, a 0xC1
// kept only before a grown pixel and the byte itself, dropped only for a
// shrunk run's 0xC1; a table of 256 shuffles packs each half of the
// sixteen slots.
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

}  // namespace shuffle_recolor
