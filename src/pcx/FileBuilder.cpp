#include "pcx/FileBuilder.h"

#include <algorithm>
#include <cstring>

#include "pcx/PcxEncoding.h"
#include "pcx/PcxFormat.h"

using namespace run_stream;

namespace {

// How many positions ahead of the one being written StoreAt fetches the
// cache line, once every eight stores: the file was last read by the write
// of the previous table, so the lines a patch touches are rarely in the
// cache. Tuned on the benchmark's large image.
constexpr std::ptrdiff_t kPrefetchAhead = 128;

// Writes `value` at every position from `position` to `end` of `bytes`.
// `value` is passed by value so that the stores cannot change it, and the
// positions are read ahead of the stores.
inline void StoreAt(std::uint8_t* bytes, const std::uint16_t* position, const std::uint16_t* end,
                    std::uint8_t value)
{
    for (; end - position >= kPrefetchAhead + 8; position += 8) {
        __builtin_prefetch(bytes + position[kPrefetchAhead], 1);
        std::uint16_t at[8];
        std::memcpy(at, position, sizeof at);
        for (std::uint16_t offset : at) {
            bytes[offset] = value;
        }
    }
    for (; position != end; ++position) {
        bytes[*position] = value;
    }
}

// Recolours a stretch of whole runs (or pixels) with the kernel.
std::uint8_t* RecolorStretch(const CPositionIndex& index, std::size_t start, std::size_t length, const ValueMap& map,
                             std::uint8_t* out)
{
    const std::uint8_t* data = index.Data() + start;
    return index.Uncompressed() ? RecolorPixels(data, length, map.values, out)
                                : RecolorRuns(data, length, map.values, out);
}

}  // namespace

// The file never outgrows the header, the stream with every single pixel
// grown to two bytes and the palette block; the pages never written are
// never taken from the system.
CFileBuilder::CFileBuilder(std::vector<std::uint8_t> header, const CPositionIndex& index)
    : CFileBuilder(std::move(header), index.Size() + index.SinglePixels())
{
    m_fileValues.assign(index.Slots(), 0);
}

CFileBuilder::CFileBuilder(std::vector<std::uint8_t> header, std::size_t largestData)
    : m_header(std::move(header)), m_largestData(largestData)
{
    m_file.reserve(m_header.size() + m_largestData + pcx_format::kTrailerSize);
}

void CFileBuilder::Build(const CPositionIndex& index, const ValueMap& map, const TablePlan& plan)
{
    if (!plan.covered) {
        BuildRunByRun(index.Data(), index.Size(), index.Uncompressed(), map);
        return;
    }
    const double rebuildCost = PlanRebuild(index, plan);
    if (m_patchable && plan.lengthChanges == m_layout.lengthChanges && PlanPatch(index, map) <= rebuildCost) {
        PatchInPlace(index);
        m_lastWay = Way::Patched;
    } else {
        Rebuild(index, map, plan);
        m_lastWay = Way::Rebuilt;
    }
    WriteEnds(map.paletteKind, plan.outputSize);
}

// Sizes the file to header, data and palette block and writes the block of
// `kind` after the data.
void CFileBuilder::WriteEnds(PaletteKind kind, std::size_t dataSize)
{
    const PaletteBlock& palette = GetPaletteBlock(kind);
    const std::size_t end = m_header.size() + dataSize;
    m_file.resize(end + palette.size());
    std::memcpy(m_file.data() + end, palette.data(), palette.size());
}

void CFileBuilder::BuildRunByRun(const std::uint8_t* data, std::size_t size, bool uncompressed, const ValueMap& map)
{
    m_file.resize(m_header.size() + m_largestData);
    std::memcpy(m_file.data(), m_header.data(), m_header.size());
    std::uint8_t* const out = m_file.data() + m_header.size();
    const std::uint8_t* end =
        uncompressed ? RecolorPixels(data, size, map.values, out) : RecolorRuns(data, size, map.values, out);
    m_patchable = false;
    m_lastWay = Way::RunByRun;
    WriteEnds(map.paletteKind, static_cast<std::size_t>(end - out));
}

// A block whose runs change length goes through the kernel; any other is
// copied and patched, unless it has so many values to patch that the
// kernel is cheaper.
double CFileBuilder::PlanRebuild(const CPositionIndex& index, const TablePlan& plan)
{
    const std::size_t blocks = index.Blocks();
    m_blockByKernel.assign(blocks, 0);
    double cost = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t length = index.BlockLength(b);
        const double byKernel = build_cost::Kernel(length);
        if (BlockChangesLength(index, b, plan)) {
            m_blockByKernel[b] = 1;
            cost += byKernel;
            continue;
        }
        std::size_t stores = 0;
        for (const Patch& patch : plan.patches) {
            stores += index.CountIn(b, patch.slot);
        }
        const double byPatching = build_cost::CopyAndPatch(length, stores);
        m_blockByKernel[b] = byKernel < byPatching ? 1 : 0;
        cost += std::min(byKernel, byPatching);
    }
    return cost;
}

