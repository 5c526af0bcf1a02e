#include "pcx/Avx2Recolor.h"

#include "pcx/ChangedRows.h"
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
// vector, and its changed rows (ChangedRows.h) apart, each with its high
// nibble, as 16 r, in every byte.
struct MapRows {
    __m256i row[16];
    __m256i changedRow[16];
    __m256i changedNibble[16];
    std::size_t changed;
};

AVX2_TARGET MapRows LoadMapRows(const ByteMap& values)
{
    MapRows rows;
    for (std::size_t r = 0; r < 16; ++r) {
        rows.row[r] =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values.data() + 16 * r)));
    }
    const ChangedRows changed = FindChangedRows(values);
    rows.changed = changed.count;
    for (std::size_t k = 0; k < changed.count; ++k) {
        rows.changedRow[k] = rows.row[changed.row[k]];
        rows.changedNibble[k] = _mm256_set1_epi8(static_cast<char>(16 * changed.row[k]));
    }
    return rows;
}

// Each of the 32 `bytes` takes its entry in the changed row of its high
// nibble, by its low four bits; a byte of no changed row stays as it is.
AVX2_TARGET inline __m256i MapInChangedRows(const MapRows& rows, __m256i bytes)
{
    const __m256i low = _mm256_and_si256(bytes, _mm256_set1_epi8(0x0F));
    const __m256i high = _mm256_and_si256(bytes, _mm256_set1_epi8(static_cast<char>(0xF0)));
    __m256i mapped = bytes;
    for (std::size_t k = 0; k < rows.changed; ++k) {
        mapped = _mm256_blendv_epi8(mapped, _mm256_shuffle_epi8(rows.changedRow[k], low),
                                    _mm256_cmpeq_epi8(high, rows.changedNibble[k]));
    }
    return mapped;
}

// The entries of the `count` rows from `first` on (1, 2, 4, 8 or 16
// aligned rows) for each byte: each row's by the low four bits (`low`), and
// between rows by the bits of the high nibble, lowest first. A blend takes
// its choice from the top bit of each byte, where `choices` has bit 4, 5, 6
// and 7 of the bytes. Depth first, so that few vectors are live at once.
template <std::size_t first, std::size_t count>
AVX2_TARGET inline __m256i EntryInRows(const MapRows& rows, __m256i low, const __m256i (&choices)[4])
{
    if constexpr (count == 1) {
        return _mm256_shuffle_epi8(rows.row[first], low);
    } else {
        constexpr std::size_t half = count / 2;
        constexpr std::size_t bit = half == 1 ? 0 : half == 2 ? 1 : half == 4 ? 2 : 3;
        return _mm256_blendv_epi8(EntryInRows<first, half>(rows, low, choices),
                                  EntryInRows<first + half, half>(rows, low, choices), choices[bit]);
    }
}

// Each of the 32 `bytes` looked up in every row: a left shift of 3, 2, 1
// or 0 puts bit 4, 5, 6 or 7 of each byte at its top.
AVX2_TARGET inline __m256i MapInEveryRow(const MapRows& rows, __m256i bytes)
{
    const __m256i low = _mm256_and_si256(bytes, _mm256_set1_epi8(0x0F));
    const __m256i choices[4] = {_mm256_slli_epi16(bytes, 3), _mm256_slli_epi16(bytes, 2),
                                _mm256_slli_epi16(bytes, 1), bytes};
    return EntryInRows<0, 16>(rows, low, choices);
}

