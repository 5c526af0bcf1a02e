// Reading pictures into red, green, blue and alpha, eight bits each: PNG
// (indexed, grey or truecolour, with or without alpha, 16-bit samples
// reduced to their high byte), BMP, GIF (its first frame) and TGA, all
// decoded by the stb image library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

/// Frees the decoder's pixel buffer.
struct DecoderBufferFree {
    void operator()(std::uint8_t* pixels) const;
};

/// A decoded picture: width * height pixels of four bytes, R G B A, row after
/// row from the top, in the decoder's own buffer.
struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::unique_ptr<std::uint8_t, DecoderBufferFree> rgba;
};

/// Decodes the file bytes data[0, size) into `image`. On failure returns
/// false and sets `error` to a short reason. Refuses images of more than
/// `maxPixels` pixels before decoding them.
bool DecodeImage(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage& image,
                 std::string& error);
