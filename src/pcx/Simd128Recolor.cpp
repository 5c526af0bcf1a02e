#include "pcx/Simd128Recolor.h"

#include "pcx/PcxFormat.h"
#include "pcx/RecolorSteps.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include "pcx/ShufflePacking.h"

namespace {

using pcx_format::kRunFlag;
using pcx_format::kShortRunByte;

// The bytes that a compare marks, as the low 16 bits.
inline std::uint64_t MaskOf(v128_t marked)
{
    return wasm_i8x16_bitmask(marked);
}

// Marks the bytes of `bytes` that are 0xC0 or more (0xFF there, else 0).
inline v128_t RunFlagBytes(v128_t bytes)
{
    const v128_t flag = wasm_i8x16_splat(static_cast<std::int8_t>(kRunFlag));
    return wasm_i8x16_eq(wasm_v128_and(bytes, flag), flag);
}

// The step of RecolorSteps.h: the masks by compares, the spliced words by
// shuffles.
std::size_t Simd128Step(const std::uint8_t* bytes, const ByteMap& values, std::uint8_t*& out, std::size_t& runs)
{
    const v128_t shortRun = wasm_i8x16_splat(static_cast<std::int8_t>(kShortRunByte));
    std::uint64_t words[8];
    std::uint64_t mapped[8];
    std::uint64_t runFlags = 0;
    std::uint64_t shortRunBytes = 0;
    std::uint64_t high = 0;
    for (std::size_t q = 0; q < 4; ++q) {
        const v128_t in = wasm_v128_load(bytes + 16 * q);
        for (std::size_t half = 0; half < 2; ++half) {
            words[2 * q + half] = run_stream::byte_masks::LoadWord(bytes + 16 * q + 8 * half);
            mapped[2 * q + half] = MapWord(bytes + 16 * q + 8 * half, values);
        }
        const v128_t newValues = wasm_i64x2_make(static_cast<std::int64_t>(mapped[2 * q]),
                                                 static_cast<std::int64_t>(mapped[2 * q + 1]));
        runFlags |= MaskOf(RunFlagBytes(in)) << (16 * q);
        shortRunBytes |= MaskOf(wasm_i8x16_eq(in, shortRun)) << (16 * q);
        high |= MaskOf(RunFlagBytes(newValues)) << (16 * q);
    }
    StepSplices splices;
    FindSplices(runFlags, shortRunBytes, high, splices);
    runs = static_cast<std::size_t>(__builtin_popcountll(splices.runBytes));
    // Without a splice point every word is stored whole, and none is
    // spliced.
    if ((splices.grows | splices.shrinks) == 0) {
        const auto noSplice = [](std::uint64_t, unsigned, unsigned, std::size_t, std::uint8_t*&) {};
        StoreStepWords(words, mapped, splices, out, noSplice);
        return splices.length;
    }
    // Run bytes as they were read, values mapped, each eight beside eight
    // 0xC1, as the packing takes them.
    shuffle_packing::Lanes sources[8];
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint64_t keep = kByteMasks[(splices.runBytes >> (8 * i)) & 0xFF];
        sources[i] = shuffle_packing::SourceOf((mapped[i] & ~keep) | (words[i] & keep));
    }
    out = shuffle_packing::StoreStepShuffled(sources, splices, out);
    return splices.length;
}

}  // namespace

namespace simd128_recolor {

bool Available()
{
    return true;
}

std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    const auto step = [](const std::uint8_t* bytes, const ByteMap& map, std::uint8_t*& to, std::size_t& runs) {
        return Simd128Step(bytes, map, to, runs);
    };
    return RecolorRunsInSteps(data, size, values, out, step);
}

}  // namespace simd128_recolor

#else  // no WebAssembly SIMD in this build

namespace simd128_recolor {

bool Available()
{
    return false;
}

std::uint8_t* RecolorRuns(const std::uint8_t*, std::size_t, const ByteMap&, std::uint8_t* out)
{
    return out;
}

}  // namespace simd128_recolor

#endif
