#include "pcx/RecolorKernels.h"

#include <string>
#include <vector>

#include "pcx/ChangedRows.h"

#include <gtest/gtest.h>

namespace {

// The kernel asked for by name runs when this processor has it; any other
// name, or none, leaves the quickest kernel that runs here.
TEST(RecolorKernelsTest, ChoosesTheNamedKernelOnlyWhereItRuns)
{
    const RecolorKernel& quickest = ChooseKernel(nullptr);
    EXPECT_TRUE(quickest.available());
    for (const RecolorKernel& kernel : RecolorKernels()) {
        if (kernel.available()) {
            EXPECT_EQ(&quickest, &kernel) << "the first kernel that runs is " << kernel.name;
            break;
        }
    }
    for (const RecolorKernel& kernel : RecolorKernels()) {
        SCOPED_TRACE(kernel.name);
        EXPECT_EQ(&ChooseKernel(kernel.name), kernel.available() ? &kernel : &quickest);
    }
    for (const char* name : {"", "nonsense", "Portable", "portable "}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        EXPECT_EQ(&ChooseKernel(name), &quickest);
    }
}

TEST(RecolorKernelsTest, ThePortableKernelIsLastAndRunsEverywhere)
{
    ASSERT_FALSE(RecolorKernels().empty());
    EXPECT_EQ(&PortableKernel(), &RecolorKernels().back());
    EXPECT_EQ(std::string(PortableKernel().name), "portable");
    EXPECT_TRUE(PortableKernel().available());
}

// The vector kernels look bytes up only in the rows of sixteen values that
// a map changes: a row is listed when any one of its values changes, and
// only then.
TEST(RecolorKernelsTest, ChangedRowsAreTheRowsWhereTheMapIsNotTheIdentity)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::uint8_t>> changes;  // value, new value
        std::vector<std::uint8_t> rows;
    };
    const Case cases[] = {
        {"identity", {}, {}},
        {"first value of the first row", {{0x00, 0x01}}, {0x0}},
        {"last value of the last row", {{0xFF, 0x00}}, {0xF}},
        {"two values of one row", {{0x31, 0xC1}, {0x3E, 0x3F}}, {0x3}},
        {"rows listed lowest first", {{0xD5, 0x15}, {0x20, 0xE0}}, {0x2, 0xD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteMap values{};
        for (std::size_t v = 0; v < 256; ++v) {
            values[v] = static_cast<std::uint8_t>(v);
        }
        for (const auto& [value, newValue] : c.changes) {
            values[value] = newValue;
        }
        const ChangedRows changed = FindChangedRows(values);
        EXPECT_EQ(std::vector<std::uint8_t>(changed.row, changed.row + changed.count), c.rows);
    }
    ByteMap scrambled{};
    for (std::size_t v = 0; v < 256; ++v) {
        scrambled[v] = static_cast<std::uint8_t>(v * 167 + 91);
    }
    EXPECT_EQ(FindChangedRows(scrambled).count, 16u);
}

}  // namespace
