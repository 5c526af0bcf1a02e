// An 8-bit pixel canvas that the workload generator paints with the kinds of
// content found in palette artwork: flat areas, colour ramps, ordered dither
// and noise. Together they give runs of every length, many single pixels and
// many values of 0xC0 and above.
#pragma once

#include <cstdint>
#include <vector>

#include "Random.h"

/// A rectangle of the canvas: columns x to x + width - 1, rows y to y + height - 1.
struct Rect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

/// Pixels in rows, one palette index per pixel.
class CCanvas {
public:
    CCanvas(std::uint32_t width, std::uint32_t height);

    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }
    const std::uint8_t* Row(std::uint32_t y) const { return &m_pixels[static_cast<std::size_t>(y) * m_width]; }
    /// Returns how many pixels hold each palette index.
    std::vector<std::uint64_t> Histogram() const;

    void Fill(const Rect& rect, std::uint8_t value);
    /// Horizontal bands of `values`, each band `step` pixels wide, the step
    /// growing by one per band and starting again at 1 after `maxStep`: every
    /// run length from 1 to `maxStep` occurs.
    void Ramp(const Rect& rect, const std::vector<std::uint8_t>& values, std::uint32_t maxStep);
    /// An 8x8 ordered dither between `low` and `high` whose share of `high`
    /// grows from left to right.
    void Dither(const Rect& rect, std::uint8_t low, std::uint8_t high);
    /// Random values from `values`; each pixel repeats its left neighbour
    /// with probability `repeatPercent`, giving short runs of random length.
    void Noise(const Rect& rect, const std::vector<std::uint8_t>& values, std::uint32_t repeatPercent,
               CRandom& random);
    /// A filled ellipse inside `rect`.
    void Ellipse(const Rect& rect, std::uint8_t value);

private:
    std::uint8_t& At(std::uint32_t x, std::uint32_t y) { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }

    std::uint32_t m_width;
    std::uint32_t m_height;
    std::vector<std::uint8_t> m_pixels;
};
