// The decoder the studio draws with: runs that go on into the next line,
// padding after each line's pixels, uncompressed data (a byte of 0xC0 or
// more is then one pixel, not a run), data that ends early, the sampled
// grids of thumbnails against the full one, and sizes that cannot be drawn.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcx/PcxImage.h"
#include "pcx/PixelDecoder.h"
#include "support/PcxFixture.h"

namespace {

// A header of `width` x `height` pixels in lines of `lineBytes` bytes, with
// encoding byte `encoding`.
Bytes Header(std::uint16_t width, std::uint16_t height, std::uint16_t lineBytes, std::uint8_t encoding = 1)
{
    Bytes header = MakePcxHeader(width, height);
    header[2] = encoding;
    header[66] = static_cast<std::uint8_t>(lineBytes & 0xFF);
    header[67] = static_cast<std::uint8_t>(lineBytes >> 8);
    return header;
}

CPcxImage Load(const Bytes& header, const Bytes& data)
{
    CPcxImage image("test.pcx");
    image.LoadBytes(MakePcxFile(data, PaletteKind::Dos, header));
    EXPECT_TRUE(image.IsValid());
    return image;
}

DecodedPixels Decode(const CPcxImage& image, std::uint32_t step = 1)
{
    DecodedPixels pixels;
    EXPECT_TRUE(DecodePixels(image, step, pixels));
    return pixels;
}

struct DecodeCase {
    const char* what;
    Bytes header;
    Bytes data;
    std::uint32_t width;
    Bytes indices;
};

TEST(PixelDecoderTest, RunsAndUncompressedBytesBecomeTheirPixels)
{
    const DecodeCase cases[] = {
        // 7 x 5 pixels in lines of 8 bytes: runs go on over line ends and
        // their padding; a value of 0xC0 and above is a run of one.
        {"runs over padded lines", Header(7, 5, 8),
         {0xC9, 0x21, 0x05, 0xC1, 0xC7, 0xC3, 0xF0, 0xC8, 0x33, 0x07, 0x08, 0x09, 0xCF, 0x44},
         7,
         {0x21, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21,  //
          0x21, 0x05, 0xC7, 0xF0, 0xF0, 0xF0, 0x33,  //
          0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x07,  //
          0x09, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44,  //
          0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44}},
        {"a run of length 0 gives no pixel", Header(3, 1, 3), {0xC0, 0x11, 0x01, 0xC2, 0x02}, 3, {0x01, 0x02, 0x02}},
        {"runs that end early leave index 0", Header(3, 2, 4), {0xC5, 0x09}, 3, {0x09, 0x09, 0x09, 0x09, 0, 0}},
        {"a last run byte without its value is no pixel", Header(2, 1, 2), {0x06, 0xC1}, 2, {0x06, 0}},
        {"runs past the last line are left", Header(2, 1, 2), {0xFF, 0x03, 0x04}, 2, {0x03, 0x03}},
        // Every byte one pixel: 0xC3 is not a run, the padding is skipped.
        {"uncompressed over padded lines", Header(3, 2, 4, 0),
         {0xC3, 0x10, 0xFF, 0xEE, 0xC1, 0x00, 0xC0, 0xEE}, 3, {0xC3, 0x10, 0xFF, 0xC1, 0x00, 0xC0}},
        {"uncompressed data that ends early", Header(3, 2, 3, 0), {0xC3, 0x10, 0xFF, 0xC8}, 3,
         {0xC3, 0x10, 0xFF, 0xC8, 0, 0}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodedPixels pixels = Decode(Load(c.header, c.data));
        EXPECT_EQ(pixels.width, c.width);
        EXPECT_EQ(pixels.height, c.indices.size() / c.width);
        EXPECT_EQ(Hex(pixels.indices), Hex(c.indices));
    }
}

// A thumbnail takes every step-th pixel of every step-th line of the full
// decode, whichever the encoding, and the window may start anywhere.
TEST(PixelDecoderTest, SampledGridsTakeEveryStepthPixelOfTheFullOne)
{
    std::mt19937 random(7);
    Bytes runs;
    Bytes pixels;
    for (int i = 0; i < 4000; ++i) {
        runs.push_back(static_cast<std::uint8_t>(random() % 2 ? 0xC0 + random() % 64 : random() % 0xC0));
        runs.push_back(static_cast<std::uint8_t>(random()));
        pixels.push_back(static_cast<std::uint8_t>(random()));
    }
    Bytes offsetWindow = Header(53, 37, 54);
    offsetWindow[4] = 10;  // x from 10 to 62
    offsetWindow[8] = 62;
    const CPcxImage images[] = {Load(Header(53, 37, 54), runs), Load(offsetWindow, runs),
                                Load(Header(61, 59, 62, 0), pixels)};
    for (const CPcxImage& image : images) {
        const DecodedPixels full = Decode(image);
        for (const std::uint32_t step : {2u, 3u, 5u, 16u, 100u}) {
            SCOPED_TRACE("step " + std::to_string(step));
            const DecodedPixels sampled = Decode(image, step);
            EXPECT_EQ(sampled.step, step);
            EXPECT_EQ(sampled.width, (full.width + step - 1) / step);
            EXPECT_EQ(sampled.height, (full.height + step - 1) / step);
            Bytes expected;
            for (std::uint32_t y = 0; y < full.height; y += step) {
                for (std::uint32_t x = 0; x < full.width; x += step) {
                    expected.push_back(full.indices[y * full.width + x]);
                }
            }
            EXPECT_EQ(Hex(sampled.indices), Hex(expected));
        }
    }
}

TEST(PixelDecoderTest, SizesThatCannotBeDrawnAreRefused)
{
    Bytes invertedWindow = Header(4, 4, 4);
    invertedWindow[4] = 9;  // x from 9 to 3
    Bytes hugeWindow = Header(0xFFFF, 0xFFFF, 0xFFFF);
    struct {
        const char* what;
        Bytes header;
        std::uint32_t step;
        bool drawn;
    } cases[] = {
        {"x max before x min", invertedWindow, 1, false},
        {"lines shorter than the width", Header(4, 4, 3), 1, false},
        {"no bytes per line", Header(4, 4, 0), 1, false},
        {"65535 x 65535 pixels at full size", hugeWindow, 1, false},
        {"the same in every 256th pixel of every 256th line", hugeWindow, 256, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedPixels pixels;
        EXPECT_EQ(DecodePixels(Load(c.header, {0xC5, 0x01}), c.step, pixels), c.drawn);
        EXPECT_EQ(pixels.indices.size(), c.drawn ? 256u * 256u : 0u);
    }
}

TEST(PixelDecoderTest, StepToFitBringsTheLongerSideWithinTheLimit)
{
    const struct {
        std::uint32_t width, height, maxSide, step;
    } cases[] = {
        {160, 96, 0, 1}, {160, 96, 256, 1}, {160, 96, 160, 1}, {161, 96, 160, 2},
        {96, 640, 256, 3}, {4000, 4000, 256, 16}, {65536, 1, 1, 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " + std::to_string(c.maxSide));
        EXPECT_EQ(StepToFit(PcxSize{c.width, c.height, c.width}, c.maxSide), c.step);
    }
}

}  // namespace
