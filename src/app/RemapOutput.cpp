#include "app/RemapOutput.h"

#include <algorithm>
#include <mutex>

#include "app/ImageStepTasks.h"
#include "app/OrderedTasks.h"
#include "base/Console.h"
#include "base/CpuCount.h"
#include "base/ReplacingFileStream.h"
#include "options/GenericOption.h"
#include "options/ReplaceOption.h"
#include "pcx/IndexWorth.h"
#include "pcx/PcxFormat.h"
#include "pcx/RecolorPlan.h"
#include "pcx/ValueMap.h"
#include "tables/TableWriter.h"

namespace {

// Value maps are made only for the palette kinds the images have.
CRemapOutput::MapsByKind MakeMapsByKind(const std::vector<CPcxImage>& images, const std::vector<CRemapTable>& tables)
{
    CRemapOutput::MapsByKind maps;
    for (const CPcxImage& image : images) {
        std::optional<std::vector<ValueMap>>& kindMaps = maps[static_cast<std::size_t>(image.m_paletteKind)];
        if (!kindMaps) {
            kindMaps = MakeValueMaps(image.m_paletteKind, tables);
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
    std::string fileName = kDefaultTableFile;
    if (const CGenericOption* generic = FindGenericOption()) {
        fileName = generic->GetOutput();
        m_verbose = generic->IsVerbose();
    }

    // Bytes as they are, because the lines carry their own CR LF ends.
    CReplacingFileStream file(fileName);
    if (file.IsOpen()) {
        for (const auto& option : m_options) {
            if (const auto* replace = dynamic_cast<const CReplaceOption*>(option.get())) {
                WriteReplaceTables(file.Stream(), *replace, *this);
            }
        }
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
    if (imageCount == 0 || tableCount == 0) {
        return;
    }
    // The tables' value maps depend on the image only through its palette
    // kind; they are made before any worker starts and only read after.
    const MapsByKind maps = MakeMapsByKind(m_images, m_tables);
    const unsigned workers = TINTBROOK_HAS_THREADS ? ImageStepWorkers(cpus, m_images, tableCount) : 1;
    CRecolorPlan::Limits limits;
    limits.learnAlways = m_learnIndexesAlways;
    if (workers <= 1) {
        for (std::uint32_t i = 0; i < imageCount; ++i) {
            WriteImagePairs(i, 0, tableCount, maps, limits, nullptr, nullptr);
        }
        return;
    }
    // Each image's output stem is cached now, so that the workers only
    // read it.
    for (const CPcxImage& image : m_images) {
        image.OutputName(0);
    }
    const OutputGroups grouping = SameOutputGroups(m_images, tableCount);
    const std::vector<std::vector<std::uint32_t>>& groups = grouping.groups;
    const std::uint32_t runsPerGroup =
        grouping.acrossTables ? 1 : TableRunsPerGroup(workers, groups.size(), tableCount);
    const std::vector<ImageStepTask> tasks = SplitImageStep(groups, tableCount, runsPerGroup);
    std::vector<std::uint64_t> firstSteps;
    firstSteps.reserve(tasks.size());
    for (const ImageStepTask& task : tasks) {
        firstSteps.push_back(std::uint64_t{task.images.front()} * tableCount + task.firstTable);
    }
    const unsigned running = std::min<unsigned>(workers, static_cast<unsigned>(tasks.size()));
    // An image whose tables are cut into runs has one position index, which
    // its runs' plans share; each worker keeps only its own output file.
    const bool sharesIndexes = tasks.size() > groups.size();
    std::vector<SharedIndex> shared(sharesIndexes ? imageCount : 0);
    SharedIndexSizes sizes;
    sizes.workers = running;
    sizes.images = groups.size();
    for (const CPcxImage& image : m_images) {
        sizes.largestFile =
            std::max(sizes.largestFile, image.m_header.size() + image.m_data.size() + pcx_format::kTrailerSize);
    }
    for (const ImageStepTask& task : tasks) {
        for (std::uint32_t i : task.images) {
            if (sharesIndexes) {
                ++shared[i].users;
            }
        }
    }
    limits.wholeFiles = false;
    limits.positionBudget = WorkerPositionBudget(running, sizes.largestFile);
    RunTasksInStepOrder(firstSteps, running, [&](std::size_t t, CStepMarker& marker) {
        const ImageStepTask& task = tasks[t];
        for (std::uint32_t i : task.images) {
            if (sharesIndexes) {
                LearnSharedIndex(i, maps, limits, sizes, std::min(runsPerGroup, running), shared[i]);
            }
            const SharedIndex* sharedIndex = sharesIndexes ? &shared[i] : nullptr;
            const bool goesOn = WriteImagePairs(i, task.firstTable, task.endTable, maps, limits, sharedIndex, &marker);
            if (sharesIndexes && --shared[i].users == 0) {
                shared[i].index.reset();
            }
            if (!goesOn) {
                return;
            }
        }
    });
}

// Whether the index pays is judged with the budget that files of no growth
// would leave; only an index that is learnt needs the growth of its
// image's files, which takes a pass over the image.
void CRemapOutput::LearnSharedIndex(std::uint32_t i, const MapsByKind& mapsByKind,
                                    const CRecolorPlan::Limits& limits, const SharedIndexSizes& sizes,
                                    unsigned sharers, SharedIndex& shared) const
{
    std::call_once(shared.once, [&] {
        const CPcxImage& image = m_images[i];
        const std::vector<ValueMap>& maps = *mapsByKind[static_cast<std::size_t>(image.m_paletteKind)];
        const std::vector<std::uint8_t>& data = image.m_data;
        CRecolorPlan::Limits shares = limits;
        shares.positionBudget = SharedPositionBudget(sizes, 0);
        if (!limits.learnAlways &&
            !IndexPaysOff(data.data(), data.size(), image.IsUncompressed(), maps, shares, sharers)) {
            return;
        }
        shares.positionBudget = SharedPositionBudget(sizes, GrowthBound(image, maps));
        shared.index.emplace(data.data(), data.size(), image.IsUncompressed(), maps, shares);
    });
}

// The images are never changed, so each serves its tables as it is,
// through one plan that learns its run stream once, for the values those
// tables change.
bool CRemapOutput::WriteImagePairs(std::uint32_t i, std::uint32_t firstTable, std::uint32_t endTable,
                                   const MapsByKind& mapsByKind, const CRecolorPlan::Limits& limits,
                                   const SharedIndex* shared, CStepMarker* marker) const
{
    const std::uint32_t tableCount = static_cast<std::uint32_t>(m_tables.size());
    const std::uint32_t total = static_cast<std::uint32_t>(m_images.size()) * tableCount;
    const CPcxImage& image = m_images[i];
    const std::vector<ValueMap>& allMaps = *mapsByKind[static_cast<std::size_t>(image.m_paletteKind)];
    if (marker != nullptr && !marker->BeginStep(std::uint64_t{i} * tableCount + firstTable)) {
        return false;
    }
    // A plan of its own lists only the values of its run's tables.
    const std::vector<ValueMap> ownMaps =
        shared != nullptr ? std::vector<ValueMap>()
                          : std::vector<ValueMap>(allMaps.begin() + firstTable, allMaps.begin() + endTable);
    const std::vector<ValueMap>& maps = shared != nullptr ? allMaps : ownMaps;
    const std::uint32_t firstMap = shared != nullptr ? 0 : firstTable;
    CRecolorPlan plan = shared == nullptr ? CRecolorPlan(image.m_header, image.m_data, image.m_paletteKind, maps, limits)
                        : shared->index   ? CRecolorPlan(image.m_header, *shared->index, image.m_paletteKind)
                                          : CRecolorPlan(image.m_header, image.m_data, image.m_paletteKind, limits);
    for (std::uint32_t j = firstTable; j < endTable; ++j) {
        const std::uint32_t made = i * tableCount + j;
        if (marker != nullptr && j != firstTable && !marker->BeginStep(made)) {
            return false;
        }
        if (total > 100 && made % 10 == 9) {
            PrintLine(std::to_string(made + 1) + "th image");
        }
        image.WriteRecolored(j, maps[j - firstMap], plan);
    }
    return true;
}

void WriteReplaceTables(std::ostream& stream, const CReplaceOption& option, CRemapOutput& job)
{
    WriteOptionTables(stream, option, job.m_verbose, job.KeepsTables() ? &job.m_tables : nullptr);
}
