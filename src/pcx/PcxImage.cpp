#include "pcx/PcxImage.h"

#include <array>
#include <fstream>

#include <boost/regex.hpp>

#include "base/Console.h"
#include "base/FileType.h"
#include "base/NativePath.h"
#include "palette/Palette.h"
#include "pcx/ByteBuffer.h"
#include "pcx/OutputFile.h"
#include "pcx/PcxEncoding.h"
#include "pcx/PcxFormat.h"
#include "pcx/ValueMap.h"
#include "tables/RemapTable.h"

using namespace pcx_format;

namespace {

// All outputs of an image share the stem, so the pattern is matched once per
// image rather than once per table.
std::string OutputStem(const std::string& name)
{
    static const boost::regex pattern("(.*).pcx$");
    boost::smatch match;
    return boost::regex_match(name, match, pattern) ? match[1].str() : name;
}

// Sizes `bytes` to `length` bytes. A large image's bytes ask for 2 MB
// pages, as a large output buffer does (ByteBuffer.h): the kernel reads the
// whole stream for every table, and in 4 KB pages a stream of many
// megabytes outruns the address translation cache. The advice is given
// before the first byte is written, so that the pages are taken 2 MB at a
// time.
void SizeReadBuffer(std::vector<std::uint8_t>& bytes, std::size_t length)
{
#if TINTBROOK_HUGE_PAGES
    constexpr std::size_t kHugePage = ByteBuffer::allocator_type::kHugePage;
    if (length >= ByteBuffer::allocator_type::kLargeBlock) {
        bytes.reserve(length);
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(bytes.data());
        const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
        const std::uintptr_t end = (start + length) / kHugePage * kHugePage;
        if (end > first) {
            madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
        }
    }
#endif
    bytes.resize(length);
}

}  // namespace

CPcxImage::CPcxImage(std::string name) : m_name(std::move(name)), m_stem(OutputStem(m_name))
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
    std::vector<std::uint8_t> bytes;
    SizeReadBuffer(bytes, static_cast<std::size_t>(length));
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
    return m_stem + "_" + std::to_string(tableIndex) + ".pcx";
}

void CPcxImage::SetOutputFolder(const std::string& folder)
{
    m_outputFolder = folder;
    m_stem = OutputStem(m_name);
    if (!m_outputFolder.empty()) {
        m_stem = NativeName(NativePath(m_outputFolder) / NativePath(m_stem).filename());
    }
}

bool CPcxImage::IsUncompressed() const
{
    return IsUncompressedHeader(m_header);
}

std::array<bool, 256> CPcxImage::PixelValues() const
{
    return ::PixelValues(m_data.data(), m_data.size(), IsUncompressed());
}

std::array<std::uint64_t, 256> CPcxImage::PixelCounts() const
{
    std::array<std::uint64_t, 256> counts{};
    if (IsUncompressed()) {
        for (std::uint8_t value : m_data) {
            ++counts[value];
        }
        return counts;
    }
    for (std::size_t pos = 0; pos < m_data.size();) {
        if (m_data[pos] < kRunFlag) {
            ++counts[m_data[pos]];
            pos += 1;
        } else {
            // A last run byte without its value makes no pixel.
            if (pos + 1 < m_data.size()) {
                counts[m_data[pos + 1]] += m_data[pos] & kRunLengthMask;
            }
            pos += 2;
        }
    }
    return counts;
}

std::size_t CPcxImage::FileSize() const
{
    return m_header.size() + m_data.size() + kTrailerSize;
}

// The refusal is settled before any byte is written: only a map between two
// palettes lacks colours, and only then are the image's values looked at.
bool CPcxImage::RecolorData(const CRemapTable& table, std::vector<std::uint8_t>& out) const
{
    const ValueMap map = MakeValueMap(m_paletteKind, table);
    if (map.missing.any() && map.Refuses(PixelValues())) {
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

WriteOutcome CPcxImage::WriteRecolored(std::uint32_t tableIndex, const CRemapTable& table) const
{
    std::vector<std::uint8_t> file(m_header);
    if (!RecolorData(table, file)) {
        ReportMissingColors(OutputName(tableIndex), table.m_paletteKind);
        return {WriteOutcome::Kind::Refused, ""};
    }
    const PaletteBlock& palette = GetPaletteBlock(table.m_paletteKind);
    file.insert(file.end(), palette.begin(), palette.end());
    return WriteOutputFile(OutputName(tableIndex),
                           [&](const PieceSink& sink) { HandOverInPieces(file.data(), file.size(), sink); });
}

