// The option file reader: the operations of CRemapJob that turn an option
// file into option objects. Each line is empty, a comment, a section head or
// a key/value line; a head closes the open section (check, complete, list)
// and opens the next.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/Console.h"
#include "app/RemapJob.h"
#include "options/OptionLine.h"
#include "options/SectionTable.h"

namespace {

// The number of dots a progress line may hold.
constexpr std::uint64_t kProgressWidth = 79;

// A directory opens as a stream on this platform but holds no lines.
bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Reads the whole stream into `text`. Returns false on a read error.
bool ReadWholeStream(std::istream& stream, std::string& text)
{
    char buffer[1 << 16];
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(stream.gcount()));
    }
    return !stream.bad();
}

}  // namespace

void CRemapJob::ReadOptionFile()
{
    std::ifstream file(m_optionFile);
    std::string text;
    if (!file.is_open() || IsDirectory(m_optionFile) || !ReadWholeStream(file, text)) {
        PrintError("File " + m_optionFile + " not found.");
        m_ok = false;
        return;
    }
    PrintLine("Parse optionfile");
    ReadOptionLines(text);
}

// Lines end at a line feed; a carriage return just before it belongs to the
// line end. The text always yields one line more than it has line feeds.
void CRemapJob::ReadOptionLines(const std::string& text)
{
    std::uint64_t lineCount = 1;
    for (char c : text) {
        lineCount += c == '\n' ? 1 : 0;
    }

    std::uint64_t linesRead = 0;
    std::uint64_t progress = 0;
    std::uint64_t dotsShown = 0;
    std::size_t start = 0;
    bool atEnd = false;
    while (!atEnd) {
        const std::size_t feed = text.find('\n', start);
        atEnd = feed == std::string::npos;
        std::size_t end = atEnd ? text.size() : feed;
        const std::size_t next = end + 1;
        if (!atEnd && end > start && text[end - 1] == '\r') {
            --end;
        }
        const std::string line = text.substr(start, end - start);
        start = next;
        ++linesRead;

        progress += kProgressWidth;
        if (lineCount <= kProgressWidth) {
            PrintText(".");
        } else if (progress / lineCount != dotsShown) {
            dotsShown = progress / lineCount;
            PrintText(".");
        }

        if (!ParseOptionLine(line)) {
            m_ok = false;
            EndLine();
            PrintError("Parsing error at line " + std::to_string(linesRead - 1));
            break;
        }
    }
    CloseSection();
    EndLine();
}

bool CRemapJob::ParseOptionLine(const std::string& line)
{
    std::string sectionName;
    switch (ClassifyOptionLine(line, sectionName)) {
    case OptionLineKind::Empty:
    case OptionLineKind::Comment:
        return true;
    case OptionLineKind::SectionHead:
        if (!CloseSection()) {
            return false;
        }
        OpenSection(sectionName);
        return true;
    case OptionLineKind::KeyValue:
        break;
    }
    // A key/value line outside any section has no object to go to.
    if (m_current) {
        m_current->ParseLine(line);
    }
    return true;
}

void CRemapJob::OpenSection(const std::string& name)
{
    std::unique_ptr<COptionObject> section = CreateSectionObject(name);
    if (section) {
        m_current = std::move(section);
    }
}

bool CRemapJob::CloseSection()
{
    if (!m_current) {
        return true;
    }
    std::unique_ptr<COptionObject> section = std::move(m_current);
    if (!section->Check(*this)) {
        return false;
    }
    section->Complete(*this);
    AppendOption(std::move(section));
    return true;
}
