// The two built-in palettes. Options, tables and images each belong to one
// of them; the kind is stored as one byte and compared by plain equality.
#pragma once

#include <cstddef>
#include <cstdint>

/// Which built-in palette a colour, replacement, table or image refers to.
enum class PaletteKind : std::uint8_t {
    Win = 0,  ///< The Windows palette, the default where none was given.
    Dos = 1,  ///< The DOS palette.
};

/// The number of kinds; a kind's value indexes arrays of this size.
constexpr std::size_t kPaletteKinds = 2;
