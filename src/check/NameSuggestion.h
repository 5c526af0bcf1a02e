// Suggestions for misspelt names: "palete" is most likely "palette".
#pragma once

#include <string>
#include <vector>

/// Returns the name of `names` closest to `word` (compared in lower case)
/// when it differs by at most two letters, or the empty text.
std::string ClosestName(const std::string& word, const std::vector<std::string>& names);

/// Returns the names joined by ", ".
std::string JoinNames(const std::vector<std::string>& names);
