/*
 * Replays an option file through the inherited reader operations and turns what happens into
 * findings. Read splits the text into numbered lines and hands them to HandleHead and
 * HandleKeyValue; a head first closes the section above it, and the end of the text closes the
 * last one. CloseCheckedSection gathers messages, references and the palette while the section is
 * still open, then lets CloseSection give the verdict. Accepted options are recorded by address,
 * for later sections and for the checks that end Read. A section refused at a following head sets
 * m_stopsRun, which ends the reading.
 */
#include "check/OptionFileCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/ConsoleCapture.h"
#include "base/NativePath.h"
#include "check/KeyLineCheck.h"
#include "check/MessageAttribution.h"
#include "check/ReplaceCheck.h"
#include "check/SectionWords.h"
#include "check/TableFileSize.h"
#include "check/TextEncoding.h"
#include "options/ColorOption.h"
#include "options/GenericOption.h"
#include "options/MergeOption.h"
#include "options/OptionFileReader.h"
#include "options/OptionLine.h"
#include "options/ReplaceOption.h"
#include "options/SectionTable.h"
#include "options/ValueSyntax.h"

namespace {

// Both prefixes must match the start of a printed line exactly, space included, since
// ReportCheckMessages sorts messages by them and cuts them off by length.
const char* const kErrorPrefix = "Error: ";
const char* const kWarningPrefix = "Warning: ";

// A combine that makes more tables than this gets a warning with its size.
constexpr std::uint32_t kManyTables = 10000;

// The option file's lines: they end at a line feed, and a carriage return
// just before it belongs to the line end, as the reader has it.
std::vector<NumberedLine> SplitNumberedLines(const std::string& text)
{
    std::vector<NumberedLine> lines;
    std::size_t start = 0;
    for (std::uint64_t number = 1;; ++number) {
        const std::size_t feed = text.find('\n', start);
        std::size_t end = feed == std::string::npos ? text.size() : feed;
        if (feed != std::string::npos && end > start && text[end - 1] == '\r') {
            --end;
        }
        lines.push_back({number, text.substr(start, end - start)});
        if (feed == std::string::npos) {
            return lines;
        }
        start = feed + 1;
    }
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The lists of a merge section, combine first as the merge handles them;
// the first name of each list receives the others.
std::vector<std::vector<std::string>> MergeLists(const CheckedSection& section)
{
    std::vector<std::vector<std::string>> lists;
    for (const char* key : {"combine", "merge"}) {
        std::vector<std::string> names;
        for (const NumberedWord& word : WordsOfKeys(section, {key})) {
            names.push_back(word.word);
        }
        // A key without words gives no list, so NoteAcceptedMerge can take front() and begin() + 1
        // of each list without a test.
        if (!names.empty()) {
            lists.push_back(names);
        }
    }
    return lists;
}

bool IsMergeSection(const CheckedSection& section)
{
    return section.name == "merge" || section.name == "combine";
}

}  // namespace

// Only a reference to `findings` is kept, so that list must outlive this object.
COptionFileCheck::COptionFileCheck(std::string file, CFindingList& findings)
    : m_file(std::move(file)), m_findings(findings)
{
}

// The pointer returned lasts until a merge takes the option away and erases its entry; entries
// added later do not move it.
const COptionFileCheck::Origin* COptionFileCheck::OriginOf(const CReplaceOption* option) const
{
    const auto found = m_origins.find(option);
    return found == m_origins.end() ? nullptr : &found->second;
}

void COptionFileCheck::Read(std::string text)
{
    const std::string encoding = WideEncodingOf(text);
    // A wide encoding ends the check at once: this one finding already tells of the empty table
    // file, so CheckSomeTable is not run as well.
    if (!encoding.empty()) {
        m_findings.Error(m_file, 1,
                         "the file is saved in " + encoding +
                             ": the program reads it byte by byte, finds no section head in it, makes no table "
                             "and writes an empty " + kDefaultTableFile + " and no image; save it as UTF-8");
        return;
    }
    if (ByteOrderMarkLength(text) != 0) {
        m_findings.Note(m_file, 1, "the file starts with a UTF-8 byte-order mark, which the program skips");
        text.erase(0, ByteOrderMarkLength(text));
    }
    const std::vector<NumberedLine> lines = SplitNumberedLines(text);
    for (const NumberedLine& line : lines) {
        std::string sectionName;
        switch (ClassifyOptionLine(line.text, sectionName)) {
        case OptionLineKind::Empty:
        case OptionLineKind::Comment:
            break;
        case OptionLineKind::SectionHead:
            HandleHead(line, sectionName);
            break;
        case OptionLineKind::KeyValue:
            HandleKeyValue(line);
            break;
        }
        // The program reads no further, so nothing below is looked at.
        if (m_stopsRun) {
            return;
        }
    }
    // Reached only if no head stopped the run. The last section is closed first, because it may
    // still use a colour or make the only table, and the three checks below must see that.
    CloseCheckedSection(lines.back().number, true);
    ReportUnusedColors();
    CheckTableFileName();
    CheckSomeTable(text);
}

// A file that makes no table still gets an empty table file, and no image
// gets an output.
void COptionFileCheck::CheckSomeTable(const std::string& text)
{
    for (const auto& option : m_options) {
        if (dynamic_cast<const CReplaceOption*>(option.get()) != nullptr) {
            return;
        }
    }
    const CGenericOption* generic = FindGenericOption();
    const std::string tableFile = generic ? generic->GetOutput() : kDefaultTableFile;
    const std::string consequence =
        ", so the program writes an empty table file " + tableFile + " and no image";
    // `text` comes here without its byte-order mark, so a file that holds nothing but the mark
    // counts as empty too.
    if (text.empty()) {
        m_findings.Warning(m_file, 1, "the file is empty" + consequence);
    } else {
        m_findings.Warning(m_file, 0, "no [replace] section makes a table" + consequence);
    }
}

void COptionFileCheck::CheckAssumedPalettes(const std::vector<std::string>& dosImages)
{
    std::string dosUser;
    for (const PaletteSection& section : m_paletteSections) {
        if (section.kind == PaletteKind::Dos) {
            dosUser = "the [" + section.name + "] section at line " + std::to_string(section.headLine);
            break;
        }
    }
    // An image is named only when no section uses the dos palette; with neither, there is nothing
    // to contrast the assumed palette with.
    if (dosUser.empty() && !dosImages.empty()) {
        dosUser = dosImages.front();
    }
    if (dosUser.empty()) {
        return;
    }
    for (const PaletteSection& section : m_paletteSections) {
        if (!section.paletteGiven) {
            m_findings.Warning(m_file, section.headLine,
                               "this [" + section.name +
                                   "] section has no palette line, so the program assumes the win palette, "
                                   "while " + dosUser +
                                   " uses the dos palette; write \"palette = dos\", or \"palette = win\" if "
                                   "that is meant");
        }
    }
}

// The program reports a table file it cannot create only after reading
// everything; a missing folder or a folder of that name are known now.
void COptionFileCheck::CheckTableFileName()
{
    const CGenericOption* generic = FindGenericOption();
    // Without a generic option the default table file name applies, and that name is not tested
    // here.
    if (generic == nullptr) {
        return;
    }
    const std::filesystem::path path = NativePath(generic->GetOutput());
    std::error_code error;
    const std::filesystem::path folder = path.parent_path();
    std::string problem;
    // The overloads with an error code return false on a failure instead of throwing. An empty
    // parent path means the current folder and is not tested: "out.txt" passes, while
    // "sub/out.txt" needs a folder "sub".
    if (std::filesystem::is_directory(path, error)) {
        problem = "it is a folder";
    } else if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        problem = "there is no folder " + NativeName(folder);
    }
    if (!problem.empty()) {
        m_tableFileFails = true;
        m_findings.Error(m_file, m_outputLine,
                         "the table file " + generic->GetOutput() + " cannot be created: " + problem +
                             " (the program prints \"Error: Cannot open output file " + generic->GetOutput() +
                             "!\" and writes no image)");
    }
}

