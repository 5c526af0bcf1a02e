#include "pcx/IndexWorth.h"

#include <algorithm>
#include <optional>

#include "pcx/MemoryTarget.h"
#include "pcx/PcxFormat.h"
#include "pcx/RunStream.h"
#include "pcx/TablePlan.h"

using namespace run_stream;

namespace {

// One block in this many is decoded for the estimate.
constexpr std::size_t kBlocksPerSampledBlock = 16;

// One decoded stretch of whole runs: its length and its counts.
struct Stretch {
    std::size_t length = 0;
    KindCounts counts{};
};

// The sampled stretches, and their counts and runs scaled up to the whole
// stream.
struct Sample {
    std::vector<Stretch> stretches;
    double scale = 1;
    KindCounts totals{};
    std::size_t runs = 0;
};

// A stretch of whole runs starts and ends just after a byte below 0xC0,
// which always ends a run, or at an end of the stream. Looks back from `at`
// to just after `lowest`; none when no such byte is found.
std::optional<std::size_t> RunBoundaryAtOrBefore(const std::uint8_t* data, std::size_t size, bool uncompressed,
                                                 std::size_t at, std::size_t lowest)
{
    if (uncompressed || at == 0 || at == size) {
        return at;
    }
    for (std::size_t pos = at; pos > lowest; --pos) {
        if (data[pos - 1] < kRunFlag) {
            return pos;
        }
    }
    return lowest == 0 ? std::optional<std::size_t>(0) : std::nullopt;
}

// The sample takes one stretch from each group of kBlocksPerSampledBlock
// blocks, and at least one group.
std::size_t SampledGroups(std::size_t size, std::size_t blockSize)
{
    return std::max<std::size_t>(size / (kBlocksPerSampledBlock * blockSize), 1);
}

// About how many bytes TakeSample decodes: a block from each group.
std::size_t SampledBytes(std::size_t size, std::size_t blockSize)
{
    return std::min(size, SampledGroups(size, blockSize) * blockSize);
}

// Decodes one block-long stretch from the middle of each group of
// kBlocksPerSampledBlock blocks (the whole stream when it is shorter than a
// block).
Sample TakeSample(const std::uint8_t* data, std::size_t size, bool uncompressed, std::size_t blockSize)
{
    Sample sample;
    const std::size_t groups = SampledGroups(size, blockSize);
    std::size_t sampled = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t groupStart = size * g / groups;
        const std::size_t groupLength = size * (g + 1) / groups - groupStart;
        const std::size_t length = std::min(blockSize, groupLength);
        const std::size_t nominal = groupStart + (groupLength - length) / 2;
        const auto start = RunBoundaryAtOrBefore(data, size, uncompressed, nominal, groupStart);
        if (!start) {
            continue;
        }
        const auto end = RunBoundaryAtOrBefore(data, size, uncompressed, nominal + length, *start);
        if (!end || *end <= *start) {
            continue;
        }
        Stretch stretch;
        stretch.length = *end - *start;
        const auto count = [&](std::size_t key, std::size_t) { ++stretch.counts[key / 256][key % 256]; };
        if (uncompressed) {
            DecodePixels(data, *start, *end, count);
        } else {
            DecodeBlock(data, *start, *end, count);
        }
        sampled += stretch.length;
        sample.stretches.push_back(stretch);
    }
    sample.scale = sampled != 0 ? static_cast<double>(size) / static_cast<double>(sampled) : 1;
    double runs = 0;
    for (std::size_t kind = 0; kind < kKinds; ++kind) {
        for (std::size_t v = 0; v < 256; ++v) {
            std::uint32_t sum = 0;
            for (const Stretch& stretch : sample.stretches) {
                sum += stretch.counts[kind][v];
            }
            sample.totals[kind][v] = static_cast<std::uint32_t>(sum * sample.scale + 0.5);
            runs += sum * sample.scale;
        }
    }
    sample.runs = static_cast<std::size_t>(runs);
    return sample;
}

// What one table does to the sampled image: which values it rewrites and
// which runs change length.
struct Effect {
    ValueSet rewritten{};
    ValueSet grows{};
    ValueSet shrinks{};
    bool SameLayout(const Effect& other) const { return grows == other.grows && shrinks == other.shrinks; }
};

Effect EffectOf(const ValueMap& map, const KindCounts& totals)
{
    Effect effect;
    for (std::size_t v = 0; v < 256; ++v) {
        if (CountOf(totals, v) == 0) {
            continue;
        }
        effect.rewritten[v] = map.values[v] != v;
        effect.grows[v] = totals[kSinglePixel][v] != 0 && map.values[v] >= kRunFlag;
        effect.shrinks[v] = totals[kShortRun][v] != 0 && map.values[v] < kRunFlag;
    }
    return effect;
}

bool Covered(const Effect& effect, const ValueSet& listed)
{
    for (std::size_t v = 0; v < 256; ++v) {
        if ((effect.rewritten[v] || effect.grows[v] || effect.shrinks[v]) && !listed[v]) {
            return false;
        }
    }
    return true;
}

