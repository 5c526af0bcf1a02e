// Builds the output files of one image, table after table, and keeps the
// last one: when the next table leaves every run its length and place, the
// file is patched in place, writing only the value bytes whose value
// differs from the last table's; tables that share most of their entries,
// as the tables of a combine section do, then cost little more than their
// differences. Otherwise the file is built afresh block by block: a block
// whose runs keep their lengths is copied and patched, a block whose runs
// change length goes through the run-by-run kernel (RecolorRuns). A table
// that changes values the index does not list goes through the kernel
// whole. Each table takes the way its estimated cost (build_cost) finds
// cheapest, so no table costs much more than the kernel alone would.
//
// In a spliced block a value byte stands where the splices before it have
// moved it; those output positions are worked out from the splice marks
// when first needed and kept while the layout lasts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx/ByteBuffer.h"
#include "pcx/PositionIndex.h"
#include "pcx/SpliceMarks.h"
#include "pcx/TablePlan.h"
#include "pcx/ValueMap.h"

/// The output files of one image, built from its position index.
class CFileBuilder {
public:
    /// How a file was built.
    enum class Way { None, RunByRun, Rebuilt, Patched };

    /// Files start with `header`. Reserves room for the largest file of
    /// `index`, so that a growing file is never moved.
    CFileBuilder(std::vector<std::uint8_t> header, const CPositionIndex& index);
    /// A builder without an index, which builds every file run by run;
    /// reserves room for data of up to `largestData` bytes.
    CFileBuilder(std::vector<std::uint8_t> header, std::size_t largestData);

    /// Builds the file of `map`, planned by PlanTable as `plan`: the header,
    /// the data recoloured and the palette block of the map's kind.
    /// REQUIRES: `index` is the one given at construction; `map` does not
    /// refuse the image.
    void Build(const CPositionIndex& index, const ValueMap& map, const TablePlan& plan);

    /// Builds the file of `map` from the whole of data[0, size) (run-length
    /// encoded or, when `uncompressed`, one pixel per byte) with the kernel.
    /// REQUIRES: `map` does not refuse the image; the data fits the room
    /// reserved.
    void BuildRunByRun(const std::uint8_t* data, std::size_t size, bool uncompressed, const ValueMap& map);

    /// The header every file starts with.
    const std::vector<std::uint8_t>& Header() const { return m_header; }
    /// The file of the last Build; empty before the first.
    const ByteBuffer& File() const { return m_file; }
    /// How the last file was built.
    Way LastWay() const { return m_lastWay; }

private:
    /// Where each block's output starts within the data, and whether its
    /// runs changed length; with the length changes, the layout of a file.
    struct Layout {
        std::vector<std::size_t> blockOutputs;
        std::vector<std::uint8_t> spliced;
        std::vector<LengthChange> lengthChanges;
    };

    /// Chooses for each block whether Rebuild runs the kernel on it
    /// (m_blockByKernel) and returns the estimated cost of that rebuild.
    double PlanRebuild(const CPositionIndex& index, const TablePlan& plan);
    void Rebuild(const CPositionIndex& index, const ValueMap& map, const TablePlan& plan);
    /// Lists the slots whose values differ from the file's (m_changes) and
    /// returns the estimated cost of PatchInPlace writing them.
    double PlanPatch(const CPositionIndex& index, const ValueMap& map);
    void PatchInPlace(const CPositionIndex& index);
    const std::uint16_t* OutputPositions(const CPositionIndex& index, std::size_t block, std::size_t slot);
    bool OutputPositionsKnown(std::size_t block, std::size_t slot) const;
    void PatchBlock(const CPositionIndex& index, std::size_t block, const TablePlan& plan, std::uint8_t* bytes) const;
    void WriteEnds(PaletteKind kind, std::size_t dataSize);

    std::vector<std::uint8_t> m_header;
    /// The most data bytes a file can hold: the room reserved.
    std::size_t m_largestData;
    ByteBuffer m_file;
    Way m_lastWay = Way::None;
    /// False when the file cannot be patched: none yet, or built whole by
    /// the kernel. Otherwise the value of each slot in it, and its layout.
    bool m_patchable = false;
    std::vector<std::uint8_t> m_fileValues;
    Layout m_layout;

    /// Per block of the next rebuild: 1 when the kernel writes it.
    std::vector<std::uint8_t> m_blockByKernel;
    /// The slots whose values differ from the file's, with their values.
    std::vector<Patch> m_changes;

    /// Output positions in spliced blocks, beside the index's positions,
    /// and for each block and slot the layout they were worked out for.
    std::vector<std::uint16_t, DefaultInitAllocator<std::uint16_t>> m_outputPositions;
    std::vector<std::uint32_t> m_outputLayouts;
    std::uint32_t m_layoutNumber = 0;
    /// The marks of m_markedBlock in the current layout, when valid.
    CSpliceMarks m_marks;
    std::size_t m_markedBlock = 0;
    bool m_marksValid = false;
};
