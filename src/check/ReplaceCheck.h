// The checks of a [replace] section that the program passes over in
// silence: a source index given twice with different targets, of which the
// later pair wins, and targets that are special colours of the table's
// palette. And the index counts behind the program's count message, which
// counts words.
#pragma once

#include <string>

#include "check/CheckedSection.h"
#include "check/Findings.h"

class CRemapJob;
class CReplaceOption;

/// Checks the accepted `option` of `section`, closed in the state `job`.
/// REQUIRES: `option` completed and enlarged by no merge.
void CheckAcceptedReplace(const std::string& file, const CheckedSection& section, const CReplaceOption& option,
                          const CRemapJob& job, CFindingList& findings);

/// Returns the note that explains the program's message "number of
/// replacement options does not fit!." in indices, for `option` before its
/// check, in the state `job`.
std::string IndexCountNote(const CReplaceOption& option, const CRemapJob& job);
