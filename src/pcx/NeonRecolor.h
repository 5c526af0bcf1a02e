// The recolouring kernels on AArch64 processors, by Advanced SIMD (NEON),
// which every one of them has: chosen at run time through the table of
// RecolorRuns and RecolorPixels on such a processor; a build for another
// machine compiles them out.
//
// The 256-entry map is looked up sixteen bytes at a time by table lookups
// (a `tbl` over its first 64 entries, then a `tbx` over each next 64 with
// the index lowered by 64, which keeps the lanes whose index falls outside).
// The run stream goes in the portable loop's 64-byte steps
// (RecolorSteps.h): the run bytes, the 0xC1 bytes and the new values of 0xC0
// or more are found by compares, narrowed to a bit per byte by pairwise
// adds, and an eight-byte word with splice points is packed by lookups: each
// byte becomes a pair of slots, a 0xC1 kept only before a grown pixel and
// the byte itself, dropped only for a shrunk run's 0xC1, and a table of 256
// lookups packs each half of the sixteen slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcx/ByteMap.h"

namespace neon_recolor {

/// Returns true iff this build runs on AArch64, where the NEON kernels run.
bool Available();

/// RecolorRuns of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

/// RecolorPixels of PcxEncoding.h, with the same contract and bytes.
/// REQUIRES: Available().
std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out);

}  // namespace neon_recolor
