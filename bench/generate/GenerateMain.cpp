// Generates the benchmark's workloads into a folder, the same bytes on every
// run: images, option files, and for each workload the table file the
// program must write and the tables as bytes.
//
//   w1/          one 4000 x 4000 DOS image, 64 tables (replace x replace)
//   w2/          1000 DOS images of 64 x 64, 20 tables
//   w3/          a combine section making 100000 tables; table file only
//   w4-N/        N units of two [color] sections and one [replace] using them
//   dos.pal, win.pal   the 768 palette bytes of each kind, for the Pillow job
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Canvas.h"
#include "pcx/PcxEncoding.h"
#include "PcxFileBuilder.h"
#include "Random.h"
#include "TableModel.h"

namespace {

constexpr double kSourceShare = 0.10;  // of the pixels, per replace section

std::uint8_t RandomValue(CRandom& random)
{
    return static_cast<std::uint8_t>(random.Below(256));
}

void PaintTile(CCanvas& canvas, const Rect& rect, CRandom& random)
{
    switch (random.Below(4)) {
    case 0:
        canvas.Fill(rect, RandomValue(random));
        break;
    case 1: {
        const std::uint32_t base = random.Below(256);
        std::vector<std::uint8_t> shades;
        for (std::uint32_t i = 0; i < 16; ++i) {
            shades.push_back(static_cast<std::uint8_t>((base + i) & 0xFF));
        }
        canvas.Ramp(rect, shades, 1 + random.Below(80));
        break;
    }
    case 2:
        canvas.Dither(rect, RandomValue(random), RandomValue(random));
        break;
    default: {
        std::vector<std::uint8_t> values(6 + random.Below(11));
        for (std::uint8_t& value : values) {
            value = RandomValue(random);
        }
        canvas.Noise(rect, values, 10 + random.Below(51), random);
        break;
    }
    }
}

// A tile, or at random its four quarters, each painted with its own content.
void PaintArea(CCanvas& canvas, const Rect& rect, CRandom& random)
{
    if (rect.width < 16 || random.Chance(50)) {
        PaintTile(canvas, rect, random);
        return;
    }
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
        const std::uint32_t width = 4 + random.Below(maxSize);
        const std::uint32_t height = 4 + random.Below(maxSize);
        if (width >= canvas.Width() || height >= canvas.Height()) {
            continue;
        }
        const Rect rect{random.Below(canvas.Width() - width), random.Below(canvas.Height() - height), width,
                        height};
        canvas.Ellipse(rect, RandomValue(random));
    }
}

CCanvas PaintImage(std::uint32_t size, std::uint32_t tile, std::uint64_t seed)
{
    CCanvas canvas(size, size);
    CRandom random(seed);
    for (std::uint32_t y = 0; y < size; y += tile) {
        for (std::uint32_t x = 0; x < size; x += tile) {
            PaintArea(canvas, {x, y, std::min(tile, size - x), std::min(tile, size - y)}, random);
        }
    }
    PaintEllipses(canvas, size / 64 + 1, size / 6, random);
    return canvas;
}

