#include "convert/PaletteMapping.h"

#include <cmath>

#include "palette/Palette.h"

namespace {

void KeepPosition(std::size_t i, std::uint32_t width, MappingCounts& counts)
{
    if (counts.firstMoved.size() < kKeptPositions) {
        counts.firstMoved.emplace_back(static_cast<std::uint32_t>(i % width), static_cast<std::uint32_t>(i / width));
    }
}

// The colour lookups of the two metrics. With sRGB the cache holds the index
// of every colour, and the distance is worked out from the index: zero only
// for the colour's own entry, as no palette repeats a colour.
struct RgbLookup {
    CColorCache& cache;
    const std::array<std::uint32_t, 256>& entries;
    std::uint32_t largest = 0;  // squared

    std::uint8_t Index(std::uint32_t rgb, bool& exact)
    {
        const std::uint8_t index = cache.RgbIndex(rgb);
        const std::uint32_t entry = entries[index];
        const int dr = static_cast<int>(rgb >> 16) - static_cast<int>(entry >> 16);
        const int dg = static_cast<int>((rgb >> 8) & 0xFF) - static_cast<int>((entry >> 8) & 0xFF);
        const int db = static_cast<int>(rgb & 0xFF) - static_cast<int>(entry & 0xFF);
        const std::uint32_t distance = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
        largest = std::max(largest, distance);
        exact = distance == 0;
        return index;
    }
    float Largest() const { return static_cast<float>(std::sqrt(static_cast<double>(largest))); }
};

struct LabLookup {
    CColorCache& cache;
    float largest = 0;

    std::uint8_t Index(std::uint32_t rgb, bool& exact)
    {
        const ColorMatch& match = cache.Lookup(rgb);
        largest = std::max(largest, match.distance);
        exact = match.exact;
        return match.index;
    }
    float Largest() const { return largest; }
};

template <typename Lookup>
void MapPixels(const DecodedImage& image, Lookup& lookup, const CPalette& palette,
               std::optional<std::uint8_t> transparentIndex, IndexedImage& out, MappingCounts& counts)
{
    const std::size_t pixels = out.pixels.size();
    const std::uint8_t* rgba = image.rgba.get();
    const std::uint8_t transparent = transparentIndex.value_or(0);
    // Neighbouring pixels are often of one colour: the last one is kept in
    // front of the cache.
    std::uint32_t lastRgb = 0xFFFFFFFFu;
    std::uint8_t lastIndex = 0;
    bool lastExact = false;
    for (std::size_t i = 0; i < pixels; ++i, rgba += 4) {
        std::uint8_t index;
        if (rgba[3] < kOpaqueAlpha) {
            ++counts.transparent;
            index = transparent;
        } else {
            const std::uint32_t rgb = PackRgb(rgba[0], rgba[1], rgba[2]);
            if (rgb != lastRgb) {
                lastRgb = rgb;
                lastIndex = lookup.Index(rgb, lastExact);
            }
            index = lastIndex;
            if (lastExact) {
                ++counts.exact;
            } else {
                KeepPosition(i, image.width, counts);
                ++counts.moved;
            }
        }
        counts.special += palette.IsSpecial(index) ? 1 : 0;
        out.pixels[i] = index;
    }
    counts.largestMove = lookup.Largest();
}

}  // namespace

void MapToPalette(const DecodedImage& image, CColorCache& cache, std::optional<std::uint8_t> transparentIndex,
                  IndexedImage& out, MappingCounts& counts)
{
    const CColorMatcher& matcher = cache.Matcher();
    const CPalette& palette = CPalette::Get(matcher.Palette());
    out.width = image.width;
    out.height = image.height;
    out.palette = matcher.Palette();
    out.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    counts = MappingCounts();
    if (matcher.Metric() == ColorMetric::Rgb) {
        RgbLookup lookup{cache, matcher.EntryColors()};
        MapPixels(image, lookup, palette, transparentIndex, out, counts);
    } else {
        LabLookup lookup{cache};
        MapPixels(image, lookup, palette, transparentIndex, out, counts);
    }
}