void COptionFileCheck::HandleHead(const NumberedLine& line, const std::string& name)
{
    // The close works on m_section as the section above filled it, so it must come before the
    // reset below. If it stops the run, the new section is not opened at all.
    CloseCheckedSection(line.number, false);
    if (m_stopsRun) {
        return;
    }
    m_section = CheckedSection();
    m_section.name = name;
    m_section.headLine = line.number;
    m_section.known = SectionKeys(name) != nullptr;
    CheckSectionHead(m_file, m_section, m_findings);
    OpenSection(name);
}

void COptionFileCheck::HandleKeyValue(const NumberedLine& line)
{
    CheckKeyValueLine(m_file, m_section, line, m_findings);
    const std::optional<KeyValue> keyValue = MatchKeyValueLine(line.text);
    // headLine is 0 until the first head, so a name given above all heads is not recorded. If two
    // ignored sections give the same name, the later head replaces the earlier one.
    if (!m_section.known && m_section.headLine != 0 && keyValue && keyValue->key == "name") {
        m_ignoredNames[keyValue->value] = m_section.headLine;
    }
    // AttributeCheckMessages rebuilds the section from keyLines and requires a known section name,
    // so lines of an unknown section are not collected. The reader below gets the line in either
    // case.
    if (m_section.known) {
        m_section.keyLines.push_back(line);
    }
    ParseOptionLine(line.text);
}

