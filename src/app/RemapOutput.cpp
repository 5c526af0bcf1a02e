/*
 * Writes the table file and then a recoloured copy for each pair of image and table.
 * WriteTableText sends each replace option through WriteReplaceTables, which also fills m_tables
 * when images are loaded, so it has to run before ApplyTables. ApplyTables turns the tables into
 * value maps and either walks the images in order on this thread or splits the pairs into tasks
 * for workers. Both ways end in WriteImagePairs, and pair numbers, image times table count plus
 * table, tie together the step order, the progress lines and the outcome slots.
 */
#include "app/RemapOutput.h"

#include <algorithm>

#include "app/ImageStepTasks.h"
#include "app/OrderedTasks.h"
#include "base/Console.h"
#include "base/CpuCount.h"
#include "base/ReplacingFileStream.h"
#include "options/GenericOption.h"
#include "options/ReplaceOption.h"
#include "pcx/ImageRecolor.h"
#include "pcx/PcxImage.h"
#include "tables/TableWriter.h"

namespace {

// Value maps are made only for the palette kinds the images have.
CRemapOutput::MapsByKind MakeMapsByKind(const std::vector<CPcxImage>& images, const std::vector<CRemapTable>& tables)
{
    CRemapOutput::MapsByKind maps;
    for (const CPcxImage& image : images) {
        // A filled entry marks the palette kind as done, so later images of the same kind reuse
        // its maps.
        std::optional<std::vector<ValueMap>>& kindMaps = maps[static_cast<std::size_t>(image.GetPaletteKind())];
        if (!kindMaps) {
            kindMaps = MakeValueMaps(image.GetPaletteKind(), tables);
        }
    }
    return maps;
}

}  // namespace

CRemapOutput::CRemapOutput(CRemapJob job) : CRemapJob(std::move(job))
{
}

int CRemapOutput::WriteTables()
{
    return WriteTables(UsableCpuCount());
}

int CRemapOutput::WriteTables(unsigned cpus)
{
    const std::string fileName = TableFileName();
    // Bytes as they are, because the lines carry their own CR LF ends.
    CReplacingFileStream file(fileName);
    // Each failure is only printed, and the image step runs regardless. If the file cannot be
    // opened, WriteTableText is not called and adds no tables; if only Commit fails, the tables
    // are already kept and the images are still made from them.
    if (file.IsOpen()) {
        WriteTableText(file.Stream());
        if (file.Commit()) {
            PrintLine("Tables written successfully.");
        } else {
            PrintError("Cannot write output file " + fileName + "!");
        }
    } else {
        PrintError("Cannot open output file " + fileName + "!");
    }
    ApplyTables(cpus);
    return 0;
}

std::string CRemapOutput::TableFileName() const
{
    const CGenericOption* generic = FindGenericOption();
    return generic != nullptr ? generic->GetOutput() : kDefaultTableFile;
}

void CRemapOutput::WriteTableText(std::ostream& stream)
{
    // Has to be set before the loop, as WriteReplaceTables passes m_verbose on for each option.
    if (const CGenericOption* generic = FindGenericOption()) {
        m_verbose = generic->IsVerbose();
    }
    for (const auto& option : m_options) {
        if (const auto* replace = dynamic_cast<const CReplaceOption*>(option.get())) {
            WriteReplaceTables(stream, *replace, *this);
        }
    }
}

void CRemapOutput::ApplyTables()
{
    ApplyTables(UsableCpuCount());
}

