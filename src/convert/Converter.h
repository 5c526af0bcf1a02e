// One conversion on bytes in memory, either way: a picture's file into the
// palette as a PCX file, or a PCX file out of it as an indexed PNG. The
// program, its WebAssembly module and the fuzz targets all convert through
// it; only the files around it differ.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/ColorMatcher.h"
#include "convert/ConvertArguments.h"

/// What one conversion made: the output file, or why there is none.
struct ConversionResult {
    bool ok = false;
    std::vector<std::uint8_t> bytes;  ///< The output file.
    std::string report;               ///< What was done, for the report line.
    std::string error;                ///< Why nothing was made.
};

/// The most pixels a picture may have: what the decoder's buffers hold.
constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 29;

class CConverter {
public:
    /// Keeps the settings of `arguments`; a converter without a palette
    /// converts only PCX files.
    explicit CConverter(const ConvertArguments& arguments, std::uint64_t maxPixels = kMaxPicturePixels);

    /// A PNG, BMP, GIF or TGA file into the palette, as a PCX file.
    /// REQUIRES: the arguments named a palette.
    ConversionResult IntoPalette(const std::vector<std::uint8_t>& file);
    /// A PCX file that the program accepts, as an indexed PNG.
    ConversionResult OutOfPalette(std::vector<std::uint8_t> file) const;

private:
    ConvertArguments m_arguments;  ///< Its settings; the jobs are not used.
    std::uint64_t m_maxPixels;
    const CColorMatcher* m_matcher = nullptr;
    std::unique_ptr<CColorCache> m_cache;
};

/// Returns `distance` with one decimal, rounded half up, the same text on
/// every platform.
std::string DistanceText(double distance);
