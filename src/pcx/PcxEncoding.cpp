/*
 * Encodes single runs, scans pixel data for the values it uses, and builds the palette block that
 * ends a file. Recolouring is passed straight to the chosen kernel, so the loops that rewrite
 * pixels are not here. The only state kept is the two palette blocks, built once and then shared.
 */
#include "pcx/PcxEncoding.h"

#include "palette/Palette.h"
#include "pcx/PcxFormat.h"
#include "pcx/RecolorKernels.h"

using namespace pcx_format;

namespace {

PaletteBlock MakePaletteBlock(PaletteKind kind)
{
    const CPalette& palette = CPalette::Get(kind);
    PaletteBlock block{};
    block[0] = kPaletteMarker;
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        const PaletteEntry& entry = palette.Entry(i);
        // Entry i fills bytes 1 + 3i to 3 + 3i, after the marker: index 255 ends at byte 768, the
        // block's last.
        block[1 + 3 * i] = static_cast<std::uint8_t>(entry.red);
        block[2 + 3 * i] = static_cast<std::uint8_t>(entry.green);
        block[3 + 3 * i] = static_cast<std::uint8_t>(entry.blue);
    }
    return block;
}

}  // namespace

// A run of length 0 keeps its two bytes: written as one byte it would gain a
// pixel.
void AppendRun(std::uint32_t count, std::uint8_t value, std::vector<std::uint8_t>& out)
{
    // A lone value of 0xC0 or more needs the two-byte form, as a reader would take it for a run
    // byte: one pixel of 0xC5 becomes 0xC1 0xC5.
    if (count == 1 && value < kRunFlag) {
        out.push_back(value);
    } else {
        out.push_back(static_cast<std::uint8_t>(kRunFlag | (count & kRunLengthMask)));
        out.push_back(value);
    }
}

std::uint8_t* RecolorRuns(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    return ChosenKernel().recolorRuns(data, size, values, out);
}

std::uint8_t* RecolorPixels(const std::uint8_t* data, std::size_t size, const ByteMap& values, std::uint8_t* out)
{
    return ChosenKernel().recolorPixels(data, size, values, out);
}

ValueSet PixelValues(const std::uint8_t* data, std::size_t size, bool uncompressed)
{
    ValueSet present{};
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t byte = data[pos];
        if (uncompressed || byte < kRunFlag) {
            // Steps must follow the runs from the start, since a value byte may itself be 0xC0 or
            // more: 0xC3 0xD0 0x05 marks 0xD0 and 5.
            present[byte] = true;
            pos += 1;
        } else {
            if (pos + 1 < size) {
                present[data[pos + 1]] = true;
            }
            pos += 2;
        }
    }
    return present;
}

bool IsUncompressedHeader(const std::vector<std::uint8_t>& header)
{
    return header.size() > kEncodingOffset && header[kEncodingOffset] == kUncompressed;
}

const PaletteBlock& GetPaletteBlock(PaletteKind kind)
{
    // Both blocks are built on the first call, whichever kind it asks for, and the returned
    // reference stays valid afterwards.
    static const PaletteBlock win = MakePaletteBlock(PaletteKind::Win);
    static const PaletteBlock dos = MakePaletteBlock(PaletteKind::Dos);
    return kind == PaletteKind::Dos ? dos : win;
}

void WritePaletteBlock(std::ostream& stream, PaletteKind kind)
{
    const PaletteBlock& block = GetPaletteBlock(kind);
    stream.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
}
