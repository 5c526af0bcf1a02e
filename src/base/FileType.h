// What kind of file a path names, for the places that open files by name
// through a stream: the PCX reader. (The option file reader reads through a
// C stream, whose read of a directory fails on its own.)
#pragma once

#include <string>

/// Returns true iff `path` names a directory. A directory opens as an input
/// stream on this platform but holds no bytes, so the PCX reader tests for
/// it before reading. Any error of the query counts as "not a directory".
bool IsDirectory(const std::string& path);
