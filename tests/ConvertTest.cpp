// The converter's pieces: the colour rule against a brute-force search of
// its own, PCX files written and read back through the program's loader,
// indexed PNG read back by the decoder, the per-picture rules (transparency,
// --exact, indexed pictures) and the command line.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "base/ConsoleCapture.h"
#include "convert/ColorMatcher.h"
#include "convert/ConvertArguments.h"
#include "convert/Converter.h"
#include "convert/IndexedPng.h"
#include "convert/PcxCodec.h"
#include "palette/Palette.h"
#include "pcx/PcxImage.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The rule written plainly: the colour's own index if the palette has it,
// else the allowed entry of the least squared distance, the lowest of equals.
int ReferenceIndex(const CPalette& palette, int r, int g, int b, bool allowSpecial)
{
    // The exact pass looks at special entries too, whatever `allowSpecial` says: a special entry's
    // own colour keeps its index even when the nearest search may not choose that entry.
    for (std::uint32_t i = 0; i < 256; ++i) {
        const PaletteEntry& e = palette.Entry(i);
        if (static_cast<int>(e.red) == r && static_cast<int>(e.green) == g && static_cast<int>(e.blue) == b) {
            return static_cast<int>(i);
        }
    }
    long best = std::numeric_limits<long>::max();
    // Stays -1 only if every entry is special and specials are not allowed.
    int index = -1;
    for (std::uint32_t i = 0; i < 256; ++i) {
        const PaletteEntry& e = palette.Entry(i);
        if (e.special && !allowSpecial) {
            continue;
        }
        // Both operands are signed before the subtraction, so a component below the entry's gives
        // a negative difference. The largest sum, 3 * 255 * 255 = 195075, fits a long easily.
        const long dr = r - static_cast<long>(e.red);
        const long dg = g - static_cast<long>(e.green);
        const long db = b - static_cast<long>(e.blue);
        const long distance = dr * dr + dg * dg + db * db;
        // The strict comparison leaves the first of several equally near entries in place, which
        // is the tie rule the matcher is held to.
        if (distance < best) {
            best = distance;
            index = static_cast<int>(i);
        }
    }
    return index;
}

// Component values at and beside every edge of the matcher's cells, and a
// spread between them.
std::vector<int> SampleComponents()
{
    std::vector<int> values;
    for (int v = 0; v < 256; ++v) {
        // Gives 15, 16, 17 around each multiple of 16, and the multiples of 37 to reach inside the
        // cells. That makes 53 values, or 148877 colours for each setting, where all 256 values
        // would make over 16 million.
        if (v % 16 == 0 || v % 16 == 1 || v % 16 == 15 || v % 37 == 0) {
            values.push_back(v);
        }
    }
    return values;
}

