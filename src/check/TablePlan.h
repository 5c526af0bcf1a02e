// The tables a run would build, by replace option: which option makes which
// table numbers. Table numbers count all tables of the table file, from 0,
// as the output image names do.
#pragma once

#include <cstdint>
#include <vector>

#include "tables/RemapTable.h"

class CRemapJob;
class CReplaceOption;

/// The tables of one listed replace option.
struct PlannedOption {
    const CReplaceOption* option = nullptr;
    std::uint64_t firstTable = 0;  ///< The number of its table 0.
    std::uint32_t count = 0;
};

/// Returns the replace options of `job` in list order with their tables.
std::vector<PlannedOption> PlanTables(const CRemapJob& job);

/// Returns the number of all tables of `plan`.
std::uint64_t TotalTables(const std::vector<PlannedOption>& plan);

/// Returns table `k` of `planned` as the table writer builds it: the
/// identity, with each pair set in order, so that a source's last pair wins.
/// REQUIRES: k < planned.count.
CRemapTable BuildPlannedTable(const PlannedOption& planned, std::uint32_t k);
