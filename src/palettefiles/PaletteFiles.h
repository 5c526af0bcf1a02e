// The built-in palettes as files that paint programs read, so that art can
// be drawn or converted in exactly the palette the program accepts. Each
// file is made from the palette data of CPalette, never from copied numbers.
//
//   NAME.gpl          GIMP palette: "GIMP Palette", then one "R G B<TAB>Index N"
//                     line per entry (no Name or Columns lines, which some
//                     readers count as entries)
//   NAME.pal          JASC palette: "JASC-PAL", "0100", "256", then "R G B",
//                     lines ended by CR LF
//   NAME.act          Adobe colour table: 768 bytes, R G B of entries 0 to 255
//   NAME.ppm          netpbm colour map: a binary PPM of 256 x 1 pixels
//   NAME-swatch.pcx   an 8-bit PCX of 16 x 16 swatches, entry N at row N / 16,
//                     column N % 16, each swatch 8 x 8 pixels
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/PaletteKind.h"

using FileBytes = std::vector<std::uint8_t>;

/// One palette file: its name and its bytes.
struct PaletteFile {
    std::string name;
    FileBytes bytes;
};

FileBytes GimpPalette(PaletteKind kind);
FileBytes JascPalette(PaletteKind kind);
FileBytes AdobeColorTable(PaletteKind kind);
FileBytes NetpbmColorMap(PaletteKind kind);
FileBytes SwatchPcx(PaletteKind kind);

/// Returns every palette file of both palettes, named "dos.gpl",
/// "win-swatch.pcx" and so on.
std::vector<PaletteFile> AllPaletteFiles();
