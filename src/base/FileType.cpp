#include "base/FileType.h"

#include <filesystem>

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}
