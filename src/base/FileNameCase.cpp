#include "base/FileNameCase.h"

#include "base/NativePath.h"

#ifdef _WIN32
#include <windows.h>

// The invariant locale's upper case, as the file systems of Windows compare
// names, rather than the user's locale's.
std::filesystem::path CaseFoldedPath(const std::filesystem::path& path)
{
    const std::wstring& text = path.native();
    if (text.empty()) {
        return path;
    }
    const int size = static_cast<int>(text.size());
    std::wstring upper(text.size(), L'\0');
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size, upper.data(), size, nullptr,
                        nullptr, 0) != size) {
        return path;
    }
    return std::filesystem::path(upper);
}

#else

std::filesystem::path CaseFoldedPath(const std::filesystem::path& path)
{
    return path;
}

#endif

std::string CaseFoldedName(const std::string& name)
{
    return NativeName(CaseFoldedPath(NativePath(name)));
}
