/*
 * Asks the file system whether a name is a directory, with a failed query giving false instead of
 * an exception.
 */
#include "base/FileType.h"

#include <filesystem>

#include "base/NativePath.h"

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(NativePath(path), error);
}
