#include "pcx/RecolorKernels.h"

#include <cstdlib>
#include <cstring>

#include "pcx/Avx2Recolor.h"
#include "pcx/NeonRecolor.h"
#include "pcx/RecolorSteps.h"
#include "pcx/ShuffleRecolor.h"
#include "pcx/Simd128Recolor.h"
#include "pcx/WideRecolor.h"

namespace {

bool Everywhere()
{
    return true;
}

// Rough nanoseconds per stream byte, from bench/micro and the benchmark's
// sweep on a shared virtual machine. The portable kernel takes one to two
// and a half (the more splice points, the slower), the shuffle kernel about
// two thirds of that and the AVX2 one about half; both are priced as the
// portable one, and so are the WebAssembly and NEON kernels, so that the plan chooses
// between the kernel and patching as it did before they came. The wide one
// takes about 0.11 whatever the splices.
constexpr double kWideByte = 0.11;
constexpr double kAvx2Byte = 1.5;
constexpr double kShuffleByte = 1.5;
constexpr double kSimd128Byte = 1.5;
#if defined(__aarch64__)
constexpr double kNeonByte = 1.5;
#endif
constexpr double kPortableByte = 1.5;

}  // namespace

// Quickest first: with no kernel asked for, the first that runs is chosen.
// A kernel for another processor goes in under its own #if, before the
// portable one. (Made on first use, so that no order of static
// initialisation matters.)
const std::vector<RecolorKernel>& RecolorKernels()
{
    static const std::vector<RecolorKernel> kernels = {
        {"wide", wide_recolor::Available, wide_recolor::RecolorRuns, wide_recolor::RecolorPixels, kWideByte},
        {"avx2", avx2_recolor::Available, avx2_recolor::RecolorRuns, avx2_recolor::RecolorPixels, kAvx2Byte},
        {"shuffle", shuffle_recolor::Available, shuffle_recolor::RecolorRuns, shuffle_recolor::RecolorPixels,
         kShuffleByte},
        {"simd128", simd128_recolor::Available, simd128_recolor::RecolorRuns, RecolorPixelsPortable, kSimd128Byte},
#if defined(__aarch64__)
        {"neon", neon_recolor::Available, neon_recolor::RecolorRuns, neon_recolor::RecolorPixels, kNeonByte},
#endif
        {"portable", Everywhere, RecolorRunsPortable, RecolorPixelsPortable, kPortableByte},
    };
    return kernels;
}

const RecolorKernel& PortableKernel()
{
    return RecolorKernels().back();
}

const RecolorKernel& ChooseKernel(const char* wanted)
{
    if (wanted != nullptr) {
        for (const RecolorKernel& kernel : RecolorKernels()) {
            if (std::strcmp(kernel.name, wanted) == 0 && kernel.available()) {
                return kernel;
            }
        }
    }
    for (const RecolorKernel& kernel : RecolorKernels()) {
        if (kernel.available()) {
            return kernel;
        }
    }
    return PortableKernel();
}

const RecolorKernel& ChosenKernel()
{
    static const RecolorKernel& chosen = ChooseKernel(std::getenv("TINTBROOK_KERNEL"));
    return chosen;
}

std::uint8_t* RecolorPixelsPortable(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                    std::uint8_t* out)
{
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = values[data[i]];
    }
    return out + size;
}
