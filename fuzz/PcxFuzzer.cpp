// Arbitrary bytes as a PCX file: loading must reject or accept them without
// reading outside the buffer, and an accepted image must recolour with any
// table into a run stream that decodes to the same runs with the values
// remapped. The recolouring plan, which patches each output file from the
// one before in place of walking the stream run by run, must give the same
// bytes for any order of tables, with block sizes and position budgets small
// enough to reach its block edges and fallbacks.
// An image whose encoding byte is 0 is uncompressed: every data byte must
// be recoloured as one pixel, and the length kept. Decoding for display must
// refuse a size it cannot draw or fill a grid of exactly its size, and a
// thumbnail must hold the full decode's pixels at its places.
// Each input is tried twice: as it stands, and with a valid palette block
// appended, so that mutated palettes do not keep the fuzzer away from the
// recolouring code.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "palette/Palette.h"
#include "pcx/PcxEncoding.h"
#include "pcx/PcxImage.h"
#include "pcx/PixelDecoder.h"
#include "pcx/RecolorKernels.h"
#include "pcx/RecolorPlan.h"
#include "pcx/ValueMap.h"
#include "tables/RemapTable.h"

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kTrailerSize = 769;
constexpr std::uint8_t kRunFlag = 0xC0;

// One decoded run; a run byte without a value byte after it has value -1.
struct Run {
    std::uint32_t count;
    int value;
    bool operator==(const Run& other) const { return count == other.count && value == other.value; }
};

std::vector<Run> DecodeRuns(const std::vector<std::uint8_t>& data)
{
    std::vector<Run> runs;
    for (std::size_t pos = 0; pos < data.size();) {
        const std::uint8_t byte = data[pos];
        if (byte < kRunFlag) {
            runs.push_back({1, byte});
            pos += 1;
        } else if (pos + 1 < data.size()) {
            runs.push_back({byte & 0x3Fu, data[pos + 1]});
            pos += 2;
        } else {
            runs.push_back({byte, -1});
            pos += 1;
        }
    }
    return runs;
}

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::vector<CRemapTable> MakeTables()
{
    std::vector<CRemapTable> tables;
    for (PaletteKind kind : {PaletteKind::Win, PaletteKind::Dos}) {
        CRemapTable identity;
        identity.m_paletteKind = kind;
        tables.push_back(identity);

        // A permutation, with bits above the low byte that must be dropped.
        CRemapTable scrambled;
        scrambled.m_paletteKind = kind;
        for (std::int32_t i = 0; i < 256; ++i) {
            scrambled.m_entries[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(i) << 12) | ((i * 167 + 91) & 0xFF);
        }
        tables.push_back(scrambled);

        // A sparse table, as real ones are: two values swap, across the
        // line between single-pixel bytes and run bytes.
        CRemapTable sparse;
        sparse.m_paletteKind = kind;
        sparse.m_entries[5] = 0xC8;
        sparse.m_entries[0xC8] = 5;
        tables.push_back(sparse);
    }
    return tables;
}

// For each pair of palette kinds, the index of every colour of the first in
// the second, or kColorNotFound; built once, as the lookups are slow.
std::uint32_t CrossIndex(PaletteKind source, PaletteKind target, std::uint32_t value)
{
    static const auto build = [](PaletteKind from, PaletteKind to) {
        std::array<std::uint32_t, 256> indices{};
        for (std::uint32_t v = 0; v < 256; ++v) {
            indices[v] = CPalette::Get(to).FindColor(CPalette::Get(from).Entry(v));
        }
        return indices;
    };
    static const std::array<std::uint32_t, 256> maps[2][2] = {
        {build(PaletteKind::Win, PaletteKind::Win), build(PaletteKind::Win, PaletteKind::Dos)},
        {build(PaletteKind::Dos, PaletteKind::Win), build(PaletteKind::Dos, PaletteKind::Dos)},
    };
    return maps[static_cast<int>(source)][static_cast<int>(target)][value];
}

// The value each pixel value of `image` must get through `table`, or -1 when
// the table's palette lacks its colour.
std::array<int, 256> ExpectedValues(const CPcxImage& image, const CRemapTable& table)
{
    std::array<int, 256> values{};
    for (std::uint32_t v = 0; v < 256; ++v) {
        const std::uint32_t index = CrossIndex(image.GetPaletteKind(), table.m_paletteKind, v);
        values[v] = index == kColorNotFound ? -1 : table.m_entries[index] & 0xFF;
    }
    return values;
}

