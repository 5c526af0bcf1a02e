/*
 * Finds out why a line of the option file would have no effect, or another effect than it seems to
 * have, and words a warning for it. CheckKeyValueLine narrows a line down step by step: tabs,
 * place in the file, pattern, key, and last the value. Whether a palette or verbose value counts
 * is not decided by a word list here but by feeding the line to the option classes themselves. The
 * section carries the state between lines: the last line of each key, which reveals a repeated
 * key.
 */
#include "check/KeyLineCheck.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "check/NameSuggestion.h"
#include "options/ColorOption.h"
#include "options/GenericOption.h"
#include "options/ReplaceOption.h"
#include "options/SectionTable.h"
#include "options/ValueSyntax.h"

namespace {

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string SectionLabel(const CheckedSection& section)
{
    return "[" + section.name + "]";
}

std::vector<std::string> KeyNames(const std::vector<OptionKey>& keys)
{
    std::vector<std::string> names;
    for (const OptionKey& key : keys) {
        names.emplace_back(key.name);
    }
    return names;
}

const OptionKey* FindKey(const std::vector<OptionKey>& keys, const std::string& key)
{
    const auto found =
        std::find_if(keys.begin(), keys.end(), [&key](const OptionKey& known) { return key == known.name; });
    // The pointer leads into `keys`, so it is good as long as that vector is unchanged; null means
    // an unknown key.
    return found == keys.end() ? nullptr : &*found;
}

bool CheckTab(const std::string& file, const NumberedLine& line, CFindingList& findings)
{
    if (line.text.find('\t') == std::string::npos) {
        return false;
    }
    // A tab was found, so the text is not empty and front() is valid.
    if (line.text.front() == '\t') {
        const std::size_t first = line.text.find_first_not_of(" \t");
        const bool comment = first != std::string::npos && line.text[first] == '#';
        findings.Warning(file, line.number,
                         comment ? "a tab before \"#\": the line is no comment but a key/value line, and is ignored"
                                 : "a tab before the key: the line is no key/value line and is ignored");
    } else {
        findings.Warning(file, line.number,
                         "a tab in this line: only spaces separate values, so the tab becomes part of a word");
    }
    return true;
}

// Says why a line that is not empty, no comment and no head does not match
// the key/value pattern.
std::string WhyNoKeyValue(const std::string& text)
{
    // The text must not be empty. The first reason that fits is given, so a line starting with "["
    // is called a broken head just when it has no "=".
    if (text.front() == ' ') {
        return "it starts with a blank; a key/value line starts with its key";
    }
    if (text.find('=') == std::string::npos) {
        if (text.front() == '[') {
            return "a section head ends with \"]\", with nothing after it";
        }
        return "it has no \"=\"";
    }
    return "a key is letters only, with at most one space on each side of \"=\" and a value after it";
}

// The reader's own section classes decide whether a value is a palette: the
// line sets one when it changes the palette of a fresh section, starting from
// either palette.
template <typename Option>
bool SetsPalette(const std::string& line)
{
    // One start is not enough: "palette = win" changes nothing in a section that is already win,
    // and shows only from dos. A line that sets nothing leaves both sections as they were.
    Option fromWin;
    fromWin.ParseLine(line);
    Option fromDos;
    fromDos.ParseLine("palette = dos");
    fromDos.ParseLine(line);
    return fromWin.GetPaletteKind() == PaletteKind::Dos || fromDos.GetPaletteKind() == PaletteKind::Win;
}

bool SetsVerbose(const std::string& line)
{
    // Works as SetsPalette does: "verbose = off" shows no effect on the fresh option, but turns
    // off the one set to on.
    CGenericOption fromOff;
    fromOff.ParseLine(line);
    CGenericOption fromOn;
    fromOn.ParseLine("verbose = on");
    fromOn.ParseLine(line);
    return fromOff.IsVerbose() || !fromOn.IsVerbose();
}

void CheckWordValue(const std::string& file, const CheckedSection& section, const NumberedLine& line,
                    const KeyValue& keyValue, CFindingList& findings)
{
    if (keyValue.key == "palette") {
        const bool isColor = section.name == "color";
        // The two classes differ in how strictly they read the word, so the line must be tried on
        // the class of its own section.
        const bool sets = isColor ? SetsPalette<CColorOption>(line.text) : SetsPalette<CReplaceOption>(line.text);
        if (!sets) {
            findings.Warning(file, line.number,
                             "palette " + Quoted(keyValue.value) + " is neither \"dos\" nor \"win\" " +
                                 (isColor ? "(any case, no blanks)" : "(exactly, in lower case, no blanks)") +
                                 ", so the line is ignored and the section keeps its palette, \"win\" by default");
        }
    } else if (keyValue.key == "verbose" && !SetsVerbose(line.text)) {
        findings.Warning(file, line.number,
                         "verbose " + Quoted(keyValue.value) +
                             " is none of \"on\", \"true\", \"off\" and \"false\" (any case, no blanks), "
                             "so the line is ignored");
    } else if (keyValue.value.back() == ' ') {
        findings.Warning(file, line.number,
                         "the " + keyValue.key + " ends in a blank, which is kept as part of it: " +
                             Quoted(keyValue.value));
    }
}

void CheckKnownKey(const std::string& file, CheckedSection& section, const NumberedLine& line,
                   const KeyValue& keyValue, CFindingList& findings)
{
    // SectionKeys is dereferenced without a test, so the section must be a known one;
    // CheckKeyValueLine returns earlier for others.
    const std::vector<OptionKey>& keys = *SectionKeys(section.name);
    const OptionKey* key = FindKey(keys, keyValue.key);
    if (key == nullptr) {
        // An empty result means that no name is close enough to suggest, and the message then
        // lists the keys instead.
        const std::string closest = ClosestName(keyValue.key, KeyNames(keys));
        findings.Warning(file, line.number,
                         "unknown key " + Quoted(keyValue.key) + " in a " + SectionLabel(section) +
                             " section; the line is ignored" +
                             (closest.empty() ? " (keys: " + JoinNames(KeyNames(keys)) + ")"
                                              : " (did you mean " + Quoted(closest) + "?)"));
        return;
    }
    const auto seen = section.keyLastSeen.find(keyValue.key);
    // Keys that accumulate may be repeated, as each line adds to the ones before it.
    if (!key->accumulates && seen != section.keyLastSeen.end()) {
        findings.Warning(file, line.number,
                         Quoted(keyValue.key) + " is given again in this section; this line replaces line " +
                             std::to_string(seen->second));
    }
    section.keyLastSeen[keyValue.key] = line.number;
    if (!key->accumulates) {
        CheckWordValue(file, section, line, keyValue, findings);
    }
}

}  // namespace

