// The table writer: turns a completed replace option into its remap tables,
// writes each to the table file as a block of comment lines and one record
// line, and hands the tables back for the image step. It works on a stream
// and a verbose switch, so it needs no output stage; the output stage calls
// it through WriteReplaceTables (app/RemapOutput.h).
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
#include <vector>

#include "tables/RemapTable.h"

class CReplaceOption;

/// Builds every table of `option` and writes each to `stream`, with the
/// verbose comment lines when `verbose`. Appends the tables in build order to
/// `*tables`, or keeps none when `tables` is null; when the list must grow
/// it grows at least twofold, so that many small options do not move it each
/// time. Prints "Creating N table(s)." and a progress line for every
/// hundredth table of a large option.
/// REQUIRES: `option` completed.
void WriteOptionTables(std::ostream& stream, const CReplaceOption& option, bool verbose,
                       std::vector<CRemapTable>* tables);

/// Writes the comment lines of table `k` of `option` (which has `count`
/// tables), verbose ones when `verbose`, without a line end after the last.
void WriteTableComment(std::ostream& stream, const CReplaceOption& option, std::uint32_t k, std::uint32_t count,
                       bool verbose);
