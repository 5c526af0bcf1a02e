/*
 * Joins replace options that the job already holds. ParseLine gathers two name lists, Check
 * resolves them against the job without changing it, and Complete lets the first option of each
 * list take in the others, which then leave the job. One section may carry both lists, and the
 * combine list is then worked off before the merge list.
 */
#include "options/MergeOption.h"

#include <algorithm>
#include <array>

#include "app/RemapJob.h"
#include "options/ReplaceOption.h"
#include "options/ValueSyntax.h"

namespace {

constexpr std::size_t kTableSize = 256;

void AppendNames(const std::string& value, std::vector<std::string>& names)
{
    for (std::string& name : SplitValueList(value)) {
        names.push_back(std::move(name));
    }
}

using AbsorbFunction = void (CReplaceOption::*)(CReplaceOption&) const;

// All absorptions of a list come before any removal, so the receiving option
// grows step by step through the list.
void AbsorbList(const std::vector<std::string>& names, AbsorbFunction absorb, CRemapJob& job)
{
    if (names.empty()) {
        return;
    }
    // This pointer is used through the whole first loop, which is possible because removals wait
    // for the second loop and start at the second name.
    CReplaceOption* receiver = job.FindReplaceOption(names.front());
    if (receiver == nullptr) {
        return;
    }
    // For a combine of options with 2, 3 and 4 tables, the receiver grows to 6 and then to 24.
    for (auto name = names.begin() + 1; name != names.end(); ++name) {
        // A later name of the merge list may have gone in the combine step; it is then passed
        // over.
        if (const CReplaceOption* absorbed = job.FindReplaceOption(*name)) {
            (absorbed->*absorb)(*receiver);
        }
    }
    // Names are looked up afresh instead of keeping pointers, so a name whose option is already
    // gone finds nothing.
    for (auto name = names.begin() + 1; name != names.end(); ++name) {
        if (const CReplaceOption* absorbed = job.FindReplaceOption(*name)) {
            job.RemoveOption(absorbed);
        }
    }
}

}  // namespace

const std::vector<OptionKey>& CMergeOption::Keys()
{
    static const std::vector<OptionKey> keys = {{"merge", true}, {"combine", true}};
    return keys;
}

void CMergeOption::ParseLine(const std::string& line)
{
    const std::optional<KeyValue> keyValue = MatchKeyValueLine(line);
    if (!keyValue) {
        return;
    }
    if (keyValue->key == "merge") {
        AppendNames(keyValue->value, m_merge);
    } else if (keyValue->key == "combine") {
        AppendNames(keyValue->value, m_combine);
    }
}

// The combine step runs first and removes every later name of its list; a
// merge list headed by one of those names would have no option to receive it.
bool CMergeOption::ReceiverRemovedByCombine() const
{
    // The size test keeps begin() + 1 valid on an empty list. The first combine name is left out
    // of the search because it survives: after combining "a b", merging "a c" works, but merging
    // "b c" is refused.
    return !m_merge.empty() && m_combine.size() > 1 &&
           std::find(m_combine.begin() + 1, m_combine.end(), m_merge.front()) != m_combine.end();
}

bool CMergeOption::Check(CRemapJob& job)
{
    std::uint32_t errors = 0;
    // One list of two names is enough. A lone name in the other list passes too and has no effect,
    // as AbsorbList starts at the second name.
    if (m_merge.size() < 2 && m_combine.size() < 2) {
        RaiseError(kErrorMergeTooFew, errors);
    }
    if (!AllReplaceOptionsFound(m_merge, job) || ReceiverRemovedByCombine() ||
        !AllReplaceOptionsFound(m_combine, job)) {
        RaiseError(kErrorReplaceNotFound, errors);
    }
    // Each list is tested by itself, so one option may head both without counting as an overlap.
    if (IndicesOverlap(m_merge, job)) {
        RaiseError(kErrorMergeOverlap, errors);
    }
    if (IndicesOverlap(m_combine, job)) {
        RaiseError(kErrorMergeOverlap, errors);
    }
    // A list whose names are all unknown fails here as well, in addition to the error for names
    // not found. The empty list passes.
    if (!SamePaletteKind(m_merge, job) || !SamePaletteKind(m_combine, job)) {
        RaiseError(kErrorMergePalette, errors);
    }
    return errors == 0;
}

void CMergeOption::Complete(CRemapJob& job)
{
    // ReceiverRemovedByCombine relies on this order; swapping the two calls would make its test
    // cover the wrong list.
    AbsorbList(m_combine, &CReplaceOption::CombineInto, job);
    AbsorbList(m_merge, &CReplaceOption::MergeInto, job);
}

bool AllReplaceOptionsFound(const std::vector<std::string>& names, const CRemapJob& job)
{
    return std::all_of(names.begin(), names.end(),
                       [&job](const std::string& name) { return job.FindReplaceOption(name) != nullptr; });
}

bool IndicesOverlap(const std::vector<std::string>& names, const CRemapJob& job)
{
    std::array<std::uint32_t, kTableSize> uses{};
    bool overlap = false;
    for (const std::string& name : names) {
        const CReplaceOption* option = job.FindReplaceOption(name);
        if (option == nullptr) {
            continue;
        }
        for (const std::string& indexText : option->From()) {
            const std::int32_t index = ParseIndexText(indexText);
            // The range test guards the array access, so texts that give no index from 0 to 255
            // are not counted. If two options both list 7, its counter reaches 2 and the overlap
            // is noted.
            if (index >= 0 && static_cast<std::size_t>(index) < kTableSize && ++uses[index] > 1) {
                overlap = true;
            }
        }
    }
    return overlap;
}

bool SamePaletteKind(const std::vector<std::string>& names, const CRemapJob& job)
{
    if (names.empty()) {
        return true;
    }
    bool dos = false;
    bool win = false;
    for (const std::string& name : names) {
        if (const CReplaceOption* option = job.FindReplaceOption(name)) {
            dos = dos || option->GetPaletteKind() == PaletteKind::Dos;
            win = win || option->GetPaletteKind() == PaletteKind::Win;
        }
    }
    // Both flags set means mixed palettes, both clear means no option was found; either way the
    // result is false.
    return dos != win;
}
