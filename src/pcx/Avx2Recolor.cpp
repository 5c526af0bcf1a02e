#include "pcx/Avx2Recolor.h"

#include "pcx/PcxFormat.h"
#include "pcx/RecolorSteps.h"

// On Windows, GCC does not align the stack for 32-byte spills either (see
// WideRecolor.cpp): the build has the assembler write this file's aligned
// vector moves as unaligned ones, or leaves the kernel out.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TINTBROOK_NO_AVX2_KERNEL)
#define TINTBROOK_AVX2 1
#include <immintrin.h>
#else
#define TINTBROOK_AVX2 0
#endif

#if TINTBROOK_AVX2

// Only these functions use AVX2; the rest of the program runs on any x86-64
// processor.
#define AVX2_TARGET __attribute__((target("avx2,popcnt")))

#include "pcx/ShufflePacking.h"

namespace {

using pcx_format::kRunFlag;
using pcx_format::kShortRunByte;

// The map as sixteen rows of sixteen entries, each in both halves of a
// vector, as the differences of one row from the next: XORed together
// from a row up to the last of its half (rows 7 and 15), they give that
// row. A byte's row is looked up in every row of its half at or above its
// own and in no other, so that the lookups XOR to its entry. A shuffle
// gives zero where its index has the top bit set: a byte b (the top bit
// cleared) is looked up in row r through b + 0x70 - 16 r, saturated, whose
// top bit is set just where b lies beyond row r, and whose low four bits
// are b's own. The upper half takes b XOR 0x80, whose top bit is set for
// the bytes of the lower half, and the other way round.
struct MapRows {
    __m256i row[16];
};

AVX2_TARGET MapRows LoadMapRows(const ByteMap& values)
{
    MapRows rows;
    for (std::size_t r = 0; r < 16; ++r) {
        rows.row[r] =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values.data() + 16 * r)));
    }
    for (std::size_t r = 0; r < 16; ++r) {
        if (r % 8 != 7) {
            rows.row[r] = _mm256_xor_si256(rows.row[r], rows.row[r + 1]);
        }
    }
    return rows;
}

// Looks up each of the 32 bytes of `bytes` through the map.
AVX2_TARGET inline __m256i MapBytes(const MapRows& rows, __m256i bytes)
{
    const __m256i upper = _mm256_xor_si256(bytes, _mm256_set1_epi8(static_cast<char>(0x80)));
    __m256i mapped = _mm256_setzero_si256();
    for (std::size_t r = 0; r < 8; ++r) {
        const __m256i beyond = _mm256_set1_epi8(static_cast<char>(0x70 - 16 * r));
        mapped = _mm256_xor_si256(mapped, _mm256_shuffle_epi8(rows.row[r], _mm256_adds_epu8(bytes, beyond)));
        mapped = _mm256_xor_si256(mapped, _mm256_shuffle_epi8(rows.row[8 + r], _mm256_adds_epu8(upper, beyond)));
    }
    return mapped;
}

// The bytes that a compare marks, as 32 bits.
AVX2_TARGET inline std::uint64_t MaskOf(__m256i marked)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(marked));
}

// Marks the bytes of `bytes` that are 0xC0 or more (0xFF there, else 0).
AVX2_TARGET inline __m256i RunFlagBytes(__m256i bytes)
{
    const __m256i flag = _mm256_set1_epi8(static_cast<char>(kRunFlag));
    return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, flag), flag);
}

// The 32 bytes of which `bits` marks byte i by bit i, as 0xFF there and 0
// elsewhere.
AVX2_TARGET inline __m256i ByteMaskOf(std::uint32_t bits)
{
    const __m256i spread = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                                               _mm256_setr_epi64x(0, 0x0101010101010101ll, 0x0202020202020202ll,
                                                                  0x0303030303030303ll));
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// The step of RecolorSteps.h: the masks by compares, the map by shuffles,
// the spliced words by the shuffles of ShufflePacking.h.
AVX2_TARGET std::size_t Avx2Step(const MapRows& rows, const std::uint8_t* bytes, std::uint8_t*& out,
                                 std::size_t& runs)
{
    const __m256i shortRun = _mm256_set1_epi8(static_cast<char>(kShortRunByte));
    std::uint64_t words[8];
    std::uint64_t mapped[8];
    std::uint64_t runFlags = 0;
    std::uint64_t shortRunBytes = 0;
    std::uint64_t high = 0;
    for (std::size_t h = 0; h < 2; ++h) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * h));
        const __m256i newValues = MapBytes(rows, in);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + 4 * h), in);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(mapped + 4 * h), newValues);
        runFlags |= MaskOf(RunFlagBytes(in)) << (32 * h);
        shortRunBytes |= MaskOf(_mm256_cmpeq_epi8(in, shortRun)) << (32 * h);
        high |= MaskOf(RunFlagBytes(newValues)) << (32 * h);
    }
    StepSplices splices;
    FindSplices(runFlags, shortRunBytes, high, splices);
    runs = static_cast<std::size_t>(_mm_popcnt_u64(splices.runBytes));
    // Without a splice point, as in most steps of long runs or of tables
    // that cross nothing, the bytes keep their places: run bytes as they
    // were read, values mapped.
    if ((splices.grows | splices.shrinks) == 0) {
        for (std::size_t h = 0; h < 2; ++h) {
            const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + 4 * h));
            const __m256i newValues = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mapped + 4 * h));
            const __m256i kept = ByteMaskOf(static_cast<std::uint32_t>(splices.runBytes >> (32 * h)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * h), _mm256_blendv_epi8(newValues, in, kept));
        }
        out += splices.length;
        return splices.length;
    }
    shuffle_packing::StoreWordsShuffled(words, mapped, splices, out);
    return splices.length;
}

AVX2_TARGET MapRows PrepareMap(const ByteMap& values)
{
    return LoadMapRows(values);
}

AVX2_TARGET std::uint8_t* RecolorPixelsAvx2(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                            std::uint8_t* out)
{
    const MapRows rows = LoadMapRows(values);
    std::size_t pos = 0;
    for (; size - pos >= 32; pos += 32) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + pos), MapBytes(rows, in));
    }
    for (; pos < size; ++pos) {
        out[pos] = values[data[pos]];
    }
    return out + size;
}

}  // namespace

namespace avx2_recolor {

bool Available()
{
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return available;
}

// The map's rows are made once per stream; each step gets them through the
// loop's callable. The step beats the branches of long runs everywhere.
std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    const MapRows rows = PrepareMap(values);
    const auto step = [&rows](const std::uint8_t* bytes, const ByteMap&, std::uint8_t*& to, std::size_t& runs) {
        return Avx2Step(rows, bytes, to, runs);
    };
    return RecolorRunsInSteps(data, size, values, out, step, false);
}

std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    return RecolorPixelsAvx2(data, size, values, out);
}

}  // namespace avx2_recolor

#else  // no AVX2 kernel in this build

namespace avx2_recolor {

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

}  // namespace avx2_recolor

#endif
