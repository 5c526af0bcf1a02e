// The findings of the option-file checker, printed in the form that editors
// and CI logs understand: "FILE:LINE: error: TEXT", "FILE:LINE: warning:
// TEXT" and "FILE:LINE: note: TEXT" (a note explains the finding before it).
// Findings without a line, such as those of an image, are "FILE: error: ...".
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

/// How serious a finding is. Errors are what the program itself reports as
/// "Error: "; warnings are what it accepts but most likely not as meant.
enum class Severity { Error, Warning, Note };

/// One finding: where, how serious, and what.
struct Finding {
    std::string file;
    std::uint64_t line = 0;  ///< 0 when the finding concerns no line.
    Severity severity = Severity::Warning;
    std::string text;
};

/// The findings of one run of the checker.
class CFindingList {
public:
    void Add(const std::string& file, std::uint64_t line, Severity severity, const std::string& text);
    void Error(const std::string& file, std::uint64_t line, const std::string& text);
    void Warning(const std::string& file, std::uint64_t line, const std::string& text);
    void Note(const std::string& file, std::uint64_t line, const std::string& text);

    /// Returns the number of findings of `severity`.
    std::size_t Count(Severity severity) const;
    /// Returns true iff there is an error or a warning.
    bool Any() const { return Count(Severity::Error) + Count(Severity::Warning) != 0; }

    /// Returns the findings in the order they were added.
    const std::vector<Finding>& All() const { return m_findings; }

    /// Prints the findings grouped by file, in the order the files first
    /// appeared, and by line within a file; a note stays after its finding.
    void Print(std::ostream& out) const;

private:
    std::vector<Finding> m_findings;
};

/// Returns "error", "warning" or "note".
const char* SeverityWord(Severity severity);
