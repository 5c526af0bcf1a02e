#include "check/RunPlan.h"

#include <algorithm>
#include <sstream>

#include "app/RemapOutput.h"
#include "check/OptionFileCheck.h"
#include "options/GenericOption.h"
#include "options/ReplaceOption.h"
#include "tables/TableWriter.h"

namespace {

// Longer plans list this many tables, and this many outputs per image.
constexpr std::uint64_t kMostListed = 1000;

const char* PaletteWord(PaletteKind kind)
{
    return kind == PaletteKind::Dos ? "dos" : "win";
}

// The words after `prefix` on a comment line, joined by single blanks; a
// merged table that one replacement lacks has an empty name.
std::string AfterPrefix(const std::string& line, const std::string& prefix)
{
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return std::string();
    }
    std::istringstream words(line.substr(prefix.size()));
    std::string joined;
    for (std::string word; words >> word;) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

// The from and to names of table k, as the table file's comment lines show
// them.
std::string TableNames(const PlannedOption& planned, std::uint32_t k)
{
    std::ostringstream comment;
    WriteTableComment(comment, *planned.option, k, planned.count, false);
    std::string from;
    std::string to;
    std::istringstream lines(comment.str());
    for (std::string line; std::getline(lines, line);) {
        from = from.empty() ? AfterPrefix(line, "// from : ") : from;
        to = to.empty() ? AfterPrefix(line, "// to :   ") : to;
    }
    return from + " -> " + to;
}

std::string SectionOf(const COptionFileCheck& options, const PlannedOption& planned)
{
    std::string text = "[replace]";
    if (const COptionFileCheck::Origin* origin = options.OriginOf(planned.option)) {
        text += " line " + std::to_string(origin->headLine);
        for (std::uint64_t line : origin->mergedAt) {
            text += ", merged at line " + std::to_string(line);
        }
    }
    const std::string name = planned.option->GetName();
    return name.empty() ? text : "\"" + name + "\" (" + text + ")";
}

void PrintTables(std::ostream& out, const COptionFileCheck& options, const std::vector<PlannedOption>& plan)
{
    std::uint64_t listed = 0;
    for (const PlannedOption& planned : plan) {
        for (std::uint32_t k = 0; k < planned.count && listed < kMostListed; ++k, ++listed) {
            out << "  table " << planned.firstTable + k << ": " << SectionOf(options, planned) << ", "
                << PaletteWord(planned.option->GetPaletteKind()) << " palette: " << TableNames(planned, k)
                << '\n';
        }
    }
    const std::uint64_t total = TotalTables(plan);
    if (total > listed) {
        out << "  ... and " << total - listed << " more tables\n";
    }
}

// REQUIRES: table < TotalTables(plan).
const PlannedOption* OptionOfTable(const std::vector<PlannedOption>& plan, std::uint64_t table)
{
    const auto after = std::upper_bound(plan.begin(), plan.end(), table, [](std::uint64_t t, const PlannedOption& p) {
        return t < p.firstTable + p.count;
    });
    return &*after;
}

void PrintImage(std::ostream& out, const CheckedImage& image, const std::vector<PlannedOption>& plan)
{
    out << "  " << image.name << " (" << PaletteWord(image.image.GetPaletteKind()) << " palette) ->";
    const std::uint64_t total = TotalTables(plan);
    if (total == 0) {
        out << " no output\n";
        return;
    }
    for (std::uint64_t table = 0; table < total && table < kMostListed; ++table) {
        out << ' ' << image.image.OutputName(static_cast<std::uint32_t>(table));
        const PlannedOption* planned = OptionOfTable(plan, table);
        if (image.refusedBy.count(planned->option) != 0) {
            out << " (refused)";
        } else if (planned->option->GetPaletteKind() != image.image.GetPaletteKind()) {
            out << " (" << PaletteWord(planned->option->GetPaletteKind()) << " palette)";
        }
    }
    if (total > kMostListed) {
        out << " ... " << image.image.OutputName(static_cast<std::uint32_t>(total - 1));
    }
    out << '\n';
}

std::string Count(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void PrintRunPlan(std::ostream& out, const COptionFileCheck& options, const std::vector<PlannedOption>& plan,
                  const std::vector<CheckedImage>& images)
{
    bool allLoaded = true;
    for (const CheckedImage& image : images) {
        allLoaded = allLoaded && image.loaded;
    }
    if (options.StopsRun() || !allLoaded) {
        out << "Plan: the program stops before it writes any file.\n";
        return;
    }
    const std::uint64_t tables = TotalTables(plan);
    const CGenericOption* generic = options.FindGenericOption();
    out << "Plan: " << Count(tables, "table", "tables") << " in " << (generic ? generic->GetOutput() : "recolor.txt")
        << ", " << Count(images.size(), "image", "images") << ", "
        << Count(tables * images.size(), "output image", "output images") << '\n';
    PrintTables(out, options, plan);
    for (const CheckedImage& image : images) {
        PrintImage(out, image, plan);
    }
}
