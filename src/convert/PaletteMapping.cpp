#include "convert/PaletteMapping.h"

#include <algorithm>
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

    void Prepare(std::uint32_t rgb) { cache.Prepare(rgb); }
    std::uint8_t Index(std::uint32_t rgb, bool& exact)
    {
        const std::uint8_t index = cache.PreparedIndex(rgb);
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

    void Prepare(std::uint32_t) {}
    std::uint8_t Index(std::uint32_t rgb, bool& exact)
    {
        const ColorMatch& match = cache.Lookup(rgb);
        largest = std::max(largest, match.distance);
        exact = match.exact;
        return match.index;
    }
    float Largest() const { return largest; }
};

// Pixels go in blocks: first every colour of the block is prepared (its
// index starts loading), then looked up, so that the loads of a picture of
// scattered colours wait for memory side by side rather than one by one.
constexpr std::size_t kBlockPixels = 256;
constexpr std::uint32_t kTransparentKey = 0xFFFFFFFFu;

template <typename Lookup>
void MapBlock(const std::uint32_t* keys, std::size_t count, std::size_t start, std::uint32_t width, Lookup& lookup,
              const CPalette& palette, std::uint8_t transparent, std::uint32_t& lastRgb, std::uint8_t& lastIndex,
              bool& lastExact, IndexedImage& out, MappingCounts& counts)
{
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = start + j;
        std::uint8_t index;
        if (keys[j] == kTransparentKey) {
            ++counts.transparent;
            index = transparent;
        } else {
            const std::uint32_t rgb = keys[j];
            if (rgb != lastRgb) {
                lastRgb = rgb;
                lastIndex = lookup.Index(rgb, lastExact);
            }
            index = lastIndex;
            if (lastExact) {
                ++counts.exact;
            } else {
                KeepPosition(i, width, counts);
                ++counts.moved;
            }
        }
        counts.special += palette.IsSpecial(index) ? 1 : 0;
        out.pixels[i] = index;
    }
}

template <typename Lookup>
void MapPixels(const DecodedImage& image, Lookup& lookup, const CPalette& palette,
               std::optional<std::uint8_t> transparentIndex, IndexedImage& out, MappingCounts& counts)
{
    const std::size_t pixels = out.pixels.size();
    const std::uint8_t* rgba = image.rgba.get();
    const std::uint8_t transparent = transparentIndex.value_or(0);
    // Neighbouring pixels are often of one colour: the last one is kept in
    // front of the cache.
    std::uint32_t lastRgb = kTransparentKey;
    std::uint8_t lastIndex = 0;
    bool lastExact = false;
    std::uint32_t keys[kBlockPixels];
    std::uint32_t prepared = kTransparentKey;
    for (std::size_t start = 0; start < pixels; start += kBlockPixels) {
        const std::size_t count = std::min(kBlockPixels, pixels - start);
        for (std::size_t j = 0; j < count; ++j) {
            const std::uint8_t* pixel = rgba + 4 * (start + j);
            keys[j] = pixel[3] < kOpaqueAlpha ? kTransparentKey : PackRgb(pixel[0], pixel[1], pixel[2]);
            if (keys[j] != kTransparentKey && keys[j] != prepared) {
                prepared = keys[j];
                lookup.Prepare(prepared);
            }
        }
        MapBlock(keys, count, start, image.width, lookup, palette, transparent, lastRgb, lastIndex, lastExact, out,
                 counts);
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
