// How the image step's image/table pairs are shared out among workers.
// Pair k = i × T + j (image i, table j of T) is the step whose console lines
// come k-th. A task is a run of tables of one image, or of each image of a
// group of images that write the same files; a worker does its pairs in
// order, keeping one recolouring plan per image to patch each output file
// from the last. Used by CRemapOutput::ApplyTables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CPcxImage;

/// The tables [firstTable, endTable) of each image of `images`, image by
/// image: the pairs (images[0], firstTable) ... (images.back(), endTable - 1).
struct ImageStepTask {
    std::vector<std::uint32_t> images;
    std::uint32_t firstTable = 0;
    std::uint32_t endTable = 0;
};

/// Images grouped by the files their outputs land on, for the pairs that
/// write one file to run in the order of the single-threaded run.
struct OutputGroups {
    /// Ascending image positions, ordered by their first.
    std::vector<std::vector<std::uint32_t>> groups;
    /// True when outputs of different table numbers meet (a link a_3.pcx
    /// to b_5.pcx, or to a_5.pcx): each group's tables must then stay in one
    /// run, so that its pairs keep their order.
    bool acrossTables = false;
};

/// Returns the images of a job of `tableCount` tables grouped by the files
/// their outputs land on: two images are grouped when their names reach
/// the same file (an image named twice, "a.pcx" and "./a.pcx"), when their
/// outputs' folder names reach one folder with the same stem ("sub/../a.pcx"),
/// and when a symbolic link at an output name leads to another output, or
/// to the file another such link leads to.
OutputGroups SameOutputGroups(const std::vector<CPcxImage>& images, std::uint32_t tableCount);

/// Returns the tasks for `groups` and `tableCount` tables, each group's
/// tables cut into `runs` runs of nearly equal length (1 to tableCount),
/// ordered by their first pair.
std::vector<ImageStepTask> SplitImageStep(const std::vector<std::vector<std::uint32_t>>& groups,
                                          std::uint32_t tableCount, std::uint32_t runs);

/// Returns how many workers the pairs of `images` and `tableCount` tables
/// are worth on `cpus` CPUs: at most one per CPU, and fewer when the work
/// is too small to pay for the threads. 1 means no threads.
unsigned ImageStepWorkers(unsigned cpus, const std::vector<CPcxImage>& images, std::uint32_t tableCount);

/// Returns how many runs each group's tables are cut into, so that
/// `workers` workers find enough tasks to stay busy until the end.
std::uint32_t TableRunsPerGroup(unsigned workers, std::size_t groups, std::uint32_t tableCount);
