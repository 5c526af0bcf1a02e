/*
 * Sorts one line of the option file, given without its line end, by ruling out an empty line, a
 * comment and a section head in turn. Each pattern is compiled once, on first use, and a line the
 * regex library gives up on counts as not matching.
 */
#include "options/OptionLine.h"

#include <stdexcept>

#include <boost/regex.hpp>

namespace {

const char* const kCommentPattern = "^ *#(.*)";
const char* const kSectionPattern = "\\[(.*)\\]";

}  // namespace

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
        // The whole line must match, so a blank after the last bracket makes it no head. The group
        // is greedy: "[a]b]" gives the name "a]b".
        if (!boost::regex_match(line, match, pattern)) {
            return false;
        }
    } catch (const std::runtime_error&) {
        return false;
    }
    name = match[1].str();
    return true;
}

OptionLineKind ClassifyOptionLine(const std::string& line, std::string& sectionName)
{
    if (line.empty()) {
        return OptionLineKind::Empty;
    }
    if (IsComment(line)) {
        return OptionLineKind::Comment;
    }
    if (MatchSectionHead(line, sectionName)) {
        return OptionLineKind::SectionHead;
    }
    return OptionLineKind::KeyValue;
}
