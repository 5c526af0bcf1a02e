#include "pcx/ValueMap.h"

#include "palette/Palette.h"
#include "tables/RemapTable.h"

ValueMap MakeValueMap(PaletteKind imageKind, const CRemapTable& table)
{
    ValueMap map;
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
            map.values[v] = static_cast<std::uint8_t>(table.m_entries[indices[v]] & 0xFF);
        }
    }
    return map;
}

ValueSet MappedValues(PaletteKind imageKind, const std::vector<CRemapTable>& tables)
{
    ValueSet mapped{};
    for (const CRemapTable& table : tables) {
        const ValueMap map = MakeValueMap(imageKind, table);
        for (std::size_t v = 0; v < 256; ++v) {
            mapped[v] = mapped[v] || map.values[v] != v;
        }
    }
    return mapped;
}
