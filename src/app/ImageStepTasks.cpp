#include "app/ImageStepTasks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "base/FileNameCase.h"
#include "base/LinkedPaths.h"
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
#ifdef _WIN32
constexpr const char* kFolderSeparators = "/\\:";
#else
constexpr const char* kFolderSeparators = "/";
#endif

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

/// Sets of images joined into groups; a group is known by its first image.
class CImageUnion {
public:
    explicit CImageUnion(std::size_t count) : m_first(count)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            m_first[i] = i;
        }
    }

    std::uint32_t Find(std::uint32_t i)
    {
        while (m_first[i] != i) {
            i = m_first[i] = m_first[m_first[i]];
        }
        return i;
    }

    void Join(std::uint32_t a, std::uint32_t b)
    {
        a = Find(a);
        b = Find(b);
        m_first[std::max(a, b)] = std::min(a, b);
    }

    /// The groups, each in ascending order, ordered by their first image.
    std::vector<std::vector<std::uint32_t>> Groups()
    {
        std::vector<std::vector<std::uint32_t>> groups;
        std::vector<std::size_t> groupOf(m_first.size());
        for (std::uint32_t i = 0; i < m_first.size(); ++i) {
            const std::uint32_t first = Find(i);
            if (first == i) {
                groupOf[i] = groups.size();
                groups.emplace_back();
            }
            groups[groupOf[first]].push_back(i);
        }
        return groups;
    }

private:
    std::vector<std::uint32_t> m_first;
};

// An image named twice, or once through "./": its outputs meet whatever
// their names, as on a file system that ignores case.
void JoinSameInputs(const std::vector<CPcxImage>& images, CImageUnion& joined)
{
    std::multimap<std::size_t, std::uint32_t> firstsBySize;
    for (std::uint32_t i = 0; i < images.size(); ++i) {
        const CPcxImage& image = images[i];
        auto [begin, end] = firstsBySize.equal_range(image.Data().size());
        auto same = std::find_if(begin, end, [&](const auto& entry) {
            const CPcxImage& first = images[entry.second];
            return SameBytes(first, image) && SameFile(first, image);
        });
        if (same != end) {
            joined.Join(same->second, i);
        } else {
            firstsBySize.emplace(image.Data().size(), i);
        }
    }
}

/// A folder that outputs are written to, under the name the first image
/// gives it, with the images of each output stem there. Identity and stems
/// are case-folded where the system ignores case.
struct OutputFolder {
    std::string name;
    std::string identity;
    std::map<std::string, std::vector<std::uint32_t>> stems;
};

std::vector<OutputFolder> OutputFolders(const std::vector<CPcxImage>& images)
{
    std::vector<OutputFolder> folders;
    std::map<std::string, std::size_t> byName;
    for (std::uint32_t i = 0; i < images.size(); ++i) {
        // The stem is the output name of table 0 without "_0.pcx".
        const std::string output = images[i].OutputName(0);
        const std::string stem = output.substr(0, output.size() - std::strlen("_0.pcx"));
        const std::size_t cut = stem.find_last_of(kFolderSeparators);
        const std::size_t start = cut == std::string::npos ? 0 : cut + 1;
        const std::string name = stem.substr(0, start);
        const auto [at, added] = byName.emplace(CaseFoldedName(name), folders.size());
        if (added) {
            folders.push_back({name, CaseFoldedName(FolderIdentity(name)), {}});
        }
        folders[at->second].stems[CaseFoldedName(stem.substr(start))].push_back(i);
    }
    return folders;
}

std::string StemKey(const std::string& folderIdentity, const std::string& name)
{
    return folderIdentity + '\0' + name;
}

// The first image and the table whose output is `name` in `folder`:
// a stem of the folder, "_", a table number as the program writes it, and
// ".pcx".
std::optional<std::pair<std::uint32_t, std::uint32_t>> ParseOutputName(const OutputFolder& folder,
                                                                       const std::string& name,
                                                                       std::uint32_t tableCount)
{
    static const std::string kExtension = ".pcx";
    if (name.size() < kExtension.size() + 2 ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        return std::nullopt;
    }
    const std::size_t numberEnd = name.size() - kExtension.size();
    const std::size_t cut = name.rfind('_', numberEnd - 1);
    if (cut == std::string::npos || cut + 1 == numberEnd || (name[cut + 1] == '0' && cut + 2 != numberEnd) ||
        numberEnd - cut - 1 > 10) {
        return std::nullopt;
    }
    std::uint64_t table = 0;
    for (std::size_t at = cut + 1; at < numberEnd; ++at) {
        if (name[at] < '0' || name[at] > '9') {
            return std::nullopt;
        }
        table = table * 10 + static_cast<std::uint64_t>(name[at] - '0');
    }
    const auto stem = folder.stems.find(CaseFoldedName(name.substr(0, cut)));
    if (table >= tableCount || stem == folder.stems.end()) {
        return std::nullopt;
    }
    return std::make_pair(stem->second.front(), static_cast<std::uint32_t>(table));
}

}  // namespace

OutputGroups SameOutputGroups(const std::vector<CPcxImage>& images, std::uint32_t tableCount)
{
    CImageUnion joined(images.size());
    JoinSameInputs(images, joined);
    const std::vector<OutputFolder> folders = OutputFolders(images);
    // Images whose outputs share folder and stem write the same names.
    std::map<std::string, std::uint32_t> firstByStem;
    for (const OutputFolder& folder : folders) {
        for (const auto& [stem, users] : folder.stems) {
            const auto [first, added] = firstByStem.emplace(StemKey(folder.identity, stem), users.front());
            for (std::uint32_t i : users) {
                joined.Join(first->second, i);
            }
        }
    }
    // A link at an output name writes the file it leads to: that may be
    // another output, of any image and table, or the target of another link.
    bool acrossTables = false;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> linkedFiles;
    for (const OutputFolder& folder : folders) {
        const auto isOutput = [&](const std::string& name) {
            return ParseOutputName(folder, name, tableCount).has_value();
        };
        for (const FolderLink& link : LinksInFolder(folder.name, isOutput)) {
            const auto [i, j] = *ParseOutputName(folder, link.name, tableCount);
            const std::string target = StemKey(CaseFoldedName(link.targetFolder), CaseFoldedName(link.targetName));
            const auto [user, added] = linkedFiles.emplace(target, std::make_pair(i, j));
            acrossTables = acrossTables || (!added && user->second.second != j);
            joined.Join(user->second.first, i);
            for (const OutputFolder& targetFolder : folders) {
                if (targetFolder.identity != CaseFoldedName(link.targetFolder)) {
                    continue;
                }
                if (const auto output = ParseOutputName(targetFolder, link.targetName, tableCount)) {
                    acrossTables = acrossTables || output->second != j;
                    joined.Join(output->first, i);
                }
            }
        }
    }
    return {joined.Groups(), acrossTables};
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
