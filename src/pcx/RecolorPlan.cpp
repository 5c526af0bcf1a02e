#include "pcx/RecolorPlan.h"

#include "pcx/PcxImage.h"
#include "tables/RemapTable.h"

CRecolorPlan::CRecolorPlan(const std::vector<std::uint8_t>& header, const std::vector<std::uint8_t>& data,
                           PaletteKind kind, const std::vector<ValueMap>& maps, Limits limits)
    : m_kind(kind),
      m_ownIndex(std::in_place, data.data(), data.size(), IsUncompressedHeader(header), maps, limits),
      m_index(*m_ownIndex),
      m_builder(header, m_index)
{
}

CRecolorPlan::CRecolorPlan(const std::vector<std::uint8_t>& header, const CPositionIndex& index, PaletteKind kind)
    : m_kind(kind), m_index(index), m_builder(header, m_index)
{
}

CRecolorPlan::CRecolorPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables, Limits limits)
    : CRecolorPlan(image.m_header, image.m_data, image.m_paletteKind, MakeValueMaps(image.m_paletteKind, tables),
                   limits)
{
}

bool CRecolorPlan::BuildFile(const ValueMap& map)
{
    if (map.Refuses(m_index.Present())) {
        return false;
    }
    PlanTable(m_index, map, m_plan);
    m_builder.Build(m_index, map, m_plan);
    return true;
}

bool CRecolorPlan::BuildFile(const CRemapTable& table)
{
    return BuildFile(MakeValueMap(m_kind, table));
}

bool CRecolorPlan::Covers(const CRemapTable& table) const
{
    TablePlan plan;
    PlanTable(m_index, MakeValueMap(m_kind, table), plan);
    return plan.covered;
}
