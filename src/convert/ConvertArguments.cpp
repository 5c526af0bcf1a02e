/*
 * Turns the command line into settings and a list of input and output pairs. Boost.Program_options
 * splits the arguments, then ReadSettings checks the option values and MakeJobs pairs the files;
 * both return an error text, where an empty string means success. That text ends up in the error
 * field of the result, which the caller has to test before using the rest. Files are judged by
 * their names alone, and nothing is opened here.
 */
#include "convert/ConvertArguments.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include <boost/program_options.hpp>

#include "base/FileNameCase.h"

namespace po = boost::program_options;

namespace {

// In lower case and with the dot, because they are compared with what LowerExtension returns.
const char* const kPictureExtensions[] = {".png", ".bmp", ".gif", ".tga"};

// Serves both the parser and the usage text, so the two list the same options. The parser adds its
// "file" option to its own copy, which keeps that name out of the help.
po::options_description VisibleOptions()
{
    po::options_description options("Options");
    options.add_options()
        ("palette,p", po::value<std::string>(), "dos or win: the palette to convert into (required for pictures)")
        ("metric", po::value<std::string>()->default_value("rgb"),
         "rgb (Euclidean distance in sRGB) or lab (CIE76 in CIELAB, D65)")
        ("allow-special", "let the nearest colour be one of the palette's special indices")
        ("transparent", po::value<std::string>(), "the index of pixels with alpha below 128 (0 to 255)")
        ("exact", "refuse a picture with any colour that is not exactly a palette colour")
        ("uncompressed", "write PCX files without run-length encoding")
        ("output-dir,o", po::value<std::string>(), "convert every input into this folder, named after it")
        ("quiet,q", "print no report, only errors")
        ("version", "show the version")
        ("help,h", "show this help");
    return options;
}

// The result keeps its dot: "art/Cat.PNG" gives ".png". A dot before the last slash belongs to a
// folder, so "v1.2/cat" gives an empty string, as does a name without a dot.
std::string LowerExtension(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = name.substr(dot);
    // The parameter is unsigned because std::tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool IsPicture(const std::string& extension)
{
    return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), extension) !=
           std::end(kPictureExtensions);
}

// The file name of `path` without its folder and extension.
std::string Stem(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension goes, so "a.b.png" gives "a.b". A name whose only dot comes first,
    // such as ".png", is kept whole rather than becoming empty.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // An empty folder must add no slash, or the name would point into the root folder.
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') {
        return folder + name;
    }
    return folder + "/" + name;
}

// Accepts decimal, or hexadecimal after 0x, and leaves `index` untouched on failure. "0x1F" gives
// 31; "010" gives 10, as a leading zero does not mean octal.
bool ParseIndex(const std::string& text, std::uint8_t& index)
{
    // std::stoul would itself skip leading spaces and take a sign, so those characters are refused
    // first. Four characters is the length of "0xFF".
    if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), [](unsigned char c) {
            return std::isxdigit(c) || c == 'x' || c == 'X';
        })) {
        return false;
    }
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        // The base follows the prefix. "FF" without one passes the character test but has no
        // decimal digit to start with, so std::stoul throws and the catch refuses it.
        value = std::stoul(text, &used, text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')
                                            ? 16 : 10);
    } catch (const std::exception&) {
        return false;
    }
    // Catches text read only in part: "1F" in base 10 stops after the 1, and a bare "0x" stops
    // after the 0. The range test must come before the cast, which would turn 256 into 0.
    if (used != text.size() || value > 255) {
        return false;
    }
    index = static_cast<std::uint8_t>(value);
    return true;
}

// Sets the job's direction from the input's extension; false when it has none.
bool SetDirection(ConversionJob& job)
{
    const std::string extension = LowerExtension(job.input);
    // An unknown extension leaves this false, just as .pcx does, so the direction means something
    // only when the function returns true.
    job.intoPalette = IsPicture(extension);
    return job.intoPalette || extension == ".pcx";
}

std::string OutputExtension(const ConversionJob& job)
{
    return job.intoPalette ? ".pcx" : ".png";
}

