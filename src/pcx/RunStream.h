// Decoding of the run-length-encoded pixel stream for the recolouring plan:
// one run at a time, or several blocks of the stream at once in interleaved
// lanes. A value byte is reported with its key, kind * 256 + value, where
// the kind tells the run it belongs to.
//
// Stream format: a byte of 0xC0 or more starts a run, its low six bits the
// length and the next byte the value; any other byte is one pixel.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace run_stream {

constexpr std::uint8_t kRunFlag = 0xC0;
constexpr std::uint8_t kShortRunByte = 0xC1;
constexpr std::size_t kLanes = 4;

// The kinds of run a value byte belongs to. Only the first two can change
// length, and each only one way.
constexpr std::size_t kSinglePixel = 0;  // a byte below 0xC0
constexpr std::size_t kShortRun = 1;     // 0xC1 and the value
constexpr std::size_t kLongRun = 2;      // any other run byte and the value
constexpr std::size_t kKinds = 3;
constexpr std::size_t kKeys = kKinds * 256;  // a value byte's key: kind * 256 + value

// Decodes the run at data[pos], calls visit(key, position of the value byte)
// and returns where the next run starts. REQUIRES: pos + 1 < the stream's
// length. Branch-free: noise is a random mix of single pixels and runs.
template <typename Visit>
inline std::size_t StepRun(const std::uint8_t* data, std::size_t pos, Visit&& visit)
{
    const std::uint8_t byte = data[pos];
    const std::size_t isRun = byte >> 6 == 3 ? 1 : 0;
    const std::size_t kind = isRun * (byte == kShortRunByte ? kShortRun : kLongRun);
    visit(kind * 256 + data[pos + isRun], pos + isRun);
    return pos + 1 + isRun;
}

// Decodes the runs of data[pos] up to `end`, the end of a block, one by
// one, calling visit(key, position of the value byte). Blocks hold whole
// runs, so a last byte of 0xC0 or more can only be a run byte without a
// value at the end of the stream; it is stepped over.
template <typename Visit>
void DecodeRuns(const std::uint8_t* data, std::size_t pos, std::size_t end, Visit&& visit)
{
    while (pos + 1 < end) {
        pos = StepRun(data, pos, visit);
    }
    if (pos + 1 == end && data[pos] < kRunFlag) {
        visit(kSinglePixel * 256 + data[pos], pos);
    }
}

// Decodes the listed blocks in four interleaved lanes: each run's decoding
// waits for the byte before it, so four independent streams of runs keep the
// processor busy where one would not. Calls begin(lane, block) when a lane
// takes a block, visit(lane, key, position) for each value byte, and
// end(lane, block) when the block is done.
template <typename Begin, typename Visit, typename End>
void DecodeInLanes(const std::uint8_t* data, const std::vector<std::size_t>& starts,
                   const std::vector<std::size_t>& blocks, Begin&& begin, Visit&& visit, End&& end)
{
    constexpr std::size_t kNoBlock = std::numeric_limits<std::size_t>::max();
    std::size_t pos[kLanes] = {};
    std::size_t stop[kLanes] = {};
    std::size_t block[kLanes] = {};
    std::size_t queued = 0;
    const auto take = [&](std::size_t lane) {
        block[lane] = kNoBlock;
        pos[lane] = stop[lane] = 0;
        if (queued < blocks.size()) {
            block[lane] = blocks[queued++];
            pos[lane] = starts[block[lane]];
            stop[lane] = starts[block[lane] + 1];
            begin(lane, block[lane]);
        }
    };
    const auto finish = [&](std::size_t lane) {
        if (block[lane] != kNoBlock) {
            DecodeRuns(data, pos[lane], stop[lane], [&](std::size_t key, std::size_t at) { visit(lane, key, at); });
            end(lane, block[lane]);
        }
    };
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
        take(lane);
    }
    for (;;) {
        // Each step moves a lane on by at most two bytes.
        std::size_t steps = std::numeric_limits<std::size_t>::max();
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            steps = std::min(steps, (stop[lane] - pos[lane]) / 2);
        }
        for (std::size_t i = 0; i < steps; ++i) {
            pos[0] = StepRun(data, pos[0], [&](std::size_t key, std::size_t at) { visit(0, key, at); });
            pos[1] = StepRun(data, pos[1], [&](std::size_t key, std::size_t at) { visit(1, key, at); });
            pos[2] = StepRun(data, pos[2], [&](std::size_t key, std::size_t at) { visit(2, key, at); });
            pos[3] = StepRun(data, pos[3], [&](std::size_t key, std::size_t at) { visit(3, key, at); });
        }
        bool drained = false;
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            if ((stop[lane] - pos[lane]) / 2 == 0) {
                finish(lane);
                drained = drained || queued == blocks.size();
                take(lane);
            }
        }
        if (drained) {
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                finish(lane);
            }
            return;
        }
    }
}

// Positions ahead of the one being written whose cache line is fetched: the
// file was last read by the write of the previous table, so the lines a
// patch touches are rarely in the cache.
constexpr std::ptrdiff_t kPrefetchAhead = 32;

}  // namespace run_stream
