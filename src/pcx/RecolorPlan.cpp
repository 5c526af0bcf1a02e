#include "pcx/RecolorPlan.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "pcx/PcxEncoding.h"
#include "pcx/PcxImage.h"
#include "pcx/RunStream.h"
#include "pcx/ValueMap.h"
#include "tables/RemapTable.h"

namespace {

using namespace run_stream;

constexpr std::size_t kNotListed = 256;
// A block's output is at most twice as long, so it keeps 16-bit offsets.
constexpr std::size_t kMaxBlockSize = 32767;
constexpr std::size_t kDefaultBudgetExtra = 65536;

// Bytes read or written past the end of a copy by CopyInSteps.
constexpr std::size_t kCopySlack = 16;

// Copies `length` bytes in 16-byte steps, which beats a memcpy call for the
// short pieces between splice points. REQUIRES: kCopySlack bytes of room
// after both ends; what lands there is overwritten or dropped later.
inline void CopyInSteps(std::uint8_t* to, const std::uint8_t* from, std::size_t length)
{
    for (std::size_t i = 0; i < length; i += kCopySlack) {
        std::memcpy(to + i, from + i, kCopySlack);
    }
}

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

CRecolorPlan::CRecolorPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables)
    : CRecolorPlan(image, tables, Limits())
{
}

CRecolorPlan::CRecolorPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables, Limits limits)
    : CRecolorPlan(image, tables, MappedValues(image.m_paletteKind, tables), limits)
{
}

CRecolorPlan::CRecolorPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables, const ValueSet& mapped,
                           Limits limits)
    : m_image(&image), m_blockSize(std::min(std::max<std::size_t>(limits.blockSize, 2), kMaxBlockSize))
{
    const std::size_t budget = limits.positionBudget != 0 ? limits.positionBudget
                                                          : image.m_data.size() / 4 + kDefaultBudgetExtra;
    CutBlocks();
    // Usually one pass both counts and lists the values the tables map
    // elsewhere. A second pass chooses and lists afresh when they do not fit
    // the budget, or when short runs below 0xC0, which every table shortens,
    // need listing too.
    ListMappedValues(mapped);
    std::vector<std::uint16_t> blockCounts;
    if (!CountRuns(blockCounts, budget) || HasUnlistedShortRuns()) {
        ChooseValues(tables, budget);
        ListPositions(blockCounts);
    }
    m_fileValues.assign(m_valueOfSlot.size(), 0);
    ReserveFile();
}

// The file never outgrows the header, the stream with every single pixel
// grown to two bytes, the palette block and the copy slack. Reserving that
// once keeps a growing file from being moved, which would hold two copies at
// a time; the pages never written are never taken from the system.
void CRecolorPlan::ReserveFile()
{
    std::size_t singles = 0;
    for (std::size_t v = 0; v < kRunFlag; ++v) {
        singles += m_counts[kSinglePixel][v];
    }
    m_file.reserve(m_image->m_header.size() + m_image->m_data.size() + singles + GetPaletteBlock(PaletteKind::Dos).size() +
                   kCopySlack);
}

// Lists the mapped values in value order.
void CRecolorPlan::ListMappedValues(const ValueSet& mapped)
{
    m_slots.fill(kNotListed);
    m_valueOfSlot.clear();
    for (std::size_t v = 0; v < 256; ++v) {
        if (mapped[v]) {
            m_slots[v] = m_valueOfSlot.size();
            m_valueOfSlot.push_back(v);
        }
    }
}

bool CRecolorPlan::HasUnlistedShortRuns() const
{
    for (std::size_t v = 0; v < kRunFlag; ++v) {
        if (m_counts[kShortRun][v] != 0 && m_slots[v] == kNotListed) {
            return true;
        }
    }
    return false;
}

// A byte below 0xC0 always ends a run, so the byte after it starts one: a
// block ends just after such a byte, found by looking back from its largest
// end. Only a stretch of bytes that are all 0xC0 or more has to be decoded.
void CRecolorPlan::CutBlocks()
{
    const std::vector<std::uint8_t>& data = m_image->m_data;
    m_blockStarts.assign(1, 0);
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t cut = data.size();
        if (data.size() - start > m_blockSize) {
            cut = start + m_blockSize;
            while (cut > start && data[cut - 1] >= kRunFlag) {
                --cut;
            }
            if (cut == start) {
                cut = RunBoundaryBefore(start, start + m_blockSize);
            }
        }
        m_blockStarts.push_back(cut);
        start = cut;
    }
}

