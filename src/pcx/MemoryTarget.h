// The memory target of a job and the position budgets it leaves. A job
// keeps within (workers + 2) times its largest image file and 16 MB: the
// image and the program are shared, each worker has its output file, and
// what is left goes to position indexes. One plan on one CPU counts three
// times its file. Every budget here is a number of positions (CPositionIndex
// ::Limits::positionBudget), each costing as in one plan: its two bytes, and
// two for its place in a spliced block's output.
#pragma once

#include <cstddef>

namespace memory_target {

/// The target's fixed part beside the files.
constexpr std::size_t kTargetExtra = std::size_t{16} << 20;
/// What the program itself takes of the target.
constexpr std::size_t kProgramBytes = std::size_t{8} << 20;
/// The bytes of one listed position.
constexpr std::size_t kBytesPerPosition = 4;
/// Each worker's own share beside its file when it shares an index: its
/// thread, its table plan and its allocator's spare.
constexpr std::size_t kWorkerBytes = std::size_t{256} << 10;

/// Returns the positions one plan of an image of `dataSize` data bytes may
/// list on one CPU: what the target leaves beside the data, an output file
/// a quarter longer (single pixels that grow) and the program. 0 when
/// nothing is left.
std::size_t DefaultPositionBudget(std::size_t dataSize);

/// Returns the budget of each worker's plan when `workers` workers each
/// have a plan of their own: what is left beside the largest image file
/// (`largestFile` bytes), the program and, per worker, an output file a
/// quarter longer than the image. At least 1: 0 would mean the one-plan
/// default.
std::size_t WorkerPositionBudget(unsigned workers, std::size_t largestFile);

/// Returns the budget of each of `indexes` indexes that `workers` workers
/// share: what is left beside the largest image file, the program and, per
/// worker, its output file, which may be `growth` bytes longer than the
/// image (GrowthBound), and its own share. No more indexes are counted than
/// workers, as no more are learnt at once. At least 1.
std::size_t SharedPositionBudget(unsigned workers, std::size_t largestFile, std::size_t indexes, std::size_t growth);

}  // namespace memory_target