// Values that together cover about `share` of the pixels, none of them in
// `taken`, each below a tenth of the target so that no single flat area
// decides the share; both sides of 0xC0 are represented when present.
std::vector<std::uint32_t> ChooseSources(const std::vector<std::uint64_t>& histogram, double share,
                                         const std::vector<std::uint32_t>& taken, CRandom& random)
{
    std::uint64_t total = 0;
    for (std::uint64_t count : histogram) {
        total += count;
    }
    const auto target = static_cast<std::uint64_t>(share * static_cast<double>(total));
    std::vector<std::uint32_t> order(256);
    for (std::uint32_t v = 0; v < 256; ++v) {
        order[v] = v;
    }
    for (std::uint32_t i = 255; i > 0; --i) {
        std::swap(order[i], order[random.Below(i + 1)]);
    }
    std::vector<std::uint32_t> chosen;
    std::uint64_t covered = 0;
    for (std::uint32_t v : order) {
        const std::uint64_t count = histogram[v];
        if (count == 0 || count > target / 4 || covered + count > target ||
            std::find(taken.begin(), taken.end(), v) != taken.end()) {
            continue;
        }
        chosen.push_back(v);
        covered += count;
        if (covered >= target - target / 20) {
            break;
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// Table `t`'s target for source `s`: on the same side of 0xC0 as `s`, or
// across it when `cross` is set; never `s` itself.
std::uint32_t TargetFor(std::uint32_t s, std::uint32_t t, bool cross)
{
    if (s < 0xC0) {
        return cross ? 0xC0 + (s * 7 + t * 13) % 64 : (s + 1 + t * 17) % 0xC0;
    }
    return cross ? (s * 5 + t * 11) % 0xC0 : 0xC0 + ((s - 0xC0) + 1 + t * 5) % 64;
}

template <typename CrossRule>
ReplaceSpec MakeSpec(const std::string& name, const std::vector<std::uint32_t>& sources, std::uint32_t tables,
                     bool hex, CrossRule crosses)
{
    ReplaceSpec spec;
    spec.name = name;
    spec.kind = PaletteKind::Dos;
    for (std::uint32_t s : sources) {
        spec.from.push_back(NumberToken(s, hex));
    }
    for (std::uint32_t t = 0; t < tables; ++t) {
        std::vector<Token> targets;
        for (std::uint32_t s : sources) {
            targets.push_back(NumberToken(TargetFor(s, t, crosses(t)), hex));
        }
        spec.tables.push_back(targets);
    }
    return spec;
}

void AddHistogram(std::vector<std::uint64_t>& sum, const CCanvas& canvas)
{
    const std::vector<std::uint64_t> counts = canvas.Histogram();
    for (std::size_t v = 0; v < 256; ++v) {
        sum[v] += counts[v];
    }
}

// Two replace sections, each changing about a tenth of the pixels, and a
// combine of them: every table changes about a fifth.
void WriteImageJob(const std::string& dir, const std::vector<std::uint64_t>& histogram, std::uint32_t firstTables,
                   std::uint32_t secondTables, std::uint64_t seed)
{
    CRandom random(seed);
    const std::vector<std::uint32_t> first = ChooseSources(histogram, kSourceShare, {}, random);
    const std::vector<std::uint32_t> second = ChooseSources(histogram, kSourceShare, first, random);
    const ReplaceSpec light = MakeSpec("light", first, firstTables, false, [](std::uint32_t t) { return t % 2 == 1; });
    const ReplaceSpec dark =
        MakeSpec("dark", second, secondTables, true, [secondTables](std::uint32_t t) { return t + 2 >= secondTables; });
    const std::string options = "# Generated benchmark workload\n" + ReplaceSectionText(light) + "\n" +
                                ReplaceSectionText(dark) + "\n" + CombineSectionText({"light", "dark"});
    ExpectedTables expected;
    AppendCombinedTables({light, dark}, expected);
    WriteFileOrDie(dir + "/options.ini", options);
    WriteFileOrDie(dir + "/expected.txt", expected.tableFile);
    WriteFileOrDie(dir + "/tables.bin", expected.bytes);
}

void GenerateBigImage(const std::string& dir)
{
    const CCanvas canvas = PaintImage(4000, 500, 1);
    PcxOddities oddities;
    oddities.zeroRunEvery = 100;
    oddities.trailingRunByte = true;
    WriteFileOrDie(dir + "/big.pcx", BuildPcxFile(canvas, PaletteKind::Dos, oddities));
    WriteImageJob(dir, canvas.Histogram(), 8, 8, 11);
}

void GenerateSmallImages(const std::string& dir)
{
    std::vector<std::uint64_t> histogram(256, 0);
    std::string list;
    for (std::uint32_t i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "img%04u.pcx", i);
        const CCanvas canvas = PaintImage(64, 32, 1000 + i);
        AddHistogram(histogram, canvas);
        WriteFileOrDie(dir + "/" + name, BuildPcxFile(canvas, PaletteKind::Dos));
        list += std::string(name) + "\n";
    }
    WriteFileOrDie(dir + "/images.txt", list);
    WriteImageJob(dir, histogram, 4, 5, 12);
}

ReplaceSpec OneSourceSpec(const std::string& name, std::uint32_t source, std::uint32_t tables, bool hex,
                          std::uint32_t (*target)(std::uint32_t))
{
    ReplaceSpec spec;
    spec.name = name;
    spec.from.push_back(NumberToken(source, hex));
    for (std::uint32_t t = 0; t < tables; ++t) {
        spec.tables.push_back({NumberToken(target(t), hex)});
    }
    return spec;
}

void GenerateManyTables(const std::string& dir)
{
    const std::vector<ReplaceSpec> specs = {
        OneSourceSpec("hue", 10, 100, false, [](std::uint32_t t) { return 40 + t; }),
        OneSourceSpec("tone", 20, 100, true, [](std::uint32_t t) { return (2 * t + 1) & 0xFF; }),
        OneSourceSpec("mark", 30, 10, false, [](std::uint32_t t) { return 200 + t; }),
    };
    std::string options = "# Generated benchmark workload\n";
    for (const ReplaceSpec& spec : specs) {
        options += ReplaceSectionText(spec) + "\n";
    }
    options += CombineSectionText({"hue", "tone", "mark"});
    ExpectedTables expected;
    AppendCombinedTables(specs, expected);
    WriteFileOrDie(dir + "/options.ini", options);
    WriteFileOrDie(dir + "/expected.txt", expected.tableFile);
}

// Nine lines per unit: two colours, each defined just before the replace
// section that uses them.
void GenerateLongOptionFile(const std::string& dir, std::uint32_t units)
{
    std::string options;
    ExpectedTables expected;
    for (std::uint32_t u = 0; u < units; ++u) {
        const Token source{"c" + std::to_string(2 * u), 10 + (u * 7) % 190};
        const Token target{"c" + std::to_string(2 * u + 1), 10 + (u * 13 + 5) % 190};
        for (const Token& colour : {source, target}) {
            options += "[color]\nname = " + colour.text + "\nindex = " + std::to_string(colour.index) + "\n";
        }
        options += "[replace]\nfrom = " + source.text + "\nto = " + target.text + "\n";
        ReplaceSpec spec;
        spec.from = {source};
        spec.tables = {{target}};
        AppendCombinedTables({spec}, expected);
    }
    WriteFileOrDie(dir + "/options.ini", options);
    WriteFileOrDie(dir + "/expected.txt", expected.tableFile);
}

void WritePalettes(const std::string& root)
{
    for (PaletteKind kind : {PaletteKind::Dos, PaletteKind::Win}) {
        const PaletteBlock& block = GetPaletteBlock(kind);
        WriteFileOrDie(root + (kind == PaletteKind::Dos ? "/dos.pal" : "/win.pal"),
                       std::vector<std::uint8_t>(block.begin() + 1, block.end()));
    }
}

std::string MakeDir(const std::string& root, const std::string& name)
{
    const std::string dir = root + "/" + name;
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORK_DIR\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    std::filesystem::create_directories(root);
    WritePalettes(root);
    GenerateBigImage(MakeDir(root, "w1"));
    GenerateSmallImages(MakeDir(root, "w2"));
    GenerateManyTables(MakeDir(root, "w3"));
    for (std::uint32_t units : {12500u, 25000u, 50000u}) {
        GenerateLongOptionFile(MakeDir(root, "w4-" + std::to_string(units)), units);
    }
    return 0;
}
