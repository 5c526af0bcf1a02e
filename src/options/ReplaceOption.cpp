/*
 * Takes a replacement from key/value lines to lists of index texts that can be joined with those
 * of another replacement. ParseLine gathers the raw tokens, Check tests them against the colours
 * the job can find, and Complete rewrites both lists as index texts and fills the name lists.
 * MergeInto and CombineInto rely on that completed form, where the targets of table k start at k
 * times the number of sources. Wherever a token is resolved, it is tried as a number first and as
 * a colour name second.
 */
#include "options/ReplaceOption.h"

#include <algorithm>
#include <unordered_map>

#include "app/RemapJob.h"
#include "base/Console.h"
#include "options/ColorOption.h"
#include "options/ValueSyntax.h"
#include "palette/Palette.h"

namespace {

// Because numbers win, a colour whose name reads as a number, such as "12", cannot be reached by
// that name.
bool IsNumberToken(const std::string& token, std::int32_t& value)
{
    value = ParseNumber(token);
    return value != kInvalidNumber;
}

bool IsTableIndex(std::int32_t value)
{
    // ParseNumber returns the 32 bits as signed, so "0xffffffff" arrives as -1 and fails the first
    // test.
    return value >= 0 && static_cast<std::uint32_t>(value) < CPalette::Size();
}

bool AllIndicesInPalette(const CColorOption& color, PaletteKind target)
{
    // The map is indexed by the colour's own palette index and gives the matching index in
    // `target`. A colour without indices passes, since all_of is true for an empty range.
    const CrossPaletteMap& carry = GetCrossPaletteMap(color.GetPaletteKind(), target);
    const std::vector<std::uint32_t>& indices = color.Indices();
    return std::all_of(indices.begin(), indices.end(),
                       [&carry](std::uint32_t index) { return carry[index] != kColorNotFound; });
}

// Appends `count` names of `names` from `first`; names past the end are empty.
void AppendNameSlice(const std::vector<std::string>& names, std::size_t first, std::size_t count,
                     std::vector<std::string>& out)
{
    for (std::size_t i = first; i < first + count; ++i) {
        out.push_back(i < names.size() ? names[i] : std::string());
    }
}

}  // namespace

const std::vector<OptionKey>& CReplaceOption::Keys()
{
    // The flags must agree with ParseLine: "from" and "to" lines append to their lists, while a
    // later "name" or "palette" overwrites the earlier one.
    static const std::vector<OptionKey> keys = {{"name", false}, {"from", true}, {"to", true}, {"palette", false}};
    return keys;
}

void CReplaceOption::ParseLine(const std::string& line)
{
    const std::optional<KeyValue> keyValue = MatchKeyValueLine(line);
    if (!keyValue) {
        return;
    }
    const std::string& key = keyValue->key;
    const std::string& value = keyValue->value;
    if (key == "name") {
        m_name = value;
    } else if (key == "from" || key == "to") {
        std::vector<std::string>& list = key == "from" ? m_from : m_to;
        for (std::string& token : SplitValueList(value)) {
            list.push_back(std::move(token));
        }
    } else if (key == "palette") {
        // The value is compared as written, so "DOS" or "dos" with a trailing blank leaves the
        // palette as it was, Win by default.
        if (value == "dos") {
            m_paletteKind = PaletteKind::Dos;
        } else if (value == "win") {
            m_paletteKind = PaletteKind::Win;
        }
    }
}

std::uint32_t CReplaceOption::GetTableCount() const
{
    if (m_from.empty()) {
        return 0;
    }
    // Six targets for two sources make three tables. Before Complete the lists hold unexpanded
    // tokens, where a colour of several indices still counts as one, so the result is the true
    // table count only afterwards.
    return static_cast<std::uint32_t>(m_to.size() / m_from.size());
}

bool CReplaceOption::Check(CRemapJob& job)
{
    std::uint32_t errors = 0;
    if (m_to.empty() || m_from.empty()) {
        RaiseError(kErrorFromToMissing, errors);
    }
    // Undefined names in the to list are only looked for once the from list
    // is clean; the printed lines are the flag's only message.
    if (!CheckColorNames(m_from, job) || !CheckColorNames(m_to, job)) {
        errors |= kErrorColorUndefined;
    }
    // The remaining checks run even after an error, so that one pass reports more of them. They
    // tolerate undefined names: CheckIndexRanges passes over them and CountColorIndices counts
    // them as 0.
    errors |= CheckIndexRanges(m_from, job);
    errors |= CheckIndexRanges(m_to, job);
    CheckCounts(job, errors);
    return errors == 0;
}