// Unlike the reader, which stops at a failed check, the checker opens the
// next section all the same and reads on.
void COptionFileCheck::CloseCheckedSection(std::uint64_t closingLine, bool atEnd)
{
    if (!m_current) {
        return;
    }
    // These four steps need the state before the close. Messages are worked out against the job as
    // it is now, and a merge takes options away, after which their names could no longer be looked
    // up or copied.
    const std::uint64_t lastMessageLine = ReportCheckMessages();
    NoteReferences();
    NotePalette();
    const std::map<const CReplaceOption*, std::string> replacesBefore = ListedReplaces();
    bool accepted = false;
    {
        // The messages have been reported with their lines already, so what the real close prints
        // is captured and dropped. The block ends the capture right after the verdict.
        CConsoleCapture console;
        accepted = CloseSection();
    }
    if (accepted) {
        NoteAccepted(replacesBefore);
    } else if (atEnd) {
        m_findings.Note(m_file, lastMessageLine,
                        "this last section fails its check, so the program drops it and goes on without it");
    } else {
        m_stopsRun = true;
        m_findings.Error(m_file, closingLine,
                         "the section above fails its check, so the program stops reading here "
                         "(\"Error: Parsing error at line " +
                             std::to_string(closingLine - 1) +
                             "\"), writes no file and reads no line below it; the checker stops here too");
    }
}

// Returns the line of the last message, or the head's line.
std::uint64_t COptionFileCheck::ReportCheckMessages()
{
    // Starting at the head covers a section without messages. The maximum is taken because
    // messages come in the order printed, which need not be the order of their lines.
    std::uint64_t lastLine = m_section.headLine;
    for (const AttributedMessage& message : AttributeCheckMessages(m_section, *this)) {
        lastLine = std::max(lastLine, message.line);
        if (StartsWith(message.text, kErrorPrefix)) {
            const std::string text = message.text.substr(std::string(kErrorPrefix).size());
            m_findings.Error(m_file, message.line, text);
            // The text goes on without its prefix, as NoteIgnoredColor expects "color " at the
            // very start.
            NoteIgnoredColor(message.line, text);
        } else if (StartsWith(message.text, kWarningPrefix)) {
            m_findings.Warning(m_file, message.line, message.text.substr(std::string(kWarningPrefix).size()));
        } else {
            m_findings.Note(m_file, message.line, message.text);
            // The printed counts are explained by a second note at the same line. It is built here
            // because the replace option is still open in m_current and its lists can be counted.
            if (StartsWith(message.text, "Number of From colors: ")) {
                if (const auto* replace = dynamic_cast<const CReplaceOption*>(m_current.get())) {
                    m_findings.Note(m_file, message.line, IndexCountNote(*replace, *this));
                }
            }
        }
    }
    return lastLine;
}

