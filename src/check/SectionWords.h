// The words of a section's value lists, each with the line it stands on, as
// the option classes split them.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "check/CheckedSection.h"

class CRemapJob;

/// One word of a key's value list and the line it stands on.
struct NumberedWord {
    std::uint64_t line = 0;
    std::string word;
};

/// Returns the words of every line of `keys` in the section, in file order.
std::vector<NumberedWord> WordsOfKeys(const CheckedSection& section, const std::set<std::string>& keys);

/// Returns, for each palette index that the "from" or "to" list (`key`) of a
/// [replace] section stands for, the word that names it: a number names one
/// index, a colour of `job` as many as it has. Undefined names stand for
/// none. For a completed option that no merge has enlarged, entry i belongs
/// to entry i of its list.
std::vector<NumberedWord> IndexWords(const CheckedSection& section, const std::string& key, const CRemapJob& job);
