// One built remap table: for each of the 256 palette indices the index that
// replaces it, and the palette the table belongs to. Tables are built by the
// table writer and applied to images by the PCX writer.
#pragma once

#include <array>
#include <cstdint>

#include "palette/PaletteKind.h"

/// A 256-entry remap table; a plain value type.
struct CRemapTable {
    /// Starts as the identity table of the Windows palette.
    CRemapTable();

    /// Sets entry `source` to `target`; a source outside 0 to 255 has no
    /// place in the table and is ignored.
    void SetPair(std::int32_t source, std::int32_t target);

    std::array<std::int32_t, 256> m_entries;
    PaletteKind m_paletteKind = PaletteKind::Win;
};