void CFileBuilder::Rebuild(const CPositionIndex& index, const ValueMap& map, const TablePlan& plan)
{
    const std::size_t blocks = index.Blocks();
    m_file.resize(m_header.size() + plan.outputSize + pcx_format::kTrailerSize);
    std::memcpy(m_file.data(), m_header.data(), m_header.size());
    std::uint8_t* const out = m_file.data() + m_header.size();
    std::uint8_t* cursor = out;
    m_layout.blockOutputs.resize(blocks);
    m_layout.spliced.assign(blocks, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
        m_layout.blockOutputs[b] = static_cast<std::size_t>(cursor - out);
        const std::size_t length = index.BlockLength(b);
        if (m_blockByKernel[b] != 0) {
            cursor = RecolorStretch(index, index.BlockStart(b), length, map, cursor);
            m_layout.spliced[b] = BlockChangesLength(index, b, plan) ? 1 : 0;
        } else {
            std::memcpy(cursor, index.Data() + index.BlockStart(b), length);
            PatchBlock(index, b, plan, cursor);
            cursor += length;
        }
    }
    // The same length changes give the same block outputs and splices, so
    // output positions already worked out stay right.
    if (!m_patchable || m_layout.lengthChanges != plan.lengthChanges) {
        m_layout.lengthChanges = plan.lengthChanges;
        ++m_layoutNumber;
        m_marksValid = false;
    }
    for (std::size_t slot = 0; slot < index.Slots(); ++slot) {
        m_fileValues[slot] = map.values[index.ValueOfSlot(slot)];
    }
    m_patchable = true;
}

// Writes each patched value at its positions in `bytes`, a copy of the
// block; the kinds of a value are adjacent, so one range covers them all.
void CFileBuilder::PatchBlock(const CPositionIndex& index, std::size_t block, const TablePlan& plan,
                              std::uint8_t* bytes) const
{
    for (const Patch& patch : plan.patches) {
        const std::uint16_t* first = index.Begin(block, patch.slot, 0);
        StoreAt(bytes, first, first + index.CountIn(block, patch.slot), patch.value);
    }
}

double CFileBuilder::PlanPatch(const CPositionIndex& index, const ValueMap& map)
{
    m_changes.clear();
    for (std::size_t slot = 0; slot < index.Slots(); ++slot) {
        const std::size_t v = index.ValueOfSlot(slot);
        if (map.values[v] != m_fileValues[slot] && index.IsPresent(v)) {
            m_changes.push_back({slot, map.values[v]});
        }
    }
    std::size_t stores = 0;
    std::size_t placed = 0;
    for (std::size_t b = 0; b < index.Blocks(); ++b) {
        for (const Patch& change : m_changes) {
            const std::uint32_t count = index.CountIn(b, change.slot);
            stores += count;
            if (m_layout.spliced[b] != 0 && !OutputPositionsKnown(b, change.slot)) {
                placed += count;
            }
        }
    }
    return build_cost::PatchInPlace(stores, placed);
}

// Same layout: every run has its length and place, so only the values that
// differ from the file's are written, at their positions in the file.
void CFileBuilder::PatchInPlace(const CPositionIndex& index)
{
    std::uint8_t* data = m_file.data() + m_header.size();
    for (std::size_t b = 0; b < index.Blocks(); ++b) {
        std::uint8_t* blockOutput = data + m_layout.blockOutputs[b];
        for (const Patch& change : m_changes) {
            const std::uint32_t count = index.CountIn(b, change.slot);
            if (count == 0) {
                continue;
            }
            // In a spliced block the splices before a value byte moved it.
            const std::uint16_t* positions = m_layout.spliced[b] != 0 ? OutputPositions(index, b, change.slot)
                                                                      : index.Begin(b, change.slot, 0);
            StoreAt(blockOutput, positions, positions + count, change.value);
        }
    }
    for (const Patch& change : m_changes) {
        m_fileValues[change.slot] = change.value;
    }
}

bool CFileBuilder::OutputPositionsKnown(std::size_t block, std::size_t slot) const
{
    return !m_outputLayouts.empty() && m_outputLayouts[block * m_fileValues.size() + slot] == m_layoutNumber;
}

// The positions in the file's block output of the value bytes of `slot` in
// spliced block `block`. Worked out once per layout.
const std::uint16_t* CFileBuilder::OutputPositions(const CPositionIndex& index, std::size_t block, std::size_t slot)
{
    if (m_outputPositions.empty()) {
        m_outputPositions.resize(index.Positions());
        m_outputLayouts.assign(index.Blocks() * index.Slots(), 0);
    }
    std::uint16_t* const out = m_outputPositions.data() + index.Offset(block, slot);
    std::uint32_t& layout = m_outputLayouts[block * index.Slots() + slot];
    if (layout == m_layoutNumber) {
        return out;
    }
    layout = m_layoutNumber;
    if (!m_marksValid || m_markedBlock != block) {
        m_marks.Mark(index, block, m_layout.lengthChanges);
        m_markedBlock = block;
        m_marksValid = true;
    }
    const std::uint16_t* position = index.Begin(block, slot, 0);
    const std::uint32_t count = index.CountIn(block, slot);
    for (std::uint32_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint16_t>(m_marks.OutputOffset(position[i]));
    }
    return out;
}