// Encoding byte 0: every data byte is one pixel, mapped on its own.
void CheckRecolorUncompressed(const CPcxImage& image, const CRemapTable& table)
{
    std::vector<std::uint8_t> out;
    const bool complete = image.RecolorData(table, out);
    const std::array<int, 256> values = ExpectedValues(image, table);
    const bool colourMissing =
        std::any_of(image.Data().begin(), image.Data().end(), [&](std::uint8_t v) { return values[v] < 0; });
    Require(complete == !colourMissing);
    if (complete) {
        Require(out.size() == image.Data().size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            Require(out[i] == values[image.Data()[i]]);
        }
    }
}

void CheckRecolor(const CPcxImage& image, const CRemapTable& table)
{
    if (image.Header()[2] == 0) {
        CheckRecolorUncompressed(image, table);
        return;
    }
    std::vector<std::uint8_t> out;
    const bool complete = image.RecolorData(table, out);
    const std::array<int, 256> values = ExpectedValues(image, table);
    std::vector<Run> expected = DecodeRuns(image.Data());
    bool colourMissing = false;
    for (Run& run : expected) {
        if (run.value >= 0) {
            run.value = values[static_cast<std::size_t>(run.value)];
            colourMissing = colourMissing || run.value < 0;
        }
    }
    Require(complete == !colourMissing);
    if (complete) {
        Require(DecodeRuns(out) == expected);
    }
}

// The kernel the program runs, and every kernel of the table that this
// processor runs, write the same bytes as the portable loop, and nothing
// past their end.
void CheckKernelsAgree(const CPcxImage& image, const CRemapTable& table)
{
    const ByteMap& values = MakeValueMap(image.GetPaletteKind(), table).values;
    const std::uint8_t* data = image.Data().data();
    const std::size_t size = image.Data().size();
    const bool uncompressed = image.Header()[2] == 0;
    std::vector<std::uint8_t> portable(2 * size);
    const RecolorKernel& reference = PortableKernel();
    const std::uint8_t* portableEnd = uncompressed ? reference.recolorPixels(data, size, values, portable.data())
                                                   : reference.recolorRuns(data, size, values, portable.data());
    portable.resize(static_cast<std::size_t>(portableEnd - portable.data()));
    // Exactly the room the output needs, so that the sanitizer sees any
    // byte written past it.
    std::vector<std::uint8_t> chosen(portable.size());
    const std::uint8_t* chosenEnd = uncompressed ? RecolorPixels(data, size, values, chosen.data())
                                                 : RecolorRuns(data, size, values, chosen.data());
    Require(chosenEnd == chosen.data() + chosen.size());
    Require(chosen == portable);
    for (const RecolorKernel& kernel : RecolorKernels()) {
        if (&kernel == &reference || !kernel.available()) {
            continue;
        }
        std::vector<std::uint8_t> out(portable.size());
        const std::uint8_t* end = uncompressed ? kernel.recolorPixels(data, size, values, out.data())
                                               : kernel.recolorRuns(data, size, values, out.data());
        Require(end == out.data() + out.size());
        Require(out == portable);
    }
}

// Filler bytes of the header, which loading never looks at, choose the
// plan's limits.
CRecolorPlan::Limits PlanLimits(const CPcxImage& image)
{
    CRecolorPlan::Limits limits;
    if (image.Header()[74] != 0) {
        limits.blockSize = 2 + image.Header()[74] % 128;
    }
    limits.positionBudget = static_cast<std::size_t>(image.Header()[75]) * 3;
    limits.learnAlways = image.Header()[85] % 4 != 0;
    return limits;
}