TEST(ColorMatcherTest, SrgbMatchesBruteForceOnBothPalettesWithAndWithoutSpecials)
{
    const std::vector<int> values = SampleComponents();
    for (PaletteKind kind : {PaletteKind::Dos, PaletteKind::Win}) {
        const CPalette& palette = CPalette::Get(kind);
        for (bool allowSpecial : {false, true}) {
            const CColorMatcher matcher(kind, ColorMetric::Rgb, allowSpecial);
            // The cache fills a whole cell at a time, by a search of its own.
            CColorCache cache(matcher);
            int mismatches = 0;
            for (int r : values) {
                for (int g : values) {
                    for (int b : values) {
                        const int want = ReferenceIndex(palette, r, g, b, allowSpecial);
                        const ColorMatch match = matcher.Match(PackRgb(r, g, b));
                        const int cached = cache.RgbIndex(PackRgb(r, g, b));
                        // The increment comes before the comparison, so every mismatch is counted
                        // for the check after the loops but only the first four are printed.
                        // Matcher and cache are both held to the reference, not just to each
                        // other.
                        if ((match.index != want || cached != want) && ++mismatches < 5) {
                            ADD_FAILURE() << "palette " << static_cast<int>(kind) << " special " << allowSpecial
                                          << ": (" << r << ", " << g << ", " << b << ") went to "
                                          << int(match.index) << " and from the cache to " << cached;
                        }
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(ColorMatcherTest, PaletteColoursGoToTheirOwnIndexSpecialOrNot)
{
    for (PaletteKind kind : {PaletteKind::Dos, PaletteKind::Win}) {
        const CPalette& palette = CPalette::Get(kind);
        for (ColorMetric metric : {ColorMetric::Rgb, ColorMetric::Lab}) {
            // Special entries are not allowed here, yet the loop covers all 256 of them: an exact
            // colour has to win before that restriction applies. The test also relies on each
            // palette listing a colour once, since two entries of one colour could not both get
            // their own index back.
            const CColorMatcher matcher(kind, metric, false);
            CColorCache cache(matcher);
            for (std::uint32_t i = 0; i < 256; ++i) {
                const PaletteEntry& e = palette.Entry(i);
                const ColorMatch match = matcher.Match(PackRgb(e.red, e.green, e.blue));
                // The cache is asked through RgbIndex for the sRGB metric and through Lookup for
                // Lab, so both of its ways in are covered.
                EXPECT_EQ(metric == ColorMetric::Rgb ? cache.RgbIndex(PackRgb(e.red, e.green, e.blue))
                                                     : cache.Lookup(PackRgb(e.red, e.green, e.blue)).index,
                          i);
                EXPECT_EQ(match.index, i);
                EXPECT_TRUE(match.exact);
                EXPECT_EQ(match.distance, 0.0f);
            }
        }
    }
}

// CIE76 differs from sRGB distance: a dark colour whose nearest sRGB entry
// is a grey of another hue can be nearer in CIELAB to a darker entry of its
// own hue. The Lab search must never pick a special entry and must report
// the Delta E it moved.
TEST(ColorMatcherTest, LabPicksTheLeastDeltaEAmongAllowedEntries)
{
    // The fixed seed repeats the same colours on each run with one standard library. The engine's
    // sequence is laid down by the C++ standard but the distribution's is not, so another library
    // may draw other colours.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> component(0, 255);
    const CPalette& palette = CPalette::Get(PaletteKind::Dos);
    const CColorMatcher matcher(PaletteKind::Dos, ColorMetric::Lab, false);
    int differsFromRgb = 0;
    for (int n = 0; n < 2000; ++n) {
        const int r = component(random);
        const int g = component(random);
        const int b = component(random);
        const ColorMatch match = matcher.Match(PackRgb(r, g, b));
        ASSERT_FALSE(palette.IsSpecial(match.index));
        const LabColor lab = ToLab(r, g, b);
        const PaletteEntry& chosen = palette.Entry(match.index);
        const double chosenDistance = SquaredDeltaE(lab, ToLab(chosen.red, chosen.green, chosen.blue));
        // SquaredDeltaE leaves the root out while the match reports the distance itself, hence the
        // square root here. The tolerance absorbs rounding.
        EXPECT_NEAR(std::sqrt(chosenDistance), match.distance, 1e-3);
        for (std::uint32_t i = 0; i < 256; ++i) {
            const PaletteEntry& e = palette.Entry(i);
            if (!e.special) {
                // Comparing distances instead of indices lets any of several equally near entries
                // pass; the chosen entry meets itself here and compares equal.
                ASSERT_GE(SquaredDeltaE(lab, ToLab(e.red, e.green, e.blue)), chosenDistance);
            }
        }
        differsFromRgb += match.index != ReferenceIndex(palette, r, g, b, false) ? 1 : 0;
    }
    // Guards the test itself: if the Lab matcher quietly used the sRGB rule, no pick would differ
    // from the reference.
    EXPECT_GT(differsFromRgb, 0);
}

TEST(LabColorTest, KnownColours)
{
    struct Case {
        int r, g, b;
        // The Lab `b` is held in `bb` because `b` is already the blue component.
        double l, a, bb;
    };
    // Reference values of the sRGB primaries and white under D65.
    const Case cases[] = {
        {255, 255, 255, 100.0, 0.0, 0.0},
        {0, 0, 0, 0.0, 0.0, 0.0},
        {255, 0, 0, 53.2408, 80.0925, 67.2032},
        {0, 255, 0, 87.7347, -86.1827, 83.1793},
        {0, 0, 255, 32.2970, 79.1875, -107.8602},
    };
    for (const Case& c : cases) {
        const LabColor lab = ToLab(c.r, c.g, c.b);
        EXPECT_NEAR(lab.l, c.l, 0.01) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(lab.a, c.a, 0.01) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(lab.b, c.bb, 0.01) << c.r << " " << c.g << " " << c.b;
    }
}

// Fills the picture from a seeded generator, so a failing case can be repeated. Runs take no
// notice of the width and often cross from one scan line into the next, which tests that the
// encoder splits them there.
IndexedImage PatternImage(std::uint32_t width, std::uint32_t height, PaletteKind kind, std::uint32_t seed)
{
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.palette = kind;
    std::mt19937 random(seed);
    // Runs of random lengths, long ones past 63 and values above 0xC0.
    std::uniform_int_distribution<int> length(1, 90);
    std::uniform_int_distribution<int> value(0, 255);
    // The cast comes before the multiplication, so the product is formed in size_t and not in 32
    // bits.
    while (image.pixels.size() < static_cast<std::size_t>(width) * height) {
        // This is the overload that inserts a count of equal values: between 1 and 90 copies at a
        // time.
        image.pixels.insert(image.pixels.end(), length(random), static_cast<std::uint8_t>(value(random)));
    }
    // The last run usually overshoots by up to 89 pixels; this cuts the picture to its exact size.
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    return image;
}

// Loads a file image through the program's own loader and puts what it printed in `printed`,
// replacing earlier text. The image comes back even when the loader refused it, so callers that
// need a good one have to check IsValid.
CPcxImage Loaded(Bytes file, std::string& printed)
{
    CPcxImage image;
    // Has to exist before LoadBytes runs, or the loader's messages would go to the real console.
    CConsoleCapture console;
    image.LoadBytes(std::move(file));
    printed = console.Text();
    return image;
}

TEST(PcxCodecTest, WrittenFilesLoadAndDecodeToTheSamePixels)
{
    struct Case {
        std::uint32_t width, height;
        bool compressed;
    };
    // The odd widths need padding at each line end, a single pixel is the smallest picture, and
    // lines of 64 and more leave room for runs beyond the 63 pixels that one run byte can state.
    const Case cases[] = {{1, 1, true}, {7, 3, true}, {64, 5, true}, {129, 17, true}, {7, 3, false}, {130, 9, false}};
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        for (PaletteKind kind : {PaletteKind::Dos, PaletteKind::Win}) {
            // The seed moves on for each palette as well as each size, so no two rounds share a
            // pattern.
            const IndexedImage image = PatternImage(c.width, c.height, kind, seed++);
            std::string printed;
            const CPcxImage pcx = Loaded(EncodePcx(image, c.compressed), printed);
            ASSERT_TRUE(pcx.IsValid()) << printed;
            EXPECT_EQ(pcx.GetPaletteKind(), kind);
            EXPECT_EQ(pcx.IsUncompressed(), !c.compressed);
            IndexedImage decoded;
            std::string error;
            ASSERT_TRUE(DecodePcx(pcx, decoded, error)) << error;
            EXPECT_EQ(decoded.width, c.width);
            EXPECT_EQ(decoded.height, c.height);
            EXPECT_EQ(decoded.pixels, image.pixels) << c.width << " x " << c.height;
        }
    }
}

// Each scan line is encoded alone and padded to an even length.
TEST(PcxCodecTest, RunsStopAtLineEndsAndOddLinesArePadded)
{
    IndexedImage image;
    image.width = 3;
    image.height = 2;
    image.palette = PaletteKind::Win;
    // The four 5s lie next to each other across the line end. The first line becomes the run C3 05
    // and a padding 0; the second becomes a lone 05, then C2 C2, where the first C2 means a run of
    // two and the second is the value, and again a 0.
    image.pixels = {5, 5, 5, 5, 0xC2, 0xC2};
    const Bytes file = EncodePcx(image, true);
    // Strips the 128-byte header and the 769 bytes at the end, which are one marker byte and 256
    // colours of three bytes.
    const Bytes data(file.begin() + 128, file.end() - 769);
    EXPECT_EQ(data, (Bytes{0xC3, 5, 0, 5, 0xC2, 0xC2, 0}));
    // Bytes 66 and 67 hold the length of a scan line, low byte first: the width of 3 rounded up to
    // 4.
    EXPECT_EQ(file[66] | (file[67] << 8), 4);
}

TEST(PcxCodecTest, DecodingRefusesWindowsTheDataCannotFill)
{
    IndexedImage image = PatternImage(8, 4, PaletteKind::Dos, 3);
    Bytes file = EncodePcx(image, true);
    std::string printed;
    std::string error;
    IndexedImage decoded;

    Bytes shortened = file;
    // Takes three bytes from the end of the image data and leaves the palette behind it whole, so
    // only the pixels run short.
    shortened.erase(shortened.end() - 769 - 3, shortened.end() - 769);  // the last line cut
    EXPECT_FALSE(DecodePcx(Loaded(shortened, printed), decoded, error));
    EXPECT_EQ(error, "the image data ends before the last scan line");

    Bytes huge = file;
    huge[8] = 0xFE;  // 65535 x 65536
    huge[9] = huge[10] = huge[11] = 0xFF;
    // Sets the scan line length to 65535 as well, so the window still fits its lines and the
    // refusal has to come from the missing data.
    huge[66] = huge[67] = 0xFF;
    EXPECT_FALSE(DecodePcx(Loaded(huge, printed), decoded, error));
    EXPECT_EQ(error, "the image data ends before the last scan line");

    Bytes inverted = file;
    // The picture is 8 pixels wide, so x max is 7 and an x min of 9 turns the window inside out.
    inverted[4] = 9;  // x min beyond x max
    EXPECT_FALSE(DecodePcx(Loaded(inverted, printed), decoded, error));
    EXPECT_EQ(error, "the image window does not fit its scan lines");
}

TEST(IndexedPngTest, DecodesToThePaletteColoursOfTheIndices)
{
    const IndexedImage image = PatternImage(37, 11, PaletteKind::Dos, 9);
    const Bytes png = EncodeIndexedPng(image);
    // The signature and the complete header chunk take 33 bytes: 8, then 8 for length and type, 13
    // of data and 4 of checksum. The colour type follows width, height and bit depth at offset 25,
    // so this check also covers the next access.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[25], 3);  // colour type: palette
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 3 channels makes the decoder replace each index by its palette colour. Indices
    // cannot be read back this way, so the loop below compares colours.
    unsigned char* rgb = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                               &channels, 3);
    ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
    ASSERT_EQ(width, 37);
    ASSERT_EQ(height, 11);
    const CPalette& palette = CPalette::Get(PaletteKind::Dos);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const PaletteEntry& e = palette.Entry(image.pixels[i]);
        ASSERT_EQ(rgb[3 * i], e.red) << i;
        ASSERT_EQ(rgb[3 * i + 1], e.green) << i;
        ASSERT_EQ(rgb[3 * i + 2], e.blue) << i;
    }
    stbi_image_free(rgb);
}

// Write callback for stb_image_write: `context` is the Bytes vector handed over in RgbaPng. It
// appends, so it works whether the file arrives in one piece or several.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

Bytes RgbaPng(int width, int height, const Bytes& rgba)
{
    Bytes png;
    // The 4 is the number of components, and the last argument is the length of a row in bytes,
    // which here has no padding.
    stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

ConvertArguments Settings(PaletteKind kind)
{
    ConvertArguments arguments;
    arguments.palette = kind;
    return arguments;
}

Bytes PixelsOf(const Bytes& pcxFile)
{
    std::string printed;
    IndexedImage decoded;
    std::string error;
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a failure the caller goes on with whatever was decoded.
    EXPECT_TRUE(DecodePcx(Loaded(pcxFile, printed), decoded, error)) << printed << error;
    return decoded.pixels;
}

// Four pixels: a palette colour (DOS 0x10), a colour off the palette, a
// special entry's own colour (DOS 0xE6), and one transparent pixel.
Bytes MixedRgba()
{
    const CPalette& dos = CPalette::Get(PaletteKind::Dos);
    const PaletteEntry& plain = dos.Entry(0x10);
    const PaletteEntry& special = dos.Entry(0xE6);
    // A braced list of bytes does not accept a wider integer variable without a cast.
    auto c = [](std::uint32_t v) { return static_cast<std::uint8_t>(v); };
    // The alpha values 255, 200, 128 and 127 stand on both sides of the limit: 128 still counts as
    // opaque, 127 is the first transparent value.
    return {c(plain.red), c(plain.green), c(plain.blue), 255,
            1, 2, 3, 200,
            c(special.red), c(special.green), c(special.blue), 128,
            9, 9, 9, 127};
}

TEST(ConverterTest, TransparentPixelsNeedAnIndex)
{
    ConvertArguments arguments = Settings(PaletteKind::Dos);
    CConverter without(arguments);
    const ConversionResult refused = without.IntoPalette(RgbaPng(4, 1, MixedRgba()));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "1 pixels are transparent (alpha below 128): give --transparent INDEX");

    arguments.transparent = 0xFF;
    CConverter with(arguments);
    const ConversionResult result = with.IntoPalette(RgbaPng(4, 1, MixedRgba()));
    ASSERT_TRUE(result.ok) << result.error;
    const Bytes pixels = PixelsOf(result.bytes);
    const CPalette& dos = CPalette::Get(PaletteKind::Dos);
    // The special entry's pixel keeps 0xE6 because its colour is exact, while the pixel off the
    // palette goes to the nearest entry that is not special. The last pixel gets the index given
    // for transparency, not a match for its colour 9 9 9.
    EXPECT_EQ(pixels, (Bytes{0x10, static_cast<std::uint8_t>(ReferenceIndex(dos, 1, 2, 3, false)), 0xE6, 0xFF}));
    // The counts overlap: 2 exact, 1 moved and 1 transparent already make 4, and the pixel on a
    // special index is one of the exact ones. The expected distance is worked out from the entry
    // actually chosen, in floating point so that differences may be negative.
    EXPECT_EQ(result.report,
              "4 pixels: 2 exact, 1 moved to the nearest colour (largest distance " +
                  DistanceText(std::sqrt(std::pow(1.0 - dos.Entry(pixels[1]).red, 2) +
                                         std::pow(2.0 - dos.Entry(pixels[1]).green, 2) +
                                         std::pow(3.0 - dos.Entry(pixels[1]).blue, 2))) +
                  " in sRGB), 1 on special indices, 1 transparent");
}

TEST(ConverterTest, ExactRefusesAnyMovedPixelAndNamesTheFirst)
{
    ConvertArguments arguments = Settings(PaletteKind::Dos);
    arguments.exact = true;
    // With an index for transparent pixels, these cannot be the reason for the refusal; only the
    // moved pixels are left.
    arguments.transparent = 0;
    CConverter converter(arguments);
    Bytes rgba = MixedRgba();
    rgba.insert(rgba.end(), rgba.begin(), rgba.end());  // 4 x 2
    const ConversionResult refused = converter.IntoPalette(RgbaPng(4, 2, rgba));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.bytes.empty());
    // The second row repeats the first, so the pixel off the palette occurs at x = 1 in both. The
    // special and the transparent pixels are not in the count.
    EXPECT_EQ(refused.error, "2 pixels are not exactly a colour of the dos palette, the first at (1, 0), (1, 1)");

    // The first four bytes are one pixel, the colour of entry 0x10, which shows that the same
    // converter still accepts a picture after a refusal.
    Bytes exactOnly(rgba.begin(), rgba.begin() + 4);
    EXPECT_TRUE(converter.IntoPalette(RgbaPng(1, 1, exactOnly)).ok);
}

// An indexed picture drawn in the palette keeps every index, special ones
// too, whatever order its own palette lists the colours in.
TEST(ConverterTest, IndexedPictureInThePaletteMapsEntryByEntry)
{
    const CPalette& win = CPalette::Get(PaletteKind::Win);
    // A palette PNG written by hand would need an encoder; the decoder sees
    // the same colours in a truecolour file, which is what it hands on.
    Bytes rgba;
    Bytes expected;
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Entries run backwards, pixel 0 showing entry 255, so a converter that passed on a
        // colour's position in the picture would fail.
        const std::uint32_t index = 255 - i;
        const PaletteEntry& e = win.Entry(index);
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(e.red), static_cast<std::uint8_t>(e.green),
                                 static_cast<std::uint8_t>(e.blue), 255});
        expected.push_back(static_cast<std::uint8_t>(index));
    }
    CConverter converter(Settings(PaletteKind::Win));
    const ConversionResult result = converter.IntoPalette(RgbaPng(16, 16, rgba));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(PixelsOf(result.bytes), expected);
}

