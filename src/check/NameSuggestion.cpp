/*
 * Picks the known name nearest to a misspelt word by edit distance, and joins names for use in a
 * message. ClosestName lowers only the word, so the names it is given must be in lower case
 * already.
 */
#include "check/NameSuggestion.h"

#include <algorithm>

#include "options/ValueSyntax.h"

namespace {

constexpr std::size_t kMostEdits = 2;

// Levenshtein distance: the fewest inserted, removed or changed letters.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // One row of the distance table is kept: `diagonal` saves the value up and to the left,
        // which the step before has overwritten in `row`.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string ClosestName(const std::string& word, const std::vector<std::string>& names)
{
    const std::string lower = ToLowerAscii(word);
    std::string best;
    // Starts one past the limit, so a distance of 3 is not taken; on a tie the earlier name stays,
    // as the test is strict.
    std::size_t bestDistance = kMostEdits + 1;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(lower, name);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : ", ") + name;
    }
    return joined;
}