// Appends one job for each input and returns an empty string, or stops at the first bad input with
// the reason. Jobs added before that stay in `jobs`, so the caller must look at the text first.
std::string MakeJobs(const std::vector<std::string>& files, const po::variables_map& variables,
                     std::vector<ConversionJob>& jobs)
{
    const bool toFolder = variables.count("output-dir") != 0;
    if (!toFolder && files.size() != 2) {
        return files.empty() ? "no input given"
                             : "give one input and one output, or -o DIR and the inputs";
    }
    if (toFolder && files.empty()) {
        return "no input given";
    }
    // Without a folder there are exactly two names, and the second is the output, not an input.
    const std::size_t inputs = toFolder ? files.size() : 1;
    for (std::size_t i = 0; i < inputs; ++i) {
        ConversionJob job;
        job.input = files[i];
        if (!SetDirection(job)) {
            return job.input + ": the input must end in .png, .bmp, .gif, .tga or .pcx";
        }
        if (toFolder) {
            // With -o out, "art/cat.gif" becomes "out/cat.pcx" and "art/cat.pcx" becomes
            // "out/cat.png". The input's own folder is dropped, which is how inputs from different
            // folders can collide below.
            job.output = JoinPath(variables["output-dir"].as<std::string>(), Stem(job.input) + OutputExtension(job));
        } else {
            job.output = files[1];
            // Compared in lower case, so "OUT.PCX" is accepted for a picture.
            if (LowerExtension(job.output) != OutputExtension(job)) {
                return job.output + ": the output of " + job.input + " must end in " + OutputExtension(job);
            }
        }
        // Two inputs of one name, a.png and a.gif (or A.png and a.png where
        // case is ignored), would write one file.
        const auto same = std::find_if(jobs.begin(), jobs.end(), [&job](const ConversionJob& earlier) {
            return CaseFoldedName(earlier.output) == CaseFoldedName(job.output);
        });
        if (same != jobs.end()) {
            return job.input + " and " + same->input + " would both be written to " + job.output;
        }
        jobs.push_back(job);
    }
    return "";
}

std::string ReadSettings(const po::variables_map& variables, ConvertArguments& arguments)
{
    if (variables.count("palette")) {
        const std::string palette = variables["palette"].as<std::string>();
        if (palette != "dos" && palette != "win") {
            return "--palette takes dos or win, not \"" + palette + "\"";
        }
        arguments.palette = palette == "dos" ? PaletteKind::Dos : PaletteKind::Win;
    }
    // Can be read without a count test because the option has a default value; as() on an absent
    // option would throw.
    const std::string metric = variables["metric"].as<std::string>();
    if (metric != "rgb" && metric != "lab") {
        return "--metric takes rgb or lab, not \"" + metric + "\"";
    }
    arguments.metric = metric == "lab" ? ColorMetric::Lab : ColorMetric::Rgb;
    if (variables.count("transparent")) {
        std::uint8_t index = 0;
        const std::string text = variables["transparent"].as<std::string>();
        if (!ParseIndex(text, index)) {
            return "--transparent takes an index from 0 to 255 (or 0x00 to 0xFF), not \"" + text + "\"";
        }
        // Stays unset when the option is absent, which keeps "no index given" apart from index 0.
        arguments.transparent = index;
    }
    // These options take no value, so their presence alone switches them on.
    arguments.allowSpecial = variables.count("allow-special") != 0;
    arguments.exact = variables.count("exact") != 0;
    arguments.uncompressed = variables.count("uncompressed") != 0;
    arguments.quiet = variables.count("quiet") != 0;
    return "";
}

}  // namespace

ConvertArguments ParseConvertArguments(int argc, const char* const argv[])
{
    po::options_description all = VisibleOptions();
    all.add_options()("file", po::value<std::vector<std::string>>());
    po::positional_options_description positional;
    // -1 sets no limit on the number of positional arguments, which are all collected under
    // "file".
    positional.add("file", -1);

    ConvertArguments arguments;
    po::variables_map variables;
    try {
        po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), variables);
        po::notify(variables);
    } catch (const po::error& error) {
        // Covers faults such as an unknown option or a missing value. It comes before the help
        // test, so --help beside an unknown option still reports the error.
        arguments.error = error.what();
        return arguments;
    }
    arguments.help = variables.count("help") != 0;
    arguments.version = variables.count("version") != 0;
    // Returns before the settings and files are checked, so --help works without any input.
    if (arguments.help || arguments.version) {
        return arguments;
    }
    arguments.error = ReadSettings(variables, arguments);
    if (!arguments.error.empty()) {
        return arguments;
    }
    const std::vector<std::string> files =
        variables.count("file") ? variables["file"].as<std::vector<std::string>>() : std::vector<std::string>();
    arguments.error = MakeJobs(files, variables, arguments.jobs);
    // Can only be checked once the jobs have their directions: a command with nothing but PCX
    // inputs needs no palette. CConverter relies on this, as it builds its colour cache only when
    // a palette is set and IntoPalette dereferences that cache.
    if (arguments.error.empty() && !arguments.palette &&
        std::any_of(arguments.jobs.begin(), arguments.jobs.end(),
                    [](const ConversionJob& job) { return job.intoPalette; })) {
        arguments.error = "--palette dos or --palette win is required to convert a picture into a palette";
    }
    return arguments;
}

std::string ConvertUsage()
{
    std::ostringstream usage;
    usage << "Usage: tintbrook-convert [OPTIONS] IN OUT\n"
             "       tintbrook-convert [OPTIONS] -o DIR IN...\n"
             "Converts PNG, BMP, GIF and TGA pictures into a built-in palette as PCX files,\n"
             "and PCX files out of it as indexed PNG files; the extensions give the direction.\n"
             "Exit status: 0 done, 1 a file could not be converted, 2 a wrong command line.\n\n"
          << VisibleOptions();
    return usage.str();
}
