/*
 * Resolves folder names and symbolic links to comparable texts, so that different names for one
 * place can be matched. LinksInFolder follows each wanted link by hand to its last target and
 * describes that target by IdentityOf its folder plus its own name. File system errors are taken
 * as codes and lead to a fallback or a skipped entry.
 */
#include "base/LinkedPaths.h"

#include <filesystem>
#include <system_error>

#include "base/NativePath.h"

namespace fs = std::filesystem;

namespace {

// As the system resolves a name: it gives up after 40 links.
constexpr int kMostLinks = 40;

std::string IdentityOf(const fs::path& folder)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(folder.empty() ? fs::path(".") : folder, error);
    // A canonical path is absolute, so it cannot begin with "?" and equal an unresolved name.
    return error ? "?" + NativeName(folder) : NativeName(canonical);
}

}  // namespace

std::string FolderIdentity(const std::string& folder)
{
    return IdentityOf(NativePath(folder));
}

std::vector<FolderLink> LinksInFolder(const std::string& folder,
                                      const std::function<bool(const std::string&)>& wanted)
{
    std::vector<FolderLink> links;
    std::error_code error;
    const fs::path root = folder.empty() ? fs::path(".") : NativePath(folder);
    for (fs::directory_iterator entries(root, error), end; !error && entries != end; entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        const std::string name = NativeName(entry.path().filename());
        std::error_code typeError;
        if (!wanted(name) || !entry.is_symlink(typeError)) {
            continue;
        }
        // A target that does not exist ends the chain: the write creates it.
        fs::path target = entry.path();
        int hops = 0;
        bool resolved = true;
        for (; hops < kMostLinks && fs::is_symlink(fs::symlink_status(target, typeError)); ++hops) {
            const fs::path next = fs::read_symlink(target, typeError);
            if (typeError) {
                resolved = false;
                break;
            }
            // A relative target counts from the folder of the link itself: "out/a" leading to
            // "../b" becomes "out/../b", whose folder IdentityOf resolves later.
            target = next.is_absolute() ? next : target.parent_path() / next;
        }
        // A loop of links runs until hops reaches 40 and is dropped here.
        if (resolved && hops < kMostLinks) {
            links.push_back({name, IdentityOf(target.parent_path()), NativeName(target.filename())});
        }
    }
    return links;
}
