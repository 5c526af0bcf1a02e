#include "app/ImageStepTasks.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/NativePath.h"
#include "pcx/PcxImage.h"

namespace {

// Starting a thread costs about as much as writing a small file, so a
// worker is worth it from a few small files' work; a large file counts as
// many small ones.
constexpr std::uint64_t kPairsPerWorker = 4;
constexpr std::uint64_t kBytesPerPair = 64 * 1024;
// Tasks per worker: more evens out the end of the step, fewer builds fewer
// plans of the same image.
constexpr std::uint64_t kTasksPerWorker = 1;
bool SameBytes(const CPcxImage& a, const CPcxImage& b)
{
    return a.m_header == b.m_header && a.m_data == b.m_data;
}

// Only images with the same bytes can be one file; the file system then
// says whether they are. When it cannot tell, they are taken as one: that
// only keeps their order.
bool SameFile(const CPcxImage& a, const CPcxImage& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(NativePath(a.m_name), NativePath(b.m_name), error);
    return same || error;
}

}  // namespace

std::vector<std::vector<std::uint32_t>> SameOutputGroups(const std::vector<CPcxImage>& images)
{
    std::vector<std::vector<std::uint32_t>> groups;
    std::multimap<std::size_t, std::size_t> groupsBySize;
    for (std::uint32_t i = 0; i < images.size(); ++i) {
        const CPcxImage& image = images[i];
        auto [begin, end] = groupsBySize.equal_range(image.m_data.size());
        auto same = std::find_if(begin, end, [&](const auto& entry) {
            const CPcxImage& first = images[groups[entry.second].front()];
            return SameBytes(first, image) && SameFile(first, image);
        });
        if (same != end) {
            groups[same->second].push_back(i);
        } else {
            groupsBySize.emplace(image.m_data.size(), groups.size());
            groups.push_back({i});
        }
    }
    return groups;
}

std::vector<ImageStepTask> SplitImageStep(const std::vector<std::vector<std::uint32_t>>& groups,
                                          std::uint32_t tableCount, std::uint32_t runs)
{
    runs = std::clamp<std::uint32_t>(runs, 1, std::max<std::uint32_t>(tableCount, 1));
    std::vector<ImageStepTask> tasks;
    tasks.reserve(groups.size() * runs);
    for (const std::vector<std::uint32_t>& group : groups) {
        for (std::uint32_t r = 0; r < runs; ++r) {
            const auto first = static_cast<std::uint32_t>(std::uint64_t{tableCount} * r / runs);
            const auto end = static_cast<std::uint32_t>(std::uint64_t{tableCount} * (r + 1) / runs);
            if (first < end) {
                tasks.push_back({group, first, end});
            }
        }
    }
    // Groups come in order of their first image, and the runs of a group in
    // table order, so the tasks are already ordered by their first pair.
    return tasks;
}

unsigned ImageStepWorkers(unsigned cpus, const std::vector<CPcxImage>& images, std::uint32_t tableCount)
{
    std::uint64_t work = 0;
    for (const CPcxImage& image : images) {
        work += tableCount * (1 + (image.m_header.size() + image.m_data.size()) / kBytesPerPair);
    }
    return static_cast<unsigned>(std::clamp<std::uint64_t>(work / kPairsPerWorker, 1, std::max(cpus, 1u)));
}

std::uint32_t TableRunsPerGroup(unsigned workers, std::size_t groups, std::uint32_t tableCount)
{
    if (groups == 0) {
        return 1;
    }
    const std::uint64_t wanted = workers * kTasksPerWorker;
    const std::uint64_t runs = (wanted + groups - 1) / groups;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(runs, 1, std::max<std::uint32_t>(tableCount, 1)));
}

std::size_t GrowthBound(const CPcxImage& image, const std::vector<ValueMap>& maps)
{
    if (image.IsUncompressed()) {
        return 0;
    }
    std::array<std::size_t, 256> singles{};
    const std::vector<std::uint8_t>& data = image.m_data;
    for (std::size_t at = 0; at < data.size(); ++at) {
        if (data[at] >= 0xC0) {
            ++at;
        } else {
            ++singles[data[at]];
        }
    }
    std::size_t most = 0;
    for (const ValueMap& map : maps) {
        std::size_t growth = 0;
        for (std::size_t v = 0; v < 0xC0; ++v) {
            growth += map.values[v] >= 0xC0 ? singles[v] : 0;
        }
        most = std::max(most, growth);
    }
    return most;
}
