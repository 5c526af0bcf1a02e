/*
 * Builds the workloads from fixed seeds. For the image workloads, PaintImage fills a canvas with
 * tiles and ellipses, the pixel histogram decides which ramps are recoloured, and AddImageJob
 * turns those ramps into option text and expected tables. The table-only workloads skip the
 * painting and make their sections from formulas. Random draws are taken from one running sequence
 * per image or job, so adding, removing or moving a draw changes everything drawn after it.
 */
#include "Workloads.h"

#include <algorithm>
#include <cstdio>

#include "Canvas.h"
#include "PcxFileBuilder.h"
#include "Random.h"

namespace {

constexpr double kSourceShare = 0.10;  // of the pixels, per replace section

// The palette is used as 16 ramps of 16 shades, as palette art is: ramp r
// holds indices 16r to 16r + 15, and ramps 12 to 15 lie at 0xC0 and above.
// Each area of the image is painted in the shades of one ramp, and a table
// recolours whole ramps.
constexpr std::uint32_t kRamps = 16;
constexpr std::uint32_t kShades = 16;
constexpr std::uint32_t kFirstHighRamp = 12;

// Ramp 12, shade 3 gives 195 (0xC3). Both arguments must be below 16 for the result to fit in a
// byte.
std::uint8_t Shade(std::uint32_t ramp, std::uint32_t shade)
{
    return static_cast<std::uint8_t>(ramp * kShades + shade);
}

// Draws the ramp first, then one of four styles with equal chance: one flat shade, a ramp, a
// dither of two shades, or noise. Only the noise can bring in a shade from another ramp.
void PaintTile(CCanvas& canvas, const Rect& rect, CRandom& random)
{
    const std::uint32_t ramp = random.Below(kRamps);
    switch (random.Below(4)) {
    case 0:
        canvas.Fill(rect, Shade(ramp, random.Below(kShades)));
        break;
    case 1: {
        std::vector<std::uint8_t> shades;
        for (std::uint32_t i = 0; i < kShades; ++i) {
            shades.push_back(Shade(ramp, i));
        }
        canvas.Ramp(rect, shades, 1 + random.Below(80));
        break;
    }
    case 2: {
        // `dark` is at most 13 and the second shade lies one or two above it, at most 15, so the
        // pair stays within the ramp.
        const std::uint32_t dark = random.Below(kShades - 2);
        canvas.Dither(rect, Shade(ramp, dark), Shade(ramp, dark + 1 + random.Below(2)));
        break;
    }
    default: {
        // Holds 6 to 16 shades, drawn independently, so the same shade can occur more than once.
        std::vector<std::uint8_t> values(6 + random.Below(11));
        for (std::uint8_t& value : values) {
            value = Shade(ramp, random.Below(kShades));
        }
        // A speck of another material now and then.
        values.push_back(Shade(random.Below(kRamps), random.Below(kShades)));
        canvas.Noise(rect, values, 10 + random.Below(51), random);
        break;
    }
    }
}

// A tile, or at random its four quarters, each painted with its own content.
void PaintArea(CCanvas& canvas, const Rect& rect, CRandom& random)
{
    // A tile narrower than 16 is painted whole without drawing the chance, because the test stops
    // at its first half. Changing the limit therefore also shifts the later draws.
    if (rect.width < 16 || random.Chance(50)) {
        PaintTile(canvas, rect, random);
        return;
    }
    // The right and lower quarters take the remainder, so odd sizes leave no gap: a width of 25
    // splits into 12 and 13.
    const std::uint32_t w = rect.width / 2;
    const std::uint32_t h = rect.height / 2;
    PaintTile(canvas, {rect.x, rect.y, w, h}, random);
    PaintTile(canvas, {rect.x + w, rect.y, rect.width - w, h}, random);
    PaintTile(canvas, {rect.x, rect.y + h, w, rect.height - h}, random);
    PaintTile(canvas, {rect.x + w, rect.y + h, rect.width - w, rect.height - h}, random);
}

void PaintEllipses(CCanvas& canvas, std::uint32_t count, std::uint32_t maxSize, CRandom& random)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        // Sizes run from 4 to maxSize + 3, and `maxSize` must be above 0 because it is the bound
        // of a draw.
        const std::uint32_t width = 4 + random.Below(maxSize);
        const std::uint32_t height = 4 + random.Below(maxSize);
        // Besides skipping what does not fit, this keeps the bounds of the position draws below
        // above 0.
        if (width >= canvas.Width() || height >= canvas.Height()) {
            continue;
        }
        const Rect rect{random.Below(canvas.Width() - width), random.Below(canvas.Height() - height), width,
                        height};
        canvas.Ellipse(rect, Shade(random.Below(kRamps), random.Below(kShades)));
    }
}

