/*
 * Turns a canvas into the bytes of a PCX file and puts byte or text buffers on disk. The file
 * grows in one vector, in file order: header, rows, an optional stray run byte, palette block.
 * Rows are encoded one at a time, so no run crosses a row end; the line length in the header must
 * equal the padded length used for the rows.
 */
#include "PcxFileBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "pcx/PcxEncoding.h"

namespace {

// Stores the low byte first: 3999 (0x0F9F) becomes 9F 0F. `value` must fit in 16 bits.
void PutWord(std::vector<std::uint8_t>& header, std::size_t offset, std::uint32_t value)
{
    header[offset] = static_cast<std::uint8_t>(value & 0xFF);
    header[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::vector<std::uint8_t> MakeHeader(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> header(128, 0);
    header[0] = 0x0A;  // manufacturer
    header[1] = 5;     // version
    header[2] = 1;     // run-length encoding
    header[3] = 8;     // bits per pixel
    // The last column and row are stored, not the size: 4000 pixels give 3999, so neither size may
    // be 0.
    PutWord(header, 8, width - 1);
    PutWord(header, 10, height - 1);
    PutWord(header, 12, 72);
    PutWord(header, 14, 72);
    header[65] = 1;  // colour planes
    PutWord(header, 66, width + (width & 1));  // bytes per line, even
    PutWord(header, 68, 1);                    // colour palette
    return header;
}

void AppendEncodedRow(const std::uint8_t* row, std::uint32_t bytesPerLine, std::uint32_t width,
                      std::vector<std::uint8_t>& out)
{
    std::uint32_t x = 0;
    while (x < bytesPerLine) {
        // The pad byte of an odd width repeats the last pixel.
        const auto pixel = [&](std::uint32_t at) { return row[at < width ? at : width - 1]; };
        const std::uint8_t value = pixel(x);
        std::uint32_t count = 1;
        // The count shares its byte with the two top bits that mark a run, which leaves six bits,
        // at most 63.
        while (x + count < bytesPerLine && count < 63 && pixel(x + count) == value) {
            ++count;
        }
        // A lone 0xC5 written bare would read as a run of five, so it becomes C1 C5.
        if (count == 1 && value < 0xC0) {
            out.push_back(value);
        } else {
            out.push_back(static_cast<std::uint8_t>(0xC0 | count));
            out.push_back(value);
        }
        x += count;
    }
}

}  // namespace

std::vector<std::uint8_t> BuildPcxFile(const CCanvas& canvas, PaletteKind kind, const PcxOddities& oddities)
{
    std::vector<std::uint8_t> file = MakeHeader(canvas.Width(), canvas.Height());
    const std::uint32_t bytesPerLine = canvas.Width() + (canvas.Width() & 1);
    for (std::uint32_t y = 0; y < canvas.Height(); ++y) {
        AppendEncodedRow(canvas.Row(y), bytesPerLine, canvas.Width(), file);
        // With 100, the extra run follows rows 99, 199 and so on; testing for 0 first avoids a
        // division by zero.
        if (oddities.zeroRunEvery != 0 && y % oddities.zeroRunEvery == oddities.zeroRunEvery - 1) {
            file.push_back(0xC0);
            file.push_back(static_cast<std::uint8_t>(y & 0xFF));
        }
    }
    if (oddities.trailingRunByte) {
        file.push_back(0xC7);
    }
    const PaletteBlock& palette = GetPaletteBlock(kind);
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

void WriteFileOrDie(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(name, std::ios::out | std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also sees errors that show up late, such as a
    // full disk.
    file.close();
    if (file.fail()) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        std::exit(1);
    }
}

void WriteFileOrDie(const std::string& name, const std::string& text)
{
    WriteFileOrDie(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}
