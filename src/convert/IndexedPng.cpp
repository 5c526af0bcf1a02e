#include "convert/IndexedPng.h"

#include <array>

#include "convert/StbImage.h"
#include "palette/Palette.h"

namespace {

// The PNG file: its signature, then chunks of a 4-byte length, a 4-byte
// type, the data and a CRC-32 of type and data. The writer's first chunk is
// IHDR, of 13 bytes, its colour type the tenth.
constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kIhdrDataSize = 13;
constexpr std::size_t kIhdrTypeOffset = kSignatureSize + 4;
constexpr std::size_t kColorTypeOffset = kIhdrTypeOffset + 4 + 9;
constexpr std::size_t kIhdrCrcOffset = kIhdrTypeOffset + 4 + kIhdrDataSize;
constexpr std::size_t kIhdrEnd = kIhdrCrcOffset + 4;
constexpr std::uint8_t kPaletteColorType = 3;
constexpr std::uint64_t kMostWriterBytes = std::uint64_t{1} << 30;

void AppendWritten(void* context, void* data, int size)
{
    auto* file = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    file->insert(file->end(), bytes, bytes + size);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

std::vector<std::uint8_t> PaletteChunk(PaletteKind kind)
{
    const CPalette& palette = CPalette::Get(kind);
    std::vector<std::uint8_t> chunk(4 + 4 + 3 * CPalette::Size() + 4);
    PutBigEndian32(chunk.data(), 3 * CPalette::Size());
    const char type[4] = {'P', 'L', 'T', 'E'};
    std::copy(type, type + 4, chunk.begin() + 4);
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        const PaletteEntry& entry = palette.Entry(i);
        chunk[8 + 3 * i] = static_cast<std::uint8_t>(entry.red);
        chunk[8 + 3 * i + 1] = static_cast<std::uint8_t>(entry.green);
        chunk[8 + 3 * i + 2] = static_cast<std::uint8_t>(entry.blue);
    }
    PutBigEndian32(chunk.data() + chunk.size() - 4, Crc32(chunk.data() + 4, chunk.size() - 8));
    return chunk;
}

}  // namespace

// The writer makes a grey PNG of the indices, with its filters and
// compression; the grey colour type becomes the palette type, with the
// palette chunk after IHDR, as the format asks.
std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image)
{
    // The writer counts its buffers in int.
    if ((static_cast<std::uint64_t>(image.width) + 1) * image.height > kMostWriterBytes) {
        return {};
    }
    std::vector<std::uint8_t> file;
    const int width = static_cast<int>(image.width);
    if (!stbi_write_png_to_func(AppendWritten, &file, width, static_cast<int>(image.height), 1,
                                image.pixels.data(), width) ||
        file.size() < kIhdrEnd) {
        return {};
    }
    file[kColorTypeOffset] = kPaletteColorType;
    PutBigEndian32(file.data() + kIhdrCrcOffset, Crc32(file.data() + kIhdrTypeOffset, 4 + kIhdrDataSize));
    const std::vector<std::uint8_t> palette = PaletteChunk(image.palette);
    file.insert(file.begin() + kIhdrEnd, palette.begin(), palette.end());
    return file;
}
