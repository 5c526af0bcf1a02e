/*
 * Builds workloads that vary the image content, the share of runs the tables remap and how often a
 * remap crosses 0xC0. SweepMixes lists the settings, and SweepWorkload turns one into an image, an
 * options text and the expected tables. It paints and encodes the image first, because the source
 * values are chosen by their run counts in the encoded bytes. The chosen values are then split
 * between two replace sections, which are combined.
 */
#include "ContentSweep.h"

#include <algorithm>
#include <cstdio>

#include "Canvas.h"
#include "PcxFileBuilder.h"
#include "Random.h"

namespace {

constexpr std::uint32_t kSize = 4000;
constexpr std::uint32_t kTablesPerSection = 8;
// As in W1: 16 ramps of 16 shades, ramps 12 to 15 at 0xC0 and above.
constexpr std::uint32_t kRamps = 16;
constexpr std::uint32_t kShades = 16;

// Both arguments must be below 16 for the result to fit a byte. Ramp 11, shade 15 is 191, the last
// value below 0xC0; ramp 12, shade 0 is 0xC0 itself.
std::uint8_t Shade(std::uint32_t ramp, std::uint32_t shade)
{
    return static_cast<std::uint8_t>(ramp * kShades + shade);
}

std::vector<std::uint8_t> RampShades(std::uint32_t ramp)
{
    std::vector<std::uint8_t> shades;
    for (std::uint32_t i = 0; i < kShades; ++i) {
        shades.push_back(Shade(ramp, i));
    }
    return shades;
}

// Flat areas, ramps of wide bands and filled ellipses.
void PaintFlatTile(CCanvas& canvas, const Rect& rect, CRandom& random)
{
    const std::uint32_t ramp = random.Below(kRamps);
    if (random.Chance(45)) {
        canvas.Fill(rect, Shade(ramp, random.Below(kShades)));
    } else {
        canvas.Ramp(rect, RampShades(ramp), 3 + random.Below(6));
    }
}

// Ordered dither between neighbouring shades, and noise that seldom
// repeats a pixel.
void PaintDitheredTile(CCanvas& canvas, const Rect& rect, CRandom& random)
{
    const std::uint32_t ramp = random.Below(kRamps);
    if (random.Chance(50)) {
        // Leaves room for the lighter shade: `dark` is at most 12 and the step at most 3, so the
        // pair stays within the ramp's 16 shades.
        const std::uint32_t dark = random.Below(kShades - 3);
        canvas.Dither(rect, Shade(ramp, dark), Shade(ramp, dark + 1 + random.Below(3)));
    } else {
        std::vector<std::uint8_t> values(4 + random.Below(9));
        for (std::uint8_t& value : values) {
            value = Shade(ramp, random.Below(kShades));
        }
        // Adds one shade from a freshly drawn ramp, so the noise can mix values from both sides of
        // 0xC0.
        values.push_back(Shade(random.Below(kRamps), random.Below(kShades)));
        canvas.Noise(rect, values, 2 + random.Below(6), random);
    }
}

CCanvas PaintSweepImage(bool dithered, std::uint64_t seed)
{
    CCanvas canvas(kSize, kSize);
    // One generator feeds all tiles and then the ellipses, so an extra draw anywhere changes
    // everything painted after it.
    CRandom random(seed);
    const std::uint32_t tile = 250;
    for (std::uint32_t y = 0; y < kSize; y += tile) {
        for (std::uint32_t x = 0; x < kSize; x += tile) {
            const Rect rect{x, y, std::min(tile, kSize - x), std::min(tile, kSize - y)};
            if (dithered) {
                PaintDitheredTile(canvas, rect, random);
            } else {
                PaintFlatTile(canvas, rect, random);
            }
        }
    }
    // Ellipses come after the tiles because they paint over them. Their sides are at most 619
    // pixels, and the corner is drawn below `kSize` minus the side, which keeps them on the
    // canvas.
    if (!dithered) {
        for (std::uint32_t i = 0; i < 60; ++i) {
            const std::uint32_t w = 20 + random.Below(600);
            const std::uint32_t h = 20 + random.Below(600);
            canvas.Ellipse({random.Below(kSize - w), random.Below(kSize - h), w, h},
                           Shade(random.Below(kRamps), random.Below(kShades)));
        }
    }
    return canvas;
}

// Runs per value of an encoded stream, and how many are single pixels.
struct RunCounts {
    std::vector<std::uint64_t> byValue = std::vector<std::uint64_t>(256, 0);
    std::uint64_t runs = 0;
    std::uint64_t singles = 0;
};

// Walks the data between the 128-byte header and the 769-byte palette block, so the file must be
// at least that long. The bytes C5 10 41 count as two runs, five pixels of 0x10 and a single 0x41.
// A prefix of C1 also marks a single pixel, and a last byte without a value byte counts as one of
// its own value.
RunCounts CountRuns(const std::vector<std::uint8_t>& file)
{
    RunCounts counts;
    const std::size_t end = file.size() - 769;
    for (std::size_t pos = 128; pos < end;) {
        const std::uint8_t byte = file[pos];
        const bool run = byte >= 0xC0 && pos + 1 < end;
        const std::uint8_t value = run ? file[pos + 1] : byte;
        ++counts.byValue[value];
        ++counts.runs;
        counts.singles += (!run || (byte & 0x3F) == 1) ? 1 : 0;
        pos += run ? 2 : 1;
    }
    return counts;
}

// Values, in a random order, whose runs together make about `percent` of
// all runs; from both sides of 0xC0, so that crossing tables move values
// both ways.
std::vector<std::uint8_t> ChooseSources(const RunCounts& counts, std::uint32_t percent, CRandom& random)
{
    std::vector<std::uint8_t> order;
    for (std::uint32_t v = 0; v < 256; ++v) {
        if (counts.byValue[v] != 0) {
            order.push_back(static_cast<std::uint8_t>(v));
        }
    }
    // Shuffles by swapping each place with a random one at or below it. The list must not be
    // empty, or `size() - 1` would wrap around.
    for (std::size_t i = order.size() - 1; i > 0; --i) {
        std::swap(order[i], order[random.Below(static_cast<std::uint32_t>(i + 1))]);
    }
    // Alternate high and low values while both last.
    std::stable_partition(order.begin(), order.end(), [](std::uint8_t v) { return v >= 0xC0; });
    // The partition put the high values first and kept the shuffled order within each side, so
    // this is where the low ones begin.
    const auto firstLow = std::find_if(order.begin(), order.end(), [](std::uint8_t v) { return v < 0xC0; });
    std::vector<std::uint8_t> high(order.begin(), firstLow);
    std::vector<std::uint8_t> low(firstLow, order.end());
    std::vector<std::uint8_t> mixed;
    for (std::size_t i = 0; i < std::max(high.size(), low.size()); ++i) {
        for (const std::vector<std::uint8_t>* side : {&high, &low}) {
            if (i < side->size()) {
                mixed.push_back((*side)[i]);
            }
        }
    }
    const std::uint64_t target = counts.runs * percent / 100;
    std::vector<std::uint8_t> chosen;
    std::uint64_t covered = 0;
    for (std::uint8_t v : mixed) {
        if (covered >= target) {
            break;
        }
        // Skips a value that would overshoot by more than a tenth and tries the next. With 1000
        // runs and 20 percent the target is 200 and the limit 220: after values of 150 runs, one
        // of 80 is skipped and one of 60 is taken, which ends the search at 210. The total can
        // stay below the target when no remaining value fits.
        if (covered + counts.byValue[v] <= target + target / 10) {
            chosen.push_back(v);
            covered += counts.byValue[v];
        }
    }
    return chosen;
}

// The target of `source` in table `t`: across 0xC0 when `cross`, else on
// its own side; never the source itself.
std::uint32_t Target(std::uint32_t source, std::uint32_t t, bool cross)
{
    const bool high = source >= 0xC0;
    const bool targetHigh = cross ? !high : high;
    const std::uint32_t first = targetHigh ? 0xC0 : 0;
    const std::uint32_t count = targetHigh ? 64 : 0xC0;
    // Spreads the targets over the chosen side, 64 values above or 192 below. Source 197 in table
    // 0 without crossing gives 192 + 1382 % 64 = 230.
    std::uint32_t target = first + (source * 7 + t * 29 + 3) % count;
    if (target == source) {
        // Moves on by one, wrapping within the side. Source 17 in table 3 gives 209 % 192 = 17,
        // itself, and so becomes 18.
        target = first + (target - first + 1) % count;
    }
    return target;
}

// Calls `crosses` with the table's index to decide for the whole table whether its values change
// sides. Sources and targets are listed in the same order, so equal positions belong together.
template <typename CrossRule>
ReplaceSection SweepSection(const std::string& name, const std::vector<std::uint8_t>& sources, CrossRule crosses)
{
    ReplaceSection section;
    section.name = name;
    section.kind = PaletteKind::Dos;
    for (std::uint8_t v : sources) {
        section.from.push_back(NumberToken(v));
    }
    for (std::uint32_t t = 0; t < kTablesPerSection; ++t) {
        std::vector<Token> targets;
        for (std::uint8_t v : sources) {
            targets.push_back(NumberToken(Target(v, t, crosses(t))));
        }
        section.tables.push_back(targets);
    }
    return section;
}

}  // namespace

