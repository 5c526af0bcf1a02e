// What kind of line of the option file a line is. The option file reader
// sorts every line with this before it acts on it, and the option-file
// checker sorts lines the same way, so both agree by construction.
#pragma once

#include <string>

/// The kinds of option file lines, tested in this order.
enum class OptionLineKind {
    Empty,        ///< No character at all; a line of blanks is not empty.
    Comment,      ///< Zero or more spaces, then "#"; a tab before "#" is no comment.
    SectionHead,  ///< "[" first, "]" last and anything between.
    KeyValue,     ///< Every other line; the open section decides what it means.
};

/// Returns true iff `line` is a comment line: "#" after nothing but spaces.
bool IsComment(const std::string& line);

/// Returns true iff the whole line is a section head "[NAME]"; `name` is then
/// NAME, taken as it stands (it may itself hold brackets). `name` is left
/// unchanged when the line is no head.
bool MatchSectionHead(const std::string& line, std::string& name);

/// Returns the kind of `line` (without line end). For a section head,
/// `sectionName` becomes the text between the brackets, untrimmed.
OptionLineKind ClassifyOptionLine(const std::string& line, std::string& sectionName);
