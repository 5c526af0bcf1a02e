/*
 * Adds up the text lengths of one average table and multiplies them by the option's table count.
 */
#include "check/TableFileSize.h"

#include <string>
#include <vector>

#include "options/ReplaceOption.h"

namespace {

// "-1 * 257 00 " and 256 entries of three characters, the line end, and
// the empty line that ends a block.
constexpr double kRecordAndEndBytes = 780 + 2 + 2;
constexpr double kLineEndBytes = 2;

double WordBytes(const std::vector<std::string>& words)
{
    double bytes = 0;
    // The extra byte is the blank beside each word: "red" and "blue" take 4 + 5 = 9.
    for (const std::string& word : words) {
        bytes += static_cast<double>(word.size()) + 1;
    }
    return bytes;
}

}  // namespace

double EstimateTableFileBytes(const CReplaceOption& option, bool verbose)
{
    const double tables = option.GetTableCount();
    // Leaves early because the "to" names are divided by the count below.
    if (tables == 0) {
        return 0;
    }
    double perTable = kRecordAndEndBytes;
    if (!option.GetName().empty()) {
        perTable += std::string("// Replace: ").size() + option.GetName().size() + 6 + kLineEndBytes;
    }
    perTable += std::string("// from : ").size() + WordBytes(option.FromNames()) + kLineEndBytes;
    // These names cover all tables together, so each table is charged an equal share.
    perTable += std::string("// to :   ").size() + WordBytes(option.ToNames()) / tables;
    if (verbose) {
        perTable += 2 * (kLineEndBytes + std::string("// replaces: ").size() + WordBytes(option.From()));
    }
    return perTable * tables;
}
