// The 64-byte steps of the run-stream kernels that lack 512-bit vectors: the
// portable one (RecolorRunsPortable, in RecolorSteps.cpp), the shuffle one
// of ShuffleRecolor.h and the AVX2 one of Avx2Recolor.h.
// Both share the loop around the steps, which goes run by run where runs
// are long, the rule that says where a step's output is spliced, and the
// store of a step's words; they differ in how they find a step's bytes of
// 0xC0 and up and in how they write a word with splice points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pcx/ByteMap.h"
#include "pcx/RunStream.h"

/// The portable kernel's run loop: RecolorRuns of PcxEncoding.h, with the
/// same contract and bytes, on any processor.
std::uint8_t* RecolorRunsPortable(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                  std::uint8_t* out);

/// Recolours the 64 (or 63) bytes at `bytes`, which start at a run
/// boundary, to `out` and moves `out` past them; returns how many stream
/// bytes were taken (never ending on a run byte) and counts the runs of two
/// bytes among them in `runs`. May write up to sixteen bytes past its output.
using RecolorStep = std::size_t (*)(const std::uint8_t* bytes, const ByteMap& values, std::uint8_t*& out,
                                    std::size_t& runs);

/// Recolours data[0, size) one run at a time, without a branch on the
/// bytes; returns the end of its output. For the last bytes of a stream.
std::uint8_t* RecolorRunsOneByOne(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                  std::uint8_t* out);

/// Recolours the runs of data[pos] until at or past `end`, one at a time
/// with branches; returns where it stopped, a run boundary, and counts the
/// runs of two bytes in `runs`. REQUIRES: a byte follows `end`.
std::size_t RecolorLongRuns(const std::uint8_t* data, std::size_t pos, std::size_t end, const ByteMap& values,
                            std::uint8_t*& out, std::size_t& runs);

/// Where most runs take two bytes, as in flat areas and ramps, one run per
/// step with branches is quicker than the masks: the branches then follow
/// the same way almost every time. A 64-byte step with this many runs
/// switches to it, and it switches back when the runs it meets are mostly
/// single pixels.
constexpr std::size_t kLongRunsChunk = 26;
constexpr std::size_t kLongRunsMargin = 12;

// The stream goes 64 bytes at a time while at least 128 remain: the 64 or
// more bytes after a step give at least 32 bytes of output, which cover
// what a step writes past its own. A step goes by `step` or, where the runs
// are long and `switchToLongRuns` allows, run by run with branches. The
// rest goes one run at a time.
// (A template, so that a step is inlined into its loop where it can be:
// `step` is a RecolorStep, or a callable of its shape.)
template <typename Step>
inline std::uint8_t* RecolorRunsInSteps(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                        std::uint8_t* out, Step step, bool switchToLongRuns = true)
{
    std::size_t pos = 0;
    bool longRuns = false;
    while (size >= 128 && size - pos >= 128) {
        std::size_t runs = 0;
        if (longRuns) {
            const std::size_t start = pos;
            pos = RecolorLongRuns(data, pos, pos + 64, values, out, runs);
            longRuns = runs * 2 + kLongRunsMargin >= pos - start;
        } else {
            pos += step(data + pos, values, out, runs);
            longRuns = switchToLongRuns && runs >= kLongRunsChunk;
        }
    }
    return RecolorRunsOneByOne(data + pos, size - pos, values, out);
}

/// For each 8-bit mask, the word whose byte j is 0xFF where bit j is set.
constexpr std::array<std::uint64_t, 256> MakeByteMasks()
{
    std::array<std::uint64_t, 256> masks{};
    for (std::size_t bits = 0; bits < 256; ++bits) {
        for (std::size_t j = 0; j < 8; ++j) {
            if ((bits >> j & 1) != 0) {
                masks[bits] |= std::uint64_t{0xFF} << (8 * j);
            }
        }
    }
    return masks;
}
inline constexpr std::array<std::uint64_t, 256> kByteMasks = MakeByteMasks();

/// Returns the eight bytes at `bytes` through `values`, the first in the
/// low byte.
inline std::uint64_t MapWord(const std::uint8_t* bytes, const ByteMap& values)
{
    std::uint64_t word = 0;
    for (std::size_t j = 0; j < 8; ++j) {
        word |= std::uint64_t{values[bytes[j]]} << (8 * j);
    }
    return word;
}

/// Where one step's output is spliced, as masks of its 64 bytes.
struct StepSplices {
    std::uint64_t runBytes = 0;  ///< the first bytes of two-byte runs, which stay as they are
    std::uint64_t grows = 0;     ///< single pixels that get a 0xC1 before them
    std::uint64_t shrinks = 0;   ///< 0xC1 bytes whose runs become single pixels
    std::size_t length = 64;     ///< 63 when byte 63 is a run byte, left for the next step
};

/// Sets `splices` to those of a step, from the masks of its bytes of 0xC0
/// or more (`runFlags`), of its bytes 0xC1 (`shortRunBytes`) and of the
/// bytes whose new value is 0xC0 or more (`high`). A run byte at the end of
/// the step is left for the next, with its value. (Filled in place: given
/// back as a value, the portable step took a tenth longer.)
inline void FindSplices(std::uint64_t runFlags, std::uint64_t shortRunBytes, std::uint64_t high,
                        StepSplices& splices)
{
    splices.runBytes = run_stream::byte_masks::RunBytesOf(runFlags);
    if ((splices.runBytes >> 63) != 0) {
        splices.runBytes &= ~(std::uint64_t{1} << 63);
        splices.length = 63;
    }
    const std::uint64_t inStep = splices.length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << 63) - 1;
    const std::uint64_t singles = ~(splices.runBytes | splices.runBytes << 1) & inStep;
    splices.grows = singles & high;
    splices.shrinks = splices.runBytes & shortRunBytes & ~(high >> 1);
}

/// Writes the eight words of a step (`words` as read, `mapped` through the
/// map) with `splices`: a run byte stays as it was read, a word without
/// splice points is stored whole, and a word with one goes to
/// storeSpliced(word, grows, shrinks, inWord, out), which writes its `inWord`
/// bytes with a 0xC1 before each byte of `grows` and none for each of
/// `shrinks`. Writes up to eight bytes past its output.
template <typename StoreSpliced>
inline void StoreStepWords(const std::uint64_t (&words)[8], const std::uint64_t (&mapped)[8],
                           const StepSplices& splices, std::uint8_t*& out, StoreSpliced storeSpliced)
{
    const std::uint64_t marks = splices.grows | splices.shrinks;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint64_t keep = kByteMasks[(splices.runBytes >> (8 * i)) & 0xFF];
        const std::uint64_t word = (mapped[i] & ~keep) | (words[i] & keep);
        const std::size_t inWord = i == 7 ? splices.length - 56 : 8;
        if (((marks >> (8 * i)) & 0xFF) == 0) {
            run_stream::byte_masks::StoreWord(out, word);
            out += inWord;
            continue;
        }
        storeSpliced(word, static_cast<unsigned>((splices.grows >> (8 * i)) & 0xFF),
                     static_cast<unsigned>((splices.shrinks >> (8 * i)) & 0xFF), inWord, out);
    }
}
