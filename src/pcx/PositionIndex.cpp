#include "pcx/PositionIndex.h"

#include <algorithm>
#include <numeric>

#include "pcx/ByteBuffer.h"
#include "pcx/MemoryTarget.h"

using namespace run_stream;

namespace {

// A block's output is at most twice as long, so it keeps 16-bit offsets.
constexpr std::size_t kMaxBlockSize = 32767;

// The values that some map changes. Short runs below 0xC0 shrink whatever
// the map; the index lists them when it finds them.
ValueSet MappedValues(const std::vector<ValueMap>& maps)
{
    ValueSet mapped{};
    for (const ValueMap& map : maps) {
        for (std::size_t v = 0; v < 256; ++v) {
            mapped[v] = mapped[v] || map.values[v] != v;
        }
    }
    return mapped;
}

}  // namespace

std::size_t CPositionIndex::BlockSizeOf(const Limits& limits)
{
    return std::min(std::max<std::size_t>(limits.blockSize, 2), kMaxBlockSize);
}

CPositionIndex::CPositionIndex(const std::uint8_t* data, std::size_t size, bool uncompressed,
                               const std::vector<ValueMap>& maps, Limits limits)
    : m_data(data), m_size(size), m_uncompressed(uncompressed)
{
    const std::size_t budget = limits.positionBudget != 0 ? limits.positionBudget : memory_target::DefaultPositionBudget(size);
    CutBlocks(BlockSizeOf(limits));
    // Usually one pass both counts and lists the values the tables map
    // elsewhere. A second pass chooses and lists afresh when they do not fit
    // the budget, or when short runs below 0xC0, which every table shortens,
    // need listing too.
    ListValues(MappedValues(maps));
    std::vector<std::uint16_t> blockCounts;
    if (!CountRuns(blockCounts, budget) || HasUnlistedShortRuns()) {
        ListValues(ChooseListedValues(m_counts, maps, budget));
        ListPositions(blockCounts);
    }
}

std::size_t CPositionIndex::SinglePixels() const
{
    return std::accumulate(m_counts[kSinglePixel].begin(), m_counts[kSinglePixel].end(), std::size_t{0});
}

template <typename Visit>
void CPositionIndex::Decode(std::size_t block, Visit&& visit) const
{
    if (m_uncompressed) {
        DecodePixels(m_data, m_blockStarts[block], m_blockStarts[block + 1], visit);
    } else {
        DecodeBlock(m_data, m_blockStarts[block], m_blockStarts[block + 1], visit);
    }
}

// In an uncompressed image every byte is a pixel of its own, and a block
// may end anywhere.
void CPositionIndex::CutBlocks(std::size_t blockSize)
{
    m_blockStarts.assign(1, 0);
    std::size_t start = 0;
    while (start < m_size) {
        const std::size_t limit = m_size - start > blockSize ? start + blockSize : m_size;
        const std::size_t cut = m_uncompressed ? limit : LastRunBoundary(m_data, m_size, start, limit);
        m_blockStarts.push_back(cut);
        start = cut;
    }
}

// Lists `values` in value order.
void CPositionIndex::ListValues(const ValueSet& values)
{
    m_slots.fill(kNotListed);
    m_valueOfSlot.clear();
    for (std::size_t v = 0; v < 256; ++v) {
        if (values[v]) {
            m_slots[v] = m_valueOfSlot.size();
            m_valueOfSlot.push_back(v);
        }
    }
}

bool CPositionIndex::HasUnlistedShortRuns() const
{
    for (std::size_t v = 0; v < kRunFlag; ++v) {
        if (m_counts[kShortRun][v] != 0 && m_slots[v] == kNotListed) {
            return true;
        }
    }
    return false;
}

