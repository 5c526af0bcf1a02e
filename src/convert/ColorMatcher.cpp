#include "convert/ColorMatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

#include "palette/Palette.h"

namespace {

std::uint32_t Red(std::uint32_t rgb) { return rgb >> 16; }
std::uint32_t Green(std::uint32_t rgb) { return (rgb >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t rgb) { return rgb & 0xFF; }

std::uint32_t SquaredRgbDistance(std::uint32_t x, std::uint32_t y)
{
    const int dr = static_cast<int>(Red(x)) - static_cast<int>(Red(y));
    const int dg = static_cast<int>(Green(x)) - static_cast<int>(Green(y));
    const int db = static_cast<int>(Blue(x)) - static_cast<int>(Blue(y));
    return static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
}

// The nearest and the farthest squared distance along one axis from
// `value` to the cell [low, high].
std::uint32_t AxisNear(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    const std::uint32_t gap = value < low ? low - value : (value > high ? value - high : 0);
    return gap * gap;
}

std::uint32_t AxisFar(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    const std::uint32_t gap = std::max(value > low ? value - low : low - value,
                                       value > high ? value - high : high - value);
    return gap * gap;
}

}  // namespace

CColorMatcher::CColorMatcher(PaletteKind palette, ColorMetric metric, bool allowSpecial)
    : m_palette(palette), m_metric(metric)
{
    const CPalette& entries = CPalette::Get(palette);
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        const PaletteEntry& entry = entries.Entry(i);
        m_rgb[i] = PackRgb(entry.red, entry.green, entry.blue);
        m_lab[i] = ToLab(entry.red, entry.green, entry.blue);
        m_sortedColors.push_back(m_rgb[i] << 8 | i);
        if (allowSpecial || !entry.special) {
            m_allowed.push_back(static_cast<std::uint8_t>(i));
        }
    }
    std::sort(m_sortedColors.begin(), m_sortedColors.end());
    if (metric == ColorMetric::Rgb) {
        ListCellCandidates();
    }
}

const CColorMatcher& CColorMatcher::Get(PaletteKind palette, ColorMetric metric, bool allowSpecial)
{
    // Each setting's matcher is built, once and thread-safely, on its first use.
    static std::once_flag built[8];
    static std::unique_ptr<CColorMatcher> matchers[8];
    const std::size_t setting = (palette == PaletteKind::Dos ? 4 : 0) + (metric == ColorMetric::Lab ? 2 : 0) +
                                (allowSpecial ? 1 : 0);
    std::call_once(built[setting], [&] {
        matchers[setting] = std::make_unique<CColorMatcher>(palette, metric, allowSpecial);
    });
    return *matchers[setting];
}

int CColorMatcher::ExactIndex(std::uint32_t rgb) const
{
    // The lowest index of the colour: entries of one colour sort by index.
    const auto found = std::lower_bound(m_sortedColors.begin(), m_sortedColors.end(), rgb << 8);
    if (found == m_sortedColors.end() || (*found >> 8) != rgb) {
        return -1;
    }
    return static_cast<int>(*found & 0xFF);
}

ColorMatch CColorMatcher::Match(std::uint32_t rgb) const
{
    const int exact = ExactIndex(rgb);
    if (exact >= 0) {
        return {static_cast<std::uint8_t>(exact), true, 0.0f};
    }
    return m_metric == ColorMetric::Rgb ? NearestRgb(rgb) : NearestLab(rgb);
}

// An entry can be nearest to a colour of the cell only if its nearest point
// of the cell is no farther than the farthest point of the cell is from
// some other entry; those entries, and only those, are the cell's
// candidates. Equal distances stay in, so that ties still go to the lower
// index.
void CColorMatcher::ListCellCandidates()
{
    const std::uint32_t cells = kCellsPerSide * kCellsPerSide * kCellsPerSide;
    m_cellStart.assign(cells + 1, 0);
    std::vector<std::uint32_t> nearest(m_allowed.size());
    for (std::uint32_t cell = 0; cell < cells; ++cell) {
        const std::uint32_t low[3] = {(cell / (kCellsPerSide * kCellsPerSide)) * kCellSide,
                                      ((cell / kCellsPerSide) % kCellsPerSide) * kCellSide,
                                      (cell % kCellsPerSide) * kCellSide};
        std::uint32_t bound = std::numeric_limits<std::uint32_t>::max();
        for (std::size_t k = 0; k < m_allowed.size(); ++k) {
            const std::uint32_t rgb = m_rgb[m_allowed[k]];
            const std::uint32_t value[3] = {Red(rgb), Green(rgb), Blue(rgb)};
            std::uint32_t near = 0;
            std::uint32_t far = 0;
            for (int axis = 0; axis < 3; ++axis) {
                near += AxisNear(value[axis], low[axis], low[axis] + kCellSide - 1);
                far += AxisFar(value[axis], low[axis], low[axis] + kCellSide - 1);
            }
            nearest[k] = near;
            bound = std::min(bound, far);
        }
        for (std::size_t k = 0; k < m_allowed.size(); ++k) {
            if (nearest[k] <= bound) {
                m_cellCandidates.push_back(m_allowed[k]);
            }
        }
        m_cellStart[cell + 1] = static_cast<std::uint32_t>(m_cellCandidates.size());
    }
}