CCanvas PaintImage(std::uint32_t width, std::uint32_t height, std::uint32_t tile, std::uint64_t seed)
{
    CCanvas canvas(width, height);
    CRandom random(seed);
    for (std::uint32_t y = 0; y < height; y += tile) {
        for (std::uint32_t x = 0; x < width; x += tile) {
            // Tiles at the right and lower edges are cut to the canvas when its size is no
            // multiple of `tile`.
            PaintArea(canvas, {x, y, std::min(tile, width - x), std::min(tile, height - y)}, random);
        }
    }
    // Ellipses go over the finished tiles and may cross their borders. A 4000 x 4000 image gets 63
    // of them, a 64 x 64 image gets 2.
    PaintEllipses(canvas, width / 64 + 1, std::min(width, height) / 6, random);
    return canvas;
}

// Whole ramps, none of them in `taken`, that together cover about `share`
// of the pixels.
std::vector<std::uint32_t> ChooseRamps(const std::vector<std::uint64_t>& histogram, double share,
                                       const std::vector<std::uint32_t>& taken, CRandom& random)
{
    // Adds up the pixels of each ramp's 16 indices; `histogram` must have 256 entries.
    std::vector<std::uint64_t> rampPixels(kRamps, 0);
    std::uint64_t total = 0;
    for (std::uint32_t v = 0; v < 256; ++v) {
        rampPixels[v / kShades] += histogram[v];
        total += histogram[v];
    }
    const auto target = static_cast<std::uint64_t>(share * static_cast<double>(total));
    std::vector<std::uint32_t> order(kRamps);
    for (std::uint32_t r = 0; r < kRamps; ++r) {
        order[r] = r;
    }
    // A Fisher-Yates shuffle: each place swaps with itself or an earlier one, so the ramps are
    // tried in an order set by the seed.
    for (std::uint32_t i = kRamps - 1; i > 0; --i) {
        std::swap(order[i], order[random.Below(i + 1)]);
    }
    std::vector<std::uint32_t> chosen;
    std::uint64_t covered = 0;
    for (std::uint32_t r : order) {
        // A ramp that would pass the target by more than a quarter is skipped, and a smaller one
        // later in the order may still fit. For 16,000,000 pixels and a share of 0.10 the target
        // is 1,600,000: the sum may reach 2,000,000, and the search stops from 1,280,000 on. If
        // the ramps do not fit, the result covers less and may even be empty.
        if (std::find(taken.begin(), taken.end(), r) != taken.end() || covered + rampPixels[r] > target + target / 4) {
            continue;
        }
        chosen.push_back(r);
        covered += rampPixels[r];
        if (covered >= target - target / 5) {
            break;
        }
    }
    // Back to ascending order, so the shuffle affects which ramps are taken but not the order of
    // the section's tokens.
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// The ramp that table `t` paints ramp `source` with: on the same side of
// 0xC0, or across it when `cross` is set; never `source` itself.
std::uint32_t TargetRamp(std::uint32_t source, std::uint32_t t, bool cross)
{
    const bool high = source >= kFirstHighRamp;
    const bool targetHigh = cross ? !high : high;
    const std::uint32_t first = targetHigh ? kFirstHighRamp : 0;
    const std::uint32_t count = targetHigh ? kRamps - kFirstHighRamp : kFirstHighRamp;
    // Works within the 12 low or the 4 high ramps. Source 2, table 3, crossing: (6 + 15) % 4 = 1,
    // so ramp 13.
    std::uint32_t ramp = first + (source * 3 + t * 5) % count;
    // Possible only without crossing. Source 6, table 0 gives 18 % 12 = 6, the source itself, and
    // moves on to 7; the remainder wraps the last ramp of the side to its first.
    if (ramp == source) {
        ramp = first + (ramp - first + 1) % count;
    }
    return ramp;
}

// A replace section that maps every shade of each ramp in `ramps` to the
// same shade of another ramp, one table per target choice.
template <typename CrossRule>
ReplaceSection MakeSection(const std::string& name, const std::vector<std::uint32_t>& ramps, std::uint32_t tables,
                     bool hex, CrossRule crosses)
{
    ReplaceSection section;
    section.name = name;
    section.kind = PaletteKind::Dos;
    // The sources are listed ramp by ramp, shade by shade. The targets below must follow the same
    // order, since tokens are paired by position.
    for (std::uint32_t ramp : ramps) {
        for (std::uint32_t shade = 0; shade < kShades; ++shade) {
            section.from.push_back(NumberToken(Shade(ramp, shade), hex));
        }
    }
    for (std::uint32_t t = 0; t < tables; ++t) {
        std::vector<Token> targets;
        for (std::uint32_t ramp : ramps) {
            // The rule sees just the table number, so within one table either all ramps cross 0xC0
            // or none does.
            const std::uint32_t target = TargetRamp(ramp, t, crosses(t));
            for (std::uint32_t shade = 0; shade < kShades; ++shade) {
                targets.push_back(NumberToken(Shade(target, shade), hex));
            }
        }
        section.tables.push_back(targets);
    }
    return section;
}

// Adds the counts of one canvas to `sum`, which must already have 256 entries.
void AddHistogram(std::vector<std::uint64_t>& sum, const CCanvas& canvas)
{
    const std::vector<std::uint64_t> counts = canvas.Histogram();
    for (std::size_t v = 0; v < 256; ++v) {
        sum[v] += counts[v];
    }
}

// Two replace sections, each changing about a tenth of the pixels, and a
// combine of them: every table changes about a fifth, the first section's
// number changing slowest.
void AddImageJob(Workload& workload, const std::vector<std::uint64_t>& histogram, std::uint32_t firstTables,
                 std::uint32_t secondTables, std::uint64_t seed)
{
    CRandom random(seed);
    const std::vector<std::uint32_t> first = ChooseRamps(histogram, kSourceShare, {}, random);
    // Passing `first` as taken keeps the two sections' sources apart, so neither overwrites the
    // other's entries in a combined table.
    const std::vector<std::uint32_t> second = ChooseRamps(histogram, kSourceShare, first, random);
    // Every fourth target set of the first section moves its ramps across
    // 0xC0: a quarter of the tables change the length of runs.
    const ReplaceSection light = MakeSection("light", first, firstTables, false, [](std::uint32_t t) { return t % 4 == 3; });
    const ReplaceSection dark = MakeSection("dark", second, secondTables, true, [](std::uint32_t) { return false; });
    // The names in the combine line must match those given to MakeSection, and their order must
    // match the list passed to AppendCombinedTables, because the order decides the numbering of
    // the tables.
    workload.options = "# Generated benchmark workload\n" + ReplaceSectionText(light) + "\n" +
                       ReplaceSectionText(dark) + "\n" + CombineSectionText({"light", "dark"});
    AppendCombinedTables({light, dark}, workload.expected);
}

// Makes a section with a single source index and one table per `t`, its target given by
// `target(t)`. The kind stays at the default, Win, so the option text gets no palette line.
ReplaceSection OneSourceSection(const std::string& name, std::uint32_t source, std::uint32_t tables, bool hex,
                          std::uint32_t (*target)(std::uint32_t))
{
    ReplaceSection section;
    section.name = name;
    section.from.push_back(NumberToken(source, hex));
    for (std::uint32_t t = 0; t < tables; ++t) {
        section.tables.push_back({NumberToken(target(t), hex)});
    }
    return section;
}

}  // namespace

