/*
 * Converts names through UTF-16 on Windows and hands the bytes over unchanged elsewhere. Each
 * Windows conversion calls the system twice, first to learn the length and then to fill a string
 * of that length. NameInFolder joins as paths and converts back.
 */
#include "base/NativePath.h"

#ifdef _WIN32
#include <windows.h>

std::filesystem::path NativePath(const std::string& name)
{
    // The system call treats a length of zero as an error, so an empty name is answered first.
    if (name.empty()) {
        return {};
    }
    const int size = static_cast<int>(name.size());
    const int wide = ::MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, name.data(), size, text.data(), wide);
    return std::filesystem::path(text);
}

std::string NativeName(const std::filesystem::path& path)
{
    const std::wstring& text = path.native();
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int narrow = ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string name(static_cast<std::size_t>(narrow), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, name.data(), narrow, nullptr, nullptr);
    return name;
}

#else

std::filesystem::path NativePath(const std::string& name)
{
    return std::filesystem::path(name);
}

std::string NativeName(const std::filesystem::path& path)
{
    return path.native();
}

#endif

std::string NameInFolder(const std::string& folder, const std::string& name)
{
    const std::filesystem::path path = NativePath(name);
    // On Windows "C:a.pcx" has a root name without being absolute, so is_absolute alone would miss
    // it.
    if (folder.empty() || path.is_absolute() || path.has_root_path()) {
        return name;
    }
    return NativeName(NativePath(folder) / path);
}
