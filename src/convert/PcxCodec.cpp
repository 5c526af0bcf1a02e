/*
 * Turns an indexed image into the bytes of a PCX file and back. Encoding builds the header,
 * appends the scan lines one by one, each padded to an even length, and ends with the palette
 * block. Decoding takes the size from the header, weighs it against the amount of data and only
 * then has the pixels unpacked.
 */
#include "convert/PcxCodec.h"

#include <algorithm>
#include <utility>

#include "pcx/PcxEncoding.h"
#include "pcx/PcxFormat.h"
#include "pcx/PcxImage.h"
#include "pcx/PixelDecoder.h"

namespace {

using namespace pcx_format;

// Header fields that only a writer sets, all 16-bit little endian.
constexpr std::size_t kDpiOffset = 12;  // horizontal, vertical
constexpr std::size_t kPaletteInfoOffset = 68;
constexpr std::uint32_t kDotsPerInch = 72;
constexpr std::uint32_t kColorPaletteInfo = 1;
constexpr std::uint8_t kRunLengthEncoding = 1;

void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    // Low byte first; bits above the sixteenth are dropped, so callers must keep values within
    // 65535.
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

std::uint32_t LineBytes(std::uint32_t width)
{
    // A width of 5 gives 6, a width of 4 stays 4. At 65535 the result would be 65536, which Put16
    // would store as 0; hence the limit of 65534.
    return width + (width & 1);
}

std::vector<std::uint8_t> Header(const IndexedImage& image, bool compressed)
{
    std::vector<std::uint8_t> header(kHeaderSize, 0);
    header[0] = kManufacturer;
    header[kVersionOffset] = kVersion;
    header[kEncodingOffset] = compressed ? kRunLengthEncoding : kUncompressed;
    header[kBitsPerPixelOffset] = kBitsPerPixel;
    // The window holds the last coordinates, not the size: a width of 320 is stored as 319. A zero
    // size would wrap round to 65535.
    Put16(header, kXMaxOffset, image.width - 1);
    Put16(header, kYMaxOffset, image.height - 1);
    Put16(header, kDpiOffset, kDotsPerInch);
    Put16(header, kDpiOffset + 2, kDotsPerInch);
    header[kPlanesOffset] = kColorPlanes;
    Put16(header, kLineBytesOffset, LineBytes(image.width));
    Put16(header, kPaletteInfoOffset, kColorPaletteInfo);
    return header;
}

void AppendEncodedLine(const std::uint8_t* line, std::uint32_t length, std::vector<std::uint8_t>& out)
{
    std::uint32_t x = 0;
    while (x < length) {
        const std::uint8_t value = line[x];
        std::uint32_t count = 1;
        // The cap keeps a count within its bit field: 100 equal bytes become runs of 63 and 37.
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
    // One buffer serves every row. The copy below touches only the first width bytes, so the
    // padding byte of an odd width stays 0 throughout.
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

bool DecodePcx(const CPcxImage& image, IndexedImage& out, std::string& error)
{
    PcxSize size;
    if (!ReadPcxSize(image.Header(), size)) {
        error = "the image window does not fit its scan lines";
        return false;
    }
    const std::vector<std::uint8_t>& data = image.Data();
    const std::size_t total = static_cast<std::size_t>(size.lineBytes) * size.height;
    // A byte is at most one pixel uncompressed, a run of two at most 63:
    // a window larger than the data can fill is refused before the pixels
    // are allocated.
    const std::size_t most = image.IsUncompressed() ? data.size() : data.size() / 2 * kRunLengthMask + 1;
    DecodedPixels pixels;
    // With 11 data bytes the bound is 5 * 63 + 1 = 316 pixels, the 1 standing for an odd last
    // byte. This comparison must stay first, as it keeps DecodePixels from running on an oversized
    // window.
    if (total > most || !DecodePixels(image, 1, pixels) || !pixels.complete) {
        error = "the image data ends before the last scan line";
        return false;
    }
    // Nothing is written to the output before this point, so a failed decode leaves it as the
    // caller passed it.
    out.width = pixels.width;
    out.height = pixels.height;
    out.palette = image.GetPaletteKind();
    out.pixels = std::move(pixels.indices);
    return true;
}
