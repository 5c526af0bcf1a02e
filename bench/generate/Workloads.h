// The benchmark's workloads, built in memory the same way on every run: the
// generator writes them to files, the micro-benchmarks use them directly.
//
//   W1  one 4000 x 4000 DOS image, 64 tables (replace x replace): flat
//       areas, ramps, ordered dither and noise, a few zero-length runs and a
//       last run byte without value
//   W2  1000 DOS images of 64 x 64, 20 tables
//   W6  the sprite job: 10 DOS images of 320 x 200, 16 tables
//   W3  a combine section making 100000 tables; table file only
//   W5  the content sweep, see ContentSweep.h
//   W4  units of two [color] sections and one [replace] using them, each
//       colour defined just before its use; nine lines per unit
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TableModel.h"

/// One workload: its images (name and file bytes), option file and the
/// outputs the program must produce from them.
struct Workload {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> images;
    std::string options;
    ExpectedTables expected;
    std::string note;  ///< What the images turned out to be, when told.
};

Workload BigImageWorkload();
Workload SmallImagesWorkload();
Workload SpriteWorkload();
Workload ManyTablesWorkload();
Workload LongOptionFileWorkload(std::uint32_t units);