TEST(ConverterTest, RefusesWhatIsNoPictureOrNoAcceptedPcx)
{
    CConverter converter(Settings(PaletteKind::Dos));
    const Bytes text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_EQ(converter.IntoPalette(text).error, "not a PNG, BMP, GIF or TGA image that can be read");
    EXPECT_EQ(converter.OutOfPalette(text).error, "not a pcx file.");
    Bytes png = RgbaPng(4, 1, MixedRgba());
    // The final chunk takes 12 bytes, so the cut also removes the image data's checksum and the
    // last 4 bytes of the data itself.
    png.resize(png.size() - 20);
    EXPECT_FALSE(converter.IntoPalette(png).ok);

    // A BMP file 5 pixels wide and none high, which the decoder takes.
    Bytes empty(54, 0);
    empty[0] = 'B';
    empty[1] = 'M';
    empty[2] = 54;
    // The pixel data would begin at offset 54, after the 14-byte file header and the 40-byte info
    // header whose size is set next. Fields are stored low byte first, so one byte is enough for
    // each. The height at offset 22 is left at 0.
    empty[10] = 54;
    empty[14] = 40;
    empty[18] = 5;
    empty[26] = 1;
    empty[28] = 24;
    EXPECT_EQ(converter.IntoPalette(empty).error, "the image has no pixels");

    // Found by fuzzing: a 5 x 3 PNG whose second IDAT chunk claims some
    // 450 MB of an 85-byte file, which the decoder would allocate first.
    const Bytes claims = {
        0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
        0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x08,
        0x00, 0x00, 0x00, 0x00, 0x7e, 0x5d, 0x98, 0x24, 0x00, 0x00, 0x00, 0x1b, 0x49, 0x44, 0x41, 0x54, 0x78,
        0x9c, 0x63, 0x94, 0xb5, 0xb7, 0x78, 0x9c, 0x63, 0x64, 0x60, 0xf8, 0xaf, 0x11, 0xf5, 0x1e, 0x8e, 0x58,
        0x4e, 0x1c, 0x5a, 0xad, 0x11, 0xf5, 0x5d, 0x98, 0xe6, 0x5e, 0x7e, 0x24, 0x3a, 0x43, 0x00, 0x00, 0x1b,
        0x49, 0x44, 0x41, 0x54, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0x60, 0x4a, 0x60, 0x68, 0x82};
    EXPECT_EQ(converter.IntoPalette(claims).error,
              "cannot decode the image: a PNG chunk runs past the end of the file");
}

