// What one table does to an image, in terms of the image's position index:
// which listed values get a new value, which runs change length, how long
// the output is, and what each way of building the output file is likely
// to cost. The file builder (CFileBuilder) chooses by these costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx/PositionIndex.h"
#include "pcx/ValueMap.h"

/// A listed value whose bytes a table rewrites, with its new value.
struct Patch {
    std::size_t slot;
    std::uint8_t value;
    bool operator==(const Patch& other) const { return slot == other.slot && value == other.value; }
};

/// A listed value whose runs of one kind change length for a table: single
/// pixels that grow to 0xC1 runs, or 0xC1 runs that shrink to one byte.
struct LengthChange {
    std::size_t slot;
    std::size_t kind;
    bool operator==(const LengthChange& other) const { return slot == other.slot && kind == other.kind; }
};

/// One table's actions on one image; not covered when the table changes a
/// value that the index does not list.
struct TablePlan {
    std::vector<Patch> patches;
    std::vector<LengthChange> lengthChanges;
    std::size_t outputSize = 0;
    bool covered = true;
};

/// Fills `plan` (its lists are reused) for the table of `map`.
void PlanTable(const CPositionIndex& index, const ValueMap& map, TablePlan& plan);

/// Returns true iff a run of `block` changes length under `plan`.
bool BlockChangesLength(const CPositionIndex& index, std::size_t block, const TablePlan& plan);

/// Estimated costs of the ways to build an output, in units of about a
/// nanosecond on the machines measured; only their comparison matters.
namespace build_cost {

/// Recolouring `bytes` stream bytes run by run with the kernel.
double Kernel(std::size_t bytes);
/// Copying `bytes` stream bytes and writing `stores` values into the copy.
double CopyAndPatch(std::size_t bytes, std::size_t stores);
/// Writing `stores` values into the last file in place, of which
/// `placed` must first have their output positions worked out.
double PatchInPlace(std::size_t stores, std::size_t placed);
/// Learning the positions of an image of `runs` runs in `passes` passes
/// over its stream, listing `positions` of them.
double LearnPositions(std::size_t runs, std::size_t positions, std::size_t passes);

}  // namespace build_cost
