// A [merge] or [combine] section: joins replace options of earlier sections
// into the first one listed. "merge" joins them table by table, "combine"
// crosses them (table counts multiply). The first option keeps its name and
// place; the others are removed from the job and destroyed.
#pragma once

#include <string>
#include <vector>

#include "options/OptionObject.h"

/// The option object of a [merge] or [combine] section. It has no name and
/// makes no tables of its own.
class CMergeOption : public COptionObject {
public:
    CMergeOption() = default;
    ~CMergeOption() override = default;

    /// Tests that a list names at least two options, that every name is a
    /// listed replace option, that no source index is used twice within a
    /// list, and that each list keeps to one palette.
    bool Check(CRemapJob& job) override;
    /// Combines the combine list, then merges the merge list.
    /// REQUIRES: Check returned true.
    void Complete(CRemapJob& job) override;
    /// Keys "merge" and "combine"; names accumulate.
    void ParseLine(const std::string& line) override;
    /// The keys of this section, as ParseLine compares them.
    static const std::vector<OptionKey>& Keys();

private:
    bool ReceiverRemovedByCombine() const;

    std::vector<std::string> m_merge;
    std::vector<std::string> m_combine;
};

/// Returns true iff every name is a listed replace option (true when empty).
bool AllReplaceOptionsFound(const std::vector<std::string>& names, const CRemapJob& job);

/// Returns true iff some source index is used more than once by the found
/// options of the list: by two options, by one option twice, or by an option
/// named twice.
bool IndicesOverlap(const std::vector<std::string>& names, const CRemapJob& job);

/// Returns true iff the found options of the list use exactly one palette
/// kind (true when the list is empty, false when no name was found).
bool SamePaletteKind(const std::vector<std::string>& names, const CRemapJob& job);