TEST(DistanceTextTest, OneDecimalRoundedHalfUp)
{
    EXPECT_EQ(DistanceText(0.0), "0.0");
    // 1.25 is exact in binary and so a true tie; rounding half to even would print 1.2.
    EXPECT_EQ(DistanceText(1.25), "1.3");
    EXPECT_EQ(DistanceText(12.34), "12.3");
    EXPECT_EQ(DistanceText(441.67), "441.7");
}

ConvertArguments Parse(std::vector<const char*> words)
{
    // Puts a program name in front, as a real command line has one. The array has no null pointer
    // after its last word, unlike the argv of main, so the parser has to go by the count.
    words.insert(words.begin(), "tintbrook-convert");
    return ParseConvertArguments(static_cast<int>(words.size()), words.data());
}

TEST(ConvertArgumentsTest, CommandLines)
{
    struct Case {
        std::vector<const char*> words;
        std::string error;
        std::vector<std::string> outputs;  // when there is no error
    };
    // With -o, an output takes the input's name without its folder and last extension: x/a.png
    // becomes out/a.pcx, and a.b.pcx becomes out/a.b.png. Dropping the folder is what lets a.png
    // and x/a.GIF collide. A palette is asked for only when a picture is converted into one, so
    // a.pcx to b.PNG works without it.
    const Case cases[] = {
        {{"-p", "dos", "a.png", "a.pcx"}, "", {"a.pcx"}},
        {{"a.pcx", "b.PNG"}, "", {"b.PNG"}},
        {{"-p", "win", "-o", "out", "x/a.png", "b.GIF", "c.bmp", "d.tga", "e.pcx"}, "",
         {"out/a.pcx", "out/b.pcx", "out/c.pcx", "out/d.pcx", "out/e.png"}},
        {{"-o", "out/", "a.b.pcx"}, "", {"out/a.b.png"}},
        {{"a.png", "a.pcx"}, "--palette dos or --palette win is required to convert a picture into a palette", {}},
        {{"-p", "dos", "a.png", "a.png"}, "a.png: the output of a.png must end in .pcx", {}},
        {{"-p", "dos", "a.jpg", "a.pcx"}, "a.jpg: the input must end in .png, .bmp, .gif, .tga or .pcx", {}},
        {{"-p", "dos", "a.png"}, "give one input and one output, or -o DIR and the inputs", {}},
        {{"-p", "vga", "a.png", "a.pcx"}, "--palette takes dos or win, not \"vga\"", {}},
        {{"-p", "dos", "--metric", "hsv", "a.png", "a.pcx"}, "--metric takes rgb or lab, not \"hsv\"", {}},
        {{"-p", "dos", "--transparent", "256", "a.png", "a.pcx"},
         "--transparent takes an index from 0 to 255 (or 0x00 to 0xFF), not \"256\"", {}},
        {{"-o", "out"}, "no input given", {}},
        {{"-p", "dos", "-o", "out", "a.png", "b.png", "x/a.GIF"}, "x/a.GIF and a.png would both be written to out/a.pcx",
         {}},
    // Names that differ in case only are one file where case is ignored.
#ifdef _WIN32
        {{"-p", "dos", "-o", "out", "A.png", "x/a.png"}, "x/a.png and A.png would both be written to out/a.pcx", {}},
#else
        {{"-p", "dos", "-o", "out", "A.png", "x/a.png"}, "", {"out/A.pcx", "out/a.pcx"}},
#endif
    };
    for (const Case& c : cases) {
        const ConvertArguments arguments = Parse(c.words);
        EXPECT_EQ(arguments.error, c.error) << c.words.back();
        std::vector<std::string> outputs;
        for (const ConversionJob& job : arguments.jobs) {
            outputs.push_back(job.output);
        }
        // Jobs are compared only where no error is expected; what a refused command line leaves in
        // the list is not laid down here.
        if (c.error.empty()) {
            EXPECT_EQ(outputs, c.outputs);
        }
    }
    // Sets all the options at once, with the index in hexadecimal, to show that they do not
    // disturb each other or the two file names at the end.
    const ConvertArguments full =
        Parse({"-p", "dos", "--metric", "lab", "--transparent", "0xE6", "--allow-special", "--exact", "-q",
               "--uncompressed", "a.png", "a.pcx"});
    EXPECT_EQ(full.error, "");
    EXPECT_EQ(full.metric, ColorMetric::Lab);
    EXPECT_EQ(full.transparent, std::optional<std::uint8_t>(0xE6));
    EXPECT_TRUE(full.allowSpecial && full.exact && full.quiet && full.uncompressed);
    // at() throws if there is no job, so a failed parse ends this test instead of reading past an
    // empty list.
    EXPECT_TRUE(full.jobs.at(0).intoPalette);
}

}  // namespace
