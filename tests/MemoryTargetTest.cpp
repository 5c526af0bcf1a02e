// The position budgets of the memory target, worked out by hand from the
// target: (workers + 2) times the largest file and 16 MB, less the image,
// the program's 8 MB and each worker's output file (and, beside a shared
// index, its 256 KB), four bytes a position.
#include <gtest/gtest.h>

#include <cstddef>

#include "pcx/MemoryTarget.h"

namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;
constexpr std::size_t kKB = std::size_t{1} << 10;

TEST(MemoryTargetTest, OnePlanKeepsThreeFilesAndSixteenMegabytes)
{
    struct Case {
        std::size_t dataSize;
        std::size_t budget;
    } cases[] = {
        // 3 × 897 + 16 MB − 8 MB, over 4.
        {0, (3 * 897 + 8 * kMB) / 4},
        // 3 × (64 MB + 897) + 16 MB − (2.25 × 64 MB + 8 MB), over 4.
        {64 * kMB, (48 * kMB + 3 * 897 + 8 * kMB) / 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(memory_target::DefaultPositionBudget(c.dataSize), c.budget) << "data of " << c.dataSize;
    }
}

TEST(MemoryTargetTest, WorkersAndSharedIndexesShareWhatTheirFilesLeave)
{
    struct Case {
        const char* name;
        bool shared;  // false: each worker has a plan of its own
        unsigned workers;
        std::size_t largestFile;
        std::size_t indexes;
        std::size_t growth;
        std::size_t budget;
    } cases[] = {
        // 6 MB + 16 MB − (1 MB + 8 MB + 4 × 1.25 MB) = 8 MB among 4 workers.
        {"each worker its plan", false, 4, 1 * kMB, 0, 0, 8 * kMB / 4 / 4},
        // 17 × 64 MB + 16 MB is less than 64 MB + 8 MB + 15 × 80 MB.
        {"files that fill the target leave 1", false, 15, 64 * kMB, 0, 0, 1},
        // 22 MB − (1 MB + 8 MB + 4 × (1 MB + 256 KB)) = 8 MB for one index.
        {"one shared index", true, 4, 1 * kMB, 1, 0, 8 * kMB / 4},
        {"no index counted as one", true, 4, 1 * kMB, 0, 0, 8 * kMB / 4},
        {"two indexes halve it", true, 4, 1 * kMB, 2, 0, 8 * kMB / 2 / 4},
        {"no more indexes than workers", true, 4, 1 * kMB, 9, 0, 8 * kMB / 4 / 4},
        {"growing files take their share", true, 4, 1 * kMB, 1, 1 * kMB, 4 * kMB / 4},
        {"files that grow past the target leave 1", true, 4, 1 * kMB, 1, 3 * kMB, 1},
        {"a small job keeps the fixed part", true, 2, 100 * kKB, 1, 0,
         (4 * 100 * kKB + 16 * kMB - (100 * kKB + 8 * kMB + 2 * (100 * kKB + 256 * kKB))) / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shared ? memory_target::SharedPositionBudget(c.workers, c.largestFile, c.indexes, c.growth)
                           : memory_target::WorkerPositionBudget(c.workers, c.largestFile),
                  c.budget);
    }
}

}  // namespace
