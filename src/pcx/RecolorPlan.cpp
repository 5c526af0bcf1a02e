#include "pcx/RecolorPlan.h"

#include <algorithm>

#include "pcx/IndexWorth.h"
#include "pcx/RunStream.h"
#include "tables/RemapTable.h"

namespace {

// Room for the data of any output: every single pixel may grow to a run.
std::size_t LargestData(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data)
{
    return IsUncompressedHeader(header) ? data.size() : RecoloredRunsBound(data.size());
}

bool Learns(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data,
            const std::vector<ValueMap>& maps, const CPositionIndex::Limits& limits)
{
    return limits.learnAlways || IndexPaysOff(data.data(), data.size(), IsUncompressedHeader(header), maps, limits);
}

}  // namespace

CRecolorPlan::CRecolorPlan(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data,
                           PaletteKind kind, const std::vector<ValueMap>& maps, Limits limits)
    : m_kind(kind),
      m_data(&data),
      m_uncompressed(IsUncompressedHeader(header)),
      m_wholeFiles(limits.wholeFiles),
      m_ownIndex(Learns(header, data, maps, limits)
                     ? std::optional<CPositionIndex>(std::in_place, data.data(), data.size(), m_uncompressed, maps,
                                                     limits)
                     : std::nullopt),
      m_index(m_ownIndex ? &*m_ownIndex : nullptr),
      m_builder(m_index != nullptr ? CFileBuilder(header, *m_index) : CFileBuilder(header, LargestData(header, data)))
{
}

CRecolorPlan::CRecolorPlan(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data,
                           PaletteKind kind, Limits limits)
    : m_kind(kind),
      m_data(&data),
      m_uncompressed(IsUncompressedHeader(header)),
      m_wholeFiles(limits.wholeFiles),
      m_builder(header, LargestData(header, data))
{
}

CRecolorPlan::CRecolorPlan(const std::vector<std::uint8_t>& header, const CPositionIndex& index, PaletteKind kind)
    : m_kind(kind), m_index(&index), m_builder(header, index)
{
}

bool CRecolorPlan::BuildFile(const ValueMap& map)
{
    if (Refuses(map)) {
        return false;
    }
    if (m_index == nullptr) {
        m_builder.BuildRunByRun(m_data->data(), m_data->size(), m_uncompressed, map);
        return true;
    }
    PlanTable(*m_index, map, m_plan);
    m_builder.Build(*m_index, map, m_plan);
    return true;
}

// Without an index, the image's values are looked for only when a map
// lacks colours, which only a map between two palettes does, and once.
bool CRecolorPlan::Refuses(const ValueMap& map)
{
    if (m_index != nullptr) {
        return map.Refuses(m_index->Present());
    }
    if (map.missing.none()) {
        return false;
    }
    if (!m_present) {
        m_present = PixelValues(m_data->data(), m_data->size(), m_uncompressed);
    }
    return map.Refuses(*m_present);
}

void CRecolorPlan::WriteFile(const ValueMap& map, const PieceSink& sink)
{
    if (m_index == nullptr && !m_wholeFiles) {
        WritePiecesWithoutIndex(map, sink);
        return;
    }
    BuildFile(map);
    HandOverInPieces(File().data(), File().size(), sink);
}

// Each piece is a stretch of whole runs of the stream, recoloured by the
// kernel: at most half a piece of input, which grows to at most a piece.
// The header goes in front of the first piece and the palette block after
// the last, so that no piece is a small write of its own.
void CRecolorPlan::WritePiecesWithoutIndex(const ValueMap& map, const PieceSink& sink)
{
    constexpr std::size_t kInput = kPieceSize / 2;
    const std::vector<std::uint8_t>& header = m_builder.Header();
    const PaletteBlock& palette = GetPaletteBlock(map.paletteKind);
    m_piece.resize(header.size() + kPieceSize + palette.size());
    const std::uint8_t* data = m_data->data();
    const std::size_t size = m_data->size();
    std::size_t pos = 0;
    do {
        std::uint8_t* out = m_piece.data();
        if (pos == 0) {
            out = std::copy(header.begin(), header.end(), out);
        }
        const std::size_t limit = size - pos > kInput ? pos + kInput : size;
        const std::size_t end = m_uncompressed ? limit : run_stream::LastRunBoundary(data, size, pos, limit);
        out = m_uncompressed ? RecolorPixels(data + pos, end - pos, map.values, out)
                             : RecolorRuns(data + pos, end - pos, map.values, out);
        if (end == size) {
            out = std::copy(palette.begin(), palette.end(), out);
        }
        sink(m_piece.data(), static_cast<std::size_t>(out - m_piece.data()));
        pos = end;
    } while (pos < size);
}

bool CRecolorPlan::BuildFile(const CRemapTable& table)
{
    return BuildFile(MakeValueMap(m_kind, table));
}

bool CRecolorPlan::Covers(const CRemapTable& table) const
{
    if (m_index == nullptr) {
        return false;
    }
    TablePlan plan;
    PlanTable(*m_index, MakeValueMap(m_kind, table), plan);
    return plan.covered;
}
