/*
 * Splits a section's value lists into words that keep their line numbers, and repeats each word
 * once for every palette index it stands for.
 */
#include "check/SectionWords.h"

#include <optional>

#include "app/RemapJob.h"
#include "options/ColorOption.h"
#include "options/ValueSyntax.h"

std::vector<NumberedWord> WordsOfKeys(const CheckedSection& section, const std::set<std::string>& keys)
{
    std::vector<NumberedWord> words;
    for (const NumberedLine& line : section.keyLines) {
        // Lines that are not a key with a value give no match and are passed over.
        const std::optional<KeyValue> keyValue = MatchKeyValueLine(line.text);
        if (keyValue && keys.count(keyValue->key) != 0) {
            for (const std::string& word : SplitValueList(keyValue->value)) {
                words.push_back({line.number, word});
            }
        }
    }
    return words;
}

std::vector<NumberedWord> IndexWords(const CheckedSection& section, const std::string& key, const CRemapJob& job)
{
    std::vector<NumberedWord> indices;
    for (const NumberedWord& word : WordsOfKeys(section, {key})) {
        std::size_t count = 1;
        if (ParseNumber(word.word) == kInvalidNumber) {
            const CColorOption* color = job.FindColorOption(word.word);
            count = color == nullptr ? 0 : color->Indices().size();
        }
        // A colour of 8 indices adds its word 8 times; a count of 0 adds nothing, which keeps
        // entries aligned with the indices.
        indices.insert(indices.end(), count, word);
    }
    return indices;
}
