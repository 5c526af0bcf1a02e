#include "pcx/ShuffleRecolor.h"

#include "pcx/ChangedRows.h"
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

// Only these functions use SSSE3, SSE4.1 and POPCNT; the rest of the
// program runs on any x86-64 processor.
#define SHUFFLE_TARGET __attribute__((target("ssse3,sse4.1,popcnt")))

#include "pcx/ShufflePacking.h"

namespace {

using pcx_format::kRunFlag;
using pcx_format::kShortRunByte;

// The map as sixteen rows of sixteen entries, and its changed rows
// (ChangedRows.h) apart, each with its high nibble, as 16 r, in every byte.
struct MapRows {
    __m128i row[16];
    __m128i changedRow[16];
    __m128i changedNibble[16];
    std::size_t changed;
};

SHUFFLE_TARGET MapRows LoadMapRows(const ByteMap& values)
{
    MapRows rows;
    for (std::size_t r = 0; r < 16; ++r) {
        rows.row[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values.data() + 16 * r));
    }
    const ChangedRows changed = FindChangedRows(values);
    rows.changed = changed.count;
    for (std::size_t k = 0; k < changed.count; ++k) {
        rows.changedRow[k] = rows.row[changed.row[k]];
        rows.changedNibble[k] = _mm_set1_epi8(static_cast<char>(16 * changed.row[k]));
    }
    return rows;
}

// Each of the 16 `bytes` takes its entry in the changed row of its high
// nibble, by its low four bits; a byte of no changed row stays as it is.
SHUFFLE_TARGET inline __m128i MapInChangedRows(const MapRows& rows, __m128i bytes)
{
    const __m128i low = _mm_and_si128(bytes, _mm_set1_epi8(0x0F));
    const __m128i high = _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xF0)));
    __m128i mapped = bytes;
    for (std::size_t k = 0; k < rows.changed; ++k) {
        mapped = _mm_blendv_epi8(mapped, _mm_shuffle_epi8(rows.changedRow[k], low),
                                 _mm_cmpeq_epi8(high, rows.changedNibble[k]));
    }
    return mapped;
}

// Each of the 16 `bytes` is looked up in every row, and the rows are
// chosen by the bits of the high nibble, lowest first: a blend takes its
// choice from the top bit of each byte, where a left shift of 3, 2, 1 or 0
// puts bit 4, 5, 6 or 7. Level by level, unlike the AVX2 kernel's depth
// first: SSE4.1's blend takes its mask in one register, and the blends of a
// level share theirs.
SHUFFLE_TARGET inline __m128i MapInEveryRow(const MapRows& rows, __m128i bytes)
{
    const __m128i low = _mm_and_si128(bytes, _mm_set1_epi8(0x0F));
    __m128i chosen[8];
    const __m128i bit4 = _mm_slli_epi16(bytes, 3);
    for (std::size_t i = 0; i < 8; ++i) {
        chosen[i] = _mm_blendv_epi8(_mm_shuffle_epi8(rows.row[2 * i], low), _mm_shuffle_epi8(rows.row[2 * i + 1], low),
                                    bit4);
    }
    const __m128i bit5 = _mm_slli_epi16(bytes, 2);
    for (std::size_t i = 0; i < 4; ++i) {
        chosen[i] = _mm_blendv_epi8(chosen[2 * i], chosen[2 * i + 1], bit5);
    }
    const __m128i bit6 = _mm_slli_epi16(bytes, 1);
    for (std::size_t i = 0; i < 2; ++i) {
        chosen[i] = _mm_blendv_epi8(chosen[2 * i], chosen[2 * i + 1], bit6);
    }
    return _mm_blendv_epi8(chosen[0], chosen[1], bytes);
}

// Looks up each of the 16 bytes of `bytes` through the map, in every row or
// in the changed rows alone (chosen once per stream).
template <bool everyRow>
SHUFFLE_TARGET inline __m128i MapBytes(const MapRows& rows, __m128i bytes)
{
    return everyRow ? MapInEveryRow(rows, bytes) : MapInChangedRows(rows, bytes);
}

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

// The 16 bytes of which `bits` marks byte i by bit i, as 0xFF there and 0
// elsewhere.
SHUFFLE_TARGET inline __m128i ByteMaskOf(std::uint32_t bits)
{
    const __m128i byteOfBit = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i spread = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(bits)), byteOfBit);
    const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
}

