#include "pcx/ValueMap.h"

#include "palette/Palette.h"
#include "tables/RemapTable.h"

namespace {

// The index of each colour of `source` in `target`, or kColorNotFound;
// computed once per pair of palette kinds.
const std::array<std::uint32_t, 256>& CrossPaletteIndices(PaletteKind source, PaletteKind target)
{
    static const auto build = [](PaletteKind from, PaletteKind to) {
        std::array<std::uint32_t, 256> indices{};
        for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
            indices[i] = CPalette::Get(to).FindColor(CPalette::Get(from).Entry(i));
        }
        return indices;
    };
    static const std::array<std::uint32_t, 256> maps[2][2] = {
        {build(PaletteKind::Win, PaletteKind::Win), build(PaletteKind::Win, PaletteKind::Dos)},
        {build(PaletteKind::Dos, PaletteKind::Win), build(PaletteKind::Dos, PaletteKind::Dos)},
    };
    return maps[static_cast<int>(source)][static_cast<int>(target)];
}

}  // namespace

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
    const std::array<std::uint32_t, 256>& indices = CrossPaletteIndices(imageKind, table.m_paletteKind);
    for (std::size_t v = 0; v < 256; ++v) {
        if (indices[v] == kColorNotFound) {
            map.missing[v] = true;
        } else {
            map.values[v] = static_cast<std::uint8_t>(table.m_entries[indices[v]] & 0xFF);
        }
    }
    return map;
}