// The last run boundary after `start` and not after `limit`, decoding from
// `start`, a run boundary.
std::size_t CRecolorPlan::RunBoundaryBefore(std::size_t start, std::size_t limit) const
{
    const std::vector<std::uint8_t>& data = m_image->m_data;
    std::size_t pos = start;
    while (pos < limit) {
        const std::size_t length = (data[pos] < kRunFlag || pos + 1 == data.size()) ? 1 : 2;
        if (pos + length > limit) {
            break;
        }
        pos += length;
    }
    return pos;
}

// One pass over the stream: counts every value's bytes per kind, per block
// (kKeys counters per block) and in all, and lists the positions of the
// listed values while they fit `budget`. Returns true when all are listed.
bool CRecolorPlan::CountRuns(std::vector<std::uint16_t>& blockCounts, std::size_t budget)
{
    const std::size_t blocks = m_blockStarts.size() - 1;
    const std::size_t slots = m_valueOfSlot.size();
    blockCounts.assign(blocks * kKeys, 0);
    m_ranges.assign(blocks * RangesPerBlock(), 0);
    m_positions.clear();

    // A block's listed positions wait, tagged with their key, until the
    // block's counts place them.
    std::array<std::uint32_t, kKeys> listedKey{};
    for (std::size_t key = 0; key < kKeys; ++key) {
        listedKey[key] = m_slots[key % 256] != kNotListed ? 1 : 0;
    }
    std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> waiting(
        std::min(m_blockSize, m_image->m_data.size()) + 1);
    bool listing = true;
    std::array<std::uint32_t, kKeys> next{};

    for (std::size_t block = 0; block < blocks; ++block) {
        std::uint16_t* counts = blockCounts.data() + block * kKeys;
        const std::size_t start = m_blockStarts[block];
        std::size_t waitingCount = 0;
        DecodeBlock(m_image->m_data.data(), start, m_blockStarts[block + 1], [&](std::size_t key, std::size_t pos) {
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
        if (IsPresent(v)) {
            m_presentValues.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return listing;
}

bool CRecolorPlan::IsPresent(std::size_t value) const
{
    return m_counts[kSinglePixel][value] + m_counts[kShortRun][value] + m_counts[kLongRun][value] != 0;
}

bool CRecolorPlan::IsRefused(const ValueMap& map) const
{
    return std::any_of(m_presentValues.begin(), m_presentValues.end(),
                       [&](std::uint8_t v) { return map.missing[v]; });
}

// Lists the values that the most tables change first, as long as their
// positions fit the budget.
void CRecolorPlan::ChooseValues(const std::vector<CRemapTable>& tables, std::size_t budget)
{
    std::array<std::size_t, 256> changedBy{};
    for (const CRemapTable& table : tables) {
        const ValueMap map = MakeValueMap(m_image->m_paletteKind, table);
        if (IsRefused(map)) {
            continue;
        }
        for (std::size_t v = 0; v < 256; ++v) {
            if (ChangeOf(map, v).Any()) {
                ++changedBy[v];
            }
        }
    }
    std::array<std::size_t, 256> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return changedBy[a] > changedBy[b]; });

    m_slots.fill(kNotListed);
    m_valueOfSlot.clear();
    std::size_t listed = 0;
    for (std::size_t v : order) {
        const std::size_t count = m_counts[kSinglePixel][v] + m_counts[kShortRun][v] + m_counts[kLongRun][v];
        if (changedBy[v] != 0 && listed + count <= budget) {
            m_slots[v] = m_valueOfSlot.size();
            m_valueOfSlot.push_back(v);
            listed += count;
        }
    }
}

// The second pass, over the blocks that hold a listed value: turns their
// counts into ranges and fills in the positions.
void CRecolorPlan::ListPositions(const std::vector<std::uint16_t>& blockCounts)
{
    const std::size_t blocks = m_blockStarts.size() - 1;
    const std::size_t slots = m_valueOfSlot.size();
    m_ranges.assign(blocks * RangesPerBlock(), 0);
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
        DecodeBlock(m_image->m_data.data(), start, m_blockStarts[block + 1], [&](std::size_t key, std::size_t pos) {
            positions[next[key]] = static_cast<std::uint16_t>(pos - start);
            next[key] += step[key];
        });
    }
    m_positions.pop_back();
}

// Each block has a range per slot and kind, and one more entry for its end.
std::size_t CRecolorPlan::RangesPerBlock() const
{
    return m_valueOfSlot.size() * kKinds + 1;
}

std::size_t CRecolorPlan::RangeIndex(std::size_t block, std::size_t slot, std::size_t kind) const
{
    return block * RangesPerBlock() + slot * kKinds + kind;
}

// A value that does not occur changes nothing.
CRecolorPlan::ValueChange CRecolorPlan::ChangeOf(const ValueMap& map, std::size_t v) const
{
    ValueChange change;
    if (IsPresent(v)) {
        change.value = map.values[v];
        change.patched = change.value != v;
        change.grows = m_counts[kSinglePixel][v] != 0 && change.value >= kRunFlag;
        change.shrinks = m_counts[kShortRun][v] != 0 && change.value < kRunFlag;
    }
    return change;
}

// Fills `actions`, whose lists are reused from table to table.
void CRecolorPlan::PlanTable(const ValueMap& map, TableActions& actions) const
{
    actions.patches.clear();
    actions.lengthChanges.clear();
    // The plan learns the stream as runs; an uncompressed image is
    // recoloured byte for byte instead.
    actions.covered = !m_image->IsUncompressed();
    if (!actions.covered) {
        return;
    }
    std::size_t size = m_image->m_data.size();
    for (std::size_t v : m_presentValues) {
        const ValueChange change = ChangeOf(map, v);
        if (!change.Any()) {
            continue;
        }
        const std::size_t slot = m_slots[v];
        if (slot == kNotListed) {
            actions.covered = false;
            return;
        }
        if (change.patched) {
            actions.patches.push_back({slot, change.value});
        }
        if (change.grows) {
            actions.lengthChanges.push_back({slot, kSinglePixel});
            size += m_counts[kSinglePixel][v];
        }
        if (change.shrinks) {
            actions.lengthChanges.push_back({slot, kShortRun});
            size -= m_counts[kShortRun][v];
        }
    }
    actions.outputSize = size;
}

bool CRecolorPlan::Covers(const CRemapTable& table) const
{
    TableActions actions;
    PlanTable(MakeValueMap(m_image->m_paletteKind, table), actions);
    return actions.covered;
}

bool CRecolorPlan::AppendRecolored(const CRemapTable& table, ByteBuffer& out)
{
    const ValueMap map = MakeValueMap(m_image->m_paletteKind, table);
    if (IsRefused(map)) {
        return false;
    }
    TableActions& actions = m_actions;
    PlanTable(map, actions);
    if (!actions.covered) {
        std::vector<std::uint8_t> recolored;
        if (!m_image->RecolorData(table, recolored)) {
            return false;
        }
        out.insert(out.end(), recolored.begin(), recolored.end());
        return true;
    }
    const std::size_t base = out.size();
    out.resize(base + actions.outputSize + kCopySlack);
    WriteData(actions, out.data() + base, nullptr);
    out.resize(base + actions.outputSize);
    return true;
}

bool CRecolorPlan::BuildFile(const CRemapTable& table)
{
    const ValueMap map = MakeValueMap(m_image->m_paletteKind, table);
    if (IsRefused(map)) {
        return false;
    }
    TableActions& actions = m_actions;
    PlanTable(map, actions);
    if (!actions.covered) {
        std::vector<std::uint8_t> recolored;
        if (!m_image->RecolorData(table, recolored)) {
            return false;
        }
        m_file.assign(m_image->m_header.begin(), m_image->m_header.end());
        m_file.insert(m_file.end(), recolored.begin(), recolored.end());
        m_fileValid = false;
        WriteFileEnds(table.m_paletteKind, recolored.size());
        return true;
    }
    if (m_fileValid && actions.lengthChanges == m_fileLayout.lengthChanges) {
        UpdateFile(map);
    } else {
        RebuildFile(table, map, actions);
    }
    WriteFileEnds(table.m_paletteKind, actions.outputSize);
    return true;
}

// Sizes the file to header, data and palette block and writes the block of
// `kind` after the data.
void CRecolorPlan::WriteFileEnds(PaletteKind kind, std::size_t dataSize)
{
    const PaletteBlock& palette = GetPaletteBlock(kind);
    const std::size_t end = m_image->m_header.size() + dataSize;
    m_file.resize(end + palette.size());
    std::memcpy(m_file.data() + end, palette.data(), palette.size());
}

void CRecolorPlan::RebuildFile(const CRemapTable& table, const ValueMap& map, const TableActions& actions)
{
    const std::vector<std::uint8_t>& header = m_image->m_header;
    const PaletteBlock& palette = GetPaletteBlock(table.m_paletteKind);
    m_file.resize(header.size() + actions.outputSize + std::max(kCopySlack, palette.size()));
    std::memcpy(m_file.data(), header.data(), header.size());
    WriteData(actions, m_file.data() + header.size(), &m_fileLayout);
    m_fileLayout.lengthChanges = actions.lengthChanges;
    for (std::size_t slot = 0; slot < m_valueOfSlot.size(); ++slot) {
        m_fileValues[slot] = map.values[m_valueOfSlot[slot]];
    }
    m_fileValid = true;
    ++m_layoutNumber;
    m_marksValid = false;
}

// Same layout: every run has its length and place, so only the values that
// differ from the file's are written, at their positions in the file.
void CRecolorPlan::UpdateFile(const ValueMap& map)
{
    std::vector<Patch>& changes = m_changes;
    changes.clear();
    for (std::size_t slot = 0; slot < m_valueOfSlot.size(); ++slot) {
        const std::size_t v = m_valueOfSlot[slot];
        if (map.values[v] != m_fileValues[slot] && IsPresent(v)) {
            changes.push_back({slot, map.values[v]});
        }
    }
    std::uint8_t* data = m_file.data() + m_image->m_header.size();
    const std::size_t blocks = m_blockStarts.size() - 1;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint8_t* blockOutput = data + m_fileLayout.blockOutputs[b];
        for (const Patch& change : changes) {
            const std::size_t first = RangeIndex(b, change.slot, 0);
            const std::uint32_t count = m_ranges[first + kKinds] - m_ranges[first];
            if (count == 0) {
                continue;
            }
            // In a spliced block the splices before a value byte moved it.
            const std::uint16_t* positions = m_fileLayout.spliced[b] != 0 ? OutputPositions(b, change.slot)
                                                                         : m_positions.data() + m_ranges[first];
            StoreAt(blockOutput, positions, positions + count, change.value);
        }
    }
    for (const Patch& change : changes) {
        m_fileValues[change.slot] = change.value;
    }
}

