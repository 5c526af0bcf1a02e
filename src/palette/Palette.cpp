/*
 * Turns constant hex texts into palettes and answers exact colour searches over them. The
 * constructor parses a text of components and then a list of special indices, and Get keeps one
 * finished palette per kind. The cross-palette maps are filled by searching the target's shared
 * palette for the colour of each source entry.
 */
#include "palette/Palette.h"

#include <cstdlib>
#include <string>

#include <boost/tokenizer.hpp>

#include "palette/PaletteData.h"

namespace {

// Splits a palette text at blanks and reads every token as hex.
std::vector<std::uint32_t> ReadHexNumbers(const char* text)
{
    const std::string source(text);
    const boost::char_separator<char> blank(" ");
    // The separator drops empty tokens, so a run of several blanks yields no extra number.
    const boost::tokenizer<boost::char_separator<char>> tokens(source, blank);
    std::vector<std::uint32_t> numbers;
    for (const std::string& token : tokens) {
        numbers.push_back(static_cast<std::uint32_t>(std::strtoul(token.c_str(), nullptr, 16)));
    }
    return numbers;
}

}  // namespace

CPalette::CPalette(PaletteKind kind) : m_kind(kind), m_entries(Size())
{
    const bool dos = kind == PaletteKind::Dos;
    std::vector<std::uint32_t> components = ReadHexNumbers(dos ? kDosPaletteText : kWinPaletteText);
    // Padding with zeros or cutting to 768 numbers keeps the reads below in bounds whatever the
    // text holds; entry 255 takes components 765 to 767.
    components.resize(3 * Size(), 0);
    for (std::uint32_t i = 0; i < Size(); ++i) {
        m_entries[i] = PaletteEntry{components[3 * i], components[3 * i + 1], components[3 * i + 2], false};
    }
    for (std::uint32_t index : ReadHexNumbers(dos ? kDosSpecialText : kWinSpecialText)) {
        if (index < Size()) {
            m_entries[index].special = true;
        }
    }
}

const CPalette& CPalette::Get(PaletteKind kind)
{
    static const CPalette win(PaletteKind::Win);
    static const CPalette dos(PaletteKind::Dos);
    return kind == PaletteKind::Dos ? dos : win;
}

std::uint32_t CPalette::FindColor(std::uint32_t red, std::uint32_t green, std::uint32_t blue) const
{
    for (std::uint32_t i = 0; i < Size(); ++i) {
        const PaletteEntry& entry = m_entries[i];
        if (entry.red == red && entry.green == green && entry.blue == blue) {
            return i;
        }
    }
    return kColorNotFound;
}

std::uint32_t CPalette::FindColor(const PaletteEntry& entry) const
{
    return FindColor(entry.red, entry.green, entry.blue);
}

namespace {

// A colour that occurs twice in the target maps to its lowest index, so even a map from a palette
// to itself need not be the identity.
CrossPaletteMap MakeCrossPaletteMap(PaletteKind source, PaletteKind target)
{
    CrossPaletteMap map{};
    for (std::uint32_t i = 0; i < CPalette::Size(); ++i) {
        map[i] = CPalette::Get(target).FindColor(CPalette::Get(source).Entry(i));
    }
    return map;
}

}  // namespace

const CrossPaletteMap& GetCrossPaletteMap(PaletteKind source, PaletteKind target)
{
    // Rows and columns follow the enum values, Win 0 and Dos 1, because the return below indexes
    // with them.
    static const CrossPaletteMap maps[2][2] = {
        {MakeCrossPaletteMap(PaletteKind::Win, PaletteKind::Win), MakeCrossPaletteMap(PaletteKind::Win, PaletteKind::Dos)},
        {MakeCrossPaletteMap(PaletteKind::Dos, PaletteKind::Win), MakeCrossPaletteMap(PaletteKind::Dos, PaletteKind::Dos)},
    };
    return maps[static_cast<int>(source)][static_cast<int>(target)];
}
