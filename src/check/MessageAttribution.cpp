#include "check/MessageAttribution.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "base/ConsoleCapture.h"
#include "options/SectionTable.h"

namespace {

// Beyond this many key/value lines, a section's messages are given to its
// head: each shorter copy is checked once, so the cost grows with the square.
constexpr std::size_t kMostAttributedLines = 400;

std::vector<std::string> SplitOutputLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::map<std::string, std::size_t> CountLines(const std::vector<std::string>& lines)
{
    std::map<std::string, std::size_t> counts;
    for (const std::string& line : lines) {
        ++counts[line];
    }
    return counts;
}

}  // namespace

std::vector<std::string> CheckMessagesOfPrefix(const CheckedSection& section, std::size_t lineCount,
                                               CRemapJob& job)
{
    std::unique_ptr<COptionObject> option = CreateSection(section.name);
    for (std::size_t i = 0; i < lineCount; ++i) {
        option->ParseLine(section.keyLines[i].text);
    }
    CConsoleCapture console;
    option->Check(job);
    return SplitOutputLines(console.Text());
}

// The k-th copy of a message belongs to the first line from which on every
// longer copy of the section prints it at least k times.
std::vector<AttributedMessage> AttributeCheckMessages(const CheckedSection& section, CRemapJob& job)
{
    const std::size_t lineCount = section.keyLines.size();
    const std::vector<std::string> final = CheckMessagesOfPrefix(section, lineCount, job);
    std::vector<AttributedMessage> messages;
    if (final.empty()) {
        return messages;
    }
    // firstLine[text][k - 1]: the number of lines of the shortest copy from
    // which on the text is printed at least k times.
    std::map<std::string, std::vector<std::size_t>> firstLine;
    std::map<std::string, std::size_t> leastCount = CountLines(final);
    for (const auto& [text, count] : leastCount) {
        firstLine[text].assign(count, lineCount);
    }
    if (lineCount <= kMostAttributedLines) {
        for (std::size_t prefix = lineCount + 1; prefix-- > 0;) {
            const std::map<std::string, std::size_t> counts = CountLines(CheckMessagesOfPrefix(section, prefix, job));
            for (auto& [text, least] : leastCount) {
                const auto found = counts.find(text);
                least = std::min(least, found == counts.end() ? std::size_t{0} : found->second);
                for (std::size_t k = 0; k < least; ++k) {
                    firstLine[text][k] = prefix;
                }
            }
        }
    } else {
        for (auto& [text, lines] : firstLine) {
            std::fill(lines.begin(), lines.end(), 0);
        }
    }
    std::map<std::string, std::size_t> seen;
    for (const std::string& text : final) {
        const std::size_t prefix = firstLine[text][seen[text]++];
        const std::uint64_t line = prefix == 0 ? section.headLine : section.keyLines[prefix - 1].number;
        messages.push_back({line, text});
    }
    return messages;
}