// One pass over the stream: counts every value's bytes per kind, per block
// (kKeys counters per block) and in all, and lists the positions of the
// listed values while they fit `budget`. Returns true when all are listed.
bool CPositionIndex::CountRuns(std::vector<std::uint16_t>& blockCounts, std::size_t budget)
{
    const std::size_t blocks = Blocks();
    const std::size_t slots = m_valueOfSlot.size();
    blockCounts.assign(blocks * kKeys, 0);
    m_ranges.assign(blocks * RangesPerBlock() + 1, 0);
    m_positions.clear();

    // A block's listed positions wait, tagged with their key, until the
    // block's counts place them.
    std::array<std::uint32_t, kKeys> listedKey{};
    for (std::size_t key = 0; key < kKeys; ++key) {
        listedKey[key] = m_slots[key % 256] != kNotListed ? 1 : 0;
    }
    std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> waiting(std::min(kMaxBlockSize, m_size) + 1);
    bool listing = true;
    std::array<std::uint32_t, kKeys> next{};

    for (std::size_t block = 0; block < blocks; ++block) {
        std::uint16_t* counts = blockCounts.data() + block * kKeys;
        const std::size_t start = m_blockStarts[block];
        std::size_t waitingCount = 0;
        Decode(block, [&](std::size_t key, std::size_t pos) {
            ++counts[key];
            waiting[waitingCount] = static_cast<std::uint32_t>(key << 16 | (pos - start));
            waitingCount += listedKey[key];
        });
        if (!listing) {
            continue;
        }
        std::uint32_t total = static_cast<std::uint32_t>(m_positions.size());
        const std::size_t first = block * RangesPerBlock();
        for (std::size_t slot = 0; slot < slots; ++slot) {
            for (std::size_t kind = 0; kind < kKinds; ++kind) {
                const std::size_t key = kind * 256 + m_valueOfSlot[slot];
                m_ranges[first + slot * kKinds + kind] = total;
                next[key] = total;
                total += counts[key];
            }
        }
        m_ranges[first + slots * kKinds] = total;
        if (total > budget) {
            listing = false;
            m_positions.clear();
            continue;
        }
        m_positions.resize(total);
        for (std::size_t i = 0; i < waitingCount; ++i) {
            const std::uint32_t entry = waiting[i];
            m_positions[next[entry >> 16]++] = static_cast<std::uint16_t>(entry & 0xFFFF);
        }
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t key = 0; key < kKeys; ++key) {
            m_counts[key / 256][key % 256] += blockCounts[b * kKeys + key];
        }
    }
    for (std::size_t v = 0; v < 256; ++v) {
        m_present[v] = CountOf(m_counts, v) != 0;
        if (m_present[v]) {
            m_presentValues.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return listing;
}

ValueSet ChooseListedValues(const KindCounts& counts, const std::vector<ValueMap>& maps, std::size_t budget)
{
    ValueSet present{};
    for (std::size_t v = 0; v < 256; ++v) {
        present[v] = CountOf(counts, v) != 0;
    }
    std::array<std::size_t, 256> changedBy{};
    for (const ValueMap& map : maps) {
        if (map.Refuses(present)) {
            continue;
        }
        for (std::size_t v = 0; v < 256; ++v) {
            const std::uint8_t value = map.values[v];
            const bool grows = counts[kSinglePixel][v] != 0 && value >= kRunFlag;
            const bool shrinks = counts[kShortRun][v] != 0 && value < kRunFlag;
            if (present[v] && (value != v || grows || shrinks)) {
                ++changedBy[v];
            }
        }
    }
    std::array<std::size_t, 256> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return changedBy[a] > changedBy[b]; });

    ValueSet listed{};
    std::size_t positions = 0;
    for (std::size_t v : order) {
        const std::size_t count = CountOf(counts, v);
        if (changedBy[v] != 0 && positions + count <= budget) {
            listed[v] = true;
            positions += count;
        }
    }
    return listed;
}

// The second pass, over the blocks that hold a listed value: turns their
// counts into ranges and fills in the positions.
void CPositionIndex::ListPositions(const std::vector<std::uint16_t>& blockCounts)
{
    const std::size_t blocks = Blocks();
    const std::size_t slots = m_valueOfSlot.size();
    m_ranges.assign(blocks * RangesPerBlock() + 1, 0);
    std::vector<std::size_t> holding;
    std::uint32_t total = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint32_t first = total;
        for (std::size_t slot = 0; slot < slots; ++slot) {
            for (std::size_t kind = 0; kind < kKinds; ++kind) {
                m_ranges[RangeIndex(b, slot, kind)] = total;
                total += blockCounts[b * kKeys + kind * 256 + m_valueOfSlot[slot]];
            }
        }
        m_ranges[RangeIndex(b, slots, 0)] = total;
        if (total != first) {
            holding.push_back(b);
        }
    }
    // One spare entry takes the positions of values that are not listed.
    m_positions.assign(total + 1, 0);

    std::array<std::uint32_t, kKeys> step{};
    for (std::size_t key = 0; key < kKeys; ++key) {
        step[key] = m_slots[key % 256] != kNotListed ? 1 : 0;
    }
    std::array<std::uint32_t, kKeys> next{};
    std::uint16_t* positions = m_positions.data();
    for (std::size_t block : holding) {
        const std::size_t start = m_blockStarts[block];
        for (std::size_t key = 0; key < kKeys; ++key) {
            const std::size_t slot = m_slots[key % 256];
            next[key] = slot != kNotListed ? m_ranges[RangeIndex(block, slot, key / 256)] : total;
        }
        Decode(block, [&](std::size_t key, std::size_t pos) {
            positions[next[key]] = static_cast<std::uint16_t>(pos - start);
            next[key] += step[key];
        });
    }
    m_positions.pop_back();
}
