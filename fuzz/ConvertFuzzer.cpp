// Arbitrary bytes through the converter, one target for each input format:
// the picture formats get their signature in front of the bytes (TGA has
// none), so that the decoder takes that format's path; PCX bytes are tried
// as they stand and with a valid palette block appended.
// Nothing may read outside its buffer, and whatever is converted must come
// back: a picture's PCX file, out of the palette as PNG and into it again
// with --exact, must be the same file; a PCX file's PNG, into its palette
// with --exact, must decode to the pixels of the PCX file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "convert/Converter.h"
#include "convert/PcxCodec.h"
#include "pcx/PcxEncoding.h"
#include "pcx/PcxImage.h"

namespace {

constexpr bool kPcxFormat = TINTBROOK_FUZZ_FORMAT == 4;

// Small enough that every decoded picture is converted at once.
constexpr std::uint64_t kMaxFuzzPixels = 1 << 16;

void Require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

std::vector<std::uint8_t> Signed(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::uint8_t> kSignature =
#if TINTBROOK_FUZZ_FORMAT == 0
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
#elif TINTBROOK_FUZZ_FORMAT == 1
        {'B', 'M'};
#elif TINTBROOK_FUZZ_FORMAT == 2
        {'G', 'I', 'F', '8'};
#else
        {};
#endif
    std::vector<std::uint8_t> bytes = kSignature;
    bytes.insert(bytes.end(), data, data + size);
    return bytes;
}

ConvertArguments Settings(PaletteKind kind, bool exact)
{
    ConvertArguments arguments;
    arguments.palette = kind;
    arguments.exact = exact;
    arguments.transparent = 0;
    return arguments;
}

// A PCX file written by the converter, out of the palette and back.
void RequireRoundTrip(const std::vector<std::uint8_t>& pcx, PaletteKind kind, bool sameFile)
{
    const ConvertArguments exact = Settings(kind, true);
    CConverter back(exact, kMaxFuzzPixels);
    const ConversionResult png = back.OutOfPalette(pcx);
    Require(png.ok);
    const ConversionResult again = back.IntoPalette(png.bytes);
    Require(again.ok);
    if (sameFile) {
        Require(again.bytes == pcx);
    }
}

void FuzzPicture(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> file = Signed(data, size);
    const PaletteKind kind = size % 2 ? PaletteKind::Dos : PaletteKind::Win;
    ConvertArguments arguments = Settings(kind, false);
    arguments.metric = size % 3 == 0 ? ColorMetric::Lab : ColorMetric::Rgb;
    arguments.allowSpecial = size % 5 == 0;
    CConverter converter(arguments, kMaxFuzzPixels);
    const ConversionResult result = converter.IntoPalette(file);
    if (result.ok) {
        RequireRoundTrip(result.bytes, kind, true);
    }
}

void FuzzPcx(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ConvertArguments arguments;
        CConverter converter(arguments, kMaxFuzzPixels);
        const ConversionResult png = converter.OutOfPalette(file);
        if (png.ok) {
            CPcxImage image;
            image.LoadBytes(file);
            IndexedImage pixels;
            std::string error;
            Require(DecodePcx(image, pixels, error));
            if (pixels.pixels.size() <= kMaxFuzzPixels && pixels.width <= kMaxPcxWidth &&
                pixels.height <= kMaxPcxHeight) {
                CConverter into(Settings(image.GetPaletteKind(), true), kMaxFuzzPixels);
                const ConversionResult pcx = into.IntoPalette(png.bytes);
                Require(pcx.ok);
                CPcxImage written;
                written.LoadBytes(pcx.bytes);
                IndexedImage decoded;
                Require(DecodePcx(written, decoded, error) && decoded.pixels == pixels.pixels);
            }
        }
        const PaletteBlock& block = GetPaletteBlock(size % 2 ? PaletteKind::Dos : PaletteKind::Win);
        file.insert(file.end(), block.begin(), block.end());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (kPcxFormat) {
        FuzzPcx(data, size);
    } else {
        FuzzPicture(data, size);
    }
    return 0;
}
