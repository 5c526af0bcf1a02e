/*
 * Writes replace and combine sections as option-file text and works out the tables that follow
 * from them. AppendCombinedTables counts through the cross product of the sections' tables; for
 * each number, TableDigits picks one table per section and AppendBlock adds the result twice, as
 * text and as a 257-byte record. Both forms come from the same entries and must stay in step. The
 * option text ends lines with a line feed, the table file with CR LF.
 */
#include "TableModel.h"

#include <array>

namespace {

const char* const kLineEnd = "\r\n";

// The space after each token lets the lists of several sections join on one line; the line also
// ends in a space.
void AppendTexts(std::string& out, const std::vector<Token>& tokens)
{
    for (const Token& token : tokens) {
        out += token.text;
        out += ' ';
    }
}

void AppendListLine(std::string& out, const char* key, const std::vector<Token>& tokens)
{
    out += key;
    out += " =";
    for (const Token& token : tokens) {
        out += ' ';
        out += token.text;
    }
    out += '\n';
}

// The position of table `k` within each section, the first section slowest.
std::vector<std::size_t> TableDigits(const std::vector<ReplaceSection>& sections, std::uint64_t k)
{
    std::vector<std::size_t> digits(sections.size());
    // Splits `k` like a number whose digits have the sections' table counts as bases. With 8 and 8
    // tables, k = 10 gives digit 2 for the last section and 10 / 8 = 1 for the first. No section
    // may be without tables here.
    for (std::size_t s = sections.size(); s-- > 0;) {
        digits[s] = static_cast<std::size_t>(k % sections[s].tables.size());
        k /= sections[s].tables.size();
    }
    return digits;
}

void AppendBlock(const std::vector<ReplaceSection>& sections, std::uint64_t k, std::uint64_t total,
                 ExpectedTables& expected)
{
    const std::vector<std::size_t> digits = TableDigits(sections, k);
    std::string& out = expected.tableFile;
    if (!sections[0].name.empty()) {
        out += "// Replace: " + sections[0].name;
        if (total > 1) {
            out += "(" + UpperHex(static_cast<std::uint32_t>(k), 1) + ")";
        }
        out += kLineEnd;
    }
    out += "// from : ";
    for (const ReplaceSection& section : sections) {
        AppendTexts(out, section.from);
    }
    out += kLineEnd;
    out += "// to :   ";
    // Starts as the identity, so an index that no section lists keeps its value.
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        entries[i] = i;
    }
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const std::vector<Token>& targets = sections[s].tables[digits[s]];
        AppendTexts(out, targets);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // Indexed by the source value, not by an earlier result: 1 to 2 in one section and 2
            // to 3 in the next leave 1 at 2. If two sections list the same index, the later one
            // wins.
            entries[sections[s].from[i].index] = targets[i].index;
        }
    }
    out += kLineEnd;
    out += "-1 * 257 00 ";
    for (std::uint32_t entry : entries) {
        out += UpperHex(entry, 2);
        out += ' ';
    }
    out += kLineEnd;
    out += kLineEnd;

    expected.bytes.push_back(sections[0].kind == PaletteKind::Dos ? 1 : 0);
    for (std::uint32_t entry : entries) {
        expected.bytes.push_back(static_cast<std::uint8_t>(entry));
    }
    ++expected.count;
}

}  // namespace

Token NumberToken(std::uint32_t index, bool hex)
{
    return {hex ? "0x" + UpperHex(index, 1) : std::to_string(index), index};
}

std::string UpperHex(std::uint32_t value, int minDigits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Runs at least once, so that 0 gives "0" and not an empty text.
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (static_cast<int>(text.size()) < minDigits) {
        text.insert(text.begin(), '0');
    }
    return text;
}

std::string ReplaceSectionText(const ReplaceSection& section)
{
    std::string text = "[replace]\n";
    if (!section.name.empty()) {
        text += "name = " + section.name + "\n";
    }
    if (section.kind == PaletteKind::Dos) {
        text += "palette = dos\n";
    }
    AppendListLine(text, "from", section.from);
    for (const std::vector<Token>& targets : section.tables) {
        AppendListLine(text, "to", targets);
    }
    return text;
}

std::string CombineSectionText(const std::vector<std::string>& names)
{
    std::string text = "[combine]\ncombine =";
    for (const std::string& name : names) {
        text += " " + name;
    }
    return text + "\n";
}

void AppendCombinedTables(const std::vector<ReplaceSection>& sections, ExpectedTables& expected)
{
    // `sections` must not be empty: the product would stay 1 and AppendBlock reads the first
    // section. A section without tables makes the product 0, and nothing is appended.
    std::uint64_t total = 1;
    for (const ReplaceSection& section : sections) {
        total *= section.tables.size();
    }
    for (std::uint64_t k = 0; k < total; ++k) {
        AppendBlock(sections, k, total, expected);
    }
}
