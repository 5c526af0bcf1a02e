/*
 * Builds expected strings by plain concatenation, each ending in a line feed except the dots and
 * the record line.
 */
#include "support/ExpectedText.h"

#include <algorithm>
#include <cstdio>

std::string Dots(int count)
{
    return std::string(static_cast<std::size_t>(count), '.');
}

std::string DotsFor(const std::string& text)
{
    // A final line feed still opens one more line: "a\nb\n" counts 3, and empty text counts 1.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return Dots(std::min(lines, 79));
}

std::string ParsedQuietly(const std::string& text)
{
    return "Parse optionfile\n" + DotsFor(text) + "\n";
}

std::string RecordLine(const std::map<int, int>& pairs)
{
    std::string line = "-1 * 257 00 ";
    for (int i = 0; i < 256; ++i) {
        // Keys outside 0 to 255 are never looked up, so such a pair leaves no trace; the pair 1 to
        // 10 turns the second entry from "01 " into "0A ".
        const auto pair = pairs.find(i);
        char entry[16];
        std::snprintf(entry, sizeof entry, "%02X ", pair == pairs.end() ? i : pair->second);
        line += entry;
    }
    return line;
}

std::string TablesWritten(int imageCount)
{
    return "Tables written successfully.\nCreating " + std::to_string(imageCount) + " images.\n";
}

std::string ColorSection(const std::string& name, const std::string& indices)
{
    return "[color]\nname = " + name + "\nindex = " + indices + "\n";
}

std::string ReplaceSection(const std::string& name, const std::string& from, const std::string& to,
                           const std::string& palette)
{
    std::string text = "[replace]\nname = " + name + "\nfrom = " + from + "\nto = " + to + "\n";
    if (!palette.empty()) {
        text += "palette = " + palette + "\n";
    }
    return text;
}
