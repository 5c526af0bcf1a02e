// A model of the replace and combine sections that the workloads use, kept
// apart from the program: it writes the option-file text of the sections and,
// on its own account, the table file the program must produce from them and
// the tables as bytes for the image checks and the Pillow job.
//
// Only the plain case is modelled: every token is a number or the name of a
// one-index colour, so each token is one index and one display name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/PaletteKind.h"

/// One token of a from or to list: as written, and the index it stands for.
struct Token {
    std::string text;
    std::uint32_t index = 0;
};

/// Returns a number token written in decimal, or in "0x" hexadecimal.
Token NumberToken(std::uint32_t index, bool hex = false);

/// One [replace] section.
struct ReplaceSection {
    std::string name;  ///< May be empty: then the section has no name line.
    PaletteKind kind = PaletteKind::Win;
    std::vector<Token> from;
    std::vector<std::vector<Token>> tables;  ///< Target tokens of each table, each as long as `from`.
};

/// The expected outputs of a run, filled section by section.
struct ExpectedTables {
    std::string tableFile;            ///< The table file's exact bytes.
    std::vector<std::uint8_t> bytes;  ///< Per table: kind byte (0 win, 1 dos), then 256 entries.
    std::uint32_t count = 0;
};

/// Returns the option-file lines of `section`, each ended by a line feed.
std::string ReplaceSectionText(const ReplaceSection& section);
/// Returns a [combine] section joining `names` as a cross product.
std::string CombineSectionText(const std::vector<std::string>& names);

/// Appends the tables of the replace option that remains after combining
/// `sections` in order (a single section: that option alone). The first section's
/// number changes slowest; the result has the first section's name and kind.
void AppendCombinedTables(const std::vector<ReplaceSection>& sections, ExpectedTables& expected);

/// Returns `value` in uppercase hexadecimal, at least `minDigits` digits.
std::string UpperHex(std::uint32_t value, int minDigits);
