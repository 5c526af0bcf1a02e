/*
 * Converts one file held in memory, in either direction, without touching the disk. Into the
 * palette, a picture is decoded, checked against the PCX limits, mapped to indices through the
 * colour cache and encoded; out of it, a PCX file is loaded, decoded and written as an indexed
 * PNG. Each step that fails ends the conversion with a Failure result, whose ok flag keeps its
 * default of false. The constructor decides which directions work, since the cache exists only
 * when a palette was given.
 */
#include "convert/Converter.h"

#include <cmath>

#include "base/ConsoleCapture.h"
#include "convert/DecodedImage.h"
#include "convert/IndexedPng.h"
#include "convert/PaletteMapping.h"
#include "convert/PcxCodec.h"
#include "pcx/PcxImage.h"

namespace {

const char* const kErrorPrefix = "Error: ";

const char* PaletteName(PaletteKind kind)
{
    return kind == PaletteKind::Dos ? "dos" : "win";
}

ConversionResult Failure(const std::string& error)
{
    ConversionResult result;
    result.error = error;
    return result;
}

// Joins the recorded positions, so (3, 0) and (7, 2) give "(3, 0), (7, 2)".
std::string PositionsText(const MappingCounts& counts)
{
    std::string text;
    for (const auto& position : counts.firstMoved) {
        text += (text.empty() ? "" : ", ") + std::string("(") + std::to_string(position.first) + ", " +
                std::to_string(position.second) + ")";
    }
    return text;
}

std::string MappingReport(const MappingCounts& counts, std::uint64_t pixels, ColorMetric metric)
{
    std::string report = std::to_string(pixels) + " pixels: " + std::to_string(counts.exact) + " exact, " +
                         std::to_string(counts.moved) + " moved to the nearest colour";
    // The distance and its unit are given only when some pixel moved; with none there is no
    // largest move to report.
    if (counts.moved != 0) {
        report += " (largest distance " + DistanceText(counts.largestMove) +
                  (metric == ColorMetric::Lab ? " in CIELAB)" : " in sRGB)");
    }
    report += ", " + std::to_string(counts.special) + " on special indices";
    if (counts.transparent != 0) {
        report += ", " + std::to_string(counts.transparent) + " transparent";
    }
    return report;
}

// The first line that loading printed, without its "Error: ".
std::string LoadMessage(const std::string& printed)
{
    // Without a line break find returns npos, and substr then takes the whole text.
    std::string message = printed.substr(0, printed.find('\n'));
    if (message.compare(0, std::string(kErrorPrefix).size(), kErrorPrefix) == 0) {
        message.erase(0, std::string(kErrorPrefix).size());
    }
    return message;
}

}  // namespace

std::string DistanceText(double distance)
{
    // Works in whole tenths so that no locale or printf rounding takes part: 2.36 becomes 24 and
    // then "2.4". The distance must not be negative, as the remainder would then carry a sign of
    // its own.
    const long long tenths = std::llround(distance * 10.0);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

CConverter::CConverter(const ConvertArguments& arguments, std::uint64_t maxPixels)
    : m_arguments(arguments), m_maxPixels(maxPixels)
{
    if (arguments.palette) {
        // Points at an object this class does not own, which must outlive the converter. The cache
        // is built on it, so it has to be set first.
        m_matcher = &CColorMatcher::Get(*arguments.palette, arguments.metric, arguments.allowSpecial);
        m_cache = std::make_unique<CColorCache>(*m_matcher);
    }
}

ConversionResult CConverter::IntoPalette(const std::vector<std::uint8_t>& file)
{
    DecodedImage picture;
    std::string error;
    if (!DecodeImage(file.data(), file.size(), m_maxPixels, picture, error)) {
        return Failure(error);
    }
    if (picture.width == 0 || picture.height == 0) {
        return Failure("the image has no pixels");
    }
    // Checked before mapping, so an oversized picture costs no matching work.
    if (picture.width > kMaxPcxWidth || picture.height > kMaxPcxHeight) {
        return Failure("the image is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                       " pixels, more than a PCX file holds (" + std::to_string(kMaxPcxWidth) + " x " +
                       std::to_string(kMaxPcxHeight) + ")");
    }
    IndexedImage image;
    MappingCounts counts;
    // Dereferences the cache, which is null when the converter was made without a palette.
    MapToPalette(picture, *m_cache, m_arguments.transparent, image, counts);
    // The RGBA pixels, four bytes each, are no longer needed; freeing them before encoding lowers
    // the peak memory use.
    picture.rgba.reset();
    // Transparent pixels are counted even when no index was given for them. The mapped image is
    // then dropped, rather than written with indices nobody chose.
    if (counts.transparent != 0 && !m_arguments.transparent) {
        return Failure(std::to_string(counts.transparent) +
                       " pixels are transparent (alpha below 128): give --transparent INDEX");
    }
    if (m_arguments.exact && counts.moved != 0) {
        return Failure(std::to_string(counts.moved) + " pixels are not exactly a colour of the " +
                       PaletteName(image.palette) + " palette, the first at " + PositionsText(counts));
    }
    ConversionResult result;
    result.ok = true;
    result.bytes = EncodePcx(image, !m_arguments.uncompressed);
    result.report = MappingReport(counts, image.pixels.size(), m_arguments.metric);
    return result;
}

// Uses none of the settings, so it works without a palette; the report names the one found in the
// image.
ConversionResult CConverter::OutOfPalette(std::vector<std::uint8_t> file) const
{
    CPcxImage pcx;
    std::string printed;
    {
        // The loader prints its faults instead of returning them, so its output is captured. The
        // text is copied out before the capture ends with this block.
        CConsoleCapture console;
        pcx.LoadBytes(std::move(file));
        printed = console.Text();
    }
    if (!pcx.IsValid()) {
        return Failure(LoadMessage(printed));
    }
    IndexedImage image;
    std::string error;
    if (!DecodePcx(pcx, image, error)) {
        return Failure(error);
    }
    ConversionResult result;
    result.bytes = EncodeIndexedPng(image);
    // No bytes is how EncodeIndexedPng signals failure, so ok is set only after this test.
    if (result.bytes.empty()) {
        return Failure("the image is too large for a PNG file here");
    }
    result.ok = true;
    result.report = std::to_string(image.pixels.size()) + " pixels in the " + PaletteName(image.palette) + " palette";
    return result;
}