std::string SweepMix::Name() const
{
    return std::string("w5-") + (dithered ? "dither" : "flat") + "-" + std::to_string(remappedPercent) + "-" +
           std::to_string(crossingPercent);
}

// Each entry is the dithered flag, the remapped percent and the crossing percent. SweepWorkload
// tells only crossings of 50 and 100 apart from the rest; any other number acts like 0.
std::vector<SweepMix> SweepMixes()
{
    return {
        {false, 5, 0}, {false, 20, 50}, {false, 60, 100}, {false, 90, 50},
        {true, 5, 0},  {true, 20, 100}, {true, 60, 100},  {true, 90, 50},
    };
}

// The first section's tables cross on every other table at 50 % and on all
// at 100 %, where the second section's cross on every other table too: the
// second changes fastest in the combine, so at 100 % no two neighbouring
// tables change the same run lengths.
Workload SweepWorkload(const SweepMix& mix)
{
    Workload workload;
    const CCanvas canvas = PaintSweepImage(mix.dithered, mix.dithered ? 51 : 52);
    std::vector<std::uint8_t> file = BuildPcxFile(canvas, PaletteKind::Dos);
    const RunCounts counts = CountRuns(file);
    CRandom random(53 + mix.remappedPercent);
    const std::vector<std::uint8_t> sources = ChooseSources(counts, mix.remappedPercent, random);
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;
    std::uint64_t remappedRuns = 0;
    // Sources go to the two sections in turn, so no value is replaced by both.
    for (std::size_t i = 0; i < sources.size(); ++i) {
        (i % 2 == 0 ? first : second).push_back(sources[i]);
        remappedRuns += counts.byValue[sources[i]];
    }
    const std::uint32_t crossing = mix.crossingPercent;
    // At 50 percent, tables 1, 3, 5 and 7 of this section cross.
    const ReplaceSection a =
        SweepSection("a", first, [crossing](std::uint32_t t) { return crossing == 100 || (crossing == 50 && t % 2 == 1); });
    const ReplaceSection b = SweepSection("b", second, [crossing](std::uint32_t t) { return crossing == 100 && t % 2 == 1; });
    workload.options = "# Generated benchmark workload\n" + ReplaceSectionText(a) + "\n" + ReplaceSectionText(b) +
                       "\n" + CombineSectionText({"a", "b"});
    // Uses the same two sections as the options text, so a change to either section reaches both
    // the input and the expected result.
    AppendCombinedTables({a, b}, workload.expected);

    char note[200];
    // The 897 bytes taken off are the header and the palette block, 128 + 769.
    std::snprintf(note, sizeof note, "%.1f MB data, %llu runs, %.0f%% single pixels, %.0f%% of runs remapped (%zu values)",
                  static_cast<double>(file.size() - 897) / 1e6, static_cast<unsigned long long>(counts.runs),
                  100.0 * static_cast<double>(counts.singles) / static_cast<double>(counts.runs),
                  100.0 * static_cast<double>(remappedRuns) / static_cast<double>(counts.runs), sources.size());
    workload.note = note;
    // The file is moved away here, so its size has to be read for the note beforehand.
    workload.images.push_back({"big.pcx", std::move(file)});
    return workload;
}
