// The checker's command line. It takes the option file and the images as
// plain words, "tintbrook-check OPTIONFILE [IMAGE.pcx ...]", or the program's
// own command line, "tintbrook-check -c OPTIONFILE -a IMAGE.pcx ...", in
// which words without an option of their own are what the program ignores.
#pragma once

#include <string>
#include <vector>

/// What the command line asks for.
struct CheckArguments {
    bool help = false;
    bool version = false;
    bool programForm = false;            ///< Given as the program's command line (-c).
    std::string optionFile;              ///< Empty when none was given.
    std::vector<std::string> images;
    std::vector<std::string> strayWords;  ///< Program form: words that no option takes.
    std::string error;                   ///< Not empty when the command line is wrong.
};

/// Parses the arguments after the program name.
CheckArguments ParseCheckArguments(int argc, const char* const argv[]);

/// Returns the usage text.
std::string CheckUsage();
