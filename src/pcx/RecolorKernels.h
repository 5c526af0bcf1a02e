// The table of recolouring kernels: every way this build can rewrite a run
// stream or a block of uncompressed pixels through a byte map, each with
// what the processor needs for it and what it costs. RecolorRuns and
// RecolorPixels of PcxEncoding.h run the chosen one; the cost model, the
// tests, the fuzz target and the benchmarks read the same table, so a new
// kernel is one entry here. Every kernel writes the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx/ByteMap.h"

/// One kernel of the table.
struct RecolorKernel {
    const char* name;                    ///< what TINTBROOK_KERNEL calls it
    bool (*available)();                 ///< true iff this build and this processor run it
    RecolorRunsFunction recolorRuns;     ///< REQUIRES: available()
    RecolorPixelsFunction recolorPixels; ///< REQUIRES: available()
    double costPerByte;                  ///< rough nanoseconds per stream byte, for the plan's cost model
};

/// Every kernel of this build, quickest first; the last is the portable
/// one, which runs everywhere.
const std::vector<RecolorKernel>& RecolorKernels();

/// The portable kernel, the one every other is compared with.
const RecolorKernel& PortableKernel();

/// Returns the kernel named `wanted` when it runs here, otherwise the first
/// of the table that does. `wanted` may be null or name nothing.
const RecolorKernel& ChooseKernel(const char* wanted);

/// The kernel the program runs, chosen once: the one that the environment
/// variable TINTBROOK_KERNEL names, when it runs here, otherwise the
/// quickest that does.
const RecolorKernel& ChosenKernel();

/// The pixel loop of the kernels that have none of their own.
std::uint8_t* RecolorPixelsPortable(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                    std::uint8_t* out);
