// File names as the program holds them, narrow strings from the command line
// and the option file, turned into std::filesystem paths and back. The C
// library's fopen takes a narrow name in the system's own encoding: bytes
// on POSIX systems, and on Windows the process's ANSI code page, which the
// programs' manifest sets to UTF-8. A std::filesystem::path made straight
// from a narrow string reads it otherwise on Windows, so every path query
// on a file that is also opened by name goes through here.
#pragma once

#include <filesystem>
#include <string>

/// Returns the path of the file that fopen opens for `name`.
std::filesystem::path NativePath(const std::string& name);

/// Returns the narrow name of `path`, the inverse of NativePath.
std::string NativeName(const std::filesystem::path& path);

/// Returns where the file `name` goes with the output folder `folder`: a
/// relative name inside the folder, an absolute one where it names; with no
/// folder, `name` itself.
std::string NameInFolder(const std::string& folder, const std::string& name);
