#include "options/OptionFileReader.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "app/RemapJob.h"
#include "base/Console.h"
#include "options/OptionLine.h"
#include "options/OptionObject.h"
#include "options/SectionTable.h"

std::uint64_t CountOptionLines(const std::string& text)
{
    std::uint64_t lineCount = 1;
    for (char c : text) {
        lineCount += c == '\n' ? 1 : 0;
    }
    return lineCount;
}

std::size_t CutOptionLine(const std::string& text, std::size_t start, std::string& line)
{
    const std::size_t feed = text.find('\n', start);
    const bool atEnd = feed == std::string::npos;
    std::size_t end = atEnd ? text.size() : feed;
    const std::size_t next = atEnd ? std::string::npos : end + 1;
    if (!atEnd && end > start && text[end - 1] == '\r') {
        --end;
    }
    line.assign(text, start, end - start);
    return next;
}

bool CProgressDots::LineRead()
{
    m_progress += kProgressWidth;
    if (m_lineCount <= kProgressWidth) {
        return true;
    }
    if (m_progress / m_lineCount != m_dotsShown) {
        m_dotsShown = m_progress / m_lineCount;
        return true;
    }
    return false;
}

std::size_t ByteOrderMarkLength(const std::string& text)
{
    return text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

// As bytes: in text mode Windows would also end the file at its first
// Ctrl-Z. On Linux a folder opens and then fails to read. The read error is
// asked of the C stream, since not every C++ library sets badbit on a stream
// whose read failed.
bool ReadOptionFileBytes(const std::string& path, std::string& text)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    // The buffer is on the heap: some targets give a thread only 64 KB of stack.
    std::vector<char> buffer(std::size_t{1} << 16);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        text.append(buffer.data(), got);
    }
    return std::ferror(file.get()) == 0;
}

void CRemapJob::ReadOptionFile()
{
    std::string text;
    if (!ReadOptionFileBytes(m_optionFile, text)) {
        PrintError("File " + m_optionFile + " not found.");
        m_ok = false;
        return;
    }
    PrintLine("Parse optionfile");
    ReadOptionLines(text);
}

void CRemapJob::ReadOptionLines(const std::string& text)
{
    CProgressDots dots(CountOptionLines(text));
    std::uint64_t linesRead = 0;
    std::string line;
    std::size_t start = ByteOrderMarkLength(text);
    while (start != std::string::npos) {
        start = CutOptionLine(text, start, line);
        ++linesRead;
        if (dots.LineRead()) {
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
    std::unique_ptr<COptionObject> section = CreateSection(name);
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
