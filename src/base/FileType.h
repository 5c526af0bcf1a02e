// What kind of file a path names, for the places that open files by name:
// the option file reader and the PCX reader.
#pragma once

#include <string>

/// Returns true iff `path` names a directory. A directory opens as an input
/// stream on this platform but holds no bytes, so the readers test for it
/// before reading. Any error of the query counts as "not a directory".
bool IsDirectory(const std::string& path);
