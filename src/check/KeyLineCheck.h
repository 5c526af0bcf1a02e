// The checks of one key/value line of the option file: the slips that the
// program passes over in silence. A tab, a line that is no key/value line, a
// line outside any section, a key the section does not know, a key that
// replaces an earlier line of itself, and palette or verbose words that the
// section does not read.
#pragma once

#include <string>

#include "check/CheckedSection.h"
#include "check/Findings.h"

/// Checks `line`, a key/value line of `section` (the open section, or the
/// state before the first head), and records the key in `section`.
void CheckKeyValueLine(const std::string& file, CheckedSection& section, const NumberedLine& line,
                       CFindingList& findings);

/// Checks a section head's name: a name that is not exactly a section name
/// makes the reader ignore the section and all its lines.
void CheckSectionHead(const std::string& file, const CheckedSection& section, CFindingList& findings);
