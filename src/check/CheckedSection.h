// What the option-file checker keeps about the section being read: its head,
// its key/value lines with their numbers, and the keys seen so far.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// One line of the option file and its number, counted from 1.
struct NumberedLine {
    std::uint64_t number = 0;
    std::string text;
};

/// The section being read. Before the first head it has no head (line 0).
struct CheckedSection {
    std::string name;            ///< The name between the brackets, as written.
    std::uint64_t headLine = 0;  ///< 0 before the first section head.
    bool known = false;          ///< The name is a section name: the reader made an object.
    std::vector<NumberedLine> keyLines;                ///< Its key/value lines, in file order.
    std::map<std::string, std::uint64_t> keyLastSeen;  ///< Line of the latest line of each key.
};
