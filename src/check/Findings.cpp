/*
 * Collects findings in the order they are reported and sorts a copy when printing. The stored list
 * keeps its order, on which both the file ranks and the place of a note after its finding depend.
 */
#include "check/Findings.h"

#include <algorithm>
#include <map>

void CFindingList::Add(const std::string& file, std::uint64_t line, Severity severity, const std::string& text)
{
    m_findings.push_back({file, line, severity, text});
}

void CFindingList::Error(const std::string& file, std::uint64_t line, const std::string& text)
{
    Add(file, line, Severity::Error, text);
}

void CFindingList::Warning(const std::string& file, std::uint64_t line, const std::string& text)
{
    Add(file, line, Severity::Warning, text);
}

void CFindingList::Note(const std::string& file, std::uint64_t line, const std::string& text)
{
    Add(file, line, Severity::Note, text);
}

std::size_t CFindingList::Count(Severity severity) const
{
    return static_cast<std::size_t>(std::count_if(m_findings.begin(), m_findings.end(),
                                                  [severity](const Finding& f) { return f.severity == severity; }));
}

void CFindingList::Print(std::ostream& out) const
{
    std::map<std::string, std::size_t> fileRank;
    for (const Finding& finding : m_findings) {
        // The map's size is the next free rank, and emplace leaves a file that is already ranked
        // alone: files b, a, b give b rank 0 and a rank 1.
        fileRank.emplace(finding.file, fileRank.size());
    }
    std::vector<Finding> sorted = m_findings;
    std::stable_sort(sorted.begin(), sorted.end(), [&fileRank](const Finding& a, const Finding& b) {
        const std::size_t rankA = fileRank.at(a.file);
        const std::size_t rankB = fileRank.at(b.file);
        return rankA != rankB ? rankA < rankB : a.line < b.line;
    });
    for (const Finding& finding : sorted) {
        out << finding.file;
        if (finding.line != 0) {
            out << ':' << finding.line;
        }
        out << ": " << SeverityWord(finding.severity) << ": " << finding.text << '\n';
    }
}

const char* SeverityWord(Severity severity)
{
    switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
    }
    // Reached for a value outside the enumeration.
    return "note";
}