// The nearest candidate of every colour of the cell, a row of 16 blues at a
// time, candidates in ascending order so that the first of equals stays;
// then each palette colour of the cell goes to its own index, which the
// nearest search gives too, except for a special entry left out of it.
void CColorMatcher::FillCell(std::uint32_t cell, std::uint8_t* indices) const
{
    const std::uint32_t red = (cell / (kCellsPerSide * kCellsPerSide)) * kCellSide;
    const std::uint32_t green = ((cell / kCellsPerSide) % kCellsPerSide) * kCellSide;
    const std::uint32_t blue = (cell % kCellsPerSide) * kCellSide;
    for (std::uint32_t r = red; r < red + kCellSide; ++r) {
        for (std::uint32_t g = green; g < green + kCellSide; ++g) {
            std::uint32_t best[kCellSide];
            std::uint8_t index[kCellSide] = {};
            std::fill(best, best + kCellSide, std::numeric_limits<std::uint32_t>::max());
            for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const std::uint8_t candidate = m_cellCandidates[k];
                const std::uint32_t entry = m_rgb[candidate];
                const int dr = static_cast<int>(r) - static_cast<int>(Red(entry));
                const int dg = static_cast<int>(g) - static_cast<int>(Green(entry));
                const int partial = dr * dr + dg * dg;
                const int entryBlue = static_cast<int>(Blue(entry));
                for (std::uint32_t j = 0; j < kCellSide; ++j) {
                    const int db = static_cast<int>(blue + j) - entryBlue;
                    const std::uint32_t distance = static_cast<std::uint32_t>(partial + db * db);
                    if (distance < best[j]) {
                        best[j] = distance;
                        index[j] = candidate;
                    }
                }
            }
            std::copy(index, index + kCellSide, indices + PackRgb(r, g, blue));
        }
    }
    for (auto entry = m_sortedColors.rbegin(); entry != m_sortedColors.rend(); ++entry) {
        const std::uint32_t rgb = *entry >> 8;
        if (CellOf(rgb) == cell) {
            indices[rgb] = static_cast<std::uint8_t>(*entry & 0xFF);
        }
    }
}

ColorMatch CColorMatcher::NearestRgb(std::uint32_t rgb) const
{
    const std::uint32_t cell = CellOf(rgb);
    std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
    std::uint8_t index = 0;
    for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
        const std::uint32_t distance = SquaredRgbDistance(rgb, m_rgb[m_cellCandidates[k]]);
        if (distance < best) {
            best = distance;
            index = m_cellCandidates[k];
        }
    }
    return {index, false, static_cast<float>(std::sqrt(static_cast<double>(best)))};
}

ColorMatch CColorMatcher::NearestLab(std::uint32_t rgb) const
{
    const LabColor lab = ToLab(Red(rgb), Green(rgb), Blue(rgb));
    double best = std::numeric_limits<double>::infinity();
    std::uint8_t index = 0;
    for (std::uint8_t candidate : m_allowed) {
        const double distance = SquaredDeltaE(lab, m_lab[candidate]);
        if (distance < best) {
            best = distance;
            index = candidate;
        }
    }
    return {index, false, static_cast<float>(std::sqrt(best))};
}

CColorCache::CColorCache(const CColorMatcher& matcher) : m_matcher(matcher)
{
    if (matcher.Metric() == ColorMetric::Rgb) {
        // Left uninitialised: a cell's part is written when it is first used.
        m_indices.reset(new std::uint8_t[std::size_t{1} << 24]);
        m_cellFilled.assign(CColorMatcher::kCells, false);
    } else {
        m_slots.resize(std::size_t{1} << kSlotBits);
    }
}

void CColorCache::FillCell(std::uint32_t cell)
{
    m_matcher.FillCell(cell, m_indices.get());
    m_cellFilled[cell] = true;
}
