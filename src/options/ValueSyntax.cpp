#include "options/ValueSyntax.h"

#include <cctype>
#include <cstdio>

#include <boost/regex.hpp>
#include <boost/tokenizer.hpp>

const char* const kKeyValuePattern = "([a-zA-Z]+)( ?)=( ?)(.+)";

namespace {

constexpr std::uint64_t kMaxUnsigned32 = 0xFFFFFFFFu;

bool IsStreamSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

int DigitValue(char c, int base)
{
    int value = 99;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// Reads digits of `base` from `pos` to the end of `text`. Returns false when
// there is no digit, a character that is not a digit, or more than 32 bits.
bool ReadDigitsToEnd(const std::string& text, std::size_t pos, int base, std::uint32_t& result)
{
    if (pos >= text.size()) {
        return false;
    }
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos], base);
        if (digit < 0) {
            return false;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > kMaxUnsigned32) {
            return false;
        }
    }
    result = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

std::optional<KeyValue> MatchKeyValueLine(const std::string& line)
{
    static const boost::regex pattern(kKeyValuePattern);
    boost::smatch match;
    try {
        if (!boost::regex_match(line, match, pattern)) {
            return std::nullopt;
        }
    } catch (const std::runtime_error&) {
        // The regex library gives up on some extreme lines; such a line
        // counts as not matching.
        return std::nullopt;
    }
    return KeyValue{ToLowerAscii(match[1].str()), match[4].str()};
}

// The rules are those of unsigned stream extraction in the chosen base, with
// the whole text required to be used up.
std::int32_t ParseNumber(const std::string& text)
{
    if (text.empty()) {
        return 0;
    }
    std::uint32_t value = 0;
    if (text.compare(0, 2, "0x") == 0) {
        if (!ReadDigitsToEnd(text, 2, 16, value)) {
            return kInvalidNumber;
        }
        return static_cast<std::int32_t>(value);
    }
    std::size_t pos = 0;
    while (pos < text.size() && IsStreamSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (!ReadDigitsToEnd(text, pos, 10, value)) {
        return kInvalidNumber;
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<std::int32_t>(value);
}

std::vector<std::string> SplitValueList(const std::string& value)
{
    const boost::char_separator<char> space(" ");
    const boost::tokenizer<boost::char_separator<char>> tokens(value, space);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

std::string ToLowerAscii(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::string FormatIndexText(std::int32_t index)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned>(static_cast<std::uint32_t>(index)));
    return buffer;
}

// The index texts an option holds are lowercase hexadecimal of at most eight
// digits, read here without building a string; any other text goes the long
// way, with the same result.
std::int32_t ParseIndexText(const std::string& text)
{
    if (text.empty() || text.size() > 8) {
        return ParseNumber("0x" + text);
    }
    std::uint32_t value = 0;
    for (char c : text) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            return ParseNumber("0x" + text);
        }
        value = value << 4 | digit;
    }
    return static_cast<std::int32_t>(value);
}
