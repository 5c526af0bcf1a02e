// The option file reader: the operations of CRemapJob that turn an option
// file into option objects. Each line is empty, a comment, a section head or
// a key/value line; a head closes the open section (check, complete, list)
// and opens the next.

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>

#include <boost/regex.hpp>

#include "app/Console.h"
#include "app/RemapJob.h"
#include "options/ColorOption.h"
#include "options/GenericOption.h"
#include "options/MergeOption.h"
#include "options/ReplaceOption.h"

namespace {

const char* const kCommentPattern = "^ *#(.*)";
const char* const kSectionPattern = "\\[(.*)\\]";

// The number of dots a progress line may hold.
constexpr std::uint64_t kProgressWidth = 79;

bool IsComment(const std::string& line)
{
    static const boost::regex pattern(kCommentPattern);
    try {
        return boost::regex_search(line, pattern);
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool MatchSectionHead(const std::string& line, std::string& name)
{
    static const boost::regex pattern(kSectionPattern);
    boost::smatch match;
    try {
        if (!boost::regex_match(line, match, pattern)) {
            return false;
        }
    } catch (const std::runtime_error&) {
        return false;
    }
    name = match[1].str();
    return true;
}

std::unique_ptr<COptionObject> CreateSection(const std::string& name)
{
    if (name == "color") {
        return std::make_unique<CColorOption>();
    }
    if (name == "replace") {
        return std::make_unique<CReplaceOption>();
    }
    if (name == "merge" || name == "combine") {
        return std::make_unique<CMergeOption>();
    }
    if (name == "generic") {
        return std::make_unique<CGenericOption>();
    }
    return nullptr;
}

// Windows editors begin a UTF-8 text with this byte-order mark. It is no
// part of the first line, whose head would not match with it.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the whole file into `text`, as bytes: in text mode Windows would
// also end the file at its first Ctrl-Z. Returns false when the file cannot
// be opened or read; on Linux a folder opens and then fails to read. The
// read error is asked of the C stream, since not every C++ library sets
// badbit on a stream whose read failed.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, got);
    }
    return std::ferror(file.get()) == 0;
}

}  // namespace

void CRemapJob::ReadOptionFile()
{
    std::string text;
    if (!ReadWholeFile(m_optionFile, text)) {
        PrintError("File " + m_optionFile + " not found.");
        m_ok = false;
        return;
    }
    PrintLine("Parse optionfile");
    ReadOptionLines(text);
}

// Lines end at a line feed; a carriage return just before it belongs to the
// line end. The text always yields one line more than it has line feeds. A
// byte-order mark at the very start is skipped.
void CRemapJob::ReadOptionLines(const std::string& text)
{
    std::uint64_t lineCount = 1;
    for (char c : text) {
        lineCount += c == '\n' ? 1 : 0;
    }

    std::uint64_t linesRead = 0;
    std::uint64_t progress = 0;
    std::uint64_t dotsShown = 0;
    std::size_t start = text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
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
    if (line.empty() || IsComment(line)) {
        return true;
    }
    std::string sectionName;
    if (MatchSectionHead(line, sectionName)) {
        if (!CloseSection()) {
            return false;
        }
        OpenSection(sectionName);
        return true;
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
