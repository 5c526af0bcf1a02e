#include "pcx/ImageRecolor.h"

#include <algorithm>
#include <array>
#include <string>

#include "pcx/IndexWorth.h"
#include "pcx/MemoryTarget.h"
#include "pcx/OutputFile.h"
#include "pcx/PcxFormat.h"
#include "pcx/PcxImage.h"

namespace {

// On one CPU a plan takes the one-plan budget and builds each file whole;
// workers each write a piece at a time and share the job's target.
CPositionIndex::Limits LimitsFor(const ImageStepShape& shape)
{
    CPositionIndex::Limits limits;
    limits.learnAlways = shape.learnAlways;
    if (shape.workers > 1) {
        limits.wholeFiles = false;
        limits.positionBudget = memory_target::WorkerPositionBudget(shape.workers, shape.largestFile);
    }
    return limits;
}

// Whether the index pays is judged with the budget that files of no growth
// would leave; only an index that is learnt needs the growth of its
// image's files, which takes a pass over the image.
void LearnSharedIndex(const CPcxImage& image, const std::vector<ValueMap>& maps, const ImageStepShape& shape,
                      CPositionIndex::Limits limits, std::optional<CPositionIndex>& index)
{
    const std::vector<std::uint8_t>& data = image.Data();
    limits.positionBudget =
        memory_target::SharedPositionBudget(shape.workers, shape.largestFile, shape.sharingImages, 0);
    if (!limits.learnAlways &&
        !IndexPaysOff(data.data(), data.size(), image.IsUncompressed(), maps, limits, shape.sharers)) {
        return;
    }
    limits.positionBudget = memory_target::SharedPositionBudget(shape.workers, shape.largestFile,
                                                                shape.sharingImages, GrowthBound(image, maps));
    index.emplace(data.data(), data.size(), image.IsUncompressed(), maps, limits);
}

}  // namespace

void CSharedIndex::Release()
{
    if (--m_users == 0) {
        m_index.reset();
    }
}

CImageRecolor::CImageRecolor(const CPcxImage& image, const std::vector<ValueMap>& maps, std::uint32_t firstTable,
                             std::uint32_t endTable, const ImageStepShape& shape, CSharedIndex* shared)
    : m_image(image), m_maps(maps), m_plan(MakePlan(image, maps, firstTable, endTable, shape, shared))
{
}

// A plan of its own lists only the values of its run's tables; a shared
// index those of every table, as the image's other runs use it too.
CRecolorPlan CImageRecolor::MakePlan(const CPcxImage& image, const std::vector<ValueMap>& maps,
                                     std::uint32_t firstTable, std::uint32_t endTable, const ImageStepShape& shape,
                                     CSharedIndex* shared)
{
    const CPositionIndex::Limits limits = LimitsFor(shape);
    if (shared == nullptr) {
        const std::vector<ValueMap> runMaps(maps.begin() + firstTable, maps.begin() + endTable);
        return CRecolorPlan(image.Header(), image.Data(), image.GetPaletteKind(), runMaps, limits);
    }
    std::call_once(shared->m_once, [&] { LearnSharedIndex(image, maps, shape, limits, shared->m_index); });
    return shared->m_index ? CRecolorPlan(image.Header(), *shared->m_index, image.GetPaletteKind())
                           : CRecolorPlan(image.Header(), image.Data(), image.GetPaletteKind(), limits);
}

WriteOutcome CImageRecolor::Write(std::uint32_t tableIndex)
{
    const ValueMap& map = m_maps[tableIndex];
    const std::string outputName = m_image.OutputName(tableIndex);
    if (m_plan.Refuses(map)) {
        ReportMissingColors(outputName, map.paletteKind);
        return {WriteOutcome::Kind::Refused, ""};
    }
    return WriteOutputFile(outputName, [&](const PieceSink& sink) { m_plan.WriteFile(map, sink); });
}

std::size_t GrowthBound(const CPcxImage& image, const std::vector<ValueMap>& maps)
{
    if (image.IsUncompressed()) {
        return 0;
    }
    std::array<std::size_t, 256> singles{};
    const std::vector<std::uint8_t>& data = image.Data();
    for (std::size_t at = 0; at < data.size(); ++at) {
        if (data[at] >= pcx_format::kRunFlag) {
            ++at;
        } else {
            ++singles[data[at]];
        }
    }
    std::size_t most = 0;
    for (const ValueMap& map : maps) {
        std::size_t growth = 0;
        for (std::size_t v = 0; v < pcx_format::kRunFlag; ++v) {
            growth += map.values[v] >= pcx_format::kRunFlag ? singles[v] : 0;
        }
        most = std::max(most, growth);
    }
    return most;
}
