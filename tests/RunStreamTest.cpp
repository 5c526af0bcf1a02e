// The block decoder works on 64 bytes at a time with bit masks; it must find
// the same value bytes, with the same kinds, as decoding one run after
// another, including where runs cross the 64-byte edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <utility>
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

// The visits of each kind of run, in the order the decoder makes them.
using VisitsByKind = std::array<std::vector<Visit>, kKinds>;

VisitsByKind ByKind(const std::vector<Visit>& visits)
{
    VisitsByKind byKind;
    for (const Visit& visit : visits) {
        byKind[visit.second / 256].push_back(visit);
    }
    return byKind;
}

// Decodes data[start] to the end; `start` must be a run boundary.
std::vector<Visit> DecodeByBlock(const std::vector<std::uint8_t>& data, std::size_t start = 0)
{
    std::vector<Visit> visits;
    DecodeBlock(data.data(), start, data.size(), [&](std::size_t key, std::size_t pos) { visits.emplace_back(pos, key); });
    return visits;
}

// Each kind is visited in stream order, as one run after another would.
void ExpectSameVisits(const std::vector<std::uint8_t>& data, std::size_t start = 0)
{
    std::vector<Visit> expected = DecodeOneByOne(data);
    expected.erase(std::remove_if(expected.begin(), expected.end(), [&](const Visit& v) { return v.first < start; }),
                   expected.end());
    EXPECT_EQ(ByKind(DecodeByBlock(data, start)), ByKind(expected)) << "length " << data.size() << " from " << start;
}

TEST(RunStreamTest, BlockDecoderFindsEveryValueByte)
{
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {0x00},
        {0xC5},                          // a run byte without its value, at the end
        {0xC1, 0xC1, 0xC1, 0xC1},        // runs whose value looks like a run byte
        {0xC2, 0x05, 0xFF, 0xC0, 0x10},  // a run of 63 whose value is 0xC0
        {0xC0, 0x05, 0x10},              // a run of length 0
        {0x10, 0xC1, 0xFE, 0xC3},
    };
    for (const auto& data : cases) {
        ExpectSameVisits(data);
    }
}

// Stretches of bytes of 0xC0 or more as long as a whole mask and longer,
// starting at either parity just before, at and after a 64-byte edge, with
// and without a pixel after them, decoded from the start and from a later
// run boundary.
TEST(RunStreamTest, BlockDecoderHandlesLongStretchesAtEveryEdge)
{
    for (std::size_t stretch : {63, 64, 65, 127, 128, 129}) {
        for (std::size_t offset : {0, 1, 62, 63}) {
            for (bool pixelAfter : {false, true}) {
                std::vector<std::uint8_t> data(offset, 0x10);
                for (std::size_t i = 0; i < stretch; ++i) {
                    data.push_back(i % 3 == 0 ? kShortRunByte : 0xC5);
                }
                if (pixelAfter) {
                    data.push_back(0x20);
                }
                SCOPED_TRACE(testing::Message() << "stretch " << stretch << " at " << offset);
                ExpectSameVisits(data);
                ExpectSameVisits(data, offset);
            }
        }
    }
}

// Random mixes of short stretches and pixels, across many 64-byte edges.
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
        SCOPED_TRACE(testing::Message() << "round " << round);
        ExpectSameVisits(data);
    }
}

}  // namespace

// A stretch of whole runs ends just after a byte below 0xC0, or, where
// there is none to look back to, where the decoded runs end.
TEST(RunStreamTest, LastRunBoundaryEndsStretchesOfWholeRuns)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        std::size_t start;
        std::size_t limit;
        std::size_t expected;
    };
    const Case cases[] = {
        {"limit after a pixel", {0x01, 0x02, 0xC3, 0x04}, 0, 2, 2},
        {"limit inside a run", {0x01, 0xC3, 0x04, 0x05}, 0, 2, 1},
        {"limit after a run's value", {0x01, 0xC3, 0x04, 0x05}, 0, 3, 3},
        {"run values of 0xC0 or more", {0xC2, 0xD0, 0xC2, 0xD0, 0xC2, 0xD0}, 0, 5, 4},
        {"the same from a later start", {0xC2, 0xD0, 0xC2, 0xD0, 0xC2, 0xD0}, 2, 5, 4},
        {"limit at the end of the stream", {0x01, 0xC3}, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LastRunBoundary(c.data.data(), c.data.size(), c.start, c.limit), c.expected);
    }
}
