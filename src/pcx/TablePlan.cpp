#include "pcx/TablePlan.h"

#include "pcx/PcxFormat.h"
#include "pcx/RecolorKernels.h"

using namespace run_stream;

void PlanTable(const CPositionIndex& index, const ValueMap& map, TablePlan& plan)
{
    plan.patches.clear();
    plan.lengthChanges.clear();
    plan.covered = true;
    std::size_t size = index.Size();
    for (std::size_t v : index.PresentValues()) {
        const std::uint8_t value = map.values[v];
        const bool patched = value != v;
        const bool grows = index.Count(kSinglePixel, v) != 0 && value >= kRunFlag;
        const bool shrinks = index.Count(kShortRun, v) != 0 && value < kRunFlag;
        if (!patched && !grows && !shrinks) {
            continue;
        }
        const std::size_t slot = index.SlotOf(v);
        if (slot == CPositionIndex::kNotListed) {
            plan.covered = false;
            return;
        }
        if (patched) {
            plan.patches.push_back({slot, value});
        }
        if (grows) {
            plan.lengthChanges.push_back({slot, kSinglePixel});
            size += index.Count(kSinglePixel, v);
        }
        if (shrinks) {
            plan.lengthChanges.push_back({slot, kShortRun});
            size -= index.Count(kShortRun, v);
        }
    }
    plan.outputSize = size;
}

bool BlockChangesLength(const CPositionIndex& index, std::size_t block, const TablePlan& plan)
{
    for (const LengthChange& change : plan.lengthChanges) {
        if (index.CountIn(block, change.slot, change.kind) != 0) {
            return true;
        }
    }
    return false;
}

// Rough figures from bench/micro and the benchmark's sweep on a shared
// virtual machine: a kernel's bytes cost what its entry in the table of
// kernels says; a copy is 0.05 nanoseconds a byte; a patch store lands in a
// file that the system has just copied from, and misses the caches about as
// often as it hits them, some 0.8 on average. Working out
// an output position in a spliced block costs a little more than a store,
// but it is paid once for every table of that layout that follows, so a
// table is charged half of it. Learning an image's positions takes about two
// nanoseconds a run for each pass, and three for each position listed.
namespace build_cost {

namespace {
constexpr double kCopyByte = 0.05;
constexpr double kStore = 0.8;
constexpr double kPlacing = 0.5;
constexpr double kDecodedRun = 2.0;
constexpr double kListedPosition = 3.0;
}  // namespace

double Kernel(std::size_t bytes)
{
    return ChosenKernel().costPerByte * static_cast<double>(bytes);
}

double CopyAndPatch(std::size_t bytes, std::size_t stores)
{
    return kCopyByte * static_cast<double>(bytes) + kStore * static_cast<double>(stores);
}

double PatchInPlace(std::size_t stores, std::size_t placed)
{
    return kStore * static_cast<double>(stores) + kPlacing * static_cast<double>(placed);
}

double LearnPositions(std::size_t runs, std::size_t positions, std::size_t passes)
{
    return kDecodedRun * static_cast<double>(runs * passes) + kListedPosition * static_cast<double>(positions);
}

}  // namespace build_cost
