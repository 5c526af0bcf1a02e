#include "pcx/WideRecolor.h"

#include <algorithm>

#include "pcx/RunStream.h"

// On Windows, GCC does not align the stack for 512-bit spills (GCC bug
// 54412); the build has the assembler write every aligned vector move of
// this file as an unaligned one, which takes any address, or leaves the
// wide kernels out where the assembler cannot.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TINTBROOK_NO_WIDE_KERNELS)
#define TINTBROOK_WIDE 1
#include <immintrin.h>
#else
#define TINTBROOK_WIDE 0
#endif

#if TINTBROOK_WIDE

// Only these functions use the wide instructions; the rest of the program
// runs on any x86-64 processor.
#define WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

namespace {

using run_stream::byte_masks::RunBytesOf;

// The 256 entries of a map in four vectors of 64.
struct WideMap {
    __m512i quarter[4];
};

WIDE_TARGET WideMap LoadMap(const ByteMap& values)
{
    WideMap map;
    for (std::size_t i = 0; i < 4; ++i) {
        map.quarter[i] = _mm512_loadu_si512(values.data() + 64 * i);
    }
    return map;
}

// Looks up each byte of `bytes`: each two-vector permute covers 128
// entries by the low seven bits, and the top bit chooses between them.
WIDE_TARGET inline __m512i MapBytes(const WideMap& map, __m512i bytes)
{
    const __m512i low = _mm512_permutex2var_epi8(map.quarter[0], bytes, map.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(map.quarter[2], bytes, map.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
}

// The mask of the first `count` (0 to 64) bytes.
WIDE_TARGET inline std::uint64_t FirstBytes(std::size_t count)
{
    return _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(count));
}

// For half `half` of a 64-byte step, the index vector that puts byte
// 32 * half + s / 2 in output slot s.
WIDE_TARGET inline __m512i PairSlots(std::size_t half)
{
    alignas(64) std::uint8_t slots[64];
    for (std::size_t s = 0; s < 64; ++s) {
        slots[s] = static_cast<std::uint8_t>(32 * half + s / 2);
    }
    return _mm512_load_si512(slots);
}

constexpr std::uint64_t kEvenSlots = 0x5555555555555555ull;
constexpr std::uint64_t kOddSlots = 0xAAAAAAAAAAAAAAAAull;

// Writes 32 bytes of `bytes`, those that `pairSlots` (PairSlots) picks, as
// their output slot pairs:
// slot 2i holds 0xC1 and is kept where `grows` has bit i, slot 2i + 1 holds
// byte i and is kept where `kept` has it.
// Stores the first `count` bytes of `packed` at `out` and returns the end.
// A store of all 64 bytes is quicker than one masked to `count`, but writes
// past them: only `exact` stores keep within.
template <bool exact>
WIDE_TARGET inline std::uint8_t* StorePacked(__m512i packed, std::size_t count, std::uint8_t* out)
{
    if (exact) {
        _mm512_mask_storeu_epi8(out, FirstBytes(count), packed);
    } else {
        _mm512_storeu_si512(out, packed);
    }
    return out + count;
}

template <bool exact>
WIDE_TARGET inline std::uint8_t* WriteHalf(__m512i bytes, __m512i pairSlots, std::uint64_t grows, std::uint64_t kept,
                                           std::uint8_t* out)
{
    const __m512i shortRunBytes = _mm512_set1_epi8(static_cast<char>(pcx_format::kShortRunByte));
    const __m512i pairs = _mm512_mask_permutexvar_epi8(shortRunBytes, kOddSlots, pairSlots, bytes);
    const std::uint64_t keep = _pdep_u64(grows, kEvenSlots) | _pdep_u64(kept, kOddSlots);
    const std::size_t count = static_cast<std::size_t>(_mm_popcnt_u64(keep));
    return StorePacked<exact>(_mm512_maskz_compress_epi8(keep, pairs), count, out);
}

// The constants of the steps, made once per stream.
struct StepConstants {
    WideMap map;
    __m512i pairSlots[2];
};

// What a step needs to know of the stream around its 64 bytes.
struct StepEdges {
    std::uint64_t inStep;    ///< the bytes of the step: all 64 but at the end
    std::uint64_t carried;   ///< bit 0: the first byte is the value of a run
                             ///< whose run byte ended the step before
    std::uint64_t valued;    ///< the bytes followed by a byte of the stream
    std::uint64_t nextHigh;  ///< 1 iff the byte after the step maps to 0xC0 or more
};

// The run bytes among the 64 `bytes` of a step.
WIDE_TARGET inline std::uint64_t RunBytesOfStep(__m512i bytes, const StepEdges& edges)
{
    const __m512i runFlag = _mm512_set1_epi8(static_cast<char>(pcx_format::kRunFlag));
    return RunBytesOf(_mm512_cmpge_epu8_mask(bytes, runFlag) & edges.inStep & ~edges.carried);
}

// Recolours the bytes of one step, of which `runBytes` are run bytes, to
// `out`; returns the end of what it wrote. Run bytes stay as they are (0xC0
// + their run's length), every other byte is a value and takes its new
// value. A 0xC1 whose value follows the step shrinks by that value's new
// value, and one without a value (the last byte of a stream) stays. The
// output pointer goes in and out by value: stores through it may alias
// anything, so a pointer kept in memory would be read back after each.
// With `mayGrow` false, no single pixel can grow (the map keeps every
// value below 0xC0 below it), and the kept bytes are packed in one go.
template <bool exact, bool mayGrow>
WIDE_TARGET inline std::uint8_t* RecolorStep(const StepConstants& constants, __m512i bytes, std::uint64_t runBytes,
                                             const StepEdges& edges, std::uint8_t* out)
{
    const __m512i runFlag = _mm512_set1_epi8(static_cast<char>(pcx_format::kRunFlag));
    const __m512i shortRunByte = _mm512_set1_epi8(static_cast<char>(pcx_format::kShortRunByte));
    const __m512i mapped = MapBytes(constants.map, bytes);
    const __m512i word = _mm512_mask_blend_epi8(runBytes, mapped, bytes);
    const std::uint64_t high = _mm512_cmpge_epu8_mask(mapped, runFlag);
    const std::uint64_t shortRuns = runBytes & _mm512_cmpeq_epi8_mask(bytes, shortRunByte);
    const std::uint64_t shrinks = shortRuns & ~(high >> 1 | edges.nextHigh << 63) & edges.valued;
    const std::uint64_t kept = edges.inStep & ~shrinks;
    // Without growth and shrinking, as in most steps of most tables, every
    // byte keeps its place.
    if (!exact && !mayGrow && shrinks == 0) {
        _mm512_storeu_si512(out, word);
        return out + 64;
    }
    if (!mayGrow) {
        const std::size_t count = static_cast<std::size_t>(_mm_popcnt_u64(kept));
        return StorePacked<exact>(_mm512_maskz_compress_epi8(kept, word), count, out);
    }
    const std::uint64_t singles = edges.inStep & ~runBytes & ~(runBytes << 1) & ~edges.carried;
    const std::uint64_t grows = singles & high;
    out = WriteHalf<exact>(word, constants.pairSlots[0], grows & 0xFFFFFFFFu, kept & 0xFFFFFFFFu, out);
    return WriteHalf<exact>(word, constants.pairSlots[1], grows >> 32, kept >> 32, out);
}

// The run bytes of a full step, for both states of `carried`: both are
// worked out before the step before is done, so that the one chain from
// step to step is the choice between them. Without this, each step would
// wait for the last one's decoding through a compare and two transfers
// between mask and general registers.
WIDE_TARGET inline std::uint64_t RunBytesOfFullStep(__m512i bytes, std::uint64_t carried)
{
    const __m512i runFlag = _mm512_set1_epi8(static_cast<char>(pcx_format::kRunFlag));
    std::uint64_t flags = _mm512_cmpge_epu8_mask(bytes, runFlag);
    // Kept in a general register: the compiler would otherwise fold the
    // carried bit into the compare's mask, back onto the chain.
    __asm__("" : "+r"(flags));
    const std::uint64_t fresh = RunBytesOf(flags);
    const std::uint64_t afterCarry = RunBytesOf(flags & ~std::uint64_t{1});
    // Chosen by a mask, not a branch: in runs of two bytes, whether a run
    // byte ends the step before follows no pattern a processor predicts.
    return fresh ^ ((fresh ^ afterCarry) & (std::uint64_t{0} - carried));
}

// Every step takes 64 bytes, a run byte at its end passing its value on to
// the next (`carried`), so the steps' loads never wait for the decoding.
// While 192 bytes or more remain, the runs still to come write at least 64
// bytes, which cover the full stores; the last steps store exactly.
template <bool mayGrow>
WIDE_TARGET std::uint8_t* RecolorRunsWide(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                          std::uint8_t* out)
{
    const StepConstants constants{LoadMap(values), {PairSlots(0), PairSlots(1)}};
    const auto nextHigh = [&](std::size_t at) {
        return std::uint64_t{values[data[at]] >= pcx_format::kRunFlag ? 1u : 0u};
    };
    constexpr std::uint64_t kAll = ~std::uint64_t{0};
    std::uint64_t carried = 0;
    std::size_t pos = 0;
    for (; size - pos >= 192; pos += 64) {
        const StepEdges edges{kAll, carried, kAll, nextHigh(pos + 64)};
        const __m512i bytes = _mm512_loadu_si512(data + pos);
        const std::uint64_t runBytes = RunBytesOfFullStep(bytes, carried);
        out = RecolorStep<false, mayGrow>(constants, bytes, runBytes, edges, out);
        carried = runBytes >> 63;
    }
    for (; pos < size; pos += 64) {
        const std::size_t left = size - pos;
        const std::uint64_t inStep = FirstBytes(left < 64 ? left : 64);
        const bool more = left > 64;
        const StepEdges edges{inStep, carried, more ? kAll : inStep >> 1, more ? nextHigh(pos + 64) : 0};
        // Masked off, the bytes past the end are never read.
        const __m512i bytes = _mm512_maskz_loadu_epi8(inStep, data + pos);
        const std::uint64_t runBytes = RunBytesOfStep(bytes, edges);
        out = RecolorStep<true, mayGrow>(constants, bytes, runBytes, edges, out);
        carried = runBytes >> 63;
    }
    return out;
}

WIDE_TARGET std::uint8_t* RecolorPixelsWide(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                            std::uint8_t* out)
{
    const WideMap map = LoadMap(values);
    for (std::size_t pos = 0; pos < size; pos += 64) {
        const std::uint64_t available = FirstBytes(size - pos < 64 ? size - pos : 64);
        const __m512i bytes = _mm512_maskz_loadu_epi8(available, data + pos);
        _mm512_mask_storeu_epi8(out + pos, available, MapBytes(map, bytes));
    }
    return out + size;
}

}  // namespace

namespace wide_recolor {

bool Available()
{
    static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                                  __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return available;
}

// A table that keeps every value below 0xC0 below it grows no single
// pixel, and its streams take the quicker steps.
std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    const bool mayGrow = std::any_of(values.begin(), values.begin() + pcx_format::kRunFlag,
                                     [](std::uint8_t value) { return value >= pcx_format::kRunFlag; });
    return mayGrow ? RecolorRunsWide<true>(data, size, values, out) : RecolorRunsWide<false>(data, size, values, out);
}

std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    return RecolorPixelsWide(data, size, values, out);
}

}  // namespace wide_recolor

#else  // no wide instructions in this build

namespace wide_recolor {

bool Available()
{
    return false;
}

std::uint8_t* RecolorRuns(const std::uint8_t*, std::size_t, const ByteMap&, std::uint8_t* out)
{
    return out;
}

std::uint8_t* RecolorPixels(const std::uint8_t*, std::size_t, const ByteMap&, std::uint8_t* out)
{
    return out;
}

}  // namespace wide_recolor

#endif
