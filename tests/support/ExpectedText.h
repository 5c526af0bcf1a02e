// Builders of option file sections and of the expected console and
// table-file text, so that cases state only what differs between them.
#pragma once

#include <map>
#include <string>

/// `count` progress dots.
std::string Dots(int count);

/// The dots the reader prints for a whole option file of `text`: one per
/// line up to 79 lines, else 79. Lines are the line feeds plus one.
std::string DotsFor(const std::string& text);

/// What a clean read of `text` prints: "Parse optionfile", the dots, a line end.
std::string ParsedQuietly(const std::string& text);

/// The record line of a table (without line end): identity but for `pairs`.
std::string RecordLine(const std::map<int, int>& pairs);

/// The tail of a run that wrote tables: "Tables written successfully." and
/// the image count line.
std::string TablesWritten(int imageCount = 0);

/// A [color] section named `name` with the index line `indices`.
std::string ColorSection(const std::string& name, const std::string& indices);

/// A [replace] section named `name`; the palette line only when given.
std::string ReplaceSection(const std::string& name, const std::string& from, const std::string& to,
                           const std::string& palette = "");
