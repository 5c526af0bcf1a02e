// File names as keys for finding outputs that land on one file. The file
// systems of Windows ignore case, so "Truck_0.pcx" and "truck_0.pcx" are one
// file there and two elsewhere.
#pragma once

#include <filesystem>
#include <string>

/// Returns a path that is the same for two paths iff the system's file
/// names take them as one, spelling aside: on Windows `path` in upper case,
/// elsewhere `path` itself.
std::filesystem::path CaseFoldedPath(const std::filesystem::path& path);

/// CaseFoldedPath for a name as the program holds it (see NativePath.h).
std::string CaseFoldedName(const std::string& name);
