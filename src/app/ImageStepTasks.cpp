#include "app/ImageStepTasks.h"

#include <algorithm>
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
    return a.Header() == b.Header() && a.Data() == b.Data();
}

// Only images with the same bytes can be one file; the file system then
// says whether they are. When it cannot tell, they are taken as one: that
// only keeps their order.
bool SameFile(const CPcxImage& a, const CPcxImage& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(NativePath(a.Name()), NativePath(b.Name()), error);
    return same || error;
}

}  // namespace

std::vector<std::vector<std::uint32_t>> SameOutputGroups(const std::vector<CPcxImage>& images)
{
    std::vector<std::vector<std::uint32_t>> groups;
    std::multimap<std::size_t, std::size_t> groupsBySize;
    for (std::uint32_t i = 0; i < images.size(); ++i) {
        const CPcxImage& image = images[i];
        auto [begin, end] = groupsBySize.equal_range(image.Data().size());
        auto same = std::find_if(begin, end, [&](const auto& entry) {
            const CPcxImage& first = images[groups[entry.second].front()];
            return SameBytes(first, image) && SameFile(first, image);
        });
        if (same != end) {
            groups[same->second].push_back(i);
        } else {
            groupsBySize.emplace(image.Data().size(), groups.size());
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
        work += tableCount * (1 + (image.Header().size() + image.Data().size()) / kBytesPerPair);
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
