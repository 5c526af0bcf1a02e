// The recolouring plan of one image, made once and used for every table:
// the image's position index (where each value stands in its run stream),
// the planning of each table against it, and the file builder that keeps
// the last output file to patch it for the next table. Where the index is
// not estimated to pay for itself (IndexWorth.h), the plan has none and
// builds every file with the kernel. The output is byte for byte what the
// run-by-run rule of CPcxImage::RecolorData gives, for run-length-encoded
// and uncompressed images alike.
//
// Memory: the index takes two bytes per listed position and two more for
// its output position once needed, sized by the memory target of a job
// (see CPositionIndex), plus the output file. Made for each image, and
// each run of its tables, by CImageRecolor (ImageRecolor.h), which chooses
// how it gets its index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "palette/PaletteKind.h"
#include "pcx/ByteBuffer.h"
#include "pcx/FileBuilder.h"
#include "pcx/OutputFile.h"
#include "pcx/PositionIndex.h"
#include "pcx/TablePlan.h"
#include "pcx/ValueMap.h"

struct CRemapTable;

/// The plan of one image. It views the image's data, which must outlive it
/// and stay unchanged.
class CRecolorPlan {
public:
    using Limits = CPositionIndex::Limits;

    /// Learns the image of `header`, `data` and palette `kind` for the
    /// values that `maps` (made for `kind`) change, where that pays.
    CRecolorPlan(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data, PaletteKind kind,
                 const std::vector<ValueMap>& maps, Limits limits = Limits());
    /// A plan without an index, which builds every file with the kernel.
    CRecolorPlan(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data, PaletteKind kind,
                 Limits limits = Limits());
    /// A plan that shares `index`, learnt from the image of `header` for
    /// every map it will be given, with other plans of the image: workers
    /// that recolour one image each keep their own file. `index` must
    /// outlive it.
    CRecolorPlan(const std::vector<std::uint8_t>& header, const CPositionIndex& index, PaletteKind kind);
    CRecolorPlan(const CRecolorPlan&) = delete;
    CRecolorPlan& operator=(const CRecolorPlan&) = delete;

    /// Returns true iff a pixel's colour has no index in the palette of
    /// the table of `map`: the image cannot be written with it.
    bool Refuses(const ValueMap& map);
    /// Hands the output file of `map`, the bytes BuildFile builds, to
    /// `sink` in pieces of half kPieceSize. A plan without an index and
    /// without Limits::wholeFiles never holds the whole file: it recolours
    /// half kPieceSize of the image at a time, into at most kPieceSize
    /// (the first and last piece also carry the header and the palette
    /// block). REQUIRES: !Refuses(map).
    void WriteFile(const ValueMap& map, const PieceSink& sink);

    /// Builds the output file of `map` in File(): the header, the data with
    /// every pixel remapped (the bytes of CPcxImage::RecolorData) and the
    /// palette block of the map's kind. Returns false, leaving File() as it
    /// was, when a pixel's colour has no index in the table's palette.
    bool BuildFile(const ValueMap& map);
    /// The same for `table`.
    bool BuildFile(const CRemapTable& table);
    /// The file of the last successful BuildFile; empty before the first.
    const ByteBuffer& File() const { return m_builder.File(); }
    /// How the last file was built.
    CFileBuilder::Way LastWay() const { return m_builder.LastWay(); }

    /// Returns true iff `table` is recoloured from the listed positions, not
    /// run by run through the whole stream.
    bool Covers(const CRemapTable& table) const;
    /// Returns true iff the plan has a position index.
    bool HasIndex() const { return m_index != nullptr; }

private:
    void WritePiecesWithoutIndex(const ValueMap& map, const PieceSink& sink);

    PaletteKind m_kind;
    const std::vector<std::uint8_t>* m_data = nullptr;
    bool m_uncompressed = false;
    bool m_wholeFiles = true;
    std::optional<CPositionIndex> m_ownIndex;
    const CPositionIndex* m_index = nullptr;
    CFileBuilder m_builder;
    TablePlan m_plan;
    /// Without an index: the values of the image's pixels, once a map that
    /// lacks colours needs them, and the buffer of WriteFile's pieces.
    std::optional<ValueSet> m_present;
    ByteBuffer m_piece;
};
