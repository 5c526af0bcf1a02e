#include "pcx/RecolorSteps.h"

#include "pcx/PcxFormat.h"
#include "pcx/RunStream.h"

using pcx_format::kRunFlag;
using pcx_format::kShortRunByte;

namespace {

// The portable step: everything is worked out for the whole step at once,
// as bit masks of eight-byte words. The bytes are kept in such words
// throughout; a word without splice points is stored whole, only a word
// with one is written byte by byte.
std::size_t PortableStep(const std::uint8_t* bytes, const ByteMap& values, std::uint8_t*& out, std::size_t& runs)
{
    using namespace run_stream::byte_masks;
    std::uint64_t words[8];
    std::uint64_t mapped[8];
    std::uint64_t runFlags = 0;
    std::uint64_t shortRunBytes = 0;
    std::uint64_t high = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        words[i] = LoadWord(bytes + 8 * i);
        runFlags |= GatherTopBits(MarkRunFlags(words[i])) << (8 * i);
        shortRunBytes |= GatherTopBits(MarkShortRunBytes(words[i])) << (8 * i);
        mapped[i] = MapWord(bytes + 8 * i, values);
        high |= GatherTopBits(MarkRunFlags(mapped[i])) << (8 * i);
    }
    StepSplices splices;
    FindSplices(runFlags, shortRunBytes, high, splices);
    runs = static_cast<std::size_t>(__builtin_popcountll(splices.runBytes));
    // A grown single pixel gets a 0xC1 before it; a shrunk run's 0xC1 is
    // written and then written over.
    StoreStepWords(words, mapped, splices, out,
                   [](std::uint64_t word, unsigned grows, unsigned shrinks, std::size_t inWord, std::uint8_t*& to) {
                       for (std::size_t j = 0; j < inWord; ++j) {
                           const std::size_t grow = (grows >> j) & 1;
                           const std::size_t shrink = (shrinks >> j) & 1;
                           to[0] = kShortRunByte;
                           to[grow] = static_cast<std::uint8_t>(word >> (8 * j));
                           to += 1 + grow - shrink;
                       }
                   });
    return splices.length;
}

}  // namespace

// One run per step, without a branch on the bytes: in dithered art the
// kinds of run follow each other at random, and every mispredicted branch
// would cost more than the step. A run is written as its first byte and its
// new value; the first byte is written over by the value when it is not
// needed, which is for a single pixel that stays below 0xC0 and for a 0xC1
// run whose new value drops below it. Such a run byte keeps the run's own
// length, since 0xC0 + (b AND 0x3F) is b.
std::uint8_t* RecolorRunsOneByOne(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                  std::uint8_t* out)
{
    std::size_t pos = 0;
    while (pos + 1 < size) {
        const std::uint8_t byte = data[pos];
        const std::size_t isRun = byte >= kRunFlag ? 1 : 0;
        const std::uint8_t value = values[data[pos + isRun]];
        const std::uint8_t first = isRun != 0 ? byte : kShortRunByte;
        const std::size_t keepFirst = (value >= kRunFlag ? 1 : 0) | (isRun & (byte != kShortRunByte ? 1 : 0));
        out[0] = first;
        out[keepFirst] = value;
        out += 1 + keepFirst;
        pos += 1 + isRun;
    }
    if (pos < size) {
        const std::uint8_t byte = data[pos];
        if (byte >= kRunFlag) {
            *out++ = byte;
        } else if (values[byte] >= kRunFlag) {
            *out++ = kShortRunByte;
            *out++ = values[byte];
        } else {
            *out++ = values[byte];
        }
    }
    return out;
}

std::size_t RecolorLongRuns(const std::uint8_t* data, std::size_t pos, std::size_t end, const ByteMap& values,
                            std::uint8_t*& out, std::size_t& runs)
{
    std::uint8_t* cursor = out;
    std::size_t twoByteRuns = 0;
    while (pos < end) {
        const std::uint8_t byte = data[pos];
        if (byte >= kRunFlag) {
            const std::uint8_t value = values[data[pos + 1]];
            *cursor = byte;
            cursor += byte != kShortRunByte || value >= kRunFlag ? 1 : 0;
            *cursor++ = value;
            pos += 2;
            ++twoByteRuns;
        } else {
            const std::uint8_t value = values[byte];
            *cursor = kShortRunByte;
            cursor += value >= kRunFlag ? 1 : 0;
            *cursor++ = value;
            pos += 1;
        }
    }
    out = cursor;
    runs = twoByteRuns;
    return pos;
}

std::uint8_t* RecolorRunsPortable(const std::uint8_t* data, std::size_t size, const ByteMap& values,
                                  std::uint8_t* out)
{
    // A type of its own, so that the loop's copy for it calls the step
    // directly, and inlines it.
    const auto step = [](const std::uint8_t* bytes, const ByteMap& map, std::uint8_t*& to, std::size_t& runs) {
        return PortableStep(bytes, map, to, runs);
    };
    return RecolorRunsInSteps(data, size, values, out, step);
}

