// The option-file part of the checker. It reads an option file with the
// program's own reader operations and option classes, line by line, and
// records a finding, at the line concerned, for every message the program
// would print and for the slips it passes over in silence. Like the program,
// it reads no further than a section that fails its check at the head of
// the next one.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/RemapJob.h"
#include "check/CheckedSection.h"
#include "check/Findings.h"
#include "palette/PaletteKind.h"

/// The job state of the checker: a CRemapJob filled by the program's reader,
/// plus where each accepted section stands in the file.
class COptionFileCheck : public CRemapJob {
public:
    /// Where the section of a replace option stands, and the merge sections
    /// that enlarged it.
    struct Origin {
        std::uint64_t headLine = 0;
        std::vector<std::uint64_t> mergedAt;
    };

    /// `file` is the name used in findings; findings go to `findings`.
    COptionFileCheck(std::string file, CFindingList& findings);

    /// Reads the whole text of the option file.
    void Read(std::string text);

    /// Returns true iff the program would stop after reading the file: a
    /// section failed its check at the head of another section.
    bool StopsRun() const { return m_stopsRun; }
    /// Returns true iff the program cannot create the table file, and so
    /// writes no image either.
    bool TableFileFails() const { return m_tableFileFails; }
    /// Warns of every [color] and [replace] section without a palette line
    /// when another section, or an image of `dosImages` (the loaded images
    /// of the DOS palette), uses the DOS palette. Call after Read.
    void CheckAssumedPalettes(const std::vector<std::string>& dosImages);
    /// Returns where the section of `option` stands, or null for an option
    /// the checker did not list.
    const Origin* OriginOf(const CReplaceOption* option) const;
    const std::string& File() const { return m_file; }

private:
    void HandleHead(const NumberedLine& line, const std::string& name);
    void HandleKeyValue(const NumberedLine& line);
    void CloseCheckedSection(std::uint64_t closingLine, bool atEnd);
    std::uint64_t ReportCheckMessages();
    void NoteIgnoredColor(std::uint64_t line, const std::string& message);
    void NoteReferences();
    void NotePalette();
    void CheckSomeTable(const std::string& text);
    void NoteAccepted(const std::map<const CReplaceOption*, std::string>& replacesBefore);
    void NoteAcceptedReplace(CReplaceOption& option);
    void NoteAcceptedMerge(const std::map<const CReplaceOption*, std::string>& replacesBefore);
    void CheckTableCount(const CReplaceOption& option, std::uint64_t line);
    void ReportUnusedColors();
    void CheckTableFileName();
    /// The listed replace options and their names, while a merge section is open.
    std::map<const CReplaceOption*, std::string> ListedReplaces() const;

    std::string m_file;
    CFindingList& m_findings;
    CheckedSection m_section;
    bool m_stopsRun = false;
    bool m_tableFileFails = false;
    /// A [color] or [replace] section and the palette it works in.
    struct PaletteSection {
        std::string name;
        std::uint64_t headLine = 0;
        bool paletteGiven = false;
        PaletteKind kind = PaletteKind::Win;
    };
    std::vector<PaletteSection> m_paletteSections;
    std::unordered_map<const CReplaceOption*, Origin> m_origins;
    /// A replacement that a merge took away: the merge's head and the
    /// replacement that received it.
    struct Absorbed {
        std::uint64_t line = 0;
        std::string receiver;
    };
    std::map<std::string, Absorbed> m_absorbedAt;
    std::vector<std::pair<const CColorOption*, std::uint64_t>> m_colors;  ///< Accepted colours and their heads.
    std::set<const CColorOption*> m_usedColors;
    std::set<const CReplaceOption*> m_largeReported;
    std::uint64_t m_outputLine = 0;  ///< The line that names the table file.
    std::map<std::string, std::uint64_t> m_ignoredNames;  ///< Names given in ignored sections: their heads.
};
