// One loaded PCX image: an 8-bit, single-plane, version 5 file whose
// trailing 256-colour palette equals one of the built-in palettes. The header
// and the run-length-encoded pixel bytes are kept exactly as read; pixels are
// never decoded, recolouring works on the run stream directly.
// The file layout is that of PcxFormat.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette/PaletteKind.h"
#include "pcx/WriteOutcome.h"

class CRecolorPlan;
struct CRemapTable;
struct ValueMap;

/// A loaded image; a plain value type.
class CPcxImage {
public:
    CPcxImage() = default;
    /// A record to be loaded from the file `name`.
    explicit CPcxImage(std::string name);

    /// Tests the name, reads the whole file and hands it to LoadBytes.
    /// Prints one "Error: " line and clears m_valid on the first failure.
    void Load();
    /// Runs the header, marker and palette tests on the bytes of a file and
    /// stores header and data. Prints one "Error: " line and clears m_valid
    /// on the first failure.
    void LoadBytes(std::vector<std::uint8_t> bytes);
    /// Returns true iff the 768 bytes at `palette` equal a built-in palette;
    /// sets m_paletteKind to Dos on a DOS match (DOS wins over Windows).
    bool DetectPalette(const std::uint8_t* palette);

    /// Writes the image recoloured by `table` as NAME_INDEX.pcx beside the
    /// input, in pieces of half CRecolorPlan::kPieceSize. Failures print one
    /// "Error: " line and leave no partial file. Returns what became of the
    /// file.
    WriteOutcome WriteRecolored(std::uint32_t tableIndex, const CRemapTable& table) const;
    /// The same for the table of `map`, with the file written by `plan`
    /// (see CRecolorPlan), which may keep it for the next table.
    /// REQUIRES: `plan` was made from this image's header, data and kind.
    WriteOutcome WriteRecolored(std::uint32_t tableIndex, const ValueMap& map, CRecolorPlan& plan) const;
    /// Appends m_data with every pixel remapped through `table` to `out`:
    /// run by run for a run-length-encoded image, byte for byte for an
    /// uncompressed one (see IsUncompressed). Returns false when a pixel's
    /// colour has no index in the table's palette (`out` is then
    /// incomplete).
    bool RecolorData(const CRemapTable& table, std::vector<std::uint8_t>& out) const;
    /// Returns true iff the header's encoding byte is 0: every data byte is
    /// then one pixel, as tools write PCX files without compression.
    bool IsUncompressed() const;

    /// Returns the output name for `tableIndex`: the name without ".pcx",
    /// then "_", the index in decimal and ".pcx"; with an output folder,
    /// that name's last part inside the folder.
    std::string OutputName(std::uint32_t tableIndex) const;

    std::string m_name;
    bool m_valid = true;
    PaletteKind m_paletteKind = PaletteKind::Win;
    std::vector<std::uint8_t> m_header;
    std::vector<std::uint8_t> m_data;
    /// Where the outputs go; empty (the program's way) puts them beside the
    /// input.
    std::string m_outputFolder;

private:
    bool HeaderIsSupported(const std::vector<std::uint8_t>& bytes);
    void Reject(const std::string& message);
    const std::string& OutputStem() const;

    /// The output stem of m_stemName and m_stemFolder, kept while the name
    /// and the folder stay the same; all empty fit the empty name.
    mutable std::string m_stemName;
    mutable std::string m_stemFolder;
    mutable std::string m_stem;
};
