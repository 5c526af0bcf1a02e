// The command line of tintbrook-convert:
//
//   tintbrook-convert [OPTIONS] IN OUT
//   tintbrook-convert [OPTIONS] -o DIR IN...
//
// The extension of each input gives the direction: a PNG, BMP, GIF or TGA
// picture goes into the palette as a PCX file, a PCX file out of it as an
// indexed PNG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/ColorMatcher.h"
#include "palette/PaletteKind.h"

/// One file to convert.
struct ConversionJob {
    std::string input;
    std::string output;
    bool intoPalette = true;  ///< A picture to PCX; false for PCX to PNG.
};

/// What the command line asks for.
struct ConvertArguments {
    bool help = false;
    bool version = false;
    bool quiet = false;
    std::optional<PaletteKind> palette;
    ColorMetric metric = ColorMetric::Rgb;
    bool allowSpecial = false;
    bool exact = false;
    bool uncompressed = false;
    std::optional<std::uint8_t> transparent;
    std::vector<ConversionJob> jobs;
    std::string error;  ///< Not empty when the command line is wrong.
};

/// Parses the arguments after the program name.
ConvertArguments ParseConvertArguments(int argc, const char* const argv[]);

/// Returns the usage text.
std::string ConvertUsage();
