// Decoding of the run-length-encoded pixel stream for the recolouring plan,
// a block of the stream at a time. A value byte is reported with its key,
// kind * 256 + value, where the kind tells the run it belongs to.
//
// The stream format is that of PcxFormat.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pcx/PcxFormat.h"

namespace run_stream {

using pcx_format::kRunFlag;
using pcx_format::kShortRunByte;

// The kinds of run a value byte belongs to. Only the first two can change
// length, and each only one way. The pixels of an uncompressed image are of
// the third kind: they never change length.
constexpr std::size_t kSinglePixel = 0;  // a byte below 0xC0
constexpr std::size_t kShortRun = 1;     // 0xC1 and the value
constexpr std::size_t kLongRun = 2;      // any other run byte and the value
constexpr std::size_t kKinds = 3;
constexpr std::size_t kKeys = kKinds * 256;  // a value byte's key: kind * 256 + value

// Masks of the bytes of a stream. Words of eight bytes mark a byte by its
// top bit; masks of 64 bytes mark byte i by bit i.
namespace byte_masks {

constexpr std::uint64_t kTopBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kEvenBits = 0x5555555555555555ull;
constexpr std::uint64_t kShortRunBytes = kShortRunByte * 0x0101010101010101ull;

// The eight bytes at `bytes` with the first in the low byte, whatever the
// machine's byte order.
inline std::uint64_t LoadWord(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// Stores the eight bytes of `word` with the low byte first, as LoadWord
// reads them.
inline void StoreWord(std::uint8_t* bytes, std::uint64_t word)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    std::memcpy(bytes, &word, sizeof word);
}

// The top bits of the eight bytes of `word` as the low eight bits, byte j's
// as bit j. Byte j's bit, moved to bit 8j, is multiplied onto bit 56 + j;
// every other partial product lands below bit 56 or above bit 63.
inline std::uint64_t GatherTopBits(std::uint64_t word)
{
    return ((word & kTopBits) >> 7) * 0x0102040810204080ull >> 56;
}

// Marks each byte of `word` that is 0xC0 or more: both top bits set.
inline std::uint64_t MarkRunFlags(std::uint64_t word)
{
    return word & (word << 1) & kTopBits;
}

// Marks each byte of `word` that is 0xC1: each byte of `word ^ 0xC1...` is
// zero exactly there. The low seven bits of a byte plus 0x7F stay below
// 0x100, so no carry crosses into the next byte.
inline std::uint64_t MarkShortRunBytes(std::uint64_t word)
{
    const std::uint64_t zeroAtShortRun = word ^ kShortRunBytes;
    return ~(((zeroAtShortRun & kLowSevenBits) + kLowSevenBits) | zeroAtShortRun | kLowSevenBits);
}

// The run bytes among `flags`, the bytes of 0xC0 or more, given that each
// stretch of such bytes starts a run: a run byte is followed by its value,
// so the first, third, fifth... byte of every stretch is a run byte. Adding
// the start bit of a stretch that starts on an even bit clears that whole
// stretch, which tells the even-started stretches from the odd.
inline std::uint64_t RunBytesOf(std::uint64_t flags)
{
    const std::uint64_t starts = flags & ~(flags << 1);
    const std::uint64_t evenStarted = flags & ~(flags + (starts & kEvenBits));
    const std::uint64_t oddStarted = flags & ~evenStarted;
    return (evenStarted & kEvenBits) | (oddStarted & ~kEvenBits);
}

// Calls visit(kind * 256 + data[base + i], base + i) for each set bit i of
// `mask`, in order.
template <typename Visit>
inline void VisitMarked(std::uint64_t mask, const std::uint8_t* data, std::size_t base, std::size_t kind,
                        Visit& visit)
{
    for (; mask != 0; mask &= mask - 1) {
        const std::size_t pos = base + static_cast<std::size_t>(__builtin_ctzll(mask));
        visit(kind * 256 + data[pos], pos);
    }
}

}  // namespace byte_masks

// Returns the end of the longest stretch of whole runs of the stream
// data[0, size) that starts at `start`, a run boundary, and ends at or
// before `limit` (start < limit <= size): `limit` itself when it is the end
// of the stream. A byte below 0xC0 always ends a run, so the byte after it
// starts one: the stretch ends just after such a byte, found by looking
// back from `limit`. Only where every byte between is 0xC0 or more are the
// runs decoded from `start`; the first run of two bytes always fits when
// limit - start >= 2.
inline std::size_t LastRunBoundary(const std::uint8_t* data, std::size_t size, std::size_t start, std::size_t limit)
{
    if (limit == size) {
        return limit;
    }
    for (std::size_t cut = limit; cut > start; --cut) {
        if (data[cut - 1] < kRunFlag) {
            return cut;
        }
    }
    std::size_t pos = start;
    while (pos < limit) {
        const std::size_t length = (data[pos] < kRunFlag || pos + 1 == size) ? 1 : 2;
        if (pos + length > limit) {
            break;
        }
        pos += length;
    }
    return pos;
}

// Decodes the runs of data[start] up to `end`, a block that starts at a run
// boundary and holds whole runs, and calls visit(key, position of the value
// byte) for each. The block is worked on 64 bytes at a time, as bit masks:
// no byte waits for the decoding of the one before, as it would one run at
// a time. Each kind is visited in ascending position, but the kinds are not
// interleaved in stream order: within each 64 bytes the single pixels come
// first, then the short runs, then the long ones. A last byte of 0xC0 or
// more can only be a run byte without a value at the end of the stream; it
// is not visited.
template <typename Visit>
void DecodeBlock(const std::uint8_t* data, std::size_t start, std::size_t end, Visit&& visit)
{
    using namespace byte_masks;
    std::uint8_t tail[64];
    // Bit 0 set: the first of these 64 bytes is the value of a short (long)
    // run whose run byte ended the 64 before.
    std::uint64_t carriedShort = 0;
    std::uint64_t carriedLong = 0;
    for (std::size_t base = start; base < end; base += 64) {
        const std::size_t length = std::min<std::size_t>(64, end - base);
        const std::uint8_t* bytes = data + base;
        if (length < 64) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, bytes, length);
            bytes = tail;
        }
        const std::uint64_t inBlock = length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
        std::uint64_t flags = 0;
        std::uint64_t shortRunBytes = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            const std::uint64_t word = LoadWord(bytes + 8 * i);
            flags |= GatherTopBits(MarkRunFlags(word)) << (8 * i);
            shortRunBytes |= GatherTopBits(MarkShortRunBytes(word)) << (8 * i);
        }
        // A carried value is never a run byte, whatever its value: taken out
        // of the flags, it lets the next stretch start after it.
        const std::uint64_t carried = carriedShort | carriedLong;
        flags &= ~carried;
        const std::uint64_t runBytes = RunBytesOf(flags);
        const std::uint64_t shortRuns = runBytes & shortRunBytes;
        const std::uint64_t longRuns = runBytes & ~shortRuns;
        const std::uint64_t shortValues = ((shortRuns << 1) | carriedShort) & inBlock;
        const std::uint64_t longValues = ((longRuns << 1) | carriedLong) & inBlock;
        const std::uint64_t singles = ~flags & ~shortValues & ~longValues & inBlock;
        VisitMarked(singles, data, base, kSinglePixel, visit);
        VisitMarked(shortValues, data, base, kShortRun, visit);
        VisitMarked(longValues, data, base, kLongRun, visit);
        carriedShort = shortRuns >> 63;
        carriedLong = longRuns >> 63;
    }
}

// Calls visit(kLongRun * 256 + data[pos], pos) for each byte of data[start]
// up to `end`: the pixels of an uncompressed image, which keep their length
// whatever their value.
template <typename Visit>
void DecodePixels(const std::uint8_t* data, std::size_t start, std::size_t end, Visit&& visit)
{
    for (std::size_t pos = start; pos < end; ++pos) {
        visit(kLongRun * 256 + data[pos], pos);
    }
}

}  // namespace run_stream
