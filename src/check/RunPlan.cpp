/*
 * Prints a text preview of a run: a headline with totals, one line for each table, then a block
 * for each image. PrintRunPlan first settles whether the run would stop or its table file could
 * not be created; either case prints a single line and nothing else. Table numbers run through the
 * whole plan, so PrintImage turns a number into its option and a table within that option before
 * the table is built. Both listings break off at kMostListed and sum up the rest, while the
 * headline counts everything.
 */
#include "check/RunPlan.h"

#include <algorithm>
#include <sstream>

#include <cstdio>
#include <filesystem>

#include "app/RemapOutput.h"
#include "base/NativePath.h"
#include "check/OptionFileCheck.h"
#include "check/PixelCounts.h"
#include "options/GenericOption.h"
#include "options/ReplaceOption.h"
#include "options/ValueSyntax.h"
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
    // A line shorter than the prefix compares as unequal here, so the substr below never starts
    // past the end.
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
    // The names are read back from the text that the table writer itself produces, so the plan
    // words them as the file does.
    std::ostringstream comment;
    WriteTableComment(comment, *planned.option, k, planned.count, false);
    std::string from;
    std::string to;
    std::istringstream lines(comment.str());
    for (std::string line; std::getline(lines, line);) {
        // The first non-empty match stays. Both prefixes must equal the writer's text, blanks
        // included, or the names come out empty.
        from = from.empty() ? AfterPrefix(line, "// from : ") : from;
        to = to.empty() ? AfterPrefix(line, "// to :   ") : to;
    }
    return from + " -> " + to;
}

std::string HexIndex(std::int32_t index)
{
    char text[16];
    // The format needs an unsigned argument. Index 10 gives "0x0A", and even a negative index, at
    // eight digits, fits the buffer.
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(index));
    return text;
}

// The pairs of the table as it is built: each source once, in the order of
// its first pair, with the target of its last.
std::string TablePairs(const PlannedOption& planned, std::uint32_t k)
{
    const CRemapTable table = BuildPlannedTable(planned, k);
    std::vector<bool> listed(table.m_entries.size(), false);
    std::string pairs;
    for (const std::string& text : planned.option->From()) {
        const std::int32_t source = ParseIndexText(text);
        // The range tests must come before listed[source] is read. A repeated source is skipped
        // because its entry already holds the last target: the pairs 5 to 10 and 5 to 20 print
        // once, as 0x05->0x14.
        if (source < 0 || static_cast<std::size_t>(source) >= listed.size() || listed[source]) {
            continue;
        }
        listed[source] = true;
        pairs += (pairs.empty() ? "" : ", ") + HexIndex(source) + "->" + HexIndex(table.m_entries[source]);
    }
    return pairs;
}

