#include "run/Wildcards.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "base/NativePath.h"

namespace fs = std::filesystem;

namespace {

bool SameCharacter(char a, char b, bool ignoreCase)
{
    if (!ignoreCase) {
        return a == b;
    }
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool HasWildcard(const std::string& text)
{
    return text.find_first_of("*?") != std::string::npos;
}

// The matching files of one folder, by name; nothing when it cannot be read.
std::vector<std::string> MatchingFiles(const fs::path& folder, const std::string& pattern, bool ignoreCase)
{
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string name = NativeName(entries->path().filename());
        if (entries->is_regular_file(error) && MatchesWildcard(pattern, name, ignoreCase)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Greedy matching with one point to go back to: the last "*" seen, which
// then takes one more character. Linear in the lengths for any pattern
// without recursion.
bool MatchesWildcard(const std::string& pattern, const std::string& name, bool ignoreCase)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string::npos;
    std::size_t starMatch = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starMatch = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameCharacter(pattern[p], name[n], ignoreCase))) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++starMatch;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& names, bool ignoreCase)
{
    std::vector<std::string> expanded;
    for (const std::string& name : names) {
        const fs::path path = NativePath(name);
        const std::string last = NativeName(path.filename());
        const std::vector<std::string> matches =
            HasWildcard(last) ? MatchingFiles(path.parent_path(), last, ignoreCase) : std::vector<std::string>();
        if (matches.empty()) {
            expanded.push_back(name);
            continue;
        }
        // The folder part is kept as typed, so that outputs and messages
        // name the files the way the user did.
        const std::string folder = name.substr(0, name.size() - last.size());
        for (const std::string& match : matches) {
            expanded.push_back(folder + match);
        }
    }
    return expanded;
}
