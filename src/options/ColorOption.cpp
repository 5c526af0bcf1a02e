/*
 * Collects the lines of a colour section, tests them and reduces them to one list of palette
 * indices. ParseLine only gathers names and numbers; Check judges them, and Complete then turns
 * the RGB groups into indices. Since no colour is looked up before Check, the palette line may
 * stand before or after the values it applies to.
 */
#include "options/ColorOption.h"

#include "app/RemapJob.h"
#include "base/Console.h"
#include "options/ValueSyntax.h"
#include "palette/Palette.h"

namespace {

constexpr std::uint32_t kMaxComponent = 255;

void AppendNumbers(const std::string& value, std::vector<std::uint32_t>& numbers)
{
    // Numbers are added to those already there, so repeated lines of one key extend its list.
    // Range tests wait for Check.
    for (const std::string& token : SplitValueList(value)) {
        numbers.push_back(static_cast<std::uint32_t>(ParseNumber(token)));
    }
}

}  // namespace

const std::vector<OptionKey>& CColorOption::Keys()
{
    static const std::vector<OptionKey> keys = {{"name", false}, {"index", true}, {"value", true}, {"palette", false}};
    return keys;
}

void CColorOption::ParseLine(const std::string& line)
{
    const std::optional<KeyValue> keyValue = MatchKeyValueLine(line);
    if (!keyValue) {
        return;
    }
    const std::string& key = keyValue->key;
    // Only numbers and palette words use the lower-case copy; the name keeps its case, and a later
    // name line replaces an earlier one.
    const std::string lowerValue = ToLowerAscii(keyValue->value);
    if (key == "name") {
        m_name = keyValue->value;
    } else if (key == "index") {
        AppendNumbers(lowerValue, m_indices);
    } else if (key == "value") {
        AppendNumbers(lowerValue, m_values);
    } else if (key == "palette") {
        // Any other word leaves the palette as it was, which is Win unless an earlier line changed
        // it.
        if (lowerValue == "dos") {
            m_paletteKind = PaletteKind::Dos;
        } else if (lowerValue == "win") {
            m_paletteKind = PaletteKind::Win;
        }
    }
}

bool CColorOption::Check(CRemapJob& job)
{
    // The results are joined with |= rather than a short-circuiting test, so one pass reports the
    // errors of all three checks.
    std::uint32_t errors = CheckName(job);
    errors |= CheckIndices();
    errors |= CheckValues();
    return errors == 0;
}

std::uint32_t CColorOption::CheckName(const CRemapJob& job) const
{
    std::uint32_t errors = 0;
    if (m_name.empty()) {
        RaiseError(kErrorNoColorName, errors);
    }
    // Counting list entries shows whether the name would fall apart when read as part of a value
    // list.
    if (SplitValueList(m_name).size() > 1) {
        RaiseError(kErrorColorNameBlanks, errors);
    }
    // This section joins the job only after Check and Complete, so a match here is another option,
    // never this one.
    if (job.FindColorOption(m_name) != nullptr) {
        RaiseError(kErrorColorNameInUse, errors);
    }
    return errors;
}

std::uint32_t CColorOption::CheckIndices() const
{
    std::uint32_t errors = 0;
    if (m_indices.empty() && m_values.empty()) {
        RaiseError(kErrorNoColorValues, errors);
    }
    const CPalette& palette = CPalette::Get(m_paletteKind);
    for (std::uint32_t index : m_indices) {
        // The range test comes first so that IsSpecial is asked only about indices the palette
        // has. A special index brings a warning but sets no error, and the section is still
        // accepted.
        if (index >= CPalette::Size()) {
            RaiseError(kErrorIndexRange, errors);
        } else if (palette.IsSpecial(index)) {
            PrintWarning("color index " + std::to_string(index) +
                         " is a special color. This might yield unexpected results!");
        }
    }
    return errors;
}

std::uint32_t CColorOption::CheckValues() const
{
    std::uint32_t errors = 0;
    // Having no RGB values is no error here; CheckIndices has already reported the case where both
    // lists are empty.
    if (m_values.empty()) {
        return errors;
    }
    if (m_values.size() % 3 != 0) {
        RaiseError(kErrorRgbCount, errors);
    }
    for (std::uint32_t value : m_values) {
        if (value > kMaxComponent) {
            RaiseError(kErrorColorValueRange, errors);
        }
    }
    const CPalette& palette = CPalette::Get(m_paletteKind);
    // Only whole groups are looked up: 7 numbers give two groups, and the seventh is covered by
    // the count error above.
    for (std::size_t i = 0; i + 3 <= m_values.size(); i += 3) {
        const std::uint32_t red = m_values[i];
        const std::uint32_t green = m_values[i + 1];
        const std::uint32_t blue = m_values[i + 2];
        const std::uint32_t index = palette.FindColor(red, green, blue);
        if (index == kColorNotFound) {
            RaiseError(kErrorColorNotInPalette, errors);
        } else if (palette.IsSpecial(index)) {
            PrintWarning("color (" + std::to_string(red) + "," + std::to_string(green) + "," +
                         std::to_string(blue) + ") is a special color. This might yield unexpected results!");
        }
    }
    return errors;
}

void CColorOption::Complete(CRemapJob& /*job*/)
{
    // Check passed, so every listed index is below 256 and every RGB group
    // is in the palette.
    std::vector<bool> listed(CPalette::Size(), false);
    // Marking the directly given indices first keeps an RGB value for the same entry from adding
    // it again. With index 5 listed and values that resolve to 5 and 9, only 9 is appended.
    // Repeats within the index list itself remain.
    for (std::uint32_t index : m_indices) {
        listed[index] = true;
    }
    const CPalette& palette = CPalette::Get(m_paletteKind);
    for (std::size_t i = 0; i + 3 <= m_values.size(); i += 3) {
        const std::uint32_t index = palette.FindColor(m_values[i], m_values[i + 1], m_values[i + 2]);
        if (!listed[index]) {
            listed[index] = true;
            m_indices.push_back(index);
        }
    }
    m_values.clear();
}