void CheckKeyValueLine(const std::string& file, CheckedSection& section, const NumberedLine& line,
                       CFindingList& findings)
{
    // CheckTab is called first because it reports the tab and, by returning true, proves that the
    // line has a first character. The flag stands for a leading tab alone: that warning already
    // says that the line is ignored, while a tab further in does not explain a failed match.
    const bool tabFound = CheckTab(file, line, findings) && line.text.front() == '\t';
    // Must precede the test of `known`, which is also false before the first head and would drop
    // this warning.
    if (section.headLine == 0) {
        findings.Warning(file, line.number, "a key/value line before the first section head is ignored");
        return;
    }
    // Silent, because the warning of CheckSectionHead covers all lines of an unknown section.
    if (!section.known) {
        return;
    }
    const std::optional<KeyValue> keyValue = MatchKeyValueLine(line.text);
    if (!keyValue) {
        if (!tabFound) {
            findings.Warning(file, line.number, "this line is ignored: " + WhyNoKeyValue(line.text));
        }
        return;
    }
    CheckKnownKey(file, section, line, *keyValue, findings);
}

void CheckSectionHead(const std::string& file, const CheckedSection& section, CFindingList& findings)
{
    if (section.known) {
        return;
    }
    const std::vector<std::string>& names = SectionNames();
    std::string meant = ClosestName(section.name, names);
    std::string trimmed = section.name;
    // A name of blanks alone becomes empty here: erase then removes everything, and on the next
    // line npos + 1 wraps to 0.
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    // A name that is wrong just in case or outer blanks overrides the closest match, so " Color "
    // suggests "color".
    if (std::find(names.begin(), names.end(), ToLowerAscii(trimmed)) != names.end()) {
        meant = ToLowerAscii(trimmed);
    }
    findings.Warning(file, section.headLine,
                     "unknown section head " + Quoted(SectionLabel(section)) +
                         "; the section and all its lines are ignored" +
                         (meant.empty() ? " (sections: " + JoinNames(names) + ")"
                                        : " (section names are exact: did you mean \"[" + meant + "]\"?)"));
}
