// W5, the content sweep: 4000 x 4000 DOS images that differ from W1 along
// three axes, each with 64 tables (a combine of two replace sections of
// eight tables each), made from fixed seeds like the other workloads.
//
//   remapped   the share of the image's runs whose value the tables
//              change: 5, 20, 60 or 90 %
//   crossing   the share of the tables that move values across 0xC0, so
//              that single pixels grow to 0xC1 runs and 0xC1 runs shrink:
//              0, 50 or 100 %; at 100 % the run layout changes from every
//              table to the next
//   texture    flat areas and ramps (about a fifth of the runs single
//              pixels) or dither and noise (most runs single pixels)
//
// A subset of the mixes covers every level of each axis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Workloads.h"

/// One mix of the sweep.
struct SweepMix {
    bool dithered = false;
    std::uint32_t remappedPercent = 0;
    std::uint32_t crossingPercent = 0;

    /// The mix's folder name, e.g. "w5-dither-60-100".
    std::string Name() const;
};

/// The mixes the benchmark runs.
std::vector<SweepMix> SweepMixes();

/// The workload of `mix`; its note tells what the image turned out to be.
Workload SweepWorkload(const SweepMix& mix);
