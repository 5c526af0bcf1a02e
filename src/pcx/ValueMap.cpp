/*
 * Turns table entries into byte lookups for the pixel values of one image palette. A table of the
 * same palette is read at the value itself, any other at the index that the cross-palette map
 * gives. A value without a matching colour does not stop the building: it is only marked, and
 * Refuses later tells whether an image uses one.
 */
#include "pcx/ValueMap.h"

#include "palette/Palette.h"
#include "tables/RemapTable.h"

bool ValueMap::Refuses(const ValueSet& present) const
{
    if (missing.none()) {
        return false;
    }
    for (std::size_t v = 0; v < 256; ++v) {
        if (missing[v] && present[v]) {
            return true;
        }
    }
    return false;
}

ValueMap MakeValueMap(PaletteKind imageKind, const CRemapTable& table)
{
    ValueMap map;
    map.paletteKind = table.m_paletteKind;
    // Within one palette every index keeps its colour.
    if (imageKind == table.m_paletteKind) {
        for (std::size_t v = 0; v < 256; ++v) {
            map.values[v] = static_cast<std::uint8_t>(table.m_entries[v] & 0xFF);
        }
        return map;
    }
    const CrossPaletteMap& indices = GetCrossPaletteMap(imageKind, table.m_paletteKind);
    for (std::size_t v = 0; v < 256; ++v) {
        if (indices[v] == kColorNotFound) {
            map.missing[v] = true;
        } else {
            // If value 7 has its colour at index 12 of the table's palette, entry 12 is taken, not
            // 7.
            map.values[v] = static_cast<std::uint8_t>(table.m_entries[indices[v]] & 0xFF);
        }
    }
    return map;
}

std::vector<ValueMap> MakeValueMaps(PaletteKind imageKind, const std::vector<CRemapTable>& tables)
{
    std::vector<ValueMap> maps;
    maps.reserve(tables.size());
    for (const CRemapTable& table : tables) {
        maps.push_back(MakeValueMap(imageKind, table));
    }
    return maps;
}
