#include "check/PixelCounts.h"

#include "palette/Palette.h"
#include "pcx/PcxFormat.h"
#include "pcx/ValueMap.h"

PixelHistogram CountPixels(const CPcxImage& image)
{
    PixelHistogram counts{};
    const std::vector<std::uint8_t>& data = image.m_data;
    if (image.IsUncompressed()) {
        for (std::uint8_t value : data) {
            ++counts[value];
        }
        return counts;
    }
    for (std::size_t pos = 0; pos < data.size();) {
        if (data[pos] < pcx_format::kRunFlag) {
            ++counts[data[pos]];
            pos += 1;
        } else {
            // A last run byte without its value makes no pixel.
            if (pos + 1 < data.size()) {
                counts[data[pos + 1]] += data[pos] & pcx_format::kRunLengthMask;
            }
            pos += 2;
        }
    }
    return counts;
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
        if (map.missing[value] || before.red != after.red || before.green != after.green ||
            before.blue != after.blue) {
            recolored += histogram[value];
        }
    }
    return recolored;
}