// Every index must have a place in a 256-entry table: numbers from 0 to 255,
// and colours whose every index has an exact match in this palette.
std::uint32_t CReplaceOption::CheckIndexRanges(const std::vector<std::string>& tokens, const CRemapJob& job) const
{
    std::uint32_t errors = 0;
    // A colour may be named many times; its indices are looked at once.
    std::unordered_map<const CColorOption*, bool> colorFits;
    for (const std::string& token : tokens) {
        std::int32_t value = 0;
        if (IsNumberToken(token, value)) {
            if (!IsTableIndex(value)) {
                RaiseError(kErrorIndexRange, errors);
            }
        } else if (const CColorOption* color = job.FindColorOption(token)) {
            // try_emplace inserts only at the first mention of a colour, and known.second then
            // asks for the palette scan that replaces the provisional false. The error itself is
            // raised again at each mention.
            const auto known = colorFits.try_emplace(color, false);
            if (known.second) {
                known.first->second = AllIndicesInPalette(*color, m_paletteKind);
            }
            if (!known.first->second) {
                RaiseError(kErrorColorNotInPalette, errors);
            }
        }
    }
    return errors;
}

void CReplaceOption::CheckCounts(const CRemapJob& job, std::uint32_t& errors) const
{
    const std::uint32_t fromCount = CountColorIndices(m_from, job);
    const std::uint32_t toCount = CountColorIndices(m_to, job);
    // Indices are compared here, not tokens: sources standing for 3 indices accept 6 target
    // indices as two tables, but 7 leave a remainder of 1. A source count of 0 must skip the
    // modulo, which would divide by zero.
    if (fromCount != 0 && toCount % fromCount != 0) {
        RaiseError(kErrorReplaceCountMismatch, errors);
        PrintLine("Number of To colors must be a multiple of number of From colors.");
        PrintLine("Number of From colors: " + std::to_string(m_from.size()) +
                  ", number of To colors: " + std::to_string(m_to.size()));
    }
}

// Must run only once per object. A second run would append the names again and read index texts as
// decimal, turning "10" (sixteen) into "0a".
void CReplaceOption::Complete(CRemapJob& job)
{
    ExpandColorList(*this, m_from, m_fromNames, job);
    ExpandColorList(*this, m_to, m_toNames, job);
}

void CReplaceOption::AppendTargetsOrSources(std::uint32_t table, std::vector<std::string>& targets) const
{
    if (table < GetTableCount()) {
        const auto first = m_to.begin() + static_cast<std::ptrdiff_t>(table * m_from.size());
        targets.insert(targets.end(), first, first + static_cast<std::ptrdiff_t>(m_from.size()));
    } else {
        // Sources used as their own targets map each index to itself, so a table this option lacks
        // changes nothing.
        targets.insert(targets.end(), m_from.begin(), m_from.end());
    }
}

// Sources 01 02 with targets 03 04, merged with source 05 and targets 06 07, give sources 01 02 05
// and two tables: 03 04 06 and 01 02 07. `target` must be another object, since a vector cannot
// insert a range of itself.
void CReplaceOption::MergeInto(CReplaceOption& target) const
{
    const std::uint32_t ownTables = GetTableCount();
    const std::uint32_t tables = std::max(target.GetTableCount(), ownTables);
    const std::size_t targetNamesPerTable = target.m_fromNames.size();

    std::vector<std::string> to;
    to.reserve(static_cast<std::size_t>(tables) * (target.m_from.size() + m_from.size()));
    std::vector<std::string> toNames;
    toNames.reserve(static_cast<std::size_t>(tables) * (targetNamesPerTable + 1));
    for (std::uint32_t k = 0; k < tables; ++k) {
        target.AppendTargetsOrSources(k, to);
        AppendTargetsOrSources(k, to);
        // Past the end of the target's names the slice is filled with empty texts, so each table
        // adds the same number of names.
        AppendNameSlice(target.m_toNames, k * targetNamesPerTable, targetNamesPerTable, toNames);
        toNames.push_back(k < ownTables && k < m_toNames.size() ? m_toNames[k] : std::string());
    }
    // The target's lists change only now, because the loop still reads its old targets, sources
    // and names, and its table count follows from their sizes.
    target.m_to = std::move(to);
    target.m_toNames = std::move(toNames);
    target.m_from.insert(target.m_from.end(), m_from.begin(), m_from.end());
    target.m_fromNames.insert(target.m_fromNames.end(), m_fromNames.begin(), m_fromNames.end());
}

