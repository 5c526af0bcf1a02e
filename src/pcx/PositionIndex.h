// Where the palette values of one image stand as value bytes of its run
// stream: learnt once per image, then read for every table. An image's run
// structure is the same for every table, only the values change, so a table
// can be applied by writing new values at the listed positions.
//
// Layout: the stream is cut at run boundaries into blocks of at most
// `blockSize` bytes, so that one block is worked on while it sits in the CPU
// caches. Positions are 16-bit offsets within their block, grouped by block,
// then by value (its slot), then by kind of run (run_stream::kSinglePixel,
// kShortRun, kLongRun); the kinds of one value are adjacent.
//
// Only values that some table changes are listed, and only as many as the
// position budget allows: by default what the memory target of one plan
// (MemoryTarget.h) leaves beside the image, its output file and the
// program. When they do not all fit, the values that the most
// tables change are listed first. Every value is counted, listed or not.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx/RunStream.h"
#include "pcx/ValueMap.h"

/// How often each value stands as a value byte, per kind of run
/// (run_stream::kSinglePixel, kShortRun, kLongRun).
using KindCounts = std::array<std::array<std::uint32_t, 256>, run_stream::kKinds>;

/// Returns how often `value` stands as a value byte of any kind of run.
inline std::uint32_t CountOf(const KindCounts& counts, std::size_t value)
{
    return counts[run_stream::kSinglePixel][value] + counts[run_stream::kShortRun][value] +
           counts[run_stream::kLongRun][value];
}

/// Returns the values an index of an image with `counts` lists within
/// `budget` positions: those that the most of `maps` change first, as long
/// as their positions fit. A value's bytes change when its value does, or
/// when its single pixels grow or its 0xC1 runs shrink. Maps that refuse
/// the image are not counted.
ValueSet ChooseListedValues(const KindCounts& counts, const std::vector<ValueMap>& maps, std::size_t budget);

/// The value-byte positions of one image's data. It views the data, which
/// must outlive it and stay unchanged.
class CPositionIndex {
public:
    /// Sizes that shape an index; the defaults suit real images, tests make
    /// them small to reach block edges and unlisted values.
    struct Limits {
        std::size_t blockSize = 32767;  ///< Most bytes per block, 2 to 32767.
        /// Most positions listed; 0 means by the memory target of one plan
        /// (memory_target::DefaultPositionBudget).
        std::size_t positionBudget = 0;
        /// A plan learns its index only where that is estimated to pay
        /// (IndexPaysOff) unless this is set; tests set it to reach every
        /// way of building a file.
        bool learnAlways = false;
        /// A plan without an index builds each file whole before it is
        /// written, which is quickest on one CPU. Workers that each have a
        /// plan clear this: they write a piece at a time through a small
        /// buffer, which spares a file's memory, and the clearing of its
        /// fresh pages, per worker.
        bool wholeFiles = true;
    };
    /// The slot of a value that is not listed.
    static constexpr std::size_t kNotListed = 256;

    /// Learns data[0, size), run-length encoded or, when `uncompressed`,
    /// one pixel per byte, for the values that `maps` change.
    CPositionIndex(const std::uint8_t* data, std::size_t size, bool uncompressed, const std::vector<ValueMap>& maps,
                   Limits limits);

    /// Returns the block size that `limits` give.
    static std::size_t BlockSizeOf(const Limits& limits);

    const std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    bool Uncompressed() const { return m_uncompressed; }

    std::size_t Blocks() const { return m_blockStarts.size() - 1; }
    std::size_t BlockStart(std::size_t block) const { return m_blockStarts[block]; }
    std::size_t BlockLength(std::size_t block) const { return m_blockStarts[block + 1] - m_blockStarts[block]; }

    /// Returns how often `value` stands as a value byte of run kind `kind`.
    std::uint32_t Count(std::size_t kind, std::size_t value) const { return m_counts[kind][value]; }
    /// Returns true iff `value` occurs as a pixel.
    bool IsPresent(std::size_t value) const { return m_present[value]; }
    const ValueSet& Present() const { return m_present; }
    /// The values that occur, in ascending order.
    const std::vector<std::uint8_t>& PresentValues() const { return m_presentValues; }
    /// Returns the number of single pixels, the bytes that may grow.
    std::size_t SinglePixels() const;

    /// Returns the slot of `value`, or kNotListed.
    std::size_t SlotOf(std::size_t value) const { return m_slots[value]; }
    std::size_t Slots() const { return m_valueOfSlot.size(); }
    std::size_t ValueOfSlot(std::size_t slot) const { return m_valueOfSlot[slot]; }

    /// Returns the first position of `slot` and `kind` in `block`; the
    /// positions run up to Begin of the next kind, and kind kKinds gives the
    /// end of the slot's positions. Positions are offsets within the block.
    const std::uint16_t* Begin(std::size_t block, std::size_t slot, std::size_t kind) const
    {
        return m_positions.data() + m_ranges[RangeIndex(block, slot, kind)];
    }
    /// Returns the index of `slot`'s first position in `block` among all
    /// positions, for arrays kept beside them.
    std::uint32_t Offset(std::size_t block, std::size_t slot) const
    {
        return m_ranges[RangeIndex(block, slot, 0)];
    }
    /// Returns the number of positions of `slot` and `kind` in `block`.
    std::uint32_t CountIn(std::size_t block, std::size_t slot, std::size_t kind) const
    {
        const std::size_t range = RangeIndex(block, slot, kind);
        return m_ranges[range + 1] - m_ranges[range];
    }
    /// Returns the number of positions of `slot`, of every kind, in `block`.
    std::uint32_t CountIn(std::size_t block, std::size_t slot) const
    {
        const std::size_t range = RangeIndex(block, slot, 0);
        return m_ranges[range + run_stream::kKinds] - m_ranges[range];
    }
    std::size_t Positions() const { return m_positions.size(); }

private:
    std::size_t RangesPerBlock() const { return m_valueOfSlot.size() * run_stream::kKinds + 1; }
    std::size_t RangeIndex(std::size_t block, std::size_t slot, std::size_t kind) const
    {
        return block * RangesPerBlock() + slot * run_stream::kKinds + kind;
    }
    template <typename Visit>
    void Decode(std::size_t block, Visit&& visit) const;

    void CutBlocks(std::size_t blockSize);
    void ListValues(const ValueSet& values);
    bool CountRuns(std::vector<std::uint16_t>& blockCounts, std::size_t budget);
    bool HasUnlistedShortRuns() const;
    void ListPositions(const std::vector<std::uint16_t>& blockCounts);

    const std::uint8_t* m_data;
    std::size_t m_size;
    bool m_uncompressed;
    /// Occurrences of each value as a value byte, per kind of run.
    KindCounts m_counts{};
    ValueSet m_present{};
    std::vector<std::uint8_t> m_presentValues;
    std::array<std::size_t, 256> m_slots{};
    std::vector<std::size_t> m_valueOfSlot;
    /// Block b is the stream bytes m_blockStarts[b] to m_blockStarts[b + 1].
    std::vector<std::size_t> m_blockStarts;
    /// Ranges of m_positions per block, slot and kind, plus each block's end.
    std::vector<std::uint32_t> m_ranges;
    std::vector<std::uint16_t> m_positions;
};