Workload BigImageWorkload()
{
    Workload workload;
    const CCanvas canvas = PaintImage(4000, 4000, 500, 1);
    PcxOddities oddities;
    // Puts a zero-length run after every hundredth row, 40 in the whole image.
    oddities.zeroRunEvery = 100;
    oddities.trailingRunByte = true;
    workload.images.push_back({"big.pcx", BuildPcxFile(canvas, PaletteKind::Dos, oddities)});
    AddImageJob(workload, canvas.Histogram(), 8, 8, 11);
    return workload;
}

Workload SmallImagesWorkload()
{
    Workload workload;
    // One set of tables serves all the images, so the ramps are chosen from the summed histogram;
    // the share of changed pixels holds for the sum, not for a single image.
    std::vector<std::uint64_t> histogram(256, 0);
    for (std::uint32_t i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "img%04u.pcx", i);
        // Each image has its own seed, 1000 to 1999, apart from the 2000 to 2009 of the sprites.
        const CCanvas canvas = PaintImage(64, 64, 32, 1000 + i);
        AddHistogram(histogram, canvas);
        workload.images.push_back({name, BuildPcxFile(canvas, PaletteKind::Dos)});
    }
    // 4 x 5 gives the 20 tables.
    AddImageJob(workload, histogram, 4, 5, 12);
    return workload;
}

