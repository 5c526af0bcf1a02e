#include "pcx/SpliceMarks.h"

namespace {

// The number of set bits; the compiler's builtin is a library call unless
// the target has a popcount instruction.
inline std::int32_t CountBits(std::uint64_t bits)
{
    bits = bits - ((bits >> 1) & 0x5555555555555555ull);
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::int32_t>((bits * 0x0101010101010101ull) >> 56);
}

}  // namespace

void CSpliceMarks::Mark(const CPositionIndex& index, std::size_t block, const std::vector<LengthChange>& changes)
{
    const std::size_t words = (index.BlockLength(block) + 63) / 64;
    m_grows.assign(words, 0);
    m_drops.assign(words, 0);
    for (const LengthChange& change : changes) {
        const bool shrinks = change.kind == run_stream::kShortRun;
        std::vector<std::uint64_t>& marks = shrinks ? m_drops : m_grows;
        // A short run is marked at its 0xC1, the byte before its value.
        const std::size_t before = shrinks ? 1 : 0;
        const std::uint16_t* position = index.Begin(block, change.slot, change.kind);
        const std::uint16_t* end = position + index.CountIn(block, change.slot, change.kind);
        for (; position != end; ++position) {
            const std::size_t mark = *position - before;
            marks[mark / 64] |= std::uint64_t{1} << (mark % 64);
        }
    }
    m_shiftBefore.resize(words);
    std::int32_t gained = 0;
    for (std::size_t word = 0; word < words; ++word) {
        m_shiftBefore[word] = gained;
        gained += CountBits(m_grows[word]) - CountBits(m_drops[word]);
    }
}

std::size_t CSpliceMarks::OutputOffset(std::size_t pos) const
{
    const std::size_t word = pos / 64;
    // The bits of the word up to and including pos.
    const std::uint64_t upTo = ~std::uint64_t{0} >> (63 - pos % 64);
    const std::int32_t shift = m_shiftBefore[word] + CountBits(m_grows[word] & upTo) - CountBits(m_drops[word] & upTo);
    return static_cast<std::size_t>(static_cast<std::int32_t>(pos) + shift);
}
