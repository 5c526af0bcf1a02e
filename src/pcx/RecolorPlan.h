// The recolouring plan of one image, built once and used for every table.
//
// An image's run structure is the same for every table: only the values
// change. So the plan learns once where each palette value stands as a value
// byte of the run stream, and recolours a table by patching only the value
// bytes whose value that table changes. The output is byte for byte what the
// run-by-run rule of CPcxImage::RecolorData gives.
//
// Only a run of length 1 can change its length: a single pixel byte whose new
// value is 0xC0 or more needs the two-byte form 0xC1 v, and a two-byte 0xC1 v
// whose new value is below 0xC0 becomes one byte. Those positions are listed
// apart by kind; a block of the stream that holds one for the table at hand
// is copied with the extra 0xC1 bytes spliced in or the dropped ones left
// out.
//
// The plan keeps the last output file it built. When the next table splices
// the same kinds of the same values (so every run keeps its length and
// place), it patches that file in place: only the value bytes whose value
// differs from the last table's are written, so tables that share most of
// their entries, as the tables of a combine section do, cost little more
// than their differences. Otherwise the file is built afresh from the stream.
// In a spliced block a value byte stands where the splices before it in the
// block have moved it; those output positions are worked out from the
// splice points when first needed and kept while the layout lasts.
//
// Layout: the stream is cut at run boundaries into blocks of at most
// `blockSize` bytes, so that one block is worked on while it sits in the CPU
// caches. Positions are 16-bit offsets within their block, grouped by block,
// then by value, then by kind of run.
//
// Building: one pass decodes the stream, block by block, and lists
// the positions of the values that some table maps elsewhere. Memory: two
// bytes per listed position, two more for its output position once needed,
// plus the output file. When the listed positions would exceed the budget, a
// second pass lists the most-changed values that fit, and a table that
// changes a value left out is recoloured run by run instead, with the same
// result. Used by CRemapOutput::ApplyTables through
// CPcxImage::WriteRecolored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "palette/PaletteKind.h"
#include "pcx/ByteBuffer.h"
#include "pcx/ValueMap.h"

class CPcxImage;
struct CRemapTable;

/// The positions of an image's value bytes, and the last output file built
/// from them. Not copyable: it refers to its image.
class CRecolorPlan {
public:
    /// Sizes that shape a plan; the defaults suit real images, tests make
    /// them small to reach block edges and the run-by-run fallback.
    struct Limits {
        std::size_t blockSize = 32767;  ///< Most bytes per block, 2 to 32767.
        /// Most positions listed; 0 means a quarter of the stream's length
        /// plus 65536.
        std::size_t positionBudget = 0;
    };

    /// Learns the run stream of `image` for the values that `tables` change.
    /// `mapped` should be MappedValues(image.m_paletteKind, tables); with
    /// other values the output is the same, only slower.
    /// REQUIRES: `image` outlives the plan and does not change.
    CRecolorPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables, const ValueSet& mapped,
                 Limits limits);
    /// The same, working out `mapped` itself.
    CRecolorPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables, Limits limits);
    CRecolorPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables);
    CRecolorPlan(const CRecolorPlan&) = delete;
    CRecolorPlan& operator=(const CRecolorPlan&) = delete;

    /// Returns the image the plan was built for.
    const CPcxImage& Image() const { return *m_image; }

    /// Builds the output file of `table` in File(): the image's header, its
    /// run stream with every pixel remapped through `table` (the bytes of
    /// CPcxImage::RecolorData) and the palette block of the table's kind.
    /// Returns false, leaving File() as it was, when a pixel's colour has no
    /// index in the table's palette.
    bool BuildFile(const CRemapTable& table);
    /// The file of the last successful BuildFile; empty before the first.
    const ByteBuffer& File() const { return m_file; }

    /// Appends the recoloured run stream of `table`, built afresh, to `out`:
    /// the bytes CPcxImage::RecolorData appends. Returns false, with `out`
    /// unchanged, when a pixel's colour has no index in the table's palette.
    bool AppendRecolored(const CRemapTable& table, ByteBuffer& out);

    /// Returns true iff `table` is recoloured from the listed positions, not
    /// run by run.
    bool Covers(const CRemapTable& table) const;

