// Finds the line of a section that causes each message of its check. The
// program checks a section only when it closes it, and prints its messages
// there; the checker checks fresh copies of the section made from the first
// lines only (with the program's own option classes) and gives each message
// to the line from which on it is always printed. A message that even the
// empty section prints, such as a missing key, belongs to the head.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/CheckedSection.h"

class CRemapJob;

/// One line that a section's check printed, and the line that causes it.
struct AttributedMessage {
    std::uint64_t line = 0;
    std::string text;  ///< As printed, "Error: " or "Warning: " included.
};

/// Returns the lines that the check of `section` prints against `job`, in the
/// order printed, each with the line of the option file that causes it.
/// REQUIRES: `section` is of a known section name; `job` is the state in
/// which the section is closed.
std::vector<AttributedMessage> AttributeCheckMessages(const CheckedSection& section, CRemapJob& job);

/// Returns the lines that checking a fresh object of the section, given its
/// first `lineCount` key/value lines, prints against `job`.
std::vector<std::string> CheckMessagesOfPrefix(const CheckedSection& section, std::size_t lineCount,
                                               CRemapJob& job);