// "color X not found." when X is named in a section whose head the reader
// did not know: the slip is that head, not this line.
void COptionFileCheck::NoteIgnoredColor(std::uint64_t line, const std::string& message)
{
    const std::string prefix = "color ";
    const std::string suffix = " not found.";
    // The size test comes first, so that prefix and suffix cannot overlap and the unsigned
    // subtraction below cannot wrap. "color Roof not found." has 21 characters; less 6 and 11,
    // that leaves the 4 of "Roof".
    if (message.size() < prefix.size() + suffix.size() || !StartsWith(message, prefix) ||
        message.compare(message.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return;
    }
    const std::string name = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
    const auto ignored = m_ignoredNames.find(name);
    if (ignored != m_ignoredNames.end()) {
        m_findings.Note(m_file, line,
                        "\"" + ignored->first + "\" is named in the section at line " +
                            std::to_string(ignored->second) + ", whose head the program does not know");
    }
}

// What the section names, looked up in the state in which it is closed:
// the colours a replacement uses, and replacements that a merge took away.
void COptionFileCheck::NoteReferences()
{
    if (m_section.name == "replace") {
        for (const NumberedWord& word : WordsOfKeys(m_section, {"from", "to"})) {
            // Colours are marked before the verdict, so a last section that is then refused still
            // spares its colours the warning of ReportUnusedColors.
            if (const CColorOption* color = FindColorOption(word.word)) {
                m_usedColors.insert(color);
            }
        }
    } else if (IsMergeSection(m_section)) {
        for (const NumberedWord& word : WordsOfKeys(m_section, {"merge", "combine"})) {
            const auto absorbed = m_absorbedAt.find(word.word);
            // A name counts as gone only if no listed replacement bears it now; a later section
            // may have given it to a new one.
            if (absorbed != m_absorbedAt.end() && FindReplaceOption(word.word) == nullptr) {
                m_findings.Note(m_file, word.line,
                                "\"" + word.word + "\" was merged into \"" + absorbed->second.receiver +
                                    "\" by the section at line " + std::to_string(absorbed->second.line) +
                                    " and is gone; name \"" + absorbed->second.receiver + "\" instead");
            }
        }
    }
}

std::map<const CReplaceOption*, std::string> COptionFileCheck::ListedReplaces() const
{
    std::map<const CReplaceOption*, std::string> replaces;
    // The map stays empty for other sections, as only merges take replacements away. Names are
    // copied, because they are needed after the options are destroyed.
    if (IsMergeSection(m_section)) {
        for (const auto& option : m_options) {
            if (const auto* replace = dynamic_cast<const CReplaceOption*>(option.get())) {
                replaces.emplace(replace, replace->GetName());
            }
        }
    }
    return replaces;
}

void COptionFileCheck::NoteAccepted(const std::map<const CReplaceOption*, std::string>& replacesBefore)
{
    // Relies on CloseSection having put the accepted object at the back of m_options; the object's
    // type then picks the records to update.
    COptionObject* listed = m_options.back().get();
    if (auto* replace = dynamic_cast<CReplaceOption*>(listed)) {
        NoteAcceptedReplace(*replace);
    } else if (const auto* color = dynamic_cast<const CColorOption*>(listed)) {
        m_colors.emplace_back(color, m_section.headLine);
    } else if (dynamic_cast<const CMergeOption*>(listed) != nullptr) {
        NoteAcceptedMerge(replacesBefore);
    } else if (dynamic_cast<const CGenericOption*>(listed) != nullptr) {
        // Without an output line the head stands in for it. A later generic section overwrites the
        // line, and CheckTableFileName reports its error there.
        const auto output = m_section.keyLastSeen.find("output");
        m_outputLine = output == m_section.keyLastSeen.end() ? m_section.headLine : output->second;
    }
}

// Which palette a [color] or [replace] section works in, and whether a line
// chose it, taken before the close.
void COptionFileCheck::NotePalette()
{
    // The entry is added whatever the verdict will be, so a refused section can still be named, or
    // warned about, in CheckAssumedPalettes.
    PaletteSection section{m_section.name, m_section.headLine, m_section.keyLastSeen.count("palette") != 0};
    if (const auto* color = dynamic_cast<const CColorOption*>(m_current.get())) {
        section.kind = color->GetPaletteKind();
    } else if (const auto* replace = dynamic_cast<const CReplaceOption*>(m_current.get())) {
        section.kind = replace->GetPaletteKind();
    } else {
        return;
    }
    m_paletteSections.push_back(section);
}

void COptionFileCheck::NoteAcceptedReplace(CReplaceOption& option)
{
    CheckAcceptedReplace(m_file, m_section, option, *this, m_findings);
    m_origins[&option].headLine = m_section.headLine;
    const std::string name = option.GetName();
    // The name is in use again, so the merge that took away its earlier bearer no longer explains
    // anything.
    m_absorbedAt.erase(name);
    // The lookup gives the option that merges will find. If that is another one, its head line is
    // in m_origins, since each accepted replacement gets its entry there. Replacements without a
    // name are left out, as they cannot be confused by name.
    const CReplaceOption* first = FindReplaceOption(name);
    if (!name.empty() && first != &option) {
        m_findings.Warning(m_file, m_section.headLine,
                           "another replacement is already named \"" + name + "\" (line " +
                               std::to_string(m_origins[first].headLine) +
                               "); [merge] and [combine] sections only ever find that one");
    }
    CheckTableCount(option, m_section.headLine);
}

void COptionFileCheck::NoteAcceptedMerge(const std::map<const CReplaceOption*, std::string>& replacesBefore)
{
    // The absorbed options are destroyed: only their names are left.
    const std::map<const CReplaceOption*, std::string> replacesAfter = ListedReplaces();
    const std::vector<std::vector<std::string>> lists = MergeLists(m_section);
    for (const auto& [replace, name] : replacesBefore) {
        // An option that is missing after the close was absorbed. With A, B and C before, "merge =
        // A, B" leaves A and C: B loses its origin, and m_absorbedAt["B"] gets this head's line
        // and "A". The pointer is only compared, not followed.
        if (replacesAfter.count(replace) != 0) {
            continue;
        }
        // The entry must go, because a later option may be created at the same address.
        m_origins.erase(replace);
        for (const std::vector<std::string>& list : lists) {
            // The search skips the first name, which is the receiver and not an absorbed one.
            if (std::find(list.begin() + 1, list.end(), name) != list.end()) {
                m_absorbedAt[name] = {m_section.headLine, list.front()};
                break;
            }
        }
    }
    for (const std::vector<std::string>& list : lists) {
        if (CReplaceOption* receiver = FindReplaceOption(list.front())) {
            std::vector<std::uint64_t>& mergedAt = m_origins[receiver].mergedAt;
            // A section with both a combine and a merge list may name the same receiver twice, yet
            // its head is recorded once. Comparing with the last entry is enough, as heads come in
            // rising order.
            if (mergedAt.empty() || mergedAt.back() != m_section.headLine) {
                mergedAt.push_back(m_section.headLine);
            }
            CheckTableCount(*receiver, m_section.headLine);
        }
    }
}

void COptionFileCheck::CheckTableCount(const CReplaceOption& option, std::uint64_t line)
{
    const std::uint32_t count = option.GetTableCount();
    // The insert runs only for a count above the limit, so an option that is small now can still
    // be reported after a later merge, and one already reported is not reported again. 10000
    // tables pass; 10001 get the warning.
    if (count <= kManyTables || !m_largeReported.insert(&option).second) {
        return;
    }
    const CGenericOption* generic = FindGenericOption();
    // Without a generic option the estimate is made as not verbose. The division gives decimal
    // megabytes: 2540000 bytes are shown as 2.5.
    const double megabytes = EstimateTableFileBytes(option, generic != nullptr && generic->IsVerbose()) / 1e6;
    char size[32];
    std::snprintf(size, sizeof size, "%.1f", megabytes);
    m_findings.Warning(m_file, line,
                       "this makes " + std::to_string(count) + " tables of \"" + option.GetName() +
                           "\": their part of the table file is about " + size +
                           " MB, and every image named gets " + std::to_string(count) + " output images");
}

void COptionFileCheck::ReportUnusedColors()
{
    for (const auto& [color, line] : m_colors) {
        // Colours are compared by address and not by name, so of two colours with one name only
        // the one that the lookup returned counts as used.
        if (m_usedColors.count(color) == 0) {
            m_findings.Warning(m_file, line,
                               "color \"" + color->GetName() + "\" is defined but no [replace] section uses it");
        }
    }
}
