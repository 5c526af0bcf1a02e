/*
 * Serialises a built-in palette into five file layouts held in memory: two text palettes, a raw
 * colour table, a netpbm image and a PCX chart. The text writers format entries through one
 * helper, while the colour table and the netpbm image share the same raw RGB bytes. The PCX is put
 * together in file order: header, run-length data, palette block. AllPaletteFiles runs the five
 * writers for both kinds and pairs each result with its file name; nothing here touches the disk.
 */
#include "palettefiles/PaletteFiles.h"

#include "palette/Palette.h"
#include "pcx/PcxEncoding.h"

namespace {

constexpr std::uint32_t kSwatchesPerRow = 16;
constexpr std::uint32_t kSwatchSize = 8;
constexpr std::uint32_t kSwatchImageSize = kSwatchesPerRow * kSwatchSize;

void Append(FileBytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Stores the low byte first: 127 becomes 7F 00. The value must be below 65536, since the second
// cast drops higher bits.
void AppendLittleEndian16(FileBytes& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::string RgbText(const PaletteEntry& entry)
{
    return std::to_string(entry.red) + " " + std::to_string(entry.green) + " " + std::to_string(entry.blue);
}

FileBytes RgbBytes(PaletteKind kind)
{
    const CPalette& palette = CPalette::Get(kind);
    FileBytes bytes;
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        const PaletteEntry& entry = palette.Entry(i);
        // Components must be at most 255 here, as the casts keep only the low eight bits.
        bytes.push_back(static_cast<std::uint8_t>(entry.red));
        bytes.push_back(static_cast<std::uint8_t>(entry.green));
        bytes.push_back(static_cast<std::uint8_t>(entry.blue));
    }
    return bytes;
}

// A version 5, 8-bit, one-plane header of a square image.
FileBytes SwatchHeader()
{
    FileBytes header(128, 0);
    header[0] = 0x0A;  // manufacturer
    header[1] = 5;     // version
    header[2] = 1;     // run-length encoding
    header[3] = 8;     // bits per pixel
    FileBytes fields;
    AppendLittleEndian16(fields, 0);                     // x min
    AppendLittleEndian16(fields, 0);                     // y min
    // The maxima are inclusive, so a side of 128 pixels is stored as 127.
    AppendLittleEndian16(fields, kSwatchImageSize - 1);  // x max
    AppendLittleEndian16(fields, kSwatchImageSize - 1);  // y max
    AppendLittleEndian16(fields, 72);                    // dots per inch
    AppendLittleEndian16(fields, 72);
    // The six 16-bit fields fill bytes 4 to 15.
    std::copy(fields.begin(), fields.end(), header.begin() + 4);
    header[65] = 1;  // colour planes
    FileBytes lineFields;
    AppendLittleEndian16(lineFields, kSwatchImageSize);  // bytes per line
    AppendLittleEndian16(lineFields, 1);                 // colour palette
    std::copy(lineFields.begin(), lineFields.end(), header.begin() + 66);
    return header;
}

const char* KindName(PaletteKind kind)
{
    return kind == PaletteKind::Dos ? "dos" : "win";
}

}  // namespace

FileBytes GimpPalette(PaletteKind kind)
{
    const CPalette& palette = CPalette::Get(kind);
    FileBytes bytes;
    Append(bytes, "GIMP Palette\n");
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        Append(bytes, RgbText(palette.Entry(i)) + "\tIndex " + std::to_string(i) + "\n");
    }
    return bytes;
}

FileBytes JascPalette(PaletteKind kind)
{
    const CPalette& palette = CPalette::Get(kind);
    FileBytes bytes;
    // The third line is the entry count and has to agree with Size(), which bounds the loop.
    Append(bytes, "JASC-PAL\r\n0100\r\n256\r\n");
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        Append(bytes, RgbText(palette.Entry(i)) + "\r\n");
    }
    return bytes;
}

FileBytes AdobeColorTable(PaletteKind kind)
{
    return RgbBytes(kind);
}

FileBytes NetpbmColorMap(PaletteKind kind)
{
    FileBytes bytes;
    Append(bytes, "P6\n256 1\n255\n");
    // The pixels start directly after the newline that ends the 255 line, three bytes for each.
    const FileBytes rgb = RgbBytes(kind);
    bytes.insert(bytes.end(), rgb.begin(), rgb.end());
    return bytes;
}

// Each scan line crosses 16 swatches, one run of 8 pixels each; no run
// crosses a scan line.
FileBytes SwatchPcx(PaletteKind kind)
{
    FileBytes bytes = SwatchHeader();
    for (std::uint32_t y = 0; y < kSwatchImageSize; ++y) {
        for (std::uint32_t column = 0; column < kSwatchesPerRow; ++column) {
            const std::uint32_t index = (y / kSwatchSize) * kSwatchesPerRow + column;
            AppendRun(kSwatchSize, static_cast<std::uint8_t>(index), bytes);
        }
    }
    // PCX readers look for a 256-colour palette at the very end of the file, so nothing may be
    // appended after this block.
    const PaletteBlock& palette = GetPaletteBlock(kind);
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    return bytes;
}

std::vector<PaletteFile> AllPaletteFiles()
{
    std::vector<PaletteFile> files;
    for (PaletteKind kind : {PaletteKind::Dos, PaletteKind::Win}) {
        const std::string name = KindName(kind);
        files.push_back({name + ".gpl", GimpPalette(kind)});
        files.push_back({name + ".pal", JascPalette(kind)});
        files.push_back({name + ".act", AdobeColorTable(kind)});
        files.push_back({name + ".ppm", NetpbmColorMap(kind)});
        files.push_back({name + "-swatch.pcx", SwatchPcx(kind)});
    }
    return files;
}
