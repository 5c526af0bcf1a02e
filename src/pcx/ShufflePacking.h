// The packing of an eight-byte word with splice points by byte shuffles,
// shared by the run-stream kernels with 128-bit shuffles that take the
// 64-byte steps of RecolorSteps.h (ShuffleRecolor.cpp and Avx2Recolor.cpp
// on x86-64, Simd128Recolor.cpp in WebAssembly). Each byte of the word
// becomes a pair of slots, a 0xC1 kept only before a grown pixel and the
// byte itself, dropped only for a shrunk run's 0xC1; a table of 256
// shuffles packs each half of the sixteen slots. Include only in x86-64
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
inline constexpr PackTables kPack = MakePackTables();

// Writes the `inWord` bytes of `word` with their splices: a 0xC1 before
// each byte of `grows`, no byte for each of `shrinks`. Writes up to eight
// bytes past its output. The high half's shuffle is its table row plus 8,
// for slots 8 to 15; the row's 0x80 entries stay 0x80 and over, which
// still give zeroes.
#if defined(__x86_64__)
#define SHUFFLE_PACKING_TARGET __attribute__((target("ssse3,popcnt")))
#else
#define SHUFFLE_PACKING_TARGET
#endif

#if defined(__x86_64__)
SHUFFLE_PACKING_TARGET inline void StoreSpliced(std::uint64_t word, unsigned grows, unsigned shrinks, std::size_t inWord,
                                        std::uint8_t*& out)
{
    const unsigned inWordBits = (1u << inWord) - 1;
    const unsigned stays = ~shrinks & inWordBits;
    const unsigned slots = kPack.spread[grows] | static_cast<unsigned>(kPack.spread[stays]) << 1;
    const __m128i pairs = _mm_unpacklo_epi8(_mm_set1_epi8(static_cast<char>(pcx_format::kShortRunByte)),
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
#elif defined(__wasm_simd128__)
// The same with WebAssembly's shuffles, which give zero for every index of
// 16 and over, as the table's 0x80 entries are.
inline void StoreSpliced(std::uint64_t word, unsigned grows, unsigned shrinks, std::size_t inWord,
                         std::uint8_t*& out)
{
    const unsigned inWordBits = (1u << inWord) - 1;
    const unsigned stays = ~shrinks & inWordBits;
    const unsigned slots = kPack.spread[grows] | static_cast<unsigned>(kPack.spread[stays]) << 1;
    const v128_t pairs = wasm_i8x16_shuffle(wasm_i8x16_splat(static_cast<std::int8_t>(pcx_format::kShortRunByte)),
                                            wasm_i64x2_splat(static_cast<std::int64_t>(word)), 0, 16, 1, 17, 2, 18,
                                            3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const unsigned lowSlots = slots & 0xFF;
    const unsigned highSlots = slots >> 8;
    const v128_t lowShuffle = wasm_v128_load(kPack.pack[lowSlots]);
    const v128_t highShuffle = wasm_i8x16_add(wasm_v128_load(kPack.pack[highSlots]), wasm_i8x16_splat(8));
    wasm_v128_store64_lane(out, wasm_i8x16_swizzle(pairs, lowShuffle), 0);
    out += __builtin_popcount(lowSlots);
    wasm_v128_store64_lane(out, wasm_i8x16_swizzle(pairs, highShuffle), 0);
    out += __builtin_popcount(highSlots);
}
#endif

// Writes the eight words of a step as StoreStepWords of RecolorSteps.h
// does, but every word by StoreSpliced, where a step has splice points: in
// dithered art, whether a word has one follows no pattern, and a branch on
// it would be mispredicted more often than the shuffles cost. A step
// without splice points stores its words whole.
SHUFFLE_PACKING_TARGET inline void StoreWordsShuffled(const std::uint64_t (&words)[8],
                                                      const std::uint64_t (&mapped)[8], const StepSplices& splices,
                                                      std::uint8_t*& out)
{
    if ((splices.grows | splices.shrinks) == 0) {
        StoreStepWords(words, mapped, splices, out, StoreSpliced);
        return;
    }
    std::uint8_t* to = out;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint64_t keep = kByteMasks[(splices.runBytes >> (8 * i)) & 0xFF];
        const std::uint64_t word = (mapped[i] & ~keep) | (words[i] & keep);
        const std::size_t inWord = i == 7 ? splices.length - 56 : 8;
        StoreSpliced(word, static_cast<unsigned>((splices.grows >> (8 * i)) & 0xFF),
                     static_cast<unsigned>((splices.shrinks >> (8 * i)) & 0xFF), inWord, to);
    }
    out = to;
}

}  // namespace shuffle_packing