// The positions in the file's block output of the value bytes of `slot` in
// spliced block `block`: each moved on by the 0xC1 bytes spliced in before
// it in the block and back by those left out. Worked out once per layout.
const std::uint16_t* CRecolorPlan::OutputPositions(std::size_t block, std::size_t slot)
{
    const std::size_t first = RangeIndex(block, slot, 0);
    if (m_outputPositions.empty()) {
        m_outputPositions.resize(m_positions.size());
        m_outputLayouts.assign((m_blockStarts.size() - 1) * m_valueOfSlot.size(), 0);
    }
    std::uint16_t* out = m_outputPositions.data() + m_ranges[first];
    std::uint32_t& layout = m_outputLayouts[block * m_valueOfSlot.size() + slot];
    if (layout == m_layoutNumber) {
        return out;
    }
    layout = m_layoutNumber;
    if (!m_marksValid || m_markedBlock != block) {
        MarkSplices(block);
    }
    for (std::uint32_t i = m_ranges[first]; i != m_ranges[first + kKinds]; ++i) {
        const std::size_t pos = m_positions[i];
        const std::size_t word = pos / 64;
        // The bits of the word up to and including pos.
        const std::uint64_t upTo = ~std::uint64_t{0} >> (63 - pos % 64);
        const std::int32_t shift = m_shiftBefore[word] + CountBits(m_growMarks[word] & upTo) -
                                   CountBits(m_dropMarks[word] & upTo);
        *out++ = static_cast<std::uint16_t>(static_cast<std::int32_t>(pos) + shift);
    }
    return m_outputPositions.data() + m_ranges[first];
}

