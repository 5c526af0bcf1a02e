/*
 * Loads quoted words from a dictionary file and expands fuzzer bytes into text by looking those
 * words up, copying bytes or formatting numbers. The two steps share no state: the caller passes
 * the list from the first to the second. Expansion has no failure path, so input that stops
 * mid-code still gives text.
 */
#include "OptionWords.h"

#include <cstdio>
#include <fstream>

namespace {

constexpr std::uint8_t kFirstLiteral = 0xC0;
constexpr std::uint8_t kFirstNumber = 0xE0;

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A backslash that starts no complete \xHH just yields the character after it, so \x4 at the end
// becomes "x4"; a lone final backslash stays.
std::string Unescape(const std::string& quoted)
{
    std::string word;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\' || i + 1 >= quoted.size()) {
            word.push_back(quoted[i]);
        } else if (quoted[i + 1] == 'x' && i + 3 < quoted.size() && HexValue(quoted[i + 2]) >= 0 &&
                   HexValue(quoted[i + 3]) >= 0) {
            word.push_back(static_cast<char>(HexValue(quoted[i + 2]) * 16 + HexValue(quoted[i + 3])));
            i += 3;
        } else {
            word.push_back(quoted[i + 1]);
            ++i;
        }
    }
    return word;
}

std::string FormatNumber(std::uint8_t code, std::uint32_t value)
{
    char text[32];
    switch (code & 0x3) {
    case 0: std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value)); break;
    // The sign goes before an unsigned value, so "-0" and "-4294967295" can both appear.
    case 1: std::snprintf(text, sizeof text, "-%u", static_cast<unsigned>(value)); break;
    case 2: std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value)); break;
    default: std::snprintf(text, sizeof text, "0X%X", static_cast<unsigned>(value)); break;
    }
    return text;
}

}  // namespace

std::vector<std::string> ReadDictionaryWords(const std::string& path)
{
    std::vector<std::string> words;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t first = line.find('"');
        // Searching from the end keeps escaped quotes inside the word. An entry of "" still adds
        // an empty word, which takes up an index.
        const std::size_t last = line.rfind('"');
        if (line.empty() || line[0] == '#' || first == std::string::npos || last <= first) {
            continue;
        }
        words.push_back(Unescape(line.substr(first + 1, last - first - 1)));
    }
    return words;
}

std::string DecodeOptionWords(const std::vector<std::string>& words, const std::uint8_t* data, std::size_t size)
{
    std::string text;
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t code = data[pos++];
        if (code < kFirstLiteral) {
            // With 100 words, code 150 picks word 50; words from index 192 on would be
            // unreachable.
            text += words[code % words.size()];
        } else if (code < kFirstNumber) {
            if (pos < size) {
                text.push_back(static_cast<char>(data[pos++]));
            }
        } else {
            static const std::size_t kWidths[] = {1, 1, 2, 4};
            // Code 0xEA selects width 2 and "0x" hex, so bytes 34 12 give "0x1234".
            const std::size_t width = kWidths[(code >> 2) & 0x3];
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < width && pos < size; ++i) {
                value |= static_cast<std::uint32_t>(data[pos++]) << (8 * i);
            }
            text += FormatNumber(code, value);
        }
    }
    return text;
}