void CRemapOutput::ApplyTables(unsigned cpus)
{
    const std::uint32_t imageCount = static_cast<std::uint32_t>(m_images.size());
    const std::uint32_t tableCount = static_cast<std::uint32_t>(m_tables.size());
    const std::uint32_t total = imageCount * tableCount;
    PrintLine("Creating " + std::to_string(total) + " images.");
    // Done before the early return, so that a run without pairs also clears the outcomes of an
    // earlier one.
    m_pairOutcomes.assign(m_recordsOutcomes ? total : 0, WriteOutcome());
    if (imageCount == 0 || tableCount == 0) {
        return;
    }
    // The tables' value maps depend on the image only through its palette
    // kind; they are made before any worker starts and only read after.
    const MapsByKind maps = MakeMapsByKind(m_images, m_tables);
    const unsigned workers = TINTBROOK_HAS_THREADS ? ImageStepWorkers(cpus, m_images, tableCount) : 1;
    ImageStepShape shape;
    shape.learnAlways = m_learnIndexesAlways;
    // Without a marker WriteImagePairs cannot be stopped and returns true, so its result needs no
    // check here.
    if (workers <= 1) {
        for (std::uint32_t i = 0; i < imageCount; ++i) {
            WriteImagePairs(i, 0, tableCount, maps, shape, nullptr, nullptr);
        }
        return;
    }
    const OutputGroups grouping = SameOutputGroups(m_images, tableCount);
    const std::vector<std::vector<std::uint32_t>>& groups = grouping.groups;
    // With acrossTables set, a group's tables are not cut into runs; otherwise the number of runs
    // depends on the workers, groups and tables.
    const std::uint32_t runsPerGroup =
        grouping.acrossTables ? 1 : TableRunsPerGroup(workers, groups.size(), tableCount);
    const std::vector<ImageStepTask> tasks = SplitImageStep(groups, tableCount, runsPerGroup);
    std::vector<std::uint64_t> firstSteps;
    firstSteps.reserve(tasks.size());
    for (const ImageStepTask& task : tasks) {
        // This must equal the number WriteImagePairs gives to BeginStep for the task's first pair.
        // With 4 tables, a task starting at image 2 and table 1 has first step 2 * 4 + 1 = 9. The
        // product is widened to 64 bits before multiplying.
        firstSteps.push_back(std::uint64_t{task.images.front()} * tableCount + task.firstTable);
    }
    const unsigned running = std::min<unsigned>(workers, static_cast<unsigned>(tasks.size()));
    // An image whose tables are cut into runs has one position index, which
    // its runs' plans share; each worker keeps only its own output file.
    const bool sharesIndexes = tasks.size() > groups.size();
    // Sized once and not resized afterwards, since the tasks hold pointers to its elements.
    std::vector<CSharedIndex> shared(sharesIndexes ? imageCount : 0);
    shape.workers = running;
    shape.sharingImages = sharesIndexes ? groups.size() : 0;
    shape.sharers = std::min(runsPerGroup, running);
    for (const CPcxImage& image : m_images) {
        shape.largestFile = std::max(shape.largestFile, image.FileSize());
    }
    for (const ImageStepTask& task : tasks) {
        for (std::uint32_t i : task.images) {
            if (sharesIndexes) {
                // Users are counted before any task starts, one for each task that works on the
                // image, to pair with the Release calls below.
                shared[i].AddUser();
            }
        }
    }
    // The lambda borrows tasks, maps, shape and shared by reference, so it must not run once this
    // function has returned.
    RunTasksInStepOrder(firstSteps, running, [&](std::size_t t, CStepMarker& marker) {
        const ImageStepTask& task = tasks[t];
        for (std::uint32_t i : task.images) {
            CSharedIndex* sharedIndex = sharesIndexes ? &shared[i] : nullptr;
            const bool goesOn =
                WriteImagePairs(i, task.firstTable, task.endTable, maps, shape, sharedIndex, &marker);
            // Released before goesOn is tested, so an image whose work was stopped midway also
            // gives up its use of the index.
            if (sharedIndex != nullptr) {
                sharedIndex->Release();
            }
            if (!goesOn) {
                return;
            }
        }
    });
}

// The images are never changed, so each serves its tables as it is,
// through one plan that learns its run stream once, for the values those
// tables change.
bool CRemapOutput::WriteImagePairs(std::uint32_t i, std::uint32_t firstTable, std::uint32_t endTable,
                                   const MapsByKind& mapsByKind, const ImageStepShape& shape, CSharedIndex* shared,
                                   CStepMarker* marker)
{
    const std::uint32_t tableCount = static_cast<std::uint32_t>(m_tables.size());
    const std::uint32_t total = static_cast<std::uint32_t>(m_images.size()) * tableCount;
    const CPcxImage& image = m_images[i];
    // The first step begins before the plan is made, so a stopped task does not build one. The
    // loop therefore skips BeginStep for firstTable.
    if (marker != nullptr && !marker->BeginStep(std::uint64_t{i} * tableCount + firstTable)) {
        return false;
    }
    // The optional is filled for this kind, because MakeMapsByKind went through the same images.
    CImageRecolor recolor(image, *mapsByKind[static_cast<std::size_t>(image.GetPaletteKind())], firstTable,
                          endTable, shape, shared);
    for (std::uint32_t j = firstTable; j < endTable; ++j) {
        const std::uint32_t made = i * tableCount + j;
        if (marker != nullptr && j != firstTable && !marker->BeginStep(made)) {
            return false;
        }
        // Only jobs of more than 100 pairs show progress, at every tenth pair and before it is
        // written: with 15 tables, image 2 and table 9 give made = 39 and the line "40th image".
        if (total > 100 && made % 10 == 9) {
            PrintLine(std::to_string(made + 1) + "th image");
        }
        const WriteOutcome outcome = recolor.Write(j);
        // Each pair has its own slot, so workers never share one.
        if (m_recordsOutcomes) {
            m_pairOutcomes[made] = outcome;
        }
        // Pairs count whatever their outcome. Relaxed order is enough for a bare count, so a
        // reader must not take it as a sign that other data is ready.
        if (m_pairsDone != nullptr) {
            m_pairsDone->fetch_add(1, std::memory_order_relaxed);
        }
    }
    return true;
}

void WriteReplaceTables(std::ostream& stream, const CReplaceOption& option, CRemapOutput& job)
{
    // A null table list tells the writer to keep nothing, which is the case when no image is
    // loaded.
    WriteOptionTables(stream, option, job.m_verbose, job.KeepsTables() ? &job.m_tables : nullptr);
}
