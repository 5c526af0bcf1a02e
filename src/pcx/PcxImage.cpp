#include "pcx/PcxImage.h"

#include <algorithm>
#include <array>
#include <functional>
#include <fstream>

#include <boost/regex.hpp>

#include "base/Console.h"
#include "base/FileType.h"
#include "base/ReplacingFile.h"
#include "palette/Palette.h"
#include "pcx/PcxEncoding.h"
#include "pcx/RecolorPlan.h"
#include "pcx/PcxFormat.h"
#include "pcx/ValueMap.h"
#include "tables/RemapTable.h"

using namespace pcx_format;

namespace {

const char* PaletteWord(PaletteKind kind)
{
    return kind == PaletteKind::Dos ? "dos" : "win";
}

// A pair is refused before its file is opened, so an existing file of that
// name stays as it was.
void ReportMissingColors(const std::string& outputName, PaletteKind kind)
{
    PrintError("cannot write " + outputName + ": the image uses colors that the " + PaletteWord(kind) +
               " palette lacks.");
}

// Writes the pieces that `write` hands to its sink, in order, as one file,
// each piece given to the system at once. The file takes the place of the
// name only when whole, so a failed write leaves the name as it was.
// "could write image file." lacks its "not" but stays as it is: scripts
// match the text (docs/HACKING.md).
void WriteFilePieces(const std::string& outputName, const std::function<void(const CRecolorPlan::PieceSink&)>& write)
{
    CReplacingFile file(outputName);
    if (!file.IsOpen()) {
        PrintError("could write image file.");
        return;
    }
    bool written = true;
    write([&](const std::uint8_t* bytes, std::size_t size) { written = written && file.Write(bytes, size); });
    if (!written || !file.Commit()) {
        PrintError("could write image file.");
    }
}

}  // namespace

CPcxImage::CPcxImage(std::string name) : m_name(std::move(name))
{
}

void CPcxImage::Reject(const std::string& message)
{
    PrintError(message);
    m_valid = false;
}

void CPcxImage::Load()
{
    static const std::string kExtension = ".pcx";
    if (m_name.size() < kExtension.size() ||
        m_name.compare(m_name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
        Reject("filename does not end with .pcx");
        return;
    }
    std::ifstream file(m_name, std::ios::in | std::ios::binary);
    if (!file.is_open() || IsDirectory(m_name)) {
        Reject("file " + m_name + " could not be opened.");
        return;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    file.seekg(0, std::ios::beg);
    if (length < 0) {
        Reject("file " + m_name + " could not be opened.");
        return;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    file.read(reinterpret_cast<char*>(bytes.data()), length);
    if (file.gcount() != length) {
        Reject("Could not read from input file.");
        return;
    }
    file.close();
    LoadBytes(std::move(bytes));
}

void CPcxImage::LoadBytes(std::vector<std::uint8_t> bytes)
{
    const std::size_t length = bytes.size();
    if (length == 0) {
        Reject("Could not read from input file.");
        return;
    }
    if (!HeaderIsSupported(bytes)) {
        return;
    }
    if (length < kMinimumFileSize || bytes[length - kTrailerSize] != kPaletteMarker) {
        Reject("palette byte not found.");
        return;
    }
    if (!DetectPalette(bytes.data() + length - kPaletteSize)) {
        Reject("palette mismatch, neither dos nor win.");
        return;
    }
    m_header.assign(bytes.begin(), bytes.begin() + kHeaderSize);
    // The data block moves to the front of the read buffer, which then
    // becomes m_data: no second copy of a large image is made.
    bytes.erase(bytes.begin(), bytes.begin() + kHeaderSize);
    bytes.resize(length - kMinimumFileSize);
    m_data = std::move(bytes);
}

// A file too short to hold a header is no PCX file at all.
bool CPcxImage::HeaderIsSupported(const std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < kHeaderSize || bytes[0] != kManufacturer) {
        Reject("not a pcx file.");
    } else if (bytes[kVersionOffset] != kVersion) {
        Reject("unsupported version.");
    } else if (bytes[kBitsPerPixelOffset] != kBitsPerPixel) {
        Reject("invalid color depth.");
    } else if (bytes[kPlanesOffset] != kColorPlanes) {
        Reject("unsupported number of color planes.");
    }
    return m_valid;
}

// No built-in palette repeats a colour, so looking up each file colour and
// finding its own index is the same as comparing the entries index by index.
bool CPcxImage::DetectPalette(const std::uint8_t* palette)
{
    const CPalette& win = CPalette::Get(PaletteKind::Win);
    const CPalette& dos = CPalette::Get(PaletteKind::Dos);
    bool winMatches = true;
    bool dosMatches = true;
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        const PaletteEntry color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], false};
        const PaletteEntry& winEntry = win.Entry(i);
        const PaletteEntry& dosEntry = dos.Entry(i);
        winMatches = winMatches && winEntry.red == color.red && winEntry.green == color.green &&
                     winEntry.blue == color.blue;
        dosMatches = dosMatches && dosEntry.red == color.red && dosEntry.green == color.green &&
                     dosEntry.blue == color.blue;
    }
    if (dosMatches) {
        m_paletteKind = PaletteKind::Dos;
        return true;
    }
    return winMatches;
}

