#include "pcx/RecolorPlan.h"

#include "pcx/IndexWorth.h"
#include "pcx/PcxImage.h"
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
      m_ownIndex(Learns(header, data, maps, limits)
                     ? std::optional<CPositionIndex>(std::in_place, data.data(), data.size(), m_uncompressed, maps,
                                                     limits)
                     : std::nullopt),
      m_index(m_ownIndex ? &*m_ownIndex : nullptr),
      m_builder(m_index != nullptr ? CFileBuilder(header, *m_index) : CFileBuilder(header, LargestData(header, data)))
{
}

CRecolorPlan::CRecolorPlan(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data,
                           PaletteKind kind)
    : m_kind(kind),
      m_data(&data),
      m_uncompressed(IsUncompressedHeader(header)),
      m_builder(header, LargestData(header, data))
{
}

CRecolorPlan::CRecolorPlan(const std::vector<std::uint8_t>& header, const CPositionIndex& index, PaletteKind kind)
    : m_kind(kind), m_index(&index), m_builder(header, index)
{
}

CRecolorPlan::CRecolorPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables, Limits limits)
    : CRecolorPlan(image.m_header, image.m_data, image.m_paletteKind, MakeValueMaps(image.m_paletteKind, tables),
                   limits)
{
}

bool CRecolorPlan::BuildFile(const ValueMap& map)
{
    if (m_index == nullptr) {
        if (RefusedWithoutIndex(map)) {
            return false;
        }
        m_builder.BuildRunByRun(m_data->data(), m_data->size(), m_uncompressed, map);
        return true;
    }
    if (map.Refuses(m_index->Present())) {
        return false;
    }
    PlanTable(*m_index, map, m_plan);
    m_builder.Build(*m_index, map, m_plan);
    return true;
}

// Only a map between two palettes lacks colours, and only then are the
// image's values looked for, once.
bool CRecolorPlan::RefusedWithoutIndex(const ValueMap& map)
{
    if (map.missing.none()) {
        return false;
    }
    if (!m_present) {
        m_present = PixelValues(m_data->data(), m_data->size(), m_uncompressed);
    }
    return map.Refuses(*m_present);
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
