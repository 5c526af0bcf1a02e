// Whether an image's position index is worth learning for its tables. The
// index costs about two passes' worth of decoding, some thirteen times what
// the wide kernel takes to recolour the image once, and it only pays where
// tables can then be patched: where whole blocks keep their runs' lengths,
// or where a table keeps the last file's layout. Tables that move values
// across 0xC0 in most blocks, and whose layouts differ from one table to
// the next, never pay it back; nor do a few tables alone.
//
// The estimate decodes about one block in sixteen, spread over the image,
// and prices what CFileBuilder would do for each table by the same costs
// (build_cost). It only decides how the files are built, never what they
// hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx/PositionIndex.h"
#include "pcx/ValueMap.h"

/// Returns true iff learning the positions of data[0, size) (run-length
/// encoded or, when `uncompressed`, one pixel per byte) under `limits` is
/// estimated to cost less than it saves over `maps`, recoloured in order.
/// While an index is learnt, the `sharers` workers that will share it
/// wait for it, so its cost counts that many times.
bool IndexPaysOff(const std::uint8_t* data, std::size_t size, bool uncompressed, const std::vector<ValueMap>& maps,
                  const CPositionIndex::Limits& limits, unsigned sharers = 1);