// Looks up each of the 32 bytes of `bytes` through the map, in every row
// or in the changed rows alone (the choice is made once per stream, so that
// each way's steps are compiled straight).
template <bool everyRow>
AVX2_TARGET inline __m256i MapBytes(const MapRows& rows, __m256i bytes)
{
    return everyRow ? MapInEveryRow(rows, bytes) : MapInChangedRows(rows, bytes);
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
template <bool everyRow>
AVX2_TARGET std::size_t Avx2Step(const MapRows& rows, const std::uint8_t* bytes, std::uint8_t*& out,
                                 std::size_t& runs)
{
    const __m256i shortRun = _mm256_set1_epi8(static_cast<char>(kShortRunByte));
    __m256i in[2];
    __m256i newValues[2];
    std::uint64_t runFlags = 0;
    std::uint64_t shortRunBytes = 0;
    std::uint64_t high = 0;
    for (std::size_t h = 0; h < 2; ++h) {
        in[h] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * h));
        newValues[h] = MapBytes<everyRow>(rows, in[h]);
        runFlags |= MaskOf(RunFlagBytes(in[h])) << (32 * h);
        shortRunBytes |= MaskOf(_mm256_cmpeq_epi8(in[h], shortRun)) << (32 * h);
        high |= MaskOf(RunFlagBytes(newValues[h])) << (32 * h);
    }
    StepSplices splices;
    FindSplices(runFlags, shortRunBytes, high, splices);
    runs = static_cast<std::size_t>(_mm_popcnt_u64(splices.runBytes));
    // Run bytes as they were read, values mapped.
    __m256i words[2];
    for (std::size_t h = 0; h < 2; ++h) {
        const __m256i kept = ByteMaskOf(static_cast<std::uint32_t>(splices.runBytes >> (32 * h)));
        words[h] = _mm256_blendv_epi8(newValues[h], in[h], kept);
    }
    // Without a splice point, as in most steps of long runs or of tables
    // that cross nothing, the bytes keep their places.
    if ((splices.grows | splices.shrinks) == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), words[1]);
        out += splices.length;
        return splices.length;
    }
    // Each eight bytes beside eight 0xC1, as the packing takes them: the
    // unpacks work within each 16-byte half, so words 0, 1, 2, 3 are the
    // low halves of the low and high unpacks, then their high halves.
    shuffle_packing::Lanes sources[8];
    for (std::size_t h = 0; h < 2; ++h) {
        const __m256i low = _mm256_unpacklo_epi64(words[h], shortRun);
        const __m256i high = _mm256_unpackhi_epi64(words[h], shortRun);
        sources[4 * h] = _mm256_castsi256_si128(low);
        sources[4 * h + 1] = _mm256_castsi256_si128(high);
        sources[4 * h + 2] = _mm256_extracti128_si256(low, 1);
        sources[4 * h + 3] = _mm256_extracti128_si256(high, 1);
    }
    out = shuffle_packing::StoreStepShuffled(sources, splices, out);
    return splices.length;
}

// Flattened, so that the steps are inlined into the loop, whose template
// knows nothing of AVX2.
template <bool everyRow>
AVX2_TARGET __attribute__((flatten)) std::uint8_t* RecolorRunsAvx2(const MapRows& rows, const std::uint8_t* data,
                                                                  std::size_t size, const ByteMap& values,
                                                                  std::uint8_t* out)
{
    const auto step = [&rows](const std::uint8_t* bytes, const ByteMap&, std::uint8_t*& to, std::size_t& runs) {
        return Avx2Step<everyRow>(rows, bytes, to, runs);
    };
    return RecolorRunsInSteps(data, size, values, out, step, false);
}

template <bool everyRow>
AVX2_TARGET std::uint8_t* RecolorPixelsAvx2(const MapRows& rows, const std::uint8_t* data, std::size_t size,
                                            const ByteMap& values, std::uint8_t* out)
{
    std::size_t pos = 0;
    for (; size - pos >= 32; pos += 32) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + pos), MapBytes<everyRow>(rows, in));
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
    const MapRows rows = LoadMapRows(values);
    return rows.changed > kMostRowsLookedUpApart ? RecolorRunsAvx2<true>(rows, data, size, values, out)
                                                 : RecolorRunsAvx2<false>(rows, data, size, values, out);
}

std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    const MapRows rows = LoadMapRows(values);
    return rows.changed > kMostRowsLookedUpApart ? RecolorPixelsAvx2<true>(rows, data, size, values, out)
                                                 : RecolorPixelsAvx2<false>(rows, data, size, values, out);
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
