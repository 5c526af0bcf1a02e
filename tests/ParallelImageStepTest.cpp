// The image step on worker threads: the ordered runner on its own (lines in
// step order, exceptions carried to the caller), then the stress job run in
// process on several worker counts against the single-threaded run. This
// binary is also what the thread-sanitizer build runs.
#include <map>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/OrderedTasks.h"
#include "app/RemapJob.h"
#include "app/RemapOutput.h"
#include "base/Console.h"
#include "support/ConsoleCapture.h"
#include "support/ScratchDir.h"
#include "support/StressJob.h"

namespace {

/// Tasks given as their steps; a task's first step is its first entry.
using TaskSteps = std::vector<std::vector<std::uint64_t>>;

// Runs `tasks` on `workers`, each step printing "step N" (and a second
// line for every third step); a step in `throwing` throws bad_alloc after
// its first line. Returns what was printed and whether it threw.
std::pair<std::string, bool> RunSteps(const TaskSteps& tasks, unsigned workers, std::uint64_t throwing = ~0ull)
{
    std::vector<std::uint64_t> firstSteps;
    for (const auto& steps : tasks) {
        firstSteps.push_back(steps.front());
    }
    CConsoleCapture capture;
    bool threw = false;
    try {
        RunTasksInStepOrder(firstSteps, workers, [&](std::size_t t, CStepMarker& marker) {
            for (std::uint64_t step : tasks[t]) {
                if (!marker.BeginStep(step)) {
                    return;
                }
                PrintLine("step " + std::to_string(step));
                if (step == throwing) {
                    throw std::bad_alloc();
                }
                if (step % 3 == 0) {
                    PrintError("third " + std::to_string(step));
                }
            }
        });
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    return {capture.Text(), threw};
}

std::string ExpectedSteps(std::uint64_t end)
{
    std::string text;
    for (std::uint64_t step = 0; step < end; ++step) {
        text += "step " + std::to_string(step) + "\n";
        if (step % 3 == 0) {
            text += "Error: third " + std::to_string(step) + "\n";
        }
    }
    return text;
}

// Contiguous runs, and tasks whose steps interleave with later tasks (as
// images that write the same files share a task).
const struct {
    const char* name;
    TaskSteps tasks;
} kLayouts[] = {
    {"one step per task", {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}}},
    {"runs of steps", {{0, 1, 2, 3}, {4, 5}, {6, 7, 8, 9, 10}, {11}}},
    {"interleaved", {{0, 1, 6, 7}, {2, 3}, {4, 5, 10, 11}, {8, 9}}},
    {"a long first task", {{0, 2, 4, 6, 8, 10}, {1}, {3}, {5}, {7}, {9}, {11}}},
};

TEST(OrderedTasksTest, LinesComeInStepOrderOnAnyNumberOfWorkers)
{
    for (const auto& layout : kLayouts) {
        for (unsigned workers : {2u, 3u, 8u}) {
            for (int repeat = 0; repeat < 20; ++repeat) {
                const auto [text, threw] = RunSteps(layout.tasks, workers);
                EXPECT_FALSE(threw) << layout.name;
                EXPECT_EQ(text, ExpectedSteps(12)) << layout.name << ", " << workers << " workers";
            }
        }
    }
}

// The failing step's own first line is printed, as a single thread would
// have printed it before the failure; nothing of any later step is.
TEST(OrderedTasksTest, AnExceptionInAStepEndsTheRunAfterTheEarlierSteps)
{
    for (const auto& layout : kLayouts) {
        for (std::uint64_t throwing : {0ull, 5ull, 6ull, 11ull}) {
            for (int repeat = 0; repeat < 10; ++repeat) {
                const auto [text, threw] = RunSteps(layout.tasks, 4, throwing);
                EXPECT_TRUE(threw) << layout.name << ", step " << throwing;
                EXPECT_EQ(text, ExpectedSteps(throwing) + "step " + std::to_string(throwing) + "\n")
                    << layout.name << ", step " << throwing;
            }
        }
    }
}

// What the stress job prints and writes when run in process on `cpus`.
struct StressRun {
    std::string output;
    std::map<std::string, std::string> files;
};

StressRun RunStressJob(unsigned cpus, bool fewImages, bool learnIndexes = false)
{
    ScratchDir dir;
    PrepareStressJob(dir, dir.PathOf("recolor.txt"));
    std::vector<std::string> args = StressJobArgs(dir.Path() + "/", fewImages);
    args.insert(args.begin(), "tintbrook");
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    CConsoleCapture capture;
    CRemapJob job(static_cast<int>(argv.size()), argv.data());
    EXPECT_TRUE(job.Ok());
    CRemapOutput output(std::move(job));
    if (learnIndexes) {
        output.LearnIndexesAlways();
    }
    output.WriteTables(cpus);
    // The refusal lines name their files, which lie in this run's folder.
    std::string text = capture.Text();
    for (std::size_t at = text.find(dir.Path()); at != std::string::npos; at = text.find(dir.Path(), at)) {
        text.replace(at, dir.Path().size(), "DIR");
    }
    // The option file names the folder too; it is an input anyway.
    std::map<std::string, std::string> files = dir.Files();
    files.erase("opt.txt");
    return {text, files};
}

TEST(ParallelImageStepTest, StressJobPrintsAndWritesAsOneThreadOnEveryWorkerCount)
{
    const StressRun single = RunStressJob(1, false);
    // The job reaches every kind of line it is meant to.
    for (const char* line : {"th image\n", "Error: could write image file.\n", "palette lacks.\n",
                             "Creating 456 images.\n"}) {
        EXPECT_NE(single.output.find(line), std::string::npos) << line;
    }
    const StressRun fewSingle = RunStressJob(1, true);
    EXPECT_NE(fewSingle.output.find("Creating 36 images.\n"), std::string::npos);
    for (unsigned cpus : {2u, 3u, 8u, 15u}) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            const StressRun run = RunStressJob(cpus, false);
            EXPECT_EQ(run.output, single.output) << cpus << " workers";
            EXPECT_TRUE(run.files == single.files) << cpus << " workers: the files differ";
            // Few images: each one's tables are cut into runs, with and
            // without a position index shared between them.
            for (const bool learnIndexes : {false, true}) {
                const StressRun few = RunStressJob(cpus, true, learnIndexes);
                const std::string name = std::to_string(cpus) + " workers, few images" +
                                         (learnIndexes ? ", shared index" : "");
                EXPECT_EQ(few.output, fewSingle.output) << name;
                EXPECT_TRUE(few.files == fewSingle.files) << name << ": the files differ";
            }
        }
    }
}

}  // namespace
