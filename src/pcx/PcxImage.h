// One loaded PCX image: an 8-bit, single-plane, version 5 file whose
// trailing 256-colour palette equals one of the built-in palettes. The header
// and the run-length-encoded pixel bytes are kept exactly as read; pixels are
// never decoded, recolouring works on the run stream directly.
// The file layout is that of PcxFormat.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "palette/PaletteKind.h"
#include "pcx/WriteOutcome.h"

struct CRemapTable;

/// A loaded image; a plain value type.
class CPcxImage {
public:
    CPcxImage() = default;
    /// A record to be loaded from the file `name`.
    explicit CPcxImage(std::string name);

    /// Tests the name, reads the whole file and hands it to LoadBytes.
    /// Prints one "Error: " line and makes the image invalid on the first
    /// failure.
    void Load();
    /// Runs the header, marker and palette tests on the bytes of a file and
    /// stores header and data. Prints one "Error: " line and makes the image
    /// invalid on the first failure.
    void LoadBytes(std::vector<std::uint8_t> bytes);
    /// Returns true iff the 768 bytes at `palette` equal a built-in palette;
    /// makes the image's kind Dos on a DOS match (DOS wins over Windows).
    bool DetectPalette(const std::uint8_t* palette);

    /// The name the image was made with, as given.
    const std::string& Name() const { return m_name; }
    /// Returns false iff loading failed.
    bool IsValid() const { return m_valid; }
    /// The palette the image's file carries; Win until a DOS palette is found.
    PaletteKind GetPaletteKind() const { return m_paletteKind; }
    /// The 128 header bytes as read; empty until loaded.
    const std::vector<std::uint8_t>& Header() const { return m_header; }
    /// The pixel bytes as read, run-length encoded unless IsUncompressed().
    const std::vector<std::uint8_t>& Data() const { return m_data; }
    /// Returns the length of the image's file: header, data, marker and
    /// palette.
    std::size_t FileSize() const;

    /// Writes the image recoloured by `table` as NAME_INDEX.pcx beside the
    /// input, in pieces of half kPieceSize (OutputFile.h). Failures print
    /// one "Error: " line and leave no partial file. Returns what became of
    /// the file.
    WriteOutcome WriteRecolored(std::uint32_t tableIndex, const CRemapTable& table) const;
    /// Appends the data with every pixel remapped through `table` to `out`:
    /// run by run for a run-length-encoded image, byte for byte for an
    /// uncompressed one (see IsUncompressed). Returns false when a pixel's
    /// colour has no index in the table's palette (`out` is then
    /// incomplete).
    bool RecolorData(const CRemapTable& table, std::vector<std::uint8_t>& out) const;
    /// Returns true iff the header's encoding byte is 0: every data byte is
    /// then one pixel, as tools write PCX files without compression.
    bool IsUncompressed() const;
    /// Returns which of the 256 values the image's pixels hold: the value
    /// bytes of its runs or, when IsUncompressed(), every data byte.
    std::array<bool, 256> PixelValues() const;
    /// Returns how many pixels of each of the 256 values the image holds:
    /// a run counts its length, a byte of an uncompressed image one pixel.
    std::array<std::uint64_t, 256> PixelCounts() const;

    /// Returns the output name for `tableIndex`: the name without ".pcx",
    /// then "_", the index in decimal and ".pcx"; with an output folder,
    /// that name's last part inside the folder.
    /// Workers call it at once: the stem is worked out beforehand.
    std::string OutputName(std::uint32_t tableIndex) const;
    /// Puts the outputs into `folder`; empty (the program's way) puts them
    /// beside the input.
    void SetOutputFolder(const std::string& folder);

private:
    bool HeaderIsSupported(const std::vector<std::uint8_t>& bytes);
    void Reject(const std::string& message);

    std::string m_name;
    /// The name without ".pcx", which every output name starts with.
    std::string m_stem;
    /// Where the outputs go; empty puts them beside the input.
    std::string m_outputFolder;
    bool m_valid = true;
    PaletteKind m_paletteKind = PaletteKind::Win;
    std::vector<std::uint8_t> m_header;
    std::vector<std::uint8_t> m_data;
};
