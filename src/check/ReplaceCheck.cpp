/*
 * Looks through an accepted replacement for sources listed twice with different targets and for
 * targets that are special palette colours. Both checks run the words from IndexWords in step with
 * the option's own list, so that one position gives the index from the list and the line and
 * spelling from the words. IndexCountNote stands apart and explains the counts of a section still
 * being checked.
 */
#include "check/ReplaceCheck.h"

#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "app/RemapJob.h"
#include "check/SectionWords.h"
#include "options/ColorOption.h"
#include "options/ReplaceOption.h"
#include "options/ValueSyntax.h"
#include "palette/Palette.h"

namespace {

std::string HexIndex(std::int32_t index)
{
    // Sixteen characters hold even a full 32-bit value: "0x", eight digits and the closing zero
    // take 11. Index 5 gives "0x05".
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(index));
    return text;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

const char* PaletteWord(PaletteKind kind)
{
    return kind == PaletteKind::Dos ? "dos" : "win";
}

// Where a source index is listed twice: "on this line (\"5\" and \"5\")" or
// "at line 2 (\"5\") and again here (\"Roof\")".
std::string Places(const NumberedWord& first, const NumberedWord& again)
{
    if (first.line == again.line) {
        return "on this line (" + Quoted(first.word) + " and " + Quoted(again.word) + ")";
    }
    return "at line " + std::to_string(first.line) + " (" + Quoted(first.word) + ") and again here (" +
           Quoted(again.word) + ")";
}

// The table pairs whose sources repeat an earlier source: the table builder
// sets them in order, so the last pair of a source wins.
void CheckRepeatedSources(const std::string& file, const CheckedSection& section, const CReplaceOption& option,
                          const CRemapJob& job, CFindingList& findings)
{
    const std::vector<NumberedWord> words = IndexWords(section, "from", job);
    const std::vector<std::string>& from = option.From();
    const std::vector<std::string>& to = option.To();
    // If the sizes differ, positions no longer match and a finding could name the wrong line or
    // word, so the check is given up.
    if (words.size() != from.size()) {
        return;
    }
    std::map<std::int32_t, std::size_t> lastPosition;
    for (std::size_t i = 0; i < from.size(); ++i) {
        // Sources are compared as numbers, so a plain index and a colour that covers it count as
        // the same source.
        const std::int32_t source = ParseIndexText(from[i]);
        const auto earlier = lastPosition.find(source);
        if (earlier != lastPosition.end()) {
            const std::size_t j = earlier->second;
            for (std::uint32_t k = 0; k < option.GetTableCount(); ++k) {
                // `to` holds the targets table by table, one for each source. With 3 sources, the
                // target of pair 1 in table 2 is at 2 * 3 + 1 = 7.
                const std::string& lost = to[k * from.size() + j];
                const std::string& won = to[k * from.size() + i];
                if (lost == won) {
                    continue;
                }
                findings.Warning(file, words[i].line,
                                 "source index " + HexIndex(source) + " is listed twice " +
                                     Places(words[j], words[i]) +
                                     " with other targets: the later pair wins, so table " + std::to_string(k) +
                                     " maps " + HexIndex(source) + " to " + HexIndex(ParseIndexText(won)) +
                                     ", not to " + HexIndex(ParseIndexText(lost)));
                // One table with differing targets is enough, so a repeated pair gets at most one
                // warning, naming the first such table. If the targets agree in every table, there
                // is none.
                break;
            }
        }
        // The latest position is kept, so a third listing is compared with the second, which was
        // winning until then, and not with the first.
        lastPosition[source] = i;
    }
}

// A colour in the table's own palette was warned about by its [color]
// section already; numbers, and colours carried over from the other palette,
// were not.
void NoteSpecialTargets(const std::string& file, const CheckedSection& section, const CReplaceOption& option,
                        const CRemapJob& job, CFindingList& findings)
{
    const std::vector<NumberedWord> words = IndexWords(section, "to", job);
    const std::vector<std::string>& to = option.To();
    if (words.size() != to.size()) {
        return;
    }
    const PaletteKind kind = option.GetPaletteKind();
    const CPalette& palette = CPalette::Get(kind);
    // Targets recur from table to table; the set keeps it to one note for each line and index,
    // while the same index on another line is noted again.
    std::set<std::pair<std::uint64_t, std::int32_t>> noted;
    for (std::size_t i = 0; i < to.size(); ++i) {
        const std::int32_t target = ParseIndexText(to[i]);
        const CColorOption* color = job.FindColorOption(words[i].word);
        if (color != nullptr && color->GetPaletteKind() == kind) {
            continue;
        }
        // The range is tested before the cast, so IsSpecial sees only 0 to 255. The insert comes
        // last, so only special indices enter the set.
        if (target < 0 || target > 255 || !palette.IsSpecial(static_cast<std::uint32_t>(target)) ||
            !noted.insert({words[i].line, target}).second) {
            continue;
        }
        findings.Note(file, words[i].line,
                      "target " + Quoted(words[i].word) + " (index " + std::to_string(target) +
                          ") is a special color of the " + PaletteWord(kind) +
                          " palette, as a [color] section warns for its own indices: this might yield "
                          "unexpected results");
    }
}

}  // namespace

void CheckAcceptedReplace(const std::string& file, const CheckedSection& section, const CReplaceOption& option,
                          const CRemapJob& job, CFindingList& findings)
{
    CheckRepeatedSources(file, section, option, job, findings);
    NoteSpecialTargets(file, section, option, job, findings);
}

std::string IndexCountNote(const CReplaceOption& option, const CRemapJob& job)
{
    // With 8 and 20 the note ends "20 is not a multiple of 8". The text asserts this without
    // testing it, so call it only when the section's check has found the counts not to fit.
    const std::uint32_t from = CountColorIndices(option.From(), job);
    const std::uint32_t to = CountColorIndices(option.To(), job);
    return "counted in palette indices, as the tables take them (a color counts each of its indices), \"from\" "
           "gives " +
           std::to_string(from) + " and \"to\" gives " + std::to_string(to) + ", and " + std::to_string(to) +
           " is not a multiple of " + std::to_string(from);
}
