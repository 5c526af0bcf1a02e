#include "convert/PaletteMapping.h"

#include "palette/Palette.h"

void MapToPalette(const DecodedImage& image, const CColorMatcher& matcher, CColorCache& cache,
                  std::optional<std::uint8_t> transparentIndex, IndexedImage& out, MappingCounts& counts)
{
    const CPalette& palette = CPalette::Get(matcher.Palette());
    out.width = image.width;
    out.height = image.height;
    out.palette = matcher.Palette();
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    out.pixels.resize(pixels);
    counts = MappingCounts();

    const std::uint8_t* rgba = image.rgba.get();
    const std::uint8_t transparent = transparentIndex.value_or(0);
    // Neighbouring pixels are often of one colour: the last match is kept
    // in front of the cache.
    std::uint32_t lastRgb = 0xFFFFFFFFu;
    ColorMatch last;
    for (std::size_t i = 0; i < pixels; ++i, rgba += 4) {
        std::uint8_t index;
        if (rgba[3] < kOpaqueAlpha) {
            ++counts.transparent;
            index = transparent;
        } else {
            const std::uint32_t rgb = PackRgb(rgba[0], rgba[1], rgba[2]);
            if (rgb != lastRgb) {
                lastRgb = rgb;
                last = cache.Lookup(rgb);
            }
            index = last.index;
            if (last.exact) {
                ++counts.exact;
            } else {
                if (counts.firstMoved.size() < kKeptPositions) {
                    counts.firstMoved.emplace_back(static_cast<std::uint32_t>(i % image.width),
                                                   static_cast<std::uint32_t>(i / image.width));
                }
                ++counts.moved;
                counts.largestMove = std::max(counts.largestMove, last.distance);
            }
        }
        counts.special += palette.IsSpecial(index) ? 1 : 0;
        out.pixels[i] = index;
    }
}