bool FileExists(const std::string& name)
{
    // With an error code the query does not throw; a path that cannot be examined counts as not
    // existing.
    std::error_code error;
    return std::filesystem::exists(NativePath(name), error);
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
        // The limit holds for the whole plan, not for each option, so `listed` runs on while k
        // starts again at 0.
        for (std::uint32_t k = 0; k < planned.count && listed < kMostListed; ++k, ++listed) {
            out << "  table " << planned.firstTable + k << ": " << SectionOf(options, planned) << ", "
                << PaletteWord(planned.option->GetPaletteKind()) << " palette: " << TableNames(planned, k) << " ("
                << TablePairs(planned, k) << ")\n";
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
    // Finds the first option whose end lies beyond the table. With counts 3 and 2 the ends are 3
    // and 5, so table 3 belongs to the second option. An option with no tables is never chosen,
    // and the precondition keeps the search from reaching end(), which must not be dereferenced.
    const auto after = std::upper_bound(plan.begin(), plan.end(), table, [](std::uint64_t t, const PlannedOption& p) {
        return t < p.firstTable + p.count;
    });
    return &*after;
}

std::string Count(std::uint64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The outputs that the image gets, each with the pixels its table
// recolours; outputs that a table refuses are not written, so not listed.
void PrintImage(std::ostream& out, const CheckedImage& image, const std::vector<PlannedOption>& plan)
{
    if (image.sameOutputs) {
        out << "  " << image.name
            << (image.name == image.sameFileAs ? ": named again" : ": the same file as " + image.sameFileAs)
            << ", whose outputs it writes again\n";
        return;
    }
    // Counted once per image, since the tables below all recolour the same pixels.
    const PixelHistogram pixels = CountPixels(image.image);
    out << "  " << image.name << " (" << PaletteWord(image.image.GetPaletteKind()) << " palette, "
        << Count(TotalPixels(pixels), "pixel", "pixels") << "):";
    const std::uint64_t total = TotalTables(plan);
    if (total == 0) {
        out << " no output";
    }
    out << '\n';
    // The limit applies to table numbers, so refused tables use up part of it.
    for (std::uint64_t table = 0; table < total && table < kMostListed; ++table) {
        const PlannedOption* planned = OptionOfTable(plan, table);
        // Refusal is kept by option, so one entry drops all tables of that option for this image.
        if (image.refusedBy.count(planned->option) != 0) {
            continue;
        }
        // The name takes the number within the whole plan, so a refused table leaves a gap in the
        // numbers listed.
        const std::string name = image.image.OutputName(static_cast<std::uint32_t>(table));
        // Back to the option's own numbering: table 4 of an option whose first table is 3 is its
        // table 1.
        const CRemapTable built =
            BuildPlannedTable(*planned, static_cast<std::uint32_t>(table - planned->firstTable));
        out << "    " << name;
        if (built.m_paletteKind != image.image.GetPaletteKind()) {
            out << " (" << PaletteWord(built.m_paletteKind) << " palette)";
        }
        out << ": " << Count(RecoloredPixels(pixels, image.image.GetPaletteKind(), built), "pixel", "pixels")
            << " recoloured";
        if (FileExists(name)) {
            out << ", replaces an existing file";
        }
        out << '\n';
    }
    if (total > kMostListed) {
        out << "    ... and " << total - kMostListed << " more, up to "
            << image.image.OutputName(static_cast<std::uint32_t>(total - 1)) << '\n';
    }
}

// The outputs that will be written: a refused table writes none, and a file
// named twice writes its outputs over themselves.
std::uint64_t WrittenOutputs(const std::vector<CheckedImage>& images, const std::vector<PlannedOption>& plan)
{
    // For example, with options of 3 and 2 tables and two images, the second refused by the latter
    // option, the sum is 5 + 3 = 8.
    std::uint64_t written = 0;
    for (const CheckedImage& image : images) {
        if (image.sameOutputs) {
            continue;
        }
        for (const PlannedOption& planned : plan) {
            written += image.refusedBy.count(planned.option) != 0 ? 0 : planned.count;
        }
    }
    return written;
}


}  // namespace

void PrintRunPlan(std::ostream& out, const COptionFileCheck& options, const std::vector<PlannedOption>& plan,
                  const std::vector<CheckedImage>& images, const std::string& outputFolder)
{
    bool allLoaded = true;
    for (const CheckedImage& image : images) {
        allLoaded = allLoaded && image.loaded;
    }
    // One image that failed to load is enough to stop the whole run; an empty image list does not
    // stop it.
    if (options.StopsRun() || !allLoaded) {
        out << "Plan: the program stops before it writes any file.\n";
        return;
    }
    const CGenericOption* generic = options.FindGenericOption();
    // Without a generic option the default table file name is used.
    const std::string tableFile = NameInFolder(outputFolder, generic ? generic->GetOutput() : kDefaultTableFile);
    if (options.TableFileFails()) {
        out << "Plan: the program cannot create " << tableFile << ", so it writes no file.\n";
        return;
    }
    const std::uint64_t tables = TotalTables(plan);
    // The image count includes files named again, whereas the output count leaves their repeated
    // outputs out.
    out << "Plan: " << Count(tables, "table", "tables") << " in " << tableFile
        << (FileExists(tableFile) ? " (replaces an existing file)" : "") << ", "
        << Count(images.size(), "image", "images") << ", "
        << Count(WrittenOutputs(images, plan), "output image", "output images") << '\n';
    PrintTables(out, options, plan);
    for (const CheckedImage& image : images) {
        PrintImage(out, image, plan);
    }
}
