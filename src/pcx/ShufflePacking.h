// The packing of a 64-byte step with splice points by byte shuffles, shared
// by the run-stream kernels with 128-bit shuffles that take the 64-byte
// steps of RecolorSteps.h (ShuffleRecolor.cpp and Avx2Recolor.cpp on
// x86-64, Simd128Recolor.cpp in WebAssembly).
//
// Each eight bytes of the step come as a source vector: the bytes in lanes
// 0 to 7, a 0xC1 in each of lanes 8 to 15. One shuffle writes a group of
// them with their splices, from a table indexed by the group's splice
// points: eight bytes where the step only grows pixels (a 0xC1 before each
// grown one), four where some 0xC1 runs shrink too (their 0xC1 left out).
// The group is stored whole and the output moves on by its length; the
// next group's store writes over what lies past it. Include only in x86-64
// builds of GCC or Clang, or WebAssembly builds with SIMD.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <cstddef>
#include <cstdint>

#include "pcx/PcxFormat.h"
#include "pcx/RecolorSteps.h"

namespace shuffle_packing {

/// The lane of a source vector that holds a 0xC1 (and so do all after it).
constexpr std::uint8_t kShortRunLane = 8;

// For eight bytes of which `grows` marks those that get a 0xC1 before them,
// the shuffle that writes them so; for four bytes with the index grows |
// shrinks << 4, where `shrinks` marks the 0xC1 bytes left out, the shuffle
// and its length. Lanes past the length repeat kShortRunLane.
struct PackTables {
    alignas(16) std::uint8_t grown[256][16];
    alignas(8) std::uint8_t spliced[256][8];
    std::uint8_t splicedLength[256];
};

constexpr PackTables MakePackTables()
{
    PackTables tables{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        std::size_t lane = 0;
        for (std::size_t byte = 0; byte < 8; ++byte) {
            if ((mask >> byte & 1) != 0) {
                tables.grown[mask][lane++] = kShortRunLane;
            }
            tables.grown[mask][lane++] = static_cast<std::uint8_t>(byte);
        }
        lane = 0;
        for (std::size_t byte = 0; byte < 4; ++byte) {
            if ((mask >> byte & 1) != 0) {
                tables.spliced[mask][lane++] = kShortRunLane;
            }
            if ((mask >> (4 + byte) & 1) == 0 && lane < 8) {
                tables.spliced[mask][lane++] = static_cast<std::uint8_t>(byte);
            }
        }
        tables.splicedLength[mask] = static_cast<std::uint8_t>(lane);
        for (; lane < 8; ++lane) {
            tables.spliced[mask][lane] = kShortRunLane;
        }
    }
    return tables;
}
inline constexpr PackTables kPack = MakePackTables();

// The few vector operations of the packing, on either machine.
#if defined(__x86_64__)
#define SHUFFLE_PACKING_TARGET __attribute__((target("ssse3,popcnt")))
using Lanes = __m128i;

SHUFFLE_PACKING_TARGET inline Lanes SourceOf(std::uint64_t word)
{
    return _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(word)),
                              _mm_set1_epi8(static_cast<char>(pcx_format::kShortRunByte)));
}

SHUFFLE_PACKING_TARGET inline std::uint8_t* StoreShuffled16(Lanes source, const std::uint8_t* shuffle,
                                                            std::uint8_t* out)
{
    const Lanes lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(shuffle));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(source, lanes));
    return out;
}

// The eight-lane shuffle at `shuffle`, moved on by `offset` lanes.
SHUFFLE_PACKING_TARGET inline std::uint8_t* StoreShuffled8(Lanes source, const std::uint8_t* shuffle,
                                                           std::uint8_t offset, std::uint8_t* out)
{
    const Lanes lanes = _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(shuffle)),
                                     _mm_set1_epi8(static_cast<char>(offset)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(source, lanes));
    return out;
}
#elif defined(__wasm_simd128__)
#define SHUFFLE_PACKING_TARGET
using Lanes = v128_t;

inline Lanes SourceOf(std::uint64_t word)
{
    return wasm_i64x2_make(static_cast<std::int64_t>(word),
                           static_cast<std::int64_t>(pcx_format::kShortRunByte * 0x0101010101010101ull));
}

inline std::uint8_t* StoreShuffled16(Lanes source, const std::uint8_t* shuffle, std::uint8_t* out)
{
    wasm_v128_store(out, wasm_i8x16_swizzle(source, wasm_v128_load(shuffle)));
    return out;
}

inline std::uint8_t* StoreShuffled8(Lanes source, const std::uint8_t* shuffle, std::uint8_t offset,
                                    std::uint8_t* out)
{
    const Lanes lanes =
        wasm_i8x16_add(wasm_v128_load64_zero(shuffle), wasm_i8x16_splat(static_cast<std::int8_t>(offset)));
    wasm_v128_store64_lane(out, wasm_i8x16_swizzle(source, lanes), 0);
    return out;
}
#endif

// Writes the eight bytes of `source` with a 0xC1 before each of `grows`.
// Writes up to eight bytes past its output.
SHUFFLE_PACKING_TARGET inline std::uint8_t* StoreGrown(Lanes source, unsigned grows, std::uint8_t* out)
{
    StoreShuffled16(source, kPack.grown[grows], out);
    return out + 8 + __builtin_popcount(grows);
}

// Writes the eight bytes of `source` by halves of four, each with its
// index grows | shrinks << 4. The high half's shuffle is the table's moved
// on by four lanes: lanes 8 and up still give 0xC1. Writes up to eight
// bytes past its output.
SHUFFLE_PACKING_TARGET inline std::uint8_t* StoreSpliced(Lanes source, unsigned lowIndex, unsigned highIndex,
                                                         std::uint8_t* out)
{
    StoreShuffled8(source, kPack.spliced[lowIndex], 0, out);
    out += kPack.splicedLength[lowIndex];
    StoreShuffled8(source, kPack.spliced[highIndex], 4, out);
    return out + kPack.splicedLength[highIndex];
}

// Writes a step whose eight words are `sources`, with `splices`, where it
// has splice points; returns the end of its output. Whether a word has one
// follows no pattern in dithered art, so every word takes its shuffle, and
// only the step chooses between growing alone and shrinking too. A run
// byte at the end of the step, left for the next, is its last byte written,
// and taken back. Writes up to sixteen bytes past its output.
SHUFFLE_PACKING_TARGET inline std::uint8_t* StoreStepShuffled(const Lanes (&sources)[8],
                                                              const StepSplices& splices, std::uint8_t* out)
{
    if (splices.shrinks == 0) {
        for (std::size_t i = 0; i < 8; ++i) {
            out = StoreGrown(sources[i], static_cast<unsigned>((splices.grows >> (8 * i)) & 0xFF), out);
        }
    } else {
        constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
        const std::uint64_t lowIndices = (splices.grows & kLowNibbles) | (splices.shrinks & kLowNibbles) << 4;
        const std::uint64_t highIndices = (splices.grows >> 4 & kLowNibbles) | (splices.shrinks & ~kLowNibbles);
        for (std::size_t i = 0; i < 8; ++i) {
            out = StoreSpliced(sources[i], static_cast<unsigned>((lowIndices >> (8 * i)) & 0xFF),
                               static_cast<unsigned>((highIndices >> (8 * i)) & 0xFF), out);
        }
    }
    return out - (64 - splices.length);
}

}  // namespace shuffle_packing
