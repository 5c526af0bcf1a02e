/*
 * Loads each named image, turns a load failure into a finding, and predicts from the table plan
 * which tables will refuse the image. Names are then compared with each other and with the disk,
 * to find inputs that look like earlier output, repeat a file or would be overwritten by an
 * output. CheckImages drives this: most checks run per image against the images before it, while
 * the overwrite check waits for the full list. Tables are left out of account when the options
 * stop the run.
 */
#include "check/ImageCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "base/ConsoleCapture.h"
#include "base/NativePath.h"
#include "check/OptionFileCheck.h"
#include "options/ReplaceOption.h"
#include "options/ValueSyntax.h"
#include "palette/Palette.h"

namespace {

const char* const kErrorPrefix = "Error: ";
const std::string kExtension = ".pcx";

// True iff `digits` is a table number as output names write it: decimal
// digits without a leading zero.
bool IsTableNumber(const std::string& digits)
{
    // "0" and "12" pass; "" and "07" fail. The emptiness test comes first, so that digits[0]
    // exists.
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
           (digits[0] != '0' || digits.size() == 1);
}

using UsedValues = std::array<bool, 256>;

const char* PaletteWord(PaletteKind kind)
{
    return kind == PaletteKind::Dos ? "dos" : "win";
}

std::string HexIndex(std::uint32_t index)
{
    // Eight bytes hold a pixel value such as "0x20" with its terminator; snprintf cuts off what
    // would not fit.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", index);
    return text;
}

// The image's pixel values whose colours `target` lacks, as "0x20 0x28".
std::string MissingColors(const CPcxImage& image, const UsedValues& used, PaletteKind target)
{
    // The map leads from the image's palette to the target's. A colour without a counterpart
    // matters just when some pixel uses it, so unused values are passed over.
    const CrossPaletteMap& carry = GetCrossPaletteMap(image.GetPaletteKind(), target);
    std::string missing;
    for (std::uint32_t value = 0; value < used.size(); ++value) {
        if (used[value] && carry[value] == kColorNotFound) {
            missing += (missing.empty() ? "" : " ") + HexIndex(value);
        }
    }
    return missing;
}

// The range is inclusive: first table 3 with count 4 gives "tables 3 to 6". The count must not be
// 0, or the last number would lie before the first; CheckRefusals skips such options.
std::string TableRange(const PlannedOption& planned)
{
    if (planned.count == 1) {
        return "table " + std::to_string(planned.firstTable);
    }
    return "tables " + std::to_string(planned.firstTable) + " to " +
           std::to_string(planned.firstTable + planned.count - 1);
}

std::string DescribeOption(const PlannedOption& planned, const COptionFileCheck& options)
{
    std::string text = "the [replace] section";
    // A null origin leaves the place out of the text.
    if (const COptionFileCheck::Origin* origin = options.OriginOf(planned.option)) {
        text += " at " + options.File() + ":" + std::to_string(origin->headLine);
    }
    if (!planned.option->GetName().empty()) {
        text += " (\"" + planned.option->GetName() + "\")";
    }
    return text;
}

void LoadImage(CheckedImage& checked, CFindingList& findings)
{
    checked.image = CPcxImage(checked.name);
    std::string printed;
    {
        // The loader's reason for a failure is taken from what it prints. The text is copied out
        // because the capture object ends with this block.
        CConsoleCapture console;
        checked.image.Load();
        printed = console.Text();
    }
    checked.loaded = checked.image.IsValid();
    if (checked.loaded) {
        return;
    }
    // The first printed line becomes the finding. Without a line break find gives npos, and substr
    // then takes the whole text.
    std::string message = printed.substr(0, printed.find('\n'));
    if (message.compare(0, std::string(kErrorPrefix).size(), kErrorPrefix) == 0) {
        message.erase(0, std::string(kErrorPrefix).size());
    }
    findings.Error(checked.name, 0, message);
    const std::string lower = ToLowerAscii(checked.name);
    if (lower.size() >= kExtension.size() && lower.compare(lower.size() - kExtension.size(), kExtension.size(),
                                                           kExtension) == 0 && lower != checked.name) {
        findings.Note(checked.name, 0, "the program takes only names that end in \".pcx\" in lower case; rename it");
    }
}

void CheckRefusals(CheckedImage& checked, const std::vector<PlannedOption>& plan, const COptionFileCheck& options,
                   CFindingList& findings)
{
    const UsedValues used = checked.image.PixelValues();
    for (const PlannedOption& planned : plan) {
        const PaletteKind target = planned.option->GetPaletteKind();
        // An image in the table's own palette needs no colours carried over, and an option with no
        // tables has nothing that could refuse it.
        if (target == checked.image.GetPaletteKind() || planned.count == 0) {
            continue;
        }
        const std::string missing = MissingColors(checked.image, used, target);
        if (!missing.empty()) {
            // The set holds pointers to the planned options, not copies, so those options must
            // outlive the checked image if the pointers are to be followed.
            checked.refusedBy.insert(planned.option);
            findings.Error(checked.name, 0,
                           TableRange(planned) + " of " + DescribeOption(planned, options) +
                               " will refuse this image: it is a " + PaletteWord(checked.image.GetPaletteKind()) +
                               " image with colors that the " + PaletteWord(target) + " palette lacks (" + missing +
                               "), so those outputs are not written");
        }
    }
}

// The table number whose output for `image` is named `other`, or -1.
long long OutputTableOf(const CPcxImage& image, const std::string& other, std::uint64_t tables)
{
    // The stem is found by asking the image for its name for table 0 and cutting off "0.pcx":
    // "a_0.pcx" leaves "a_", so "a_12.pcx" is read as table 12.
    const std::string first = image.OutputName(0);
    const std::string stem = first.substr(0, first.size() - std::string("0.pcx").size());
    // The name must be longer than stem and extension together, which leaves at least one
    // character for the number and keeps the subtraction below from wrapping around.
    if (other.size() <= stem.size() + kExtension.size() || other.compare(0, stem.size(), stem) != 0) {
        return -1;
    }
    const std::string digits = other.substr(stem.size(), other.size() - stem.size() - kExtension.size());
    // The largest number of 19 digits is below 2^64, so std::stoull cannot throw out_of_range
    // here.
    if (!IsTableNumber(digits) || digits.size() > 19) {
        return -1;
    }
    const unsigned long long table = std::stoull(digits);
    // Building the name again and comparing it whole also checks the extension, which was merely
    // cut off by length above. It rejects a number beyond 32 bits too, as the cast changes it and
    // the names then differ.
    return table < tables && image.OutputName(static_cast<std::uint32_t>(table)) == other
               ? static_cast<long long>(table)
               : -1;
}

void CheckOutputNames(const std::vector<CheckedImage>& images, std::uint64_t tables, CFindingList& findings)
{
    for (const CheckedImage& checked : images) {
        for (const CheckedImage& other : images) {
            // Compares addresses, not names, so an entry skips just itself and not another entry
            // of the same name.
            if (&other == &checked) {
                continue;
            }
            const long long table = OutputTableOf(CPcxImage(checked.name), other.name, tables);
            if (table >= 0) {
                findings.Warning(checked.name, 0,
                                 "its output for table " + std::to_string(table) + " replaces " + other.name +
                                     ", which is also named as an input");
            }
        }
    }
}

// NAME_K.pcx beside NAME.pcx is most likely what an earlier run wrote.
// (Taken apart by hand: a regular expression library that recurses per
// character overflows the stack on a long name.)
void CheckEarlierOutput(const CheckedImage& checked, const std::vector<std::string>& names, CFindingList& findings)
{
    const std::string& name = checked.name;
    if (name.size() <= kExtension.size() ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        return;
    }
    const std::string withoutExtension = name.substr(0, name.size() - kExtension.size());
    // The last underscore counts: "a_b_3.pcx" is taken as table 3 of "a_b.pcx".
    const std::size_t underscore = withoutExtension.rfind('_');
    if (underscore == std::string::npos || !IsTableNumber(withoutExtension.substr(underscore + 1))) {
        return;
    }
    const std::string stem = withoutExtension.substr(0, underscore);
    const std::string table = withoutExtension.substr(underscore + 1);
    const std::string source = stem + kExtension;
    // With an error code the file test does not throw on a file system error but gives false,
    // which counts as no source file.
    std::error_code error;
    if (std::find(names.begin(), names.end(), source) != names.end() ||
        std::filesystem::is_regular_file(NativePath(source), error)) {
        findings.Warning(checked.name, 0,
                         "this looks like the output for table " + table + " of " + source +
                             " from an earlier run; recolouring it again writes " + stem + "_" + table +
                             "_0.pcx and so on");
    }
}

std::string FolderOf(const std::string& name)
{
    // A bare file name has an empty parent path; "." stands for it so that the folder can be
    // compared on disk.
    const std::filesystem::path folder = NativePath(name).parent_path();
    return folder.empty() ? "." : NativeName(folder);
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    // Equal names settle it without touching the disk, even for a missing file. Otherwise the disk
    // decides, which also catches links and different spellings of a path; an error counts as not
    // the same.
    return a == b || std::filesystem::equivalent(NativePath(a), NativePath(b), error);
}

// The program loads a file as often as it is named and writes all its
// outputs each time; two names of one file in one folder share the outputs.
void CheckSameFile(CheckedImage& checked, const std::vector<CheckedImage>& earlier, CFindingList& findings)
{
    for (const CheckedImage& other : earlier) {
        // Entries that are themselves repeats are skipped, so of three names for one file the
        // second and the third both point to the first.
        if (!other.sameFileAs.empty() || !SameFile(checked.name, other.name)) {
            continue;
        }
        checked.sameFileAs = other.name;
        const std::string first = CPcxImage(checked.name).OutputName(0);
        const std::string otherFirst = CPcxImage(other.name).OutputName(0);
        // File names are compared as text and folders on disk, because the output files need not
        // exist yet.
        checked.sameOutputs = NativePath(first).filename() == NativePath(otherFirst).filename() &&
                              SameFile(FolderOf(first), FolderOf(otherFirst));
        findings.Warning(checked.name, 0,
                         checked.name == other.name
                             ? "this image is named twice: the program loads it again and writes each of its "
                               "outputs twice, the second time over the first"
                             : "this is the same file as " + other.name + ", named before it: the program loads it "
                                   "again and " +
                                   (checked.sameOutputs ? "writes each of its outputs twice, the second time over "
                                                          "the first"
                                                        : "writes each of its outputs again, as " + first +
                                                              " and so on"));
        return;
    }
}

}  // namespace

std::vector<CheckedImage> CheckImages(const std::vector<std::string>& names, const std::vector<PlannedOption>& plan,
                                      const COptionFileCheck& options, CFindingList& findings)
{
    std::vector<CheckedImage> images;
    for (const std::string& name : names) {
        CheckedImage checked;
        checked.name = name;
        LoadImage(checked, findings);
        // A run that stops writes no table: no table can refuse the image.
        if (checked.loaded && !options.StopsRun()) {
            CheckRefusals(checked, plan, options, findings);
        }
        CheckEarlierOutput(checked, names, findings);
        // Must come before the push_back below, or the image would be found to be a repeat of
        // itself.
        CheckSameFile(checked, images, findings);
        images.push_back(std::move(checked));
    }
    if (!options.StopsRun()) {
        // Needs the complete list, since an output can replace an input that is named later.
        CheckOutputNames(images, TotalTables(plan), findings);
    }
    return images;
}
