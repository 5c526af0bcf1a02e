/*
 * Counts the pixels of an image by value and works out how many of them a table recolours, by
 * comparing the colour before and after the table's map once for each value instead of once for
 * each pixel.
 */
#include "check/PixelCounts.h"

#include "palette/Palette.h"
#include "pcx/ValueMap.h"

PixelHistogram CountPixels(const CPcxImage& image)
{
    return image.PixelCounts();
}

std::uint64_t TotalPixels(const PixelHistogram& histogram)
{
    std::uint64_t total = 0;
    for (std::uint64_t count : histogram) {
        total += count;
    }
    return total;
}

std::uint64_t RecoloredPixels(const PixelHistogram& histogram, PaletteKind imageKind, const CRemapTable& table)
{
    const ValueMap map = MakeValueMap(imageKind, table);
    const CPalette& source = CPalette::Get(imageKind);
    const CPalette& target = CPalette::Get(table.m_paletteKind);
    std::uint64_t recolored = 0;
    for (std::uint32_t value = 0; value < histogram.size(); ++value) {
        if (histogram[value] == 0) {
            continue;
        }
        const PaletteEntry& before = source.Entry(value);
        const PaletteEntry& after = target.Entry(map.values[value]);
        // If value 5 has 40 pixels and its colour changes, 40 are added. A missing value adds its
        // pixels even if the two colours compared are equal.
        if (map.missing[value] || before.red != after.red || before.green != after.green ||
            before.blue != after.blue) {
            recolored += histogram[value];
        }
    }
    return recolored;
}
