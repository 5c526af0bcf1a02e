#include "check/TextEncoding.h"

namespace {

bool StartsWithBytes(const std::string& text, const std::string& bytes)
{
    return text.compare(0, bytes.size(), bytes) == 0;
}

// The zero bytes of the first character, which is ASCII in any option file
// worth reading: "[" or "#" or a letter.
bool FirstCharacterIs(const std::string& text, const char* pattern, std::size_t width)
{
    if (text.size() < width) {
        return false;
    }
    for (std::size_t i = 0; i < width; ++i) {
        const bool zero = text[i] == '\0';
        if (zero != (pattern[i] == '0')) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string WideEncodingOf(const std::string& text)
{
    using namespace std::string_literals;
    const std::string littleEndian = " (little-endian)";
    const std::string bigEndian = " (big-endian)";
    // The UTF-32 marks first: the little-endian one begins with UTF-16's.
    if (StartsWithBytes(text, "\xFF\xFE\0\0"s) || FirstCharacterIs(text, "x000", 4)) {
        return "UTF-32" + littleEndian;
    }
    if (StartsWithBytes(text, "\0\0\xFE\xFF"s) || FirstCharacterIs(text, "000x", 4)) {
        return "UTF-32" + bigEndian;
    }
    if (StartsWithBytes(text, "\xFF\xFE") || FirstCharacterIs(text, "x0", 2)) {
        return "UTF-16" + littleEndian;
    }
    if (StartsWithBytes(text, "\xFE\xFF") || FirstCharacterIs(text, "0x", 2)) {
        return "UTF-16" + bigEndian;
    }
    return std::string();
}
