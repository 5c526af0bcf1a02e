// The value syntax shared by all sections of the option file: key/value
// lines, numbers in decimal or "0x" hexadecimal, lists split at spaces, and
// index texts (palette indices kept as lowercase hex text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Key/value line syntax: a key of letters, at most one space on either side
/// of "=", and a value of one or more characters taken as they stand.
extern const char* const kKeyValuePattern;

/// The value ParseNumber returns for a text that is not a number.
constexpr std::int32_t kInvalidNumber = 2147483647;

/// One key/value line, split.
struct KeyValue {
    std::string key;    ///< The key, lower-cased (ASCII letters only).
    std::string value;  ///< The value exactly as written.
};

/// Returns the key and value of `line`, or nothing when the whole line does
/// not match kKeyValuePattern.
std::optional<KeyValue> MatchKeyValueLine(const std::string& line);

/// Reads `text` as a number: hexadecimal when it begins with "0x", decimal
/// otherwise, white space before it skipped, an optional sign, "-" negating
/// modulo 2^32. Returns the 32 bits read as a signed number, 0 for the empty
/// text, or kInvalidNumber when the text holds anything else, has no digits
/// or does not fit in 32 unsigned bits.
std::int32_t ParseNumber(const std::string& text);

/// Splits a value at spaces; runs of spaces count as one and no empty item
/// is made. Tabs and commas do not separate.
std::vector<std::string> SplitValueList(const std::string& value);

/// Returns an ASCII lower-case copy of `text`.
std::string ToLowerAscii(const std::string& text);

/// Returns the index text of `index`: its 32 bits as unsigned lowercase
/// hexadecimal, at least two digits.
std::string FormatIndexText(std::int32_t index);

/// Reads an index text back: "0x" put in front, then ParseNumber. The texts
/// FormatIndexText makes take a fast path with the same result.
std::int32_t ParseIndexText(const std::string& text);
