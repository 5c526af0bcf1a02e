// The splice points of one block of an output file: where a single pixel
// grew to a 0xC1 run and where a 0xC1 run shrank to one byte. They tell
// where each byte of the block's input landed in its output, so that a file
// with spliced blocks can still be patched in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx/PositionIndex.h"
#include "pcx/TablePlan.h"

/// Splice marks of one block, one bit per input byte.
class CSpliceMarks {
public:
    /// Marks the splice points of `block` under `changes`: a grown single
    /// pixel at its own byte, a shrunk short run at its 0xC1.
    void Mark(const CPositionIndex& index, std::size_t block, const std::vector<LengthChange>& changes);

    /// Returns the output offset, within the block, of the value byte at
    /// input offset `pos`: moved on by the 0xC1 bytes spliced in up to it
    /// and back by those left out before it.
    std::size_t OutputOffset(std::size_t pos) const;

private:
    std::vector<std::uint64_t> m_grows;
    std::vector<std::uint64_t> m_drops;
    /// For each 64-byte word, the bytes gained before it.
    std::vector<std::int32_t> m_shiftBefore;
};
