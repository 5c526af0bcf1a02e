#include "pcx/RecolorKernels.h"

#include <string>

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

}  // namespace
