// The rows of a byte map that the vector kernels look up: a row is the
// sixteen values that share a high nibble, and most tables change only the
// few rows of the ramps they recolour. A kernel that looks bytes up row by
// row with 16-entry shuffles (Avx2Recolor.cpp, ShuffleRecolor.cpp) keeps
// every byte of an unchanged row as it is, and so pays only for the rows
// that this list names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcx/ByteMap.h"

/// The rows where a map differs from the identity.
struct ChangedRows {
    std::uint8_t row[16];   ///< their high nibbles, lowest first
    std::size_t count = 0;  ///< 0 for the identity, 16 at most
};

/// Up to this many changed rows, the vector kernels look a byte up in each
/// of them, three instructions a row; beyond, in all sixteen, chosen by a
/// tree of blends, some thirty-five instructions in all.
constexpr std::size_t kMostRowsLookedUpApart = 10;

/// Returns the rows where `values` maps some value to another.
inline ChangedRows FindChangedRows(const ByteMap& values)
{
    ChangedRows rows{};
    for (std::size_t r = 0; r < 16; ++r) {
        bool changed = false;
        for (std::size_t i = 16 * r; i < 16 * r + 16; ++i) {
            changed = changed || values[i] != i;
        }
        if (changed) {
            rows.row[rows.count++] = static_cast<std::uint8_t>(r);
        }
    }
    return rows;
}
