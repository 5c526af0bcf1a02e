/*
 * Assembles PCX files byte by byte and hands them to the program's own loader and planner.
 * MakePcxFile joins a header, the encoded data and a palette block, MakeImageWithEncoding loads
 * the result into an image, and MakePlan turns such an image and some tables into a recolour plan.
 * The data is not checked here against the size in the header.
 */
#include "support/PcxFixture.h"

#include "palette/Palette.h"
#include "pcx/ValueMap.h"

Bytes MakePcxHeader(std::uint16_t width, std::uint16_t height)
{
    Bytes header(128, 0);
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    // The header holds the last column and row, not the counts, low byte first: width 300 gives
    // 299, stored as 2B 01. A width or height of 0 would wrap to 65535.
    const std::uint16_t xMax = static_cast<std::uint16_t>(width - 1);
    const std::uint16_t yMax = static_cast<std::uint16_t>(height - 1);
    header[8] = static_cast<std::uint8_t>(xMax & 0xFF);
    header[9] = static_cast<std::uint8_t>(xMax >> 8);
    header[10] = static_cast<std::uint8_t>(yMax & 0xFF);
    header[11] = static_cast<std::uint8_t>(yMax >> 8);
    header[65] = 1;
    header[66] = static_cast<std::uint8_t>(width & 0xFF);
    header[67] = static_cast<std::uint8_t>(width >> 8);
    header[68] = 1;
    return header;
}

Bytes PaletteBytes(PaletteKind kind)
{
    const CPalette palette(kind);
    Bytes bytes;
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        bytes.push_back(static_cast<std::uint8_t>(palette.Entry(i).red));
        bytes.push_back(static_cast<std::uint8_t>(palette.Entry(i).green));
        bytes.push_back(static_cast<std::uint8_t>(palette.Entry(i).blue));
    }
    return bytes;
}

Bytes MakePcxFile(const Bytes& data, PaletteKind kind, const Bytes& header)
{
    Bytes file(header);
    file.insert(file.end(), data.begin(), data.end());
    // The marker must come directly before the 768 palette bytes, since PCX readers look for it
    // 769 bytes from the end.
    file.push_back(0x0C);
    const Bytes palette = PaletteBytes(kind);
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

CPcxImage MakeImage(PaletteKind kind, const Bytes& data, const std::string& name)
{
    return MakeImageWithEncoding(kind, data, MakePcxHeader()[2], name);
}

CPcxImage MakeImageWithEncoding(PaletteKind kind, const Bytes& data, std::uint8_t encoding, const std::string& name)
{
    Bytes header = MakePcxHeader();
    header[2] = encoding;
    CPcxImage image(name);
    image.LoadBytes(MakePcxFile(data, kind, header));
    return image;
}

CRecolorPlan MakePlan(const CPcxImage& image, const std::vector<CRemapTable>& tables, CRecolorPlan::Limits limits)
{
    // The value maps are made for the image's palette kind, whatever kind each table has.
    return CRecolorPlan(image.Header(), image.Data(), image.GetPaletteKind(),
                        MakeValueMaps(image.GetPaletteKind(), tables), limits);
}

CRemapTable MakeTable(PaletteKind kind, const std::vector<std::pair<int, int>>& pairs)
{
    CRemapTable table;
    table.m_paletteKind = kind;
    for (const auto& [source, target] : pairs) {
        table.SetPair(source, target);
    }
    return table;
}
