// The block decoder works on 64 bytes at a time with bit masks; it must find
// the same value bytes, with the same kinds, as decoding one run after
// another, including where runs cross the 64-byte edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pcx/RunStream.h"

namespace {

using namespace run_stream;

// (position, key) of a value byte.
using Visit = std::pair<std::size_t, std::size_t>;

// One run at a time: the rule the decoder must follow.
std::vector<Visit> DecodeOneByOne(const std::vector<std::uint8_t>& data)
{
    std::vector<Visit> visits;
    std::size_t pos = 0;
    while (pos < data.size()) {
        const std::uint8_t byte = data[pos];
        if (byte < kRunFlag) {
            visits.emplace_back(pos, kSinglePixel * 256 + byte);
            pos += 1;
        } else if (pos + 1 < data.size()) {
            const std::size_t kind = byte == kShortRunByte ? kShortRun : kLongRun;
            visits.emplace_back(pos + 1, kind * 256 + data[pos + 1]);
            pos += 2;
        } else {
            pos += 1;
        }
    }
    return visits;
}

// The decoder visits each kind in stream order but the kinds of 64 bytes
// apart, so the visits are compared in position order.
std::vector<Visit> DecodeByBlock(const std::vector<std::uint8_t>& data)
{
    std::vector<Visit> visits;
    DecodeBlock(data.data(), 0, data.size(), [&](std::size_t key, std::size_t pos) { visits.emplace_back(pos, key); });
    std::sort(visits.begin(), visits.end());
    return visits;
}

TEST(RunStreamTest, BlockDecoderFindsEveryValueByte)
{
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {0x00},
        {0xC5},                          // a run byte without its value, at the end
        {0xC1, 0xC1, 0xC1, 0xC1},        // runs whose value looks like a run byte
        {0xC2, 0x05, 0xFF, 0xC0, 0x10},  // a long run, a run of length 0 after 0xFF
        {0x10, 0xC1, 0xFE, 0xC3},
    };
    for (const auto& data : cases) {
        EXPECT_EQ(DecodeByBlock(data), DecodeOneByOne(data)) << "length " << data.size();
    }
}

// Stretches of bytes of 0xC0 or more of every length, placed so that they
// cross the 64-byte edges at either parity, beside single pixels.
TEST(RunStreamTest, BlockDecoderAgreesOnRandomStreams)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> high(0xC0, 0xFF);
    std::uniform_int_distribution<int> low(0x00, 0xBF);
    std::uniform_int_distribution<int> stretch(0, 9);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> data;
        const std::size_t length = 1 + static_cast<std::size_t>(round) * 7;
        while (data.size() < length) {
            for (int i = stretch(random); i > 0; --i) {
                data.push_back(static_cast<std::uint8_t>(random() % 4 == 0 ? kShortRunByte : high(random)));
            }
            data.push_back(static_cast<std::uint8_t>(low(random)));
        }
        data.resize(length);
        ASSERT_EQ(DecodeByBlock(data), DecodeOneByOne(data)) << "round " << round;
    }
}

}  // namespace