// The cost of building the file afresh, block by block: a stretch whose
// runs change length goes through the kernel, any other is copied and
// patched where that is cheaper.
double RebuildCost(const Sample& sample, const Effect& effect)
{
    double cost = 0;
    for (const Stretch& stretch : sample.stretches) {
        bool spliced = false;
        std::size_t stores = 0;
        for (std::size_t v = 0; v < 256; ++v) {
            spliced = spliced || (effect.grows[v] && stretch.counts[kSinglePixel][v] != 0) ||
                      (effect.shrinks[v] && stretch.counts[kShortRun][v] != 0);
            stores += effect.rewritten[v] ? CountOf(stretch.counts, v) : 0;
        }
        const double byKernel = build_cost::Kernel(stretch.length);
        cost += spliced ? byKernel : std::min(byKernel, build_cost::CopyAndPatch(stretch.length, stores));
    }
    return cost * sample.scale;
}

// The cost of patching the file of `last` in place for `map`.
double PatchCost(const Sample& sample, const ValueMap& map, const ValueMap& last)
{
    std::size_t stores = 0;
    for (std::size_t v = 0; v < 256; ++v) {
        stores += map.values[v] != last.values[v] ? CountOf(sample.totals, v) : 0;
    }
    return build_cost::PatchInPlace(stores, 0);
}

// The values the index would list, and what learning them would cost: one
// pass that counts and lists, and a second when the first finds that not
// all fit the budget or that short runs below 0xC0 need listing too.
struct Listing {
    ValueSet listed{};
    double cost = 0;
};

Listing ListingOf(const Sample& sample, const std::vector<ValueMap>& maps, std::size_t budget)
{
    Listing listing;
    bool secondPass = false;
    for (const ValueMap& map : maps) {
        for (std::size_t v = 0; v < 256; ++v) {
            listing.listed[v] = listing.listed[v] || map.values[v] != v;
        }
    }
    std::size_t positions = 0;
    for (std::size_t v = 0; v < 256; ++v) {
        if (v < kRunFlag && sample.totals[kShortRun][v] != 0 && !listing.listed[v]) {
            secondPass = true;
        }
        positions += listing.listed[v] ? CountOf(sample.totals, v) : 0;
    }
    if (positions > budget || secondPass) {
        secondPass = true;
        listing.listed = ChooseListedValues(sample.totals, maps, budget);
        positions = 0;
        for (std::size_t v = 0; v < 256; ++v) {
            positions += listing.listed[v] ? CountOf(sample.totals, v) : 0;
        }
    }
    listing.cost = build_cost::LearnPositions(sample.runs, std::min(positions, budget), secondPass ? 2 : 1);
    return listing;
}

}  // namespace

bool IndexPaysOff(const std::uint8_t* data, std::size_t size, bool uncompressed, const std::vector<ValueMap>& maps,
                  const CPositionIndex::Limits& limits, unsigned sharers)
{
    const double waiting = std::max(sharers, 1u);
    const std::size_t blockSize = CPositionIndex::BlockSizeOf(limits);
    // Even if the index saved every kernel run, a stream has at least one
    // run for every two bytes to decode, for the index and for the sample
    // alike; where the sample would cost more than the most the index could
    // save, the index is not worth estimating. An image of one block is
    // sampled whole, so under the wide kernel it takes about twenty tables
    // before it is sampled at all.
    const double byKernelAlone = static_cast<double>(maps.size()) * build_cost::Kernel(size);
    const double leastLearnt = build_cost::LearnPositions(size / 2, 0, 1);
    const double leastSampled = build_cost::LearnPositions(SampledBytes(size, blockSize) / 2, 0, 1);
    if (byKernelAlone <= waiting * (leastLearnt + leastSampled)) {
        return false;
    }
    const Sample sample = TakeSample(data, size, uncompressed, blockSize);
    const std::size_t budget =
        limits.positionBudget != 0 ? limits.positionBudget : memory_target::DefaultPositionBudget(size);
    const Listing listing = ListingOf(sample, maps, budget);
    ValueSet present{};
    for (std::size_t v = 0; v < 256; ++v) {
        present[v] = CountOf(sample.totals, v) != 0;
    }
    double withIndex = waiting * listing.cost;
    double withoutIndex = 0;
    std::optional<Effect> lastEffect;
    const ValueMap* last = nullptr;
    for (const ValueMap& map : maps) {
        if (map.Refuses(present)) {
            continue;
        }
        const double byKernel = build_cost::Kernel(size);
        withoutIndex += byKernel;
        const Effect effect = EffectOf(map, sample.totals);
        if (!Covered(effect, listing.listed)) {
            withIndex += byKernel;
            lastEffect.reset();
            continue;
        }
        double cost = RebuildCost(sample, effect);
        if (lastEffect && lastEffect->SameLayout(effect)) {
            cost = std::min(cost, PatchCost(sample, map, *last));
        }
        withIndex += cost;
        lastEffect = effect;
        last = &map;
    }
    return withIndex < withoutIndex;
}
