// Builds PCX files in memory for tests: a valid header, the given encoded
// pixel bytes and the palette block of a built-in palette. Tests damage one
// thing of such a file and check the single error line.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "palette/PaletteKind.h"
#include "pcx/PcxImage.h"
#include "pcx/RecolorPlan.h"
#include "tables/RemapTable.h"

using Bytes = std::vector<std::uint8_t>;

/// A valid 128-byte header of a `width` x `height` 8-bit, one-plane image.
Bytes MakePcxHeader(std::uint16_t width = 4, std::uint16_t height = 1);

/// A whole file: header, `data`, marker and the palette of `kind`.
Bytes MakePcxFile(const Bytes& data, PaletteKind kind, const Bytes& header = MakePcxHeader());

/// The bytes as a string, for writing files and comparing them.
std::string AsText(const Bytes& bytes);

/// The 768 palette bytes of the built-in palette of `kind`.
Bytes PaletteBytes(PaletteKind kind);

/// A loaded image of `kind` named `name` holding `data`, with the header of
/// MakePcxHeader (run-length encoded).
CPcxImage MakeImage(PaletteKind kind, const Bytes& data, const std::string& name = "test.pcx");
/// The same with `encoding` as the header's encoding byte; 0 makes it
/// uncompressed, every data byte a pixel.
CPcxImage MakeImageWithEncoding(PaletteKind kind, const Bytes& data, std::uint8_t encoding,
                                const std::string& name = "test.pcx");

/// The plan of `image` for the value maps of `tables`.
CRecolorPlan MakePlan(const CPcxImage& image, const std::vector<CRemapTable>& tables,
                      CRecolorPlan::Limits limits = CRecolorPlan::Limits());

/// A table of `kind` that starts as the identity and takes the given
/// (source, target) pairs.
CRemapTable MakeTable(PaletteKind kind, const std::vector<std::pair<int, int>>& pairs = {});

/// The bytes as two-digit hexadecimal numbers between spaces, "C1 C8 07",
/// so that a failed comparison shows them.
template <typename ByteRange>
std::string Hex(const ByteRange& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}
