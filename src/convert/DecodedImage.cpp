#include "convert/DecodedImage.h"

#include <climits>

#include "convert/StbImage.h"

void DecoderBufferFree::operator()(std::uint8_t* pixels) const
{
    stbi_image_free(pixels);
}

bool DecodeImage(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage& image,
                 std::string& error)
{
    if (size > static_cast<std::size_t>(INT_MAX)) {
        error = "the file is too large to decode";
        return false;
    }
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        error = "not a PNG, BMP, GIF or TGA image that can be read";
        return false;
    }
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels) {
        error = "the image is too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    const int kRgba = 4;
    image.rgba.reset(stbi_load_from_memory(data, length, &width, &height, &channels, kRgba));
    if (!image.rgba) {
        const char* reason = stbi_failure_reason();
        error = std::string("cannot decode the image: ") + (reason ? reason : "unknown fault");
        return false;
    }
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    return true;
}
