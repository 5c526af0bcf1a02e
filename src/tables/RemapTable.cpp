/*
 * Fills a table with the identity, then lets single entries be overwritten; targets are stored as
 * given.
 */
#include "tables/RemapTable.h"

#include <numeric>

CRemapTable::CRemapTable()
{
    std::iota(m_entries.begin(), m_entries.end(), 0);
}

void CRemapTable::SetPair(std::int32_t source, std::int32_t target)
{
    if (source >= 0 && static_cast<std::size_t>(source) < m_entries.size()) {
        m_entries[static_cast<std::size_t>(source)] = target;
    }
}
