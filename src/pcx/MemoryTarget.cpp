#include "pcx/MemoryTarget.h"

#include <algorithm>

#include "pcx/PcxFormat.h"

namespace memory_target {

namespace {

// The target of `workers` workers on files of at most `largestFile` bytes.
std::size_t Target(unsigned workers, std::size_t largestFile)
{
    return (workers + std::size_t{2}) * largestFile + kTargetExtra;
}

// What is left of `target` beside `used`, shared by `sharers`, in positions;
// at least `least`.
std::size_t PositionsLeft(std::size_t target, std::size_t used, std::size_t sharers, std::size_t least)
{
    return target > used ? std::max<std::size_t>((target - used) / sharers / kBytesPerPosition, least) : least;
}

}  // namespace

std::size_t DefaultPositionBudget(std::size_t dataSize)
{
    const std::size_t target = Target(1, dataSize + pcx_format::kMinimumFileSize);
    const std::size_t used = dataSize + dataSize + dataSize / 4 + kProgramBytes;
    return PositionsLeft(target, used, 1, 0);
}

std::size_t WorkerPositionBudget(unsigned workers, std::size_t largestFile)
{
    const std::size_t used = largestFile + kProgramBytes + workers * (largestFile + largestFile / 4);
    return PositionsLeft(Target(workers, largestFile), used, workers, 1);
}

std::size_t SharedPositionBudget(unsigned workers, std::size_t largestFile, std::size_t indexes, std::size_t growth)
{
    const std::size_t used = largestFile + kProgramBytes + workers * (largestFile + growth + kWorkerBytes);
    const std::size_t learnt = std::max<std::size_t>(std::min<std::size_t>(indexes, workers), 1);
    return PositionsLeft(Target(workers, largestFile), used, learnt, 1);
}

}  // namespace memory_target
