/*
 * Parses the command line with Boost.Program_options and sorts its plain words by form: stray
 * words when -c is given, otherwise the option file followed by images. Parse errors come back as
 * text in the result instead of as exceptions.
 */
#include "check/CheckArguments.h"

#include <sstream>

#include <boost/program_options.hpp>

namespace po = boost::program_options;

namespace {

// Shared by the parser and the usage text; the parser adds "word" to its own copy, so the help
// never shows it.
po::options_description VisibleOptions()
{
    po::options_description options("Options");
    options.add_options()
        ("help,h", "show this help")
        ("version", "show the version and the recolouring kernel")
        ("config-file,c", po::value<std::string>(), "the option file, as tintbrook takes it")
        ("apply,a", po::value<std::vector<std::string>>()->composing(), "an image, as tintbrook takes it");
    return options;
}

}  // namespace

CheckArguments ParseCheckArguments(int argc, const char* const argv[])
{
    po::options_description all = VisibleOptions();
    all.add_options()("word", po::value<std::vector<std::string>>());
    po::positional_options_description positional;
    // The -1 lets "word" take any number of plain words.
    positional.add("word", -1);

    CheckArguments arguments;
    po::variables_map variables;
    try {
        po::store(po::command_line_parser(argc, argv).options(all).positional(positional).run(), variables);
        po::notify(variables);
    } catch (const po::error& error) {
        // The other fields still hold their defaults here, so a caller has to test error before
        // them.
        arguments.error = error.what();
        return arguments;
    }
    arguments.help = variables.count("help") != 0;
    arguments.version = variables.count("version") != 0;
    std::vector<std::string> words;
    if (variables.count("word")) {
        words = variables["word"].as<std::vector<std::string>>();
    }
    if (variables.count("apply")) {
        arguments.images = variables["apply"].as<std::vector<std::string>>();
    }
    // With "-c o.txt x.pcx" the word x.pcx is stray; with "o.txt x.pcx" it is an image.
    if (variables.count("config-file")) {
        arguments.programForm = true;
        arguments.optionFile = variables["config-file"].as<std::string>();
        arguments.strayWords = words;
    } else if (!words.empty()) {
        arguments.optionFile = words.front();
        // Images given by -a come first: "o.txt b.pcx -a a.pcx" checks a.pcx, then b.pcx.
        arguments.images.insert(arguments.images.end(), words.begin() + 1, words.end());
    }
    return arguments;
}

std::string CheckUsage()
{
    std::ostringstream usage;
    usage << "Usage: tintbrook-check OPTIONFILE [IMAGE.pcx ...]\n"
             "       tintbrook-check -c OPTIONFILE [-a IMAGE.pcx ...]\n"
             "Checks an option file and images for tintbrook and prints what a run would write.\n"
             "Exit status: 0 no findings, 1 findings, 2 the check could not run.\n\n"
          << VisibleOptions();
    return usage.str();
}
