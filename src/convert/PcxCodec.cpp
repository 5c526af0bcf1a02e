#include "convert/PcxCodec.h"

#include <algorithm>

#include "pcx/PcxEncoding.h"
#include "pcx/PcxFormat.h"
#include "pcx/PcxImage.h"

namespace {

using namespace pcx_format;

// Header fields beyond those that loading tests, all 16-bit little endian.
constexpr std::size_t kWindowOffset = 4;  // x min, y min, x max, y max
constexpr std::size_t kDpiOffset = 12;    // horizontal, vertical
constexpr std::size_t kBytesPerLineOffset = 66;
constexpr std::size_t kPaletteInfoOffset = 68;
constexpr std::uint32_t kDotsPerInch = 72;
constexpr std::uint32_t kColorPaletteInfo = 1;
constexpr std::uint8_t kRunLengthEncoding = 1;

void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::uint32_t Get16(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return bytes[offset] | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8);
}

std::uint32_t LineBytes(std::uint32_t width)
{
    return width + (width & 1);
}

std::vector<std::uint8_t> Header(const IndexedImage& image, bool compressed)
{
    std::vector<std::uint8_t> header(kHeaderSize, 0);
    header[0] = kManufacturer;
    header[kVersionOffset] = kVersion;
    header[kEncodingOffset] = compressed ? kRunLengthEncoding : kUncompressed;
    header[kBitsPerPixelOffset] = kBitsPerPixel;
    Put16(header, kWindowOffset + 4, image.width - 1);
    Put16(header, kWindowOffset + 6, image.height - 1);
    Put16(header, kDpiOffset, kDotsPerInch);
    Put16(header, kDpiOffset + 2, kDotsPerInch);
    header[kPlanesOffset] = kColorPlanes;
    Put16(header, kBytesPerLineOffset, LineBytes(image.width));
    Put16(header, kPaletteInfoOffset, kColorPaletteInfo);
    return header;
}

void AppendEncodedLine(const std::uint8_t* line, std::uint32_t length, std::vector<std::uint8_t>& out)
{
    std::uint32_t x = 0;
    while (x < length) {
        const std::uint8_t value = line[x];
        std::uint32_t count = 1;
        while (x + count < length && count < kRunLengthMask && line[x + count] == value) {
            ++count;
        }
        AppendRun(count, value, out);
        x += count;
    }
}

}  // namespace

std::vector<std::uint8_t> EncodePcx(const IndexedImage& image, bool compressed)
{
    std::vector<std::uint8_t> file = Header(image, compressed);
    const std::uint32_t lineBytes = LineBytes(image.width);
    std::vector<std::uint8_t> line(lineBytes, 0);
    file.reserve(file.size() + static_cast<std::size_t>(lineBytes) * image.height + kTrailerSize);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        std::copy(row, row + image.width, line.begin());
        if (compressed) {
            AppendEncodedLine(line.data(), lineBytes, file);
        } else {
            file.insert(file.end(), line.begin(), line.end());
        }
    }
    const PaletteBlock& palette = GetPaletteBlock(image.palette);
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

// The data is one stream of lines of bytes-per-line pixels, whose runs may
// cross line ends; each line's pixels beyond the width are padding.
bool DecodePcx(const CPcxImage& image, IndexedImage& out, std::string& error)
{
    const std::vector<std::uint8_t>& header = image.Header();
    const std::uint32_t xMin = Get16(header, kWindowOffset);
    const std::uint32_t yMin = Get16(header, kWindowOffset + 2);
    const std::uint32_t xMax = Get16(header, kWindowOffset + 4);
    const std::uint32_t yMax = Get16(header, kWindowOffset + 6);
    const std::uint32_t lineBytes = Get16(header, kBytesPerLineOffset);
    if (xMax < xMin || yMax < yMin || lineBytes < xMax - xMin + 1) {
        error = "the image window does not fit its scan lines";
        return false;
    }
    const std::vector<std::uint8_t>& data = image.Data();
    const bool uncompressed = image.IsUncompressed();
    const std::size_t total = static_cast<std::size_t>(lineBytes) * (yMax - yMin + 1);
    // A byte is at most one pixel uncompressed, a run of two at most 63:
    // a window larger than the data can fill is refused before the pixels
    // are allocated.
    const std::size_t most = uncompressed ? data.size() : data.size() / 2 * kRunLengthMask + 1;
    if (total > most) {
        error = "the image data ends before the last scan line";
        return false;
    }
    out.width = xMax - xMin + 1;
    out.height = yMax - yMin + 1;
    out.palette = image.GetPaletteKind();
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);

    std::size_t pos = 0;
    std::size_t pixel = 0;  // position in the stream of lines, padding included
    while (pixel < total && pos < data.size()) {
        std::uint32_t count = 1;
        std::uint8_t value = data[pos++];
        if (!uncompressed && value >= kRunFlag) {
            if (pos == data.size()) {
                break;
            }
            count = value & kRunLengthMask;
            value = data[pos++];
        }
        for (; count > 0 && pixel < total; --count, ++pixel) {
            const std::size_t x = pixel % lineBytes;
            if (x < out.width) {
                out.pixels[(pixel / lineBytes) * out.width + x] = value;
            }
        }
    }
    if (pixel < total) {
        error = "the image data ends before the last scan line";
        return false;
    }
    return true;
}
