#include "tables/TableWriter.h"

#include <string>
#include <vector>

#include "app/Console.h"
#include "app/RemapOutput.h"
#include "options/ReplaceOption.h"
#include "options/ValueSyntax.h"
#include "tables/RemapTable.h"

namespace {

const char* const kLineEnd = "\r\n";
const char* const kRecordStart = "-1 * 257 00 ";
constexpr std::size_t kFlushSize = 1 << 20;

// Uppercase hex of the 32 unsigned bits of `value`, at least `minDigits`.
void AppendUpperHex(std::string& out, std::uint32_t value, int minDigits)
{
    static const char kDigits[] = "0123456789ABCDEF";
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

void AppendRecordLine(std::string& out, const CRemapTable& table)
{
    out.append(kRecordStart);
    for (std::int32_t entry : table.m_entries) {
        AppendUpperHex(out, static_cast<std::uint32_t>(entry), 2);
        out.push_back(' ');
    }
}

void AppendTableComment(std::string& out, bool verbose, std::uint32_t k, std::uint32_t count,
                        const CReplaceOption& option)
{
    const std::vector<std::string>& from = option.From();
    const std::vector<std::string>& to = option.To();
    const std::vector<std::string>& toNames = option.ToNames();
    if (!option.GetName().empty()) {
        out.append("// Replace: ").append(option.GetName());
        if (from.size() < to.size()) {
            out.push_back('(');
            AppendUpperHex(out, k, 1);
            out.push_back(')');
        }
        out.append(kLineEnd);
    }
    out.append("// from : ");
    AppendWords(out, option.FromNames().begin(), option.FromNames().end());
    out.append(kLineEnd);

    // Display names are shared out among the tables by count.
    const std::size_t namesPerTable = count == 0 ? 0 : toNames.size() / count;
    const auto firstName = toNames.begin() + static_cast<std::ptrdiff_t>(namesPerTable * k);
    out.append("// to :   ");
    AppendWords(out, firstName, firstName + static_cast<std::ptrdiff_t>(namesPerTable));

    if (verbose) {
        out.append(kLineEnd).append("// replaces: ");
        AppendWords(out, from.begin(), from.end());
        const auto firstTarget = to.begin() + static_cast<std::ptrdiff_t>(from.size() * k);
        out.append(kLineEnd).append("// with:     ");
        AppendWords(out, firstTarget, firstTarget + static_cast<std::ptrdiff_t>(from.size()));
    }
}

}  // namespace

void WriteTableComment(const CRemapOutput& job, std::uint32_t k, std::uint32_t count, std::ostream& stream,
                       const CReplaceOption& option)
{
    std::string out;
    AppendTableComment(out, job.IsVerbose(), k, count, option);
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void WriteReplaceTables(std::ostream& stream, const CReplaceOption& option, CRemapOutput& job)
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

    std::string out;
    out.reserve(kFlushSize + 4096);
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
        job.AppendTable(table);

        AppendTableComment(out, job.IsVerbose(), k, count, option);
        out.append(kLineEnd);
        AppendRecordLine(out, table);
        out.append(kLineEnd).append(kLineEnd);
        if (out.size() >= kFlushSize) {
            stream.write(out.data(), static_cast<std::streamsize>(out.size()));
            out.clear();
        }
    }
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
}
