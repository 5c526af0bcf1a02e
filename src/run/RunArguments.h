// The command line of tintbrook-run:
// "tintbrook-run [OPTIONS] -c OPTIONFILE [IMAGE...]", images also as
// "-a IMAGE", as the program takes them.
#pragma once

#include <string>
#include <vector>

/// The most workers -j takes: more than any machine's CPUs, fewer than a
/// process may fail to start.
inline constexpr int kMostWorkers = 256;

/// What the command line asks for.
struct RunArguments {
    bool help = false;
    bool version = false;
    bool quiet = false;    ///< -q: errors only on standard error, no progress bar.
    bool verbose = false;  ///< -v: each file written on standard output.
    bool dryRun = false;   ///< --dry-run: print the plan, write nothing.
    bool strict = false;   ///< --strict: warnings stop the run as errors do.
    bool force = false;    ///< -f: existing files other than inputs may be replaced.
    unsigned workers = 0;  ///< -j N; 0 when not given (all CPUs).
    std::string optionFile;
    std::string outputFolder;  ///< -o DIR; empty when not given.
    std::vector<std::string> images;  ///< In command-line order, -a and plain words as given.
    std::string error;  ///< Not empty when the command line is wrong.
};

/// Parses the arguments after the program name. A usage error (an unknown
/// option, a missing value, no option file, -j outside 1 to kMostWorkers) is in `error`.
RunArguments ParseRunArguments(int argc, const char* const argv[]);

/// Returns the usage text.
std::string RunUsage();