Workload SpriteWorkload()
{
    Workload workload;
    std::vector<std::uint64_t> histogram(256, 0);
    for (std::uint32_t i = 0; i < 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sprite%02u.pcx", i);
        // Tiles of 40 divide 320 x 200 evenly into 8 x 5.
        const CCanvas canvas = PaintImage(320, 200, 40, 2000 + i);
        AddHistogram(histogram, canvas);
        workload.images.push_back({name, BuildPcxFile(canvas, PaletteKind::Dos)});
    }
    AddImageJob(workload, histogram, 4, 4, 13);
    return workload;
}

Workload ManyTablesWorkload()
{
    // 100 x 100 x 10 tables make 100000. The targets are 40 to 139, the odd numbers 1 to 199, and
    // 200 to 209: all fit in a byte and none equals its own source. The three sources differ, so
    // the sections do not overwrite each other.
    const std::vector<ReplaceSection> sections = {
        OneSourceSection("hue", 10, 100, false, [](std::uint32_t t) { return 40 + t; }),
        OneSourceSection("tone", 20, 100, true, [](std::uint32_t t) { return (2 * t + 1) & 0xFF; }),
        OneSourceSection("mark", 30, 10, false, [](std::uint32_t t) { return 200 + t; }),
    };
    Workload workload;
    workload.options = "# Generated benchmark workload\n";
    for (const ReplaceSection& section : sections) {
        workload.options += ReplaceSectionText(section) + "\n";
    }
    workload.options += CombineSectionText({"hue", "tone", "mark"});
    AppendCombinedTables(sections, workload.expected);
    return workload;
}

Workload LongOptionFileWorkload(std::uint32_t units)
{
    Workload workload;
    for (std::uint32_t u = 0; u < units; ++u) {
        // Unit 0 defines c0 as 10 and c1 as 15, unit 1 c2 as 17 and c3 as 28. Indices stay within
        // 10 to 199. The two offsets differ by an odd number and 190 is even, so a unit's target
        // never equals its source.
        const Token source{"c" + std::to_string(2 * u), 10 + (u * 7) % 190};
        const Token target{"c" + std::to_string(2 * u + 1), 10 + (u * 13 + 5) % 190};
        for (const Token& color : {source, target}) {
            workload.options += "[color]\nname = " + color.text + "\nindex = " + std::to_string(color.index) + "\n";
        }
        workload.options += "[replace]\nfrom = " + source.text + "\nto = " + target.text + "\n";
        // Mirrors the [replace] text just written. It has no name, so its table block gets no name
        // line, and each unit adds exactly one table.
        ReplaceSection section;
        section.from = {source};
        section.tables = {{target}};
        AppendCombinedTables({section}, workload.expected);
    }
    return workload;
}
