#include "convert/DecodedImage.h"

#include <climits>
#include <cstring>

#include "convert/StbImage.h"

void DecoderBufferFree::operator()(std::uint8_t* pixels) const
{
    stbi_image_free(pixels);
}

namespace {

// Returns false when a chunk of a PNG file claims more bytes than the file
// has left. The decoder takes a chunk's length as it stands and grows its
// buffer to hold it before reading, so a few bytes could ask for gigabytes.
bool PngChunksFitTheFile(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        return true;
    }
    constexpr std::size_t kChunkFrame = 12;  // length, type and check value
    for (std::size_t at = sizeof kSignature; at + kChunkFrame <= size;) {
        const std::uint64_t length = std::uint64_t{data[at]} << 24 | std::uint64_t{data[at + 1]} << 16 |
                                     std::uint64_t{data[at + 2]} << 8 | data[at + 3];
        if (length > size - at - kChunkFrame) {
            return false;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
            break;
        }
        at += kChunkFrame + static_cast<std::size_t>(length);
    }
    return true;
}

}  // namespace

bool DecodeImage(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels, DecodedImage& image,
                 std::string& error)
{
    if (size > static_cast<std::size_t>(INT_MAX)) {
        error = "the file is too large to decode";
        return false;
    }
    if (!PngChunksFitTheFile(data, size)) {
        error = "cannot decode the image: a PNG chunk runs past the end of the file";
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
