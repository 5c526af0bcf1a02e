// How an output image reaches its file: in pieces, handed to a sink by
// whoever builds them (a recolouring plan, or the run-by-run writer of
// CPcxImage), so that the builder never knows the file and the file never
// knows the builder. Also the one line that refuses a pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "palette/PaletteKind.h"
#include "pcx/WriteOutcome.h"

/// Takes the next piece of a file.
using PieceSink = std::function<void(const std::uint8_t* bytes, std::size_t size)>;

/// The most bytes a builder hands over at once, besides the header and the
/// palette block. Writes of 2 MB or more of a file that is not in the
/// caches can be several times slower on Linux, which then fills the file
/// with large pages; pieces of half this size cost only a few calls for
/// even the largest image and stay on the fast path.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

/// Hands bytes[0, size) to `sink` in pieces of half kPieceSize.
void HandOverInPieces(const std::uint8_t* bytes, std::size_t size, const PieceSink& sink);

/// Writes the file `outputName` from the pieces that `write` hands to its
/// sink, in order. A failure prints "Error: could write image file." and
/// leaves the name as it was (see CReplacingFile). The outcome keeps the
/// system's reason for the first failure.
WriteOutcome WriteOutputFile(const std::string& outputName, const std::function<void(const PieceSink&)>& write);

/// Prints the line of a pair that is not written because the image uses
/// colours that the palette of `kind`, its table's, lacks.
void ReportMissingColors(const std::string& outputName, PaletteKind kind);
