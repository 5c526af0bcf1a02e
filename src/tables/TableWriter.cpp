#include "tables/TableWriter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/Console.h"
#include "options/ReplaceOption.h"
#include "options/ValueSyntax.h"

namespace {

const std::string kLineEnd = "\r\n";
const char* const kRecordStart = "-1 * 257 00 ";
const char kDigits[] = "0123456789ABCDEF";
constexpr std::size_t kFlushSize = 1 << 20;
constexpr std::size_t kBlockEstimate = 1024;

// Uppercase hex of the 32 unsigned bits of `value`, at least `minDigits`.
void AppendUpperHex(std::string& out, std::uint32_t value, int minDigits)
{
    char buffer[8];
    int length = 0;
    do {
        buffer[length++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = length; i < minDigits; ++i) {
        out.push_back('0');
    }
    while (length > 0) {
        out.push_back(buffer[--length]);
    }
}

void AppendWords(std::string& out, std::vector<std::string>::const_iterator first,
                 std::vector<std::string>::const_iterator last)
{
    for (; first != last; ++first) {
        out.append(*first);
        out.push_back(' ');
    }
}

void AppendRecordLineDigitByDigit(std::string& out, const CRemapTable& table)
{
    out.append(kRecordStart);
    for (std::int32_t entry : table.m_entries) {
        AppendUpperHex(out, static_cast<std::uint32_t>(entry), 2);
        out.push_back(' ');
    }
}

// The record line of the identity table: every entry below 256 is written
// in two digits, so a table's line is this one with its changed entries
// overwritten in place.
const std::string& IdentityRecordLine()
{
    static const std::string line = [] {
        std::string text;
        AppendRecordLineDigitByDigit(text, CRemapTable());
        return text;
    }();
    return line;
}

// Only the entries at `sources` can differ from the identity.
void AppendRecordLine(std::string& out, const CRemapTable& table, const std::vector<std::int32_t>& sources)
{
    const std::size_t start = out.size();
    out.append(IdentityRecordLine());
    char* entries = &out[start + std::char_traits<char>::length(kRecordStart)];
    for (std::int32_t source : sources) {
        if (source < 0 || static_cast<std::size_t>(source) >= table.m_entries.size()) {
            continue;
        }
        const auto entry = static_cast<std::uint32_t>(table.m_entries[static_cast<std::size_t>(source)]);
        if (entry > 0xFF) {
            out.resize(start);
            AppendRecordLineDigitByDigit(out, table);
            return;
        }
        entries[3 * source] = kDigits[entry >> 4];
        entries[3 * source + 1] = kDigits[entry & 0xF];
    }
}

// What the comment lines of an option's tables share: the heading without
// its number and the whole sources line.
struct CommentParts {
    std::string heading;
    bool numbered = false;
    std::string sourcesLine;
    std::size_t namesPerTable = 0;
};

CommentParts MakeCommentParts(const CReplaceOption& option, std::uint32_t count)
{
    CommentParts parts;
    if (!option.GetName().empty()) {
        parts.heading = "// Replace: " + option.GetName();
        parts.numbered = option.From().size() < option.To().size();
    }
    parts.sourcesLine = "// from : ";
    AppendWords(parts.sourcesLine, option.FromNames().begin(), option.FromNames().end());
    parts.sourcesLine.append(kLineEnd);
    // Display names are shared out among the tables by count.
    parts.namesPerTable = count == 0 ? 0 : option.ToNames().size() / count;
    return parts;
}

void AppendTableComment(std::string& out, bool verbose, std::uint32_t k, const CommentParts& parts,
                        const CReplaceOption& option)
{
    if (!parts.heading.empty()) {
        out.append(parts.heading);
        if (parts.numbered) {
            out.push_back('(');
            AppendUpperHex(out, k, 1);
            out.push_back(')');
        }
        out.append(kLineEnd);
    }
    out.append(parts.sourcesLine);

    const std::vector<std::string>& toNames = option.ToNames();
    const auto firstName = toNames.begin() + static_cast<std::ptrdiff_t>(parts.namesPerTable * k);
    out.append("// to :   ");
    AppendWords(out, firstName, firstName + static_cast<std::ptrdiff_t>(parts.namesPerTable));

    if (verbose) {
        const std::vector<std::string>& from = option.From();
        const std::vector<std::string>& to = option.To();
        out.append(kLineEnd).append("// replaces: ");
        AppendWords(out, from.begin(), from.end());
        const auto firstTarget = to.begin() + static_cast<std::ptrdiff_t>(from.size() * k);
        out.append(kLineEnd).append("// with:     ");
        AppendWords(out, firstTarget, firstTarget + static_cast<std::ptrdiff_t>(from.size()));
    }
}

// Makes room for `count` more tables at once; the room grows at least
// twofold, so that many small options do not move the list each time.
void ReserveTables(std::vector<CRemapTable>& tables, std::size_t count)
{
    if (tables.capacity() - tables.size() < count) {
        tables.reserve(std::max(tables.size() + count, 2 * tables.capacity()));
    }
}

}  // namespace

void WriteTableComment(std::ostream& stream, const CReplaceOption& option, std::uint32_t k, std::uint32_t count,
                       bool verbose)
{
    std::string out;
    AppendTableComment(out, verbose, k, MakeCommentParts(option, count), option);
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void WriteOptionTables(std::ostream& stream, const CReplaceOption& option, bool verbose,
                       std::vector<CRemapTable>* tables)
{
    const std::uint32_t count = option.GetTableCount();
    PrintLine("Creating " + std::to_string(count) + " table(s).");

    // Sources are the same for every table: read them back once.
    const std::vector<std::string>& to = option.To();
    std::vector<std::int32_t> sources;
    sources.reserve(option.From().size());
    for (const std::string& text : option.From()) {
        sources.push_back(ParseIndexText(text));
    }

    const CommentParts parts = MakeCommentParts(option, count);
    if (tables != nullptr) {
        ReserveTables(*tables, count);
    }
    std::string out;
    // Room for the option's blocks up to one flush: a whole flush buffer for
    // every small option would cost more than writing its table.
    out.reserve(std::min<std::size_t>(kFlushSize, std::size_t{count} * kBlockEstimate) + kBlockEstimate);
    for (std::uint32_t k = 0; k < count; ++k) {
        if (count > 100 && k % 100 == 99) {
            PrintLine(std::to_string(k + 1) + "th table");
        }
        CRemapTable table;
        const std::size_t firstTarget = static_cast<std::size_t>(k) * sources.size();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            table.SetPair(sources[i], ParseIndexText(to[firstTarget + i]));
        }
        table.m_paletteKind = option.GetPaletteKind();
        AppendTableComment(out, verbose, k, parts, option);
        out.append(kLineEnd);
        AppendRecordLine(out, table, sources);
        out.append(kLineEnd).append(kLineEnd);
        if (tables != nullptr) {
            tables->push_back(table);
        }
        if (out.size() >= kFlushSize) {
            stream.write(out.data(), static_cast<std::streamsize>(out.size()));
            out.clear();
        }
    }
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}
