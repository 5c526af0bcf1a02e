#include "TableModel.h"

#include <array>

namespace {

const char* const kLineEnd = "\r\n";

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

// The position of table `k` within each spec, the first spec slowest.
std::vector<std::size_t> TableDigits(const std::vector<ReplaceSpec>& specs, std::uint64_t k)
{
    std::vector<std::size_t> digits(specs.size());
    for (std::size_t s = specs.size(); s-- > 0;) {
        digits[s] = static_cast<std::size_t>(k % specs[s].tables.size());
        k /= specs[s].tables.size();
    }
    return digits;
}

void AppendBlock(const std::vector<ReplaceSpec>& specs, std::uint64_t k, std::uint64_t total,
                 ExpectedTables& expected)
{
    const std::vector<std::size_t> digits = TableDigits(specs, k);
    std::string& out = expected.tableFile;
    if (!specs[0].name.empty()) {
        out += "// Replace: " + specs[0].name;
        if (total > 1) {
            out += "(" + UpperHex(static_cast<std::uint32_t>(k), 1) + ")";
        }
        out += kLineEnd;
    }
    out += "// from : ";
    for (const ReplaceSpec& spec : specs) {
        AppendTexts(out, spec.from);
    }
    out += kLineEnd;
    out += "// to :   ";
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        entries[i] = i;
    }
    for (std::size_t s = 0; s < specs.size(); ++s) {
        const std::vector<Token>& targets = specs[s].tables[digits[s]];
        AppendTexts(out, targets);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            entries[specs[s].from[i].index] = targets[i].index;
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

    expected.bytes.push_back(specs[0].kind == PaletteKind::Dos ? 1 : 0);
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
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (static_cast<int>(text.size()) < minDigits) {
        text.insert(text.begin(), '0');
    }
    return text;
}

std::string ReplaceSectionText(const ReplaceSpec& spec)
{
    std::string text = "[replace]\n";
    if (!spec.name.empty()) {
        text += "name = " + spec.name + "\n";
    }
    if (spec.kind == PaletteKind::Dos) {
        text += "palette = dos\n";
    }
    AppendListLine(text, "from", spec.from);
    for (const std::vector<Token>& targets : spec.tables) {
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

void AppendCombinedTables(const std::vector<ReplaceSpec>& specs, ExpectedTables& expected)
{
    std::uint64_t total = 1;
    for (const ReplaceSpec& spec : specs) {
        total *= spec.tables.size();
    }
    for (std::uint64_t k = 0; k < total; ++k) {
        AppendBlock(specs, k, total, expected);
    }
}
