#include "run/OutputFiles.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "base/FileNameCase.h"
#include "base/NativePath.h"

namespace fs = std::filesystem;

namespace {

// The path by which the system reaches `name`: absolute, with links of
// existing parts followed and "." and ".." resolved; the name itself when
// the system cannot tell. Case is folded where the system ignores it.
fs::path ReachedPath(const fs::path& path)
{
    std::error_code error;
    fs::path reached = fs::weakly_canonical(fs::absolute(path, error), error);
    return CaseFoldedPath(error ? path.lexically_normal() : reached);
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return fs::exists(status);
}

// Outputs of one image share a folder, so each folder is resolved once: a
// job of many tables writes thousands of files into one folder.
class CReachedPaths {
public:
    fs::path Of(const std::string& name)
    {
        const fs::path path = NativePath(name);
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(path, error))) {
            return ReachedPath(path);
        }
        const fs::path folder = path.parent_path();
        auto found = m_folders.find(folder);
        if (found == m_folders.end()) {
            found = m_folders.emplace(folder, ReachedPath(folder.empty() ? fs::path(".") : folder)).first;
        }
        return found->second / CaseFoldedPath(path.filename());
    }

private:
    std::map<fs::path, fs::path> m_folders;
};

/// What writes an output file first: an image (its name as given and the
/// file it is), or the table file (both empty).
struct Writer {
    std::string name;
    fs::path input;
};

}  // namespace

OutputFiles ListOutputs(const std::string& tableFile, const std::vector<CPcxImage>& images, std::uint64_t tableCount)
{
    OutputFiles outputs;
    outputs.tableFile = tableFile;
    outputs.images.reserve(images.size() * tableCount);
    for (const CPcxImage& image : images) {
        for (std::uint64_t j = 0; j < tableCount; ++j) {
            outputs.images.push_back(image.OutputName(static_cast<std::uint32_t>(j)));
        }
    }
    return outputs;
}

std::vector<OutputConflict> FindOutputConflicts(const OutputFiles& outputs, const std::vector<CPcxImage>& images,
                                                const std::vector<std::string>& inputs, bool force)
{
    CReachedPaths reached;
    std::map<fs::path, std::string> inputsByPath;
    for (const std::string& input : inputs) {
        inputsByPath.emplace(ReachedPath(NativePath(input)), input);
    }
    std::vector<fs::path> imageFiles;
    for (const CPcxImage& image : images) {
        imageFiles.push_back(ReachedPath(NativePath(image.Name())));
    }
    std::vector<OutputConflict> conflicts;
    std::map<fs::path, Writer> writers;
    const std::size_t perImage = images.empty() ? 0 : outputs.images.size() / images.size();
    for (std::size_t k = 0; k <= outputs.images.size(); ++k) {
        const bool isTable = k == 0;
        const std::string& name = isTable ? outputs.tableFile : outputs.images[k - 1];
        const fs::path path = reached.Of(name);
        const auto input = inputsByPath.find(path);
        if (input != inputsByPath.end()) {
            conflicts.push_back({name, "is the input " + input->second +
                                           "; tintbrook-run never writes over an input, even with -f"});
            continue;
        }
        const std::size_t i = isTable ? 0 : (k - 1) / perImage;
        const Writer writer = isTable ? Writer() : Writer{images[i].Name(), imageFiles[i]};
        const auto [earlier, first] = writers.emplace(path, writer);
        if (!first && earlier->second.input != writer.input) {
            const std::string& other = earlier->second.name;
            conflicts.push_back({name, std::string("is written twice, for ") +
                                           (other.empty() ? "the table file" : other) + " and for " + writer.name +
                                           "; the later would replace the earlier"});
            continue;
        }
        if (first && !force && Exists(NativePath(name))) {
            conflicts.push_back({name, "exists; -f (--force) replaces it"});
        }
    }
    return conflicts;
}