// Marks the splice points of `block` in the file's layout: a grown single
// pixel at its own byte, a shrunk short run at its 0xC1; and counts for
// each 64-byte word the bytes gained before it.
void CRecolorPlan::MarkSplices(std::size_t block)
{
    const std::size_t length = m_blockStarts[block + 1] - m_blockStarts[block];
    const std::size_t words = (length + 63) / 64;
    m_growMarks.assign(words, 0);
    m_dropMarks.assign(words, 0);
    for (const LengthChange& change : m_fileLayout.lengthChanges) {
        const std::size_t range = RangeIndex(block, change.slot, change.kind);
        std::vector<std::uint64_t>& marks = change.kind == kShortRun ? m_dropMarks : m_growMarks;
        const std::size_t shift = change.kind == kShortRun ? 1 : 0;
        for (std::uint32_t i = m_ranges[range]; i != m_ranges[range + 1]; ++i) {
            const std::size_t mark = m_positions[i] - shift;
            marks[mark / 64] |= std::uint64_t{1} << (mark % 64);
        }
    }
    m_shiftBefore.resize(words);
    std::int32_t gained = 0;
    for (std::size_t word = 0; word < words; ++word) {
        m_shiftBefore[word] = gained;
        gained += CountBits(m_growMarks[word]) - CountBits(m_dropMarks[word]);
    }
    m_markedBlock = block;
    m_marksValid = true;
}

