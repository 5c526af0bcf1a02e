#include "pcx/ShuffleRecolor.h"

#include "pcx/PcxFormat.h"
#include "pcx/RecolorSteps.h"
#include "pcx/RunStream.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TINTBROOK_SHUFFLE 1
#include <immintrin.h>
#else
#define TINTBROOK_SHUFFLE 0
#endif

#if TINTBROOK_SHUFFLE

// Only these functions use SSSE3 and POPCNT; the rest of the program runs
// on any x86-64 processor.
#define SHUFFLE_TARGET __attribute__((target("ssse3,popcnt")))

#include "pcx/ShufflePacking.h"

namespace {

using pcx_format::kRunFlag;
using pcx_format::kShortRunByte;

// The bytes that a compare marks, as the low 16 bits.
SHUFFLE_TARGET inline std::uint64_t MaskOf(__m128i marked)
{
    return static_cast<std::uint32_t>(_mm_movemask_epi8(marked));
}

// Marks the bytes of `bytes` that are 0xC0 or more (0xFF there, else 0).
SHUFFLE_TARGET inline __m128i RunFlagBytes(__m128i bytes)
{
    const __m128i flag = _mm_set1_epi8(static_cast<char>(kRunFlag));
    return _mm_cmpeq_epi8(_mm_and_si128(bytes, flag), flag);
}

// The step of RecolorSteps.h: the masks by compares, the spliced words by
// shuffles.
SHUFFLE_TARGET std::size_t ShuffleStep(const std::uint8_t* bytes, const ByteMap& values, std::uint8_t*& out,
                                       std::size_t& runs)
{
    const __m128i shortRun = _mm_set1_epi8(static_cast<char>(kShortRunByte));
    std::uint64_t words[8];
    std::uint64_t mapped[8];
    std::uint64_t runFlags = 0;
    std::uint64_t shortRunBytes = 0;
    std::uint64_t high = 0;
    for (std::size_t q = 0; q < 4; ++q) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * q));
        for (std::size_t half = 0; half < 2; ++half) {
            words[2 * q + half] = run_stream::byte_masks::LoadWord(bytes + 16 * q + 8 * half);
            mapped[2 * q + half] = MapWord(bytes + 16 * q + 8 * half, values);
        }
        const __m128i newValues =
            _mm_set_epi64x(static_cast<long long>(mapped[2 * q + 1]), static_cast<long long>(mapped[2 * q]));
        runFlags |= MaskOf(RunFlagBytes(in)) << (16 * q);
        shortRunBytes |= MaskOf(_mm_cmpeq_epi8(in, shortRun)) << (16 * q);
        high |= MaskOf(RunFlagBytes(newValues)) << (16 * q);
    }
    StepSplices splices;
    FindSplices(runFlags, shortRunBytes, high, splices);
    runs = static_cast<std::size_t>(__builtin_popcountll(splices.runBytes));
    StoreStepWords(words, mapped, splices, out, shuffle_packing::StoreSpliced);
    return splices.length;
}

}  // namespace

namespace shuffle_recolor {

bool Available()
{
    static const bool available = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
    return available;
}

std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    // The shuffle step beats the branches of long runs on every mix the
    // benchmark has, flat ones too.
    return RecolorRunsInSteps(data, size, values, out, ShuffleStep, false);
}

}  // namespace shuffle_recolor

#else

namespace shuffle_recolor {

bool Available()
{
    return false;
}

std::uint8_t* RecolorRuns(const std::uint8_t*, std::size_t, const ByteMap&, std::uint8_t* out)
{
    return out;
}

}  // namespace shuffle_recolor

#endif
