// Where names lead once links are followed, for the image step, which must
// know which outputs land on one file: through a link at an output name,
// or through folder names that differ and reach one folder ("./", "sub/..",
// a linked folder).
#pragma once

#include <functional>
#include <string>
#include <vector>

/// Returns a text that is the same for two folder names iff they name the
/// same folder: its canonical path, links followed. A folder that cannot
/// be resolved (missing) gives its own name, marked so that it equals no
/// canonical path. "" is the current folder.
std::string FolderIdentity(const std::string& folder);

/// A symbolic link in a folder, and the file it finally leads to.
struct FolderLink {
    std::string name;          ///< the link's name in the folder
    std::string targetFolder;  ///< FolderIdentity of the target's folder
    std::string targetName;    ///< the target's name in that folder
};

/// Returns the symbolic links among the entries of `folder` ("" is the
/// current folder) whose names `wanted` accepts, each with the file it
/// leads to after every link on the way (the file need not exist). A
/// folder that cannot be read has none; a loop of links is left out.
std::vector<FolderLink> LinksInFolder(const std::string& folder,
                                      const std::function<bool(const std::string&)>& wanted);