void CReplaceOption::CombineInto(CReplaceOption& target) const
{
    // With 2 target tables and 3 own ones the result has 6, and i = 1, j = 1 fills table 4. If
    // either option has no table, the target is left with none.
    const std::uint32_t targetTables = target.GetTableCount();
    const std::uint32_t ownTables = GetTableCount();
    const std::size_t targetNamesPerTable = target.m_fromNames.size();
    const std::size_t ownNames = m_toNames.size();
    const std::size_t ownNamesPerTable = ownTables == 0 ? 0 : ownNames / ownTables;
    const std::size_t tables = static_cast<std::size_t>(targetTables) * ownTables;

    std::vector<std::string> to;
    to.reserve(tables * (target.m_from.size() + m_from.size()));
    std::vector<std::string> toNames;
    toNames.reserve(tables * (targetNamesPerTable + ownNamesPerTable));
    for (std::uint32_t i = 0; i < targetTables; ++i) {
        for (std::uint32_t j = 0; j < ownTables; ++j) {
            // Both table numbers stay below their counts, so neither call falls back to the
            // sources as it can in MergeInto.
            target.AppendTargetsOrSources(i, to);
            AppendTargetsOrSources(j, to);
            AppendNameSlice(target.m_toNames, i * targetNamesPerTable, targetNamesPerTable, toNames);
            // With 6 names for 3 tables, table 2 starts at 6 * 2 / 3 = 4 and takes two names. The
            // division is reached only when ownTables is not 0.
            AppendNameSlice(m_toNames, ownNames * j / ownTables, ownNamesPerTable, toNames);
        }
    }
    target.m_to = std::move(to);
    target.m_toNames = std::move(toNames);
    target.m_from.insert(target.m_from.end(), m_from.begin(), m_from.end());
    target.m_fromNames.insert(target.m_fromNames.end(), m_fromNames.begin(), m_fromNames.end());
}

bool CheckColorNames(const std::vector<std::string>& tokens, const CRemapJob& job)
{
    bool allFound = true;
    for (const std::string& token : tokens) {
        std::int32_t value = 0;
        // The loop goes on after a miss, so one run names each undefined token, repeated ones
        // included.
        if (!IsNumberToken(token, value) && job.FindColorOption(token) == nullptr) {
            PrintError("color " + token + " not found.");
            allFound = false;
        }
    }
    return allFound;
}

std::uint32_t CountColorIndices(const std::vector<std::string>& tokens, const CRemapJob& job)
{
    std::uint32_t count = 0;
    for (const std::string& token : tokens) {
        std::int32_t value = 0;
        if (IsNumberToken(token, value)) {
            ++count;
        } else if (const CColorOption* color = job.FindColorOption(token)) {
            // Repeats count each time: "12 red red" gives 7 when red holds 3 indices.
            count += static_cast<std::uint32_t>(color->Indices().size());
        }
    }
    return count;
}

void ExpandColorList(const CReplaceOption& option, std::vector<std::string>& tokens,
                     std::vector<std::string>& names, const CRemapJob& job)
{
    // Indices are gathered apart because the loop still reads `tokens` and one token may yield
    // several. With "10" and a colour red of indices 4 and 12 in the same palette, the tokens
    // become "0a", "04", "0c" but only two names are added.
    std::vector<std::int32_t> indices;
    indices.reserve(tokens.size());
    for (const std::string& token : tokens) {
        std::int32_t value = 0;
        if (IsNumberToken(token, value)) {
            indices.push_back(value);
            names.push_back(token);
        } else if (const CColorOption* color = job.FindColorOption(token)) {
            const CrossPaletteMap& carry = GetCrossPaletteMap(color->GetPaletteKind(), option.m_paletteKind);
            for (std::uint32_t index : color->Indices()) {
                // Check has refused colours with an index missing from this palette, so Complete
                // does not meet kColorNotFound here.
                indices.push_back(static_cast<std::int32_t>(carry[index]));
            }
            names.push_back(color->GetName());
        }
    }
    tokens.clear();
    tokens.reserve(indices.size());
    for (std::int32_t index : indices) {
        // From here on the tokens are hexadecimal without "0x" and must be read with
        // ParseIndexText, not ParseNumber.
        tokens.push_back(FormatIndexText(index));
    }
}