// The whole output file of `table`, built run by run, or nothing when the
// table's palette lacks a colour of the image.
std::vector<std::uint8_t> ExpectedFile(const CPcxImage& image, const CRemapTable& table)
{
    std::vector<std::uint8_t> file(image.Header());
    if (!image.RecolorData(table, file)) {
        return {};
    }
    const PaletteBlock& block = GetPaletteBlock(table.m_paletteKind);
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

bool SameBytes(const ByteBuffer& bytes, const std::vector<std::uint8_t>& expected)
{
    return bytes.size() == expected.size() && std::equal(bytes.begin(), bytes.end(), expected.begin());
}

// The plan builds each file from the one before, so the order of the tables
// matters: eight filler bytes of the header choose it. A fresh plan, which
// cannot patch, must build the same file for the table a ninth one chooses.
void CheckPlan(const CPcxImage& image, const std::vector<CRemapTable>& tables)
{
    const std::vector<ValueMap> maps = MakeValueMaps(image.GetPaletteKind(), tables);
    CRecolorPlan plan(image.Header(), image.Data(), image.GetPaletteKind(), maps, PlanLimits(image));
    std::vector<std::uint8_t> lastFile;
    for (std::size_t step = 0; step < 8; ++step) {
        const CRemapTable& table = tables[image.Header()[76 + step] % tables.size()];
        const std::vector<std::uint8_t> expected = ExpectedFile(image, table);
        const bool built = plan.BuildFile(table);
        Require(built == !expected.empty());
        if (built) {
            lastFile = expected;
        }
        Require(SameBytes(plan.File(), lastFile));
    }
    const CRemapTable& table = tables[image.Header()[84] % tables.size()];
    CRecolorPlan fresh(image.Header(), image.Data(), image.GetPaletteKind(), maps, PlanLimits(image));
    const std::vector<std::uint8_t> expected = ExpectedFile(image, table);
    Require(fresh.BuildFile(table) == !expected.empty());
    Require(SameBytes(fresh.File(), expected));

    // The same file in pieces, from a plan without an index.
    CRecolorPlan::Limits pieces;
    pieces.wholeFiles = false;
    CRecolorPlan withoutIndex(image.Header(), image.Data(), image.GetPaletteKind(), pieces);
    const ValueMap map = MakeValueMap(image.GetPaletteKind(), table);
    Require(withoutIndex.Refuses(map) == expected.empty());
    if (!expected.empty()) {
        std::vector<std::uint8_t> pieces;
        withoutIndex.WriteFile(map, [&](const std::uint8_t* bytes, std::size_t size) {
            pieces.insert(pieces.end(), bytes, bytes + size);
        });
        Require(pieces == expected);
    }
}

// A header may claim 65535 x 65535 pixels for a few bytes of data: the full
// decode is made only for small images, a thumbnail of 16 pixels a side for
// any.
void CheckDecode(const CPcxImage& image)
{
    PcxSize size;
    const bool drawable = ReadPcxSize(image.Header(), size);
    const std::uint32_t step = drawable ? StepToFit(size, 16) : 1;
    DecodedPixels thumbnail;
    Require(DecodePixels(image, step, thumbnail) == drawable);
    if (!drawable) {
        Require(thumbnail.indices.empty());
        return;
    }
    Require(thumbnail.step == step && thumbnail.width <= 16 && thumbnail.height <= 16);
    Require(thumbnail.width == (size.width + step - 1) / step && thumbnail.height == (size.height + step - 1) / step);
    Require(thumbnail.indices.size() == static_cast<std::size_t>(thumbnail.width) * thumbnail.height);
    if (static_cast<std::uint64_t>(size.width) * size.height > (1u << 16)) {
        return;
    }
    DecodedPixels full;
    Require(DecodePixels(image, 1, full) && full.width == size.width && full.height == size.height);
    for (std::uint32_t y = 0; y < thumbnail.height; ++y) {
        for (std::uint32_t x = 0; x < thumbnail.width; ++x) {
            Require(thumbnail.indices[y * thumbnail.width + x] ==
                    full.indices[static_cast<std::size_t>(y) * step * full.width + x * step]);
        }
    }
}

void LoadAndRecolor(const std::vector<std::uint8_t>& bytes)
{
    CPcxImage image("fuzz.pcx");
    image.LoadBytes(bytes);
    if (!image.IsValid()) {
        return;
    }
    Require(bytes.size() >= kHeaderSize + kTrailerSize);
    Require(image.Header().size() == kHeaderSize && std::memcmp(image.Header().data(), bytes.data(), kHeaderSize) == 0);
    Require(image.Data().size() == bytes.size() - kHeaderSize - kTrailerSize);
    Require(image.Data().empty() || std::memcmp(image.Data().data(), bytes.data() + kHeaderSize, image.Data().size()) == 0);
    static const std::vector<CRemapTable> tables = MakeTables();
    for (const CRemapTable& table : tables) {
        CheckRecolor(image, table);
        CheckKernelsAgree(image, table);
    }
    CheckPlan(image, tables);
    CheckDecode(image);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    SilenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    LoadAndRecolor(bytes);

    const PaletteBlock& block = GetPaletteBlock(size % 2 == 0 ? PaletteKind::Win : PaletteKind::Dos);
    bytes.insert(bytes.end(), block.begin(), block.end());
    LoadAndRecolor(bytes);
    return 0;
}