std::string CPcxImage::OutputName(std::uint32_t tableIndex) const
{
    return OutputStem() + "_" + std::to_string(tableIndex) + ".pcx";
}

// All outputs of an image share the stem, so the pattern is matched once per
// name rather than once per table.
const std::string& CPcxImage::OutputStem() const
{
    if (m_stemName != m_name) {
        static const boost::regex pattern("(.*).pcx$");
        boost::smatch match;
        m_stem = boost::regex_match(m_name, match, pattern) ? match[1].str() : m_name;
        m_stemName = m_name;
    }
    return m_stem;
}

bool CPcxImage::IsUncompressed() const
{
    return IsUncompressedHeader(m_header);
}

// The refusal is settled before any byte is written: only a map between two
// palettes lacks colours, and only then are the image's values looked at.
bool CPcxImage::RecolorData(const CRemapTable& table, std::vector<std::uint8_t>& out) const
{
    const ValueMap map = MakeValueMap(m_paletteKind, table);
    if (map.missing.any() && map.Refuses(PixelValues(m_data.data(), m_data.size(), IsUncompressed()))) {
        return false;
    }
    const std::size_t base = out.size();
    out.resize(base + RecoloredRunsBound(m_data.size()));
    std::uint8_t* const start = out.data() + base;
    const std::uint8_t* end = IsUncompressed() ? RecolorPixels(m_data.data(), m_data.size(), map.values, start)
                                               : RecolorRuns(m_data.data(), m_data.size(), map.values, start);
    out.resize(base + static_cast<std::size_t>(end - start));
    return true;
}

void CPcxImage::WriteRecolored(std::uint32_t tableIndex, const CRemapTable& table) const
{
    std::vector<std::uint8_t> file(m_header);
    if (!RecolorData(table, file)) {
        ReportMissingColors(OutputName(tableIndex), table.m_paletteKind);
        return;
    }
    const PaletteBlock& palette = GetPaletteBlock(table.m_paletteKind);
    file.insert(file.end(), palette.begin(), palette.end());
    WriteFilePieces(OutputName(tableIndex), [&](const CRecolorPlan::PieceSink& sink) {
        CRecolorPlan::HandOverInPieces(file.data(), file.size(), sink);
    });
}

void CPcxImage::WriteRecolored(std::uint32_t tableIndex, const ValueMap& map, CRecolorPlan& plan) const
{
    if (plan.Refuses(map)) {
        ReportMissingColors(OutputName(tableIndex), map.paletteKind);
        return;
    }
    WriteFilePieces(OutputName(tableIndex),
                    [&](const CRecolorPlan::PieceSink& sink) { plan.WriteFile(map, sink); });
}