// The step of RecolorSteps.h: the masks by compares, the map and the
// spliced words by shuffles.
template <bool everyRow>
SHUFFLE_TARGET std::size_t ShuffleStep(const MapRows& rows, const std::uint8_t* bytes, std::uint8_t*& out,
                                       std::size_t& runs)
{
    const __m128i shortRun = _mm_set1_epi8(static_cast<char>(kShortRunByte));
    __m128i in[4];
    __m128i newValues[4];
    std::uint64_t runFlags = 0;
    std::uint64_t shortRunBytes = 0;
    std::uint64_t high = 0;
    for (std::size_t q = 0; q < 4; ++q) {
        in[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * q));
        newValues[q] = MapBytes<everyRow>(rows, in[q]);
        runFlags |= MaskOf(RunFlagBytes(in[q])) << (16 * q);
        shortRunBytes |= MaskOf(_mm_cmpeq_epi8(in[q], shortRun)) << (16 * q);
        high |= MaskOf(RunFlagBytes(newValues[q])) << (16 * q);
    }
    StepSplices splices;
    FindSplices(runFlags, shortRunBytes, high, splices);
    runs = static_cast<std::size_t>(__builtin_popcountll(splices.runBytes));
    // Run bytes as they were read, values mapped.
    __m128i words[4];
    for (std::size_t q = 0; q < 4; ++q) {
        const __m128i kept = ByteMaskOf(static_cast<std::uint32_t>(splices.runBytes >> (16 * q)));
        words[q] = _mm_blendv_epi8(newValues[q], in[q], kept);
    }
    if ((splices.grows | splices.shrinks) == 0) {
        for (std::size_t q = 0; q < 4; ++q) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q), words[q]);
        }
        out += splices.length;
        return splices.length;
    }
    // Each eight bytes beside eight 0xC1, as the packing takes them.
    shuffle_packing::Lanes sources[8];
    for (std::size_t q = 0; q < 4; ++q) {
        sources[2 * q] = _mm_unpacklo_epi64(words[q], shortRun);
        sources[2 * q + 1] = _mm_unpackhi_epi64(words[q], shortRun);
    }
    out = shuffle_packing::StoreStepShuffled(sources, splices, out);
    return splices.length;
}

// The map's rows are made once per stream. The shuffle step beats the
// branches of long runs on every mix the benchmark has, flat ones too.
// Flattened, so that the steps are inlined into the loop, whose template
// knows nothing of SSE4.1.
template <bool everyRow>
SHUFFLE_TARGET __attribute__((flatten)) std::uint8_t* RecolorRunsShuffled(const MapRows& rows, const std::uint8_t* data,
                                                                         std::size_t size, const ByteMap& values,
                                                                         std::uint8_t* out)
{
    const auto step = [&rows](const std::uint8_t* bytes, const ByteMap&, std::uint8_t*& to, std::size_t& runs) {
        return ShuffleStep<everyRow>(rows, bytes, to, runs);
    };
    return RecolorRunsInSteps(data, size, values, out, step, false);
}

template <bool everyRow>
SHUFFLE_TARGET std::uint8_t* RecolorPixelsShuffled(const MapRows& rows, const std::uint8_t* data, std::size_t size,
                                                   const ByteMap& values, std::uint8_t* out)
{
    std::size_t pos = 0;
    for (; size - pos >= 16; pos += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + pos), MapBytes<everyRow>(rows, in));
    }
    for (; pos < size; ++pos) {
        out[pos] = values[data[pos]];
    }
    return out + size;
}

}  // namespace

namespace shuffle_recolor {

bool Available()
{
    static const bool available = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1") &&
                                  __builtin_cpu_supports("popcnt");
    return available;
}

std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    const MapRows rows = LoadMapRows(values);
    return rows.changed > kMostRowsLookedUpApart ? RecolorRunsShuffled<true>(rows, data, size, values, out)
                                                 : RecolorRunsShuffled<false>(rows, data, size, values, out);
}

std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    const MapRows rows = LoadMapRows(values);
    return rows.changed > kMostRowsLookedUpApart ? RecolorPixelsShuffled<true>(rows, data, size, values, out)
                                                 : RecolorPixelsShuffled<false>(rows, data, size, values, out);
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

std::uint8_t* RecolorPixels(const std::uint8_t*, std::size_t, const ByteMap&, std::uint8_t* out)
{
    return out;
}

}  // namespace shuffle_recolor

#endif
