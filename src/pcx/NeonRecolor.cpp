#include "pcx/NeonRecolor.h"

#include "pcx/PcxFormat.h"
#include "pcx/RecolorKernels.h"
#include "pcx/RecolorSteps.h"

#if defined(__aarch64__) && defined(__ARM_NEON) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define TINTBROOK_NEON 1
#include <arm_neon.h>
#else
#define TINTBROOK_NEON 0
#endif

#if TINTBROOK_NEON

namespace {

using pcx_format::kRunFlag;
using pcx_format::kShortRunByte;

// The map as four tables of 64 entries.
struct MapTables {
    uint8x16x4_t quarter[4];
};

MapTables LoadMap(const ByteMap& values)
{
    return {{vld1q_u8_x4(values.data()), vld1q_u8_x4(values.data() + 64), vld1q_u8_x4(values.data() + 128),
             vld1q_u8_x4(values.data() + 192)}};
}

// The new values of the sixteen bytes `bytes`.
inline uint8x16_t MapBytes(const MapTables& map, uint8x16_t bytes)
{
    const uint8x16_t quarter = vdupq_n_u8(64);
    uint8x16_t mapped = vqtbl4q_u8(map.quarter[0], bytes);
    bytes = vsubq_u8(bytes, quarter);
    mapped = vqtbx4q_u8(mapped, map.quarter[1], bytes);
    bytes = vsubq_u8(bytes, quarter);
    mapped = vqtbx4q_u8(mapped, map.quarter[2], bytes);
    bytes = vsubq_u8(bytes, quarter);
    return vqtbx4q_u8(mapped, map.quarter[3], bytes);
}

// The bytes that four compares mark (0xFF there, else 0), byte i of the 64
// as bit i: each byte keeps its own bit of the eight, and three rounds of
// pairwise adds narrow 64 bytes to eight.
inline std::uint64_t MaskOf(const uint8x16_t (&marked)[4])
{
    static const std::uint8_t kBits[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t bits = vld1q_u8(kBits);
    const uint8x16_t low = vpaddq_u8(vandq_u8(marked[0], bits), vandq_u8(marked[1], bits));
    const uint8x16_t high = vpaddq_u8(vandq_u8(marked[2], bits), vandq_u8(marked[3], bits));
    const uint8x16_t quads = vpaddq_u8(low, high);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(quads, quads)), 0);
}

// For each mask of eight slots, the lookup that moves the slots it keeps to
// the front, in order. The lanes after them are never kept: the next store
// writes over them.
struct PackTable {
    std::uint8_t lanes[256][8];
};

constexpr PackTable MakePackTable()
{
    PackTable table{};
    for (std::size_t mask = 0; mask < 256; ++mask) {
        std::size_t kept = 0;
        for (std::size_t bit = 0; bit < 8; ++bit) {
            if ((mask >> bit & 1) != 0) {
                table.lanes[mask][kept++] = static_cast<std::uint8_t>(bit);
            }
        }
    }
    return table;
}
constexpr PackTable kPack = MakePackTable();

// The eight bits of `bits` moved to the even bits of sixteen.
inline unsigned SpreadToEvenBits(unsigned bits)
{
    bits = (bits | bits << 4) & 0x0F0F;
    bits = (bits | bits << 2) & 0x3333;
    return (bits | bits << 1) & 0x5555;
}

// Writes the `inWord` bytes of `word` with their splices: a 0xC1 before
// each byte of `grows`, no byte for each of `shrinks`. Writes up to eight
// bytes past its output. The high half's lookup is its table row plus 8,
// for slots 8 to 15.
inline void StoreSpliced(std::uint64_t word, unsigned grows, unsigned shrinks, std::size_t inWord,
                         std::uint8_t*& out)
{
    const unsigned inWordBits = (1u << inWord) - 1;
    const unsigned stays = ~shrinks & inWordBits;
    const unsigned slots = SpreadToEvenBits(grows) | SpreadToEvenBits(stays) << 1;
    const uint8x16_t pairs = vzip1q_u8(vdupq_n_u8(kShortRunByte), vcombine_u8(vcreate_u8(word), vdup_n_u8(0)));
    const unsigned lowSlots = slots & 0xFF;
    const unsigned highSlots = slots >> 8;
    vst1_u8(out, vqtbl1_u8(pairs, vld1_u8(kPack.lanes[lowSlots])));
    out += __builtin_popcount(lowSlots);
    vst1_u8(out, vqtbl1_u8(pairs, vadd_u8(vld1_u8(kPack.lanes[highSlots]), vdup_n_u8(8))));
    out += __builtin_popcount(highSlots);
}

// The step of RecolorSteps.h: the new values by lookups, the masks by
// compares, the spliced words by lookups.
std::size_t NeonStep(const std::uint8_t* bytes, const ByteMap& values, std::uint8_t*& out, std::size_t& runs)
{
    const MapTables map = LoadMap(values);
    const uint8x16_t runFlag = vdupq_n_u8(kRunFlag);
    const uint8x16_t shortRun = vdupq_n_u8(kShortRunByte);
    std::uint64_t words[8];
    std::uint64_t mapped[8];
    uint8x16_t runFlags[4];
    uint8x16_t shortRunBytes[4];
    uint8x16_t high[4];
    for (std::size_t q = 0; q < 4; ++q) {
        const uint8x16_t in = vld1q_u8(bytes + 16 * q);
        const uint8x16_t newValues = MapBytes(map, in);
        vst1q_u64(words + 2 * q, vreinterpretq_u64_u8(in));
        vst1q_u64(mapped + 2 * q, vreinterpretq_u64_u8(newValues));
        runFlags[q] = vcgeq_u8(in, runFlag);
        shortRunBytes[q] = vceqq_u8(in, shortRun);
        high[q] = vcgeq_u8(newValues, runFlag);
    }
    StepSplices splices;
    FindSplices(MaskOf(runFlags), MaskOf(shortRunBytes), MaskOf(high), splices);
    runs = static_cast<std::size_t>(__builtin_popcountll(splices.runBytes));
    StoreStepWords(words, mapped, splices, out, StoreSpliced);
    return splices.length;
}

}  // namespace

namespace neon_recolor {

// Advanced SIMD is part of every AArch64 processor that Linux runs on; the
// compiler uses it throughout the program already.
bool Available()
{
    return true;
}

std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    return RecolorRunsInSteps(data, size, values, out, NeonStep);
}

std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    const MapTables map = LoadMap(values);
    std::size_t pos = 0;
    for (; pos + 16 <= size; pos += 16) {
        vst1q_u8(out + pos, MapBytes(map, vld1q_u8(data + pos)));
    }
    return RecolorPixelsPortable(data + pos, size - pos, values, out + pos);
}

}  // namespace neon_recolor

#else

namespace neon_recolor {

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

}  // namespace neon_recolor

#endif
