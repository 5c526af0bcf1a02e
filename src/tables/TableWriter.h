// The table writer: turns a completed replace option into its remap tables,
// keeps each in the output stage for the image step, and writes each to the
// table file as a block of comment lines and one record line.
//
// Table file format, every line ended by CR LF, one block per table:
//   // Replace: NAME(K)      only for a named option; "(K)", K in uppercase
//                            hex, only when the option has several tables
//   // from : NAME NAME      the source display names, each followed by a space
//   // to :   NAME NAME      the display names of this table's targets
//   // replaces: 01 02       verbose only: source index texts
//   // with:     03 04       verbose only: this table's target index texts
//   -1 * 257 00 E0 E1 ...    the 256 entries, uppercase hex, each followed by a space
//   (empty line)
#pragma once

#include <cstdint>
#include <ostream>

class CReplaceOption;
class CRemapOutput;

/// Builds every table of `option`, appends each to the output stage's table
/// list and writes it to `stream`. Prints "Creating N table(s)." and a
/// progress line for every hundredth table of a large option.
/// REQUIRES: `option` completed.
void WriteReplaceTables(std::ostream& stream, const CReplaceOption& option, CRemapOutput& job);

/// Writes the comment lines of table `k` of `option` (which has `count`
/// tables), without a line end after the last.
void WriteTableComment(const CRemapOutput& job, std::uint32_t k, std::uint32_t count, std::ostream& stream,
                       const CReplaceOption& option);