// Writes the data afresh block by block to `out`, which has room for the
// output and kCopySlack bytes more; records the layout when asked. Returns
// the end of the data.
std::uint8_t* CRecolorPlan::WriteData(const TableActions& actions, std::uint8_t* out, Layout* layout)
{
    const std::size_t blocks = m_blockStarts.size() - 1;
    if (layout != nullptr) {
        layout->blockOutputs.resize(blocks);
        layout->spliced.assign(blocks, 0);
    }
    const std::uint8_t* data = m_image->m_data.data();
    std::uint8_t* cursor = out;
    for (std::size_t b = 0; b < blocks; ++b) {
        if (layout != nullptr) {
            layout->blockOutputs[b] = static_cast<std::size_t>(cursor - out);
        }
        if (BlockChangesLength(b, actions)) {
            if (layout != nullptr) {
                layout->spliced[b] = 1;
            }
            cursor = SpliceBlock(b, actions, cursor);
        } else {
            const std::size_t length = m_blockStarts[b + 1] - m_blockStarts[b];
            std::memcpy(cursor, data + m_blockStarts[b], length);
            PatchBlock(b, actions, cursor);
            cursor += length;
        }
    }
    return cursor;
}

bool CRecolorPlan::BlockHolds(std::size_t block, std::size_t slot) const
{
    const std::size_t first = RangeIndex(block, slot, 0);
    return m_ranges[first] != m_ranges[first + kKinds];
}

bool CRecolorPlan::BlockChangesLength(std::size_t block, const TableActions& actions) const
{
    for (const LengthChange& change : actions.lengthChanges) {
        const std::size_t range = RangeIndex(block, change.slot, change.kind);
        if (m_ranges[range] != m_ranges[range + 1]) {
            return true;
        }
    }
    return false;
}

// Writes each patched value at its positions in `bytes`, a copy of the
// block; the kinds of a value are adjacent, so one range covers them all.
void CRecolorPlan::PatchBlock(std::size_t block, const TableActions& actions, std::uint8_t* bytes) const
{
    const std::uint16_t* positions = m_positions.data();
    const std::uint32_t* ranges = m_ranges.data();
    for (const Patch& patch : actions.patches) {
        const std::size_t first = RangeIndex(block, patch.slot, 0);
        StoreAt(bytes, positions + ranges[first], positions + ranges[first + kKinds], patch.value);
    }
}

// Copies a patched block to `out` while inserting 0xC1 before each single
// pixel that grows and leaving out the 0xC1 of each short run that shrinks.
// The marks, one bit per block byte, put the splice points in stream order.
// `out` has room for the output and kCopySlack bytes more. Returns the end
// of what was written.
std::uint8_t* CRecolorPlan::SpliceBlock(std::size_t block, const TableActions& actions, std::uint8_t* out)
{
    const std::uint8_t* source = m_image->m_data.data() + m_blockStarts[block];
    const std::size_t length = m_blockStarts[block + 1] - m_blockStarts[block];
    m_blockCopy.resize(length + kCopySlack);
    std::memcpy(m_blockCopy.data(), source, length);
    PatchBlock(block, actions, m_blockCopy.data());
    m_spliceMarks.assign((length + 63) / 64, 0);
    std::uint64_t* marks = m_spliceMarks.data();
    const std::uint16_t* positions = m_positions.data();
    for (const LengthChange& change : actions.lengthChanges) {
        const std::size_t range = RangeIndex(block, change.slot, change.kind);
        // A short run is marked at its 0xC1, the byte before its value.
        const std::size_t shift = change.kind == kShortRun ? 1 : 0;
        for (std::uint32_t i = m_ranges[range]; i != m_ranges[range + 1]; ++i) {
            const std::size_t mark = positions[i] - shift;
            marks[mark / 64] |= std::uint64_t{1} << (mark % 64);
        }
    }
    const std::uint8_t* copy = m_blockCopy.data();
    const std::size_t words = m_spliceMarks.size();
    std::size_t copied = 0;
    for (std::size_t word = 0; word < words; ++word) {
        for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1) {
            const std::size_t mark = word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            CopyInSteps(out, copy + copied, mark - copied);
            out += mark - copied;
            // A grown single pixel gets its 0xC1; a shrunk run loses it.
            const std::uint8_t grows = source[mark] < kRunFlag ? 1 : 0;
            out[0] = kShortRunByte;
            out[1] = copy[mark];
            out += 2 * grows;
            copied = mark + 1;
        }
    }
    CopyInSteps(out, copy + copied, length - copied);
    return out + length - copied;
}
