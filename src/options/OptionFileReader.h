// The option file reader: the pieces that turn the text of an option file
// into option objects. Each line is empty, a comment, a section head or a
// key/value line; a head closes the open section (check, complete, list) and
// opens the next.
//
// The pieces here know nothing of the job. The reading passes themselves are
// operations of CRemapJob (ReadOptionFile, ReadOptionLines, ParseOptionLine,
// OpenSection, CloseSection), defined in OptionFileReader.cpp as thin glue
// over these pieces, because the sections they close find earlier ones
// through the job's lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class COptionObject;

// The comment test and the section-head match are in options/OptionLine.h,
// the section factory in options/SectionTable.h: the option-file checker
// sorts lines and opens sections with the same pieces.

/// Reads the whole file at `path` into `text`, as bytes, as the program reads
/// its option file. Returns false when the file cannot be opened or read (a
/// folder, for one).
bool ReadOptionFileBytes(const std::string& path, std::string& text);

/// Returns the number of lines of `text`: its line feeds plus one, so a text
/// that ends with a line feed has an empty last line, and the empty text one
/// line.
std::uint64_t CountOptionLines(const std::string& text);

/// Windows editors begin a UTF-8 text with this byte-order mark. It is no
/// part of the first line, whose head would not match with it.
inline const std::string kByteOrderMark = "\xEF\xBB\xBF";

/// Returns the length of the byte-order mark that `text` begins with: the
/// size of kByteOrderMark, or 0 when the text does not begin with one.
std::size_t ByteOrderMarkLength(const std::string& text);

/// Sets `line` to the line of `text` that begins at `start`, without its line
/// end: a line ends at a line feed, and a carriage return just before the
/// feed belongs to the line end. Returns where the next line begins, or
/// std::string::npos when this was the last line.
/// REQUIRES: `start` is 0, ByteOrderMarkLength(text), or a value returned by
/// an earlier call on `text`.
std::size_t CutOptionLine(const std::string& text, std::size_t start, std::string& line);

/// The progress dots of reading an option file: one per line when the file
/// has at most kProgressWidth lines, otherwise kProgressWidth dots spread
/// evenly over the lines.
class CProgressDots {
public:
    /// The number of dots a progress line may hold.
    static constexpr std::uint64_t kProgressWidth = 79;

    /// Dots for a file of `lineCount` lines (see CountOptionLines).
    explicit CProgressDots(std::uint64_t lineCount) : m_lineCount(lineCount) {}

    /// Counts one more line read. Returns true iff a dot is due for it.
    bool LineRead();

private:
    std::uint64_t m_lineCount;
    std::uint64_t m_progress = 0;
    std::uint64_t m_dotsShown = 0;
};
