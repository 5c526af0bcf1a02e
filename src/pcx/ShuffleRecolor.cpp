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

namespace {

using pcx_format::kRunFlag;
using pcx_format::kShortRunByte;

// For each mask of eight slots, the shuffle that moves the slots it keeps
// to the front, in order, and zeroes the rest; for each mask of eight
// bytes, its bits spread to the even bits of sixteen, one per pair of
// slots.
struct PackTables {
    alignas(16) std::uint8_t pack[256][16];
    std::uint16_t spread[256];
};

constexpr PackTables MakePackTables()
{
    PackTables tables{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        std::size_t kept = 0;
        for (std::size_t bit = 0; bit < 8; ++bit) {
            if ((mask >> bit & 1) != 0) {
                tables.pack[mask][kept++] = static_cast<std::uint8_t>(bit);
                tables.spread[mask] = static_cast<std::uint16_t>(tables.spread[mask] | 1u << (2 * bit));
            }
        }
        for (; kept < 16; ++kept) {
            tables.pack[mask][kept] = 0x80;
        }
    }
    return tables;
}
constexpr PackTables kPack = MakePackTables();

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

// Writes the `inWord` bytes of `word` with their splices: a 0xC1 before
// each byte of `grows`, no byte for each of `shrinks`. Writes up to eight
// bytes past its output. The high half's shuffle is its table row plus 8,
// for slots 8 to 15; the row's 0x80 entries stay 0x80 and over, which
// still give zeroes.
SHUFFLE_TARGET inline void StoreSpliced(std::uint64_t word, unsigned grows, unsigned shrinks, std::size_t inWord,
                                        std::uint8_t*& out)
{
    const unsigned inWordBits = (1u << inWord) - 1;
    const unsigned stays = ~shrinks & inWordBits;
    const unsigned slots = kPack.spread[grows] | static_cast<unsigned>(kPack.spread[stays]) << 1;
    const __m128i pairs = _mm_unpacklo_epi8(_mm_set1_epi8(static_cast<char>(kShortRunByte)),
                                            _mm_cvtsi64_si128(static_cast<long long>(word)));
    const unsigned lowSlots = slots & 0xFF;
    const unsigned highSlots = slots >> 8;
    const __m128i lowShuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(kPack.pack[lowSlots]));
    const __m128i highShuffle =
        _mm_add_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kPack.pack[highSlots])), _mm_set1_epi8(8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pairs, lowShuffle));
    out += __builtin_popcount(lowSlots);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(pairs, highShuffle));
    out += __builtin_popcount(highSlots);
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
    StoreStepWords(words, mapped, splices, out, StoreSpliced);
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
    return RecolorRunsInSteps(data, size, values, out, ShuffleStep);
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
