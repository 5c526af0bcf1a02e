/*
 * Paints shapes into a row-by-row byte buffer that starts out filled with index 0. The painters
 * walk their rectangle and overwrite pixels, so later calls cover earlier ones. None of them
 * clips, so a rectangle must lie within the canvas.
 */
#include "Canvas.h"

namespace {

// Holds each threshold from 0 to 63 once, so a level of n selects n of the 64 cells.
constexpr std::uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

CCanvas::CCanvas(std::uint32_t width, std::uint32_t height)
    : m_width(width), m_height(height), m_pixels(static_cast<std::size_t>(width) * height, 0)
{
}

std::vector<std::uint64_t> CCanvas::Histogram() const
{
    std::vector<std::uint64_t> counts(256, 0);
    for (std::uint8_t value : m_pixels) {
        ++counts[value];
    }
    return counts;
}

void CCanvas::Fill(const Rect& rect, std::uint8_t value)
{
    for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
        for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x) {
            At(x, y) = value;
        }
    }
}

void CCanvas::Ramp(const Rect& rect, const std::vector<std::uint8_t>& values, std::uint32_t maxStep)
{
    for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
        // Each row starts one band further on, so rows differ.
        std::uint32_t band = y - rect.y;
        // With a `maxStep` of 3 the widths run 1, 2, 3, 1 and so on; the fifth row starts at band
        // 4 with width 2. Both `maxStep` and the size of `values` must be above zero, as they are
        // divisors.
        std::uint32_t step = 1 + band % maxStep;
        std::uint32_t left = step;
        for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x) {
            At(x, y) = values[band % values.size()];
            if (--left == 0) {
                ++band;
                step = step % maxStep + 1;
                left = step;
            }
        }
    }
}

void CCanvas::Dither(const Rect& rect, std::uint8_t low, std::uint8_t high)
{
    for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
        for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x) {
            // Scaling by 65 lets the level reach 64, above every threshold, so a wide rectangle
            // ends in solid `high`. At width 250, column 0 has level 0 and column 125 has level
            // 32, half of the cells.
            const std::uint32_t level = (x - rect.x) * 65 / rect.width;
            At(x, y) = kBayer8[y % 8][x % 8] < level ? high : low;
        }
    }
}

void CCanvas::Noise(const Rect& rect, const std::vector<std::uint8_t>& values, std::uint32_t repeatPercent,
                    CRandom& random)
{
    for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
        // Gives the first pixel of the row something to repeat, as runs do not carry over from the
        // row above.
        std::uint8_t previous = values[random.Below(static_cast<std::uint32_t>(values.size()))];
        for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x) {
            if (!random.Chance(repeatPercent)) {
                previous = values[random.Below(static_cast<std::uint32_t>(values.size()))];
            }
            At(x, y) = previous;
        }
    }
}

void CCanvas::Ellipse(const Rect& rect, std::uint8_t value)
{
    const double cx = rect.x + rect.width / 2.0;
    const double cy = rect.y + rect.height / 2.0;
    const double rx = rect.width / 2.0;
    const double ry = rect.height / 2.0;
    for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
        for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x) {
            // Measures from the pixel's centre, hence the 0.5, in units of the radius, so the edge
            // lies at distance 1.
            const double dx = (x + 0.5 - cx) / rx;
            const double dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) {
                At(x, y) = value;
            }
        }
    }
}
