/*
 * Turns the command line into a RunArguments and reports a usage error as text in its error field
 * instead of throwing. Boost parses the words once; the images are then read from the parsed list
 * and the other options from the map stored from it. The checks that follow the parse keep the
 * first error they find. The usage text prints the same option descriptions that the parser is
 * given.
 */
#include "run/RunArguments.h"

#include <sstream>

#include <boost/program_options.hpp>

namespace po = boost::program_options;

namespace {

po::options_description VisibleOptions()
{
    po::options_description options("Options");
    options.add_options()
        ("config-file,c", po::value<std::string>(), "the option file")
        ("apply,a", po::value<std::vector<std::string>>()->composing(), "an image, as tintbrook takes it")
        ("output,o", po::value<std::string>(), "write the outputs into this folder (made if missing)")
        ("force,f", "replace existing files (never an input)")
        ("jobs,j", po::value<int>(), "workers for the images (default: all CPUs)")
        ("dry-run,n", "print the plan of the run and write nothing")
        ("strict", "stop on warnings as on errors")
        ("verbose,v", "print each file written")
        ("quiet,q", "print errors only")
        ("version", "print the version")
        ("help,h", "show this help");
    return options;
}

// The images in command-line order: -a and plain words may be mixed, and a
// job names its outputs by the images' order.
std::vector<std::string> ImagesInOrder(const po::parsed_options& parsed)
{
    // The parsed list keeps the order of the command line, which the variables map, keyed by
    // option name, does not.
    std::vector<std::string> images;
    for (const po::option& option : parsed.options) {
        if (option.string_key == "apply" || option.string_key == "image") {
            images.insert(images.end(), option.value.begin(), option.value.end());
        }
    }
    return images;
}

}  // namespace

RunArguments ParseRunArguments(int argc, const char* const argv[])
{
    po::options_description all = VisibleOptions();
    // Gives plain words an option to land in, any number of them (-1 below). It is added to this
    // copy of the descriptions alone, so the help does not list it.
    all.add_options()("image", po::value<std::vector<std::string>>());
    po::positional_options_description positional;
    positional.add("image", -1);

    RunArguments arguments;
    po::variables_map variables;
    try {
        const po::parsed_options parsed = po::command_line_parser(argc, argv).options(all).positional(positional).run();
        po::store(parsed, variables);
        po::notify(variables);
        arguments.images = ImagesInOrder(parsed);
    } catch (const po::error& error) {
        // An unknown option, a missing value or a -j that is no integer ends here, even next to
        // --help, and the other fields keep their defaults. Values are converted while they are
        // stored, so the reads below find them in the right type.
        arguments.error = error.what();
        return arguments;
    }
    arguments.help = variables.count("help") != 0;
    arguments.version = variables.count("version") != 0;
    arguments.quiet = variables.count("quiet") != 0;
    arguments.verbose = variables.count("verbose") != 0;
    arguments.dryRun = variables.count("dry-run") != 0;
    arguments.strict = variables.count("strict") != 0;
    arguments.force = variables.count("force") != 0;
    if (variables.count("config-file")) {
        arguments.optionFile = variables["config-file"].as<std::string>();
    }
    if (variables.count("output")) {
        arguments.outputFolder = variables["output"].as<std::string>();
    }
    if (variables.count("jobs")) {
        const int workers = variables["jobs"].as<int>();
        if (workers < 1 || workers > kMostWorkers) {
            // Noted without returning: the two checks below run only while the error is empty, so
            // they cannot replace this message. Without -j, workers keeps its default.
            arguments.error = "-j takes 1 to " + std::to_string(kMostWorkers) + " workers";
        } else {
            arguments.workers = static_cast<unsigned>(workers);
        }
    }
    // Help and version can be asked for without an option file.
    if (arguments.error.empty() && !arguments.help && !arguments.version && arguments.optionFile.empty()) {
        arguments.error = "no option file given (-c OPTIONFILE)";
    }
    // The folder is empty both when -o is absent and when its value is an empty string; the count
    // tells the two apart.
    if (arguments.error.empty() && variables.count("output") && arguments.outputFolder.empty()) {
        arguments.error = "-o needs a folder";
    }
    return arguments;
}

std::string RunUsage()
{
    std::ostringstream usage;
    usage << "Usage: tintbrook-run [OPTIONS] -c OPTIONFILE [IMAGE.pcx ...]\n"
             "Checks an option file and images as tintbrook-check does, then runs the job as tintbrook\n"
             "does: the same table file and images, with messages on standard error.\n"
             "Exit status: 0 every file written, 1 the job failed, 2 usage error.\n\n"
          << VisibleOptions();
    return usage.str();
}
