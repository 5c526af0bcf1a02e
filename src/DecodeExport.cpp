// The studio's decode call into the program's WebAssembly module, beside
// main(): an image file loaded by the program's own reader and decoded into
// palette indices (pcx/PixelDecoder.h), so that the page draws the pixels
// that the program reads and writes. Only the WebAssembly build links it;
// web/page/job.js calls it.
//
// The caller asks for room, writes the file's bytes into it, and decodes;
// the result stays valid until the next request for room.

#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/Console.h"
#include "palette/Palette.h"
#include "palette/PaletteKind.h"
#include "pcx/PcxEncoding.h"
#include "pcx/PcxImage.h"
#include "pcx/PixelDecoder.h"

namespace {

std::vector<std::uint8_t> g_file;
DecodedPixels g_pixels;
// What tintbrook_decode_pcx returns the address of; see there.
std::uint32_t g_result[6];

// What tintbrook_palette answers with, for each palette kind; see there.
struct PaletteAnswer {
    std::uint8_t special[256];
    std::uint32_t other[256];
    std::uint32_t words[4];
};
PaletteAnswer g_palettes[kPaletteKinds];

std::uint32_t AddressOf(const void* pointer)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Loading prints its "Error: " line; the caller learns of a rejected file
// from the result alone, and the program's own run reports it.
bool LoadQuietly(CPcxImage& image)
{
    std::string discarded;
    CThreadConsoleCapture capture(discarded);
    image.LoadBytes(std::move(g_file));
    g_file = {};
    return image.IsValid();
}

}  // namespace

extern "C" {

/// Returns room for an image file of `size` bytes, for the caller to fill
/// before calling tintbrook_decode_pcx, or null when memory runs out.
/// Releases the result of the last decode.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tintbrook_decode_room(std::size_t size)
{
    g_pixels = DecodedPixels{};
    try {
        g_file.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
    return g_file.data();
}

/// Decodes the file in the room, with the longer side brought to at most
/// `maxSide` pixels (0: full size) by taking every step-th pixel of every
/// step-th line. Returns the address of six 32-bit words: the grid's
/// width and height, the step, the address of its indices (line after
/// line), that of the 768 bytes of its palette (red, green and blue of
/// each index) and the palette's kind (as tintbrook_palette takes it).
/// Returns null when the program does not load the file, its
/// size cannot be drawn, or memory runs out.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tintbrook_decode_pcx(std::uint32_t maxSide)
{
    try {
        CPcxImage image;
        if (!LoadQuietly(image)) {
            return nullptr;
        }
        PcxSize size;
        if (!ReadPcxSize(image.Header(), size) || !DecodePixels(image, StepToFit(size, maxSide), g_pixels)) {
            return nullptr;
        }
        const PaletteBlock& palette = GetPaletteBlock(image.GetPaletteKind());
        g_result[0] = g_pixels.width;
        g_result[1] = g_pixels.height;
        g_result[2] = g_pixels.step;
        g_result[3] = AddressOf(g_pixels.indices.data());
        g_result[4] = AddressOf(palette.data() + 1);
        g_result[5] = static_cast<std::uint32_t>(image.GetPaletteKind());
        return g_result;
    } catch (const std::bad_alloc&) {
        g_pixels = DecodedPixels{};
        return nullptr;
    }
}

/// The built-in palette of `kind` (0 Windows, 1 DOS) as the program holds
/// it: the address of four 32-bit words, the address of its 768 colour
/// bytes, that of 256 bytes (1 where the index is special), that of 256
/// words (the index of the same colour in the other palette, or 2147483647
/// where it has none), and the other palette's kind. Null for another kind.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tintbrook_palette(std::uint32_t kind)
{
    if (kind >= kPaletteKinds) {
        return nullptr;
    }
    const auto own = static_cast<PaletteKind>(kind);
    const auto other = own == PaletteKind::Win ? PaletteKind::Dos : PaletteKind::Win;
    const CPalette& palette = CPalette::Get(own);
    const CrossPaletteMap& map = GetCrossPaletteMap(own, other);
    PaletteAnswer& answer = g_palettes[kind];
    for (std::uint32_t index = 0; index < CPalette::Size(); ++index) {
        answer.special[index] = palette.IsSpecial(index) ? 1 : 0;
        answer.other[index] = map[index];
    }
    answer.words[0] = AddressOf(GetPaletteBlock(own).data() + 1);
    answer.words[1] = AddressOf(answer.special);
    answer.words[2] = AddressOf(answer.other);
    answer.words[3] = static_cast<std::uint32_t>(other);
    return answer.words;
}

}  // extern "C"
