// Wildcards in image names, for Windows, where the shell hands "*.pcx" to
// the program as it was typed. A name whose last part holds "*" or "?" is
// replaced by the files of its folder that match, in name order; a name
// that matches nothing stays as it is, so that the check names it as a file
// that cannot be opened. Folder parts are taken literally.
#pragma once

#include <string>
#include <vector>

/// Returns true iff `name` matches `pattern`, in which "*" stands for any
/// run of characters and "?" for any one; letters compare without case
/// when `ignoreCase` (as Windows compares file names), ASCII only.
bool MatchesWildcard(const std::string& pattern, const std::string& name, bool ignoreCase);

/// Returns `names` with every wildcard name expanded (see above).
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& names, bool ignoreCase);