private:
    /// What one table does to the bytes of one value.
    struct ValueChange {
        std::uint8_t value = 0;
        bool patched = false;  ///< The new value differs.
        bool grows = false;    ///< Its single pixels become 0xC1 runs.
        bool shrinks = false;  ///< Its 0xC1 runs become single pixels.
        bool Any() const { return patched || grows || shrinks; }
    };
    /// A value whose bytes a table patches, with its new value.
    struct Patch {
        std::size_t slot;
        std::uint8_t value;
        bool operator==(const Patch& other) const { return slot == other.slot && value == other.value; }
    };
    /// A value with positions whose run changes length for a table.
    struct LengthChange {
        std::size_t slot;
        std::size_t kind;
        bool operator==(const LengthChange& other) const { return slot == other.slot && kind == other.kind; }
    };
    /// What one table does to the listed values; not covered when it
    /// changes a value that is not listed.
    struct TableActions {
        std::vector<Patch> patches;
        std::vector<LengthChange> lengthChanges;
        std::size_t outputSize = 0;
        bool covered = true;
    };
    /// Where each block's output starts within the data, and whether it was
    /// spliced; together with the length changes, the layout of a file.
    struct Layout {
        std::vector<std::size_t> blockOutputs;
        std::vector<std::uint8_t> spliced;
        std::vector<LengthChange> lengthChanges;
    };

    void ReserveFile();
    void CutBlocks();
    std::size_t RunBoundaryBefore(std::size_t start, std::size_t limit) const;
    void ListMappedValues(const ValueSet& mapped);
    bool CountRuns(std::vector<std::uint16_t>& blockCounts, std::size_t budget);
    bool HasUnlistedShortRuns() const;
    void ChooseValues(const std::vector<CRemapTable>& tables, std::size_t budget);
    void ListPositions(const std::vector<std::uint16_t>& blockCounts);
    bool IsPresent(std::size_t value) const;
    bool IsRefused(const ValueMap& map) const;
    ValueChange ChangeOf(const ValueMap& map, std::size_t v) const;
    void PlanTable(const ValueMap& map, TableActions& actions) const;
    std::uint8_t* WriteData(const TableActions& actions, std::uint8_t* out, Layout* layout);
    void RebuildFile(const CRemapTable& table, const ValueMap& map, const TableActions& actions);
    void UpdateFile(const ValueMap& map);
    const std::uint16_t* OutputPositions(std::size_t block, std::size_t slot);
    void MarkSplices(std::size_t block);
    void WriteFileEnds(PaletteKind kind, std::size_t dataSize);
    bool BlockChangesLength(std::size_t block, const TableActions& actions) const;
    bool BlockHolds(std::size_t block, std::size_t slot) const;
    void PatchBlock(std::size_t block, const TableActions& actions, std::uint8_t* bytes) const;
    std::uint8_t* SpliceBlock(std::size_t block, const TableActions& actions, std::uint8_t* out);
    std::size_t RangesPerBlock() const;
    std::size_t RangeIndex(std::size_t block, std::size_t slot, std::size_t kind) const;

    const CPcxImage* m_image;
    std::size_t m_blockSize;
    /// Occurrences of each value as a value byte, per kind of run.
    std::array<std::array<std::uint32_t, 256>, 3> m_counts{};
    /// The values that occur, in order.
    std::vector<std::uint8_t> m_presentValues;
    /// The slot of each listed value, kNotListed for the others.
    std::array<std::size_t, 256> m_slots{};
    std::vector<std::size_t> m_valueOfSlot;
    /// Block b is the stream bytes m_blockStarts[b] to m_blockStarts[b + 1].
    std::vector<std::size_t> m_blockStarts;
    /// Ranges of m_positions per block, slot and kind, plus the end.
    std::vector<std::uint32_t> m_ranges;
    std::vector<std::uint16_t> m_positions;

    /// The last file built, and what it holds: the value of each slot, and
    /// its layout; m_fileValid is false when it cannot be patched.
    ByteBuffer m_file;
    bool m_fileValid = false;
    std::vector<std::uint8_t> m_fileValues;
    Layout m_fileLayout;
    /// Output positions in spliced blocks, beside m_positions, and for
    /// each block and slot the layout they were worked out for.
    std::vector<std::uint16_t, DefaultInitAllocator<std::uint16_t>> m_outputPositions;
    std::vector<std::uint32_t> m_outputLayouts;
    std::uint32_t m_layoutNumber = 0;
    /// The block whose splice points m_growMarks, m_dropMarks and
    /// m_shiftBefore describe, or none.
    std::size_t m_markedBlock = 0;
    bool m_marksValid = false;
    std::vector<std::uint64_t> m_growMarks;
    std::vector<std::uint64_t> m_dropMarks;
    std::vector<std::int32_t> m_shiftBefore;

    TableActions m_actions;
    std::vector<Patch> m_changes;
    std::vector<std::uint8_t> m_blockCopy;
    std::vector<std::uint64_t> m_spliceMarks;
};
