// TINTBROOK_KERNEL through the built programs: whichever kernel it names,
// known or not, runs here or not, the program prints the same text and
// writes the same bytes, and the checker's --version names the kernel that
// runs.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcx/PcxEncoding.h"
#include "pcx/RecolorKernels.h"
#include "support/PcxFixture.h"
#include "support/ProgramRunner.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchDir.h"

namespace {

// Every name of the table, and names of no kernel.
std::vector<std::string> KernelNames()
{
    std::vector<std::string> names;
    for (const RecolorKernel& kernel : RecolorKernels()) {
        names.push_back(kernel.name);
    }
    names.insert(names.end(), {"", "nonsense", "PORTABLE"});
    return names;
}

// A dithered 400 x 10 image of single pixels and short runs of every value,
// long enough for every kernel's 64-byte steps.
std::string DitheredPcx()
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> data;
    for (std::uint32_t pixels = 0; pixels < 4000;) {
        const std::uint32_t count = std::min<std::uint32_t>(1 + random() % 3, 4000 - pixels);
        AppendRun(count, static_cast<std::uint8_t>(random()), data);
        pixels += count;
    }
    return AsText(MakePcxFile(data, PaletteKind::Win, MakePcxHeader(400, 10)));
}

// Values across 0xC0 both ways, so that runs grow and shrink, and one table
// that keeps every value below 0xC0 below it.
const char* const kOptions =
    "[replace]\nfrom = 0x05 0xC8 0x10 0xC1 0x80\nto = 0xD0 0x10 0xC9 0x05 0x81\n"
    "[replace]\nfrom = 0xC3 0xE0\nto = 0xC4 0x20\n";

struct KernelRun {
    std::string output;
    std::map<std::string, std::string> files;
};

KernelRun RunWithKernel(const std::string& kernel)
{
    const CScopedEnvironment variable("TINTBROOK_KERNEL", kernel);
    ScratchDir dir;
    dir.Write("opt.ini", kOptions);
    dir.Write("dither.pcx", DitheredPcx());
    KernelRun run;
    run.output = RunProgram(dir.Path(), {"-c", "opt.ini", "-a", "dither.pcx"});
    run.files = dir.Files();
    return run;
}

TEST(KernelChoiceE2eTest, EveryKernelPrintsAndWritesTheSame)
{
    const KernelRun portable = RunWithKernel("portable");
    ASSERT_EQ(portable.files.count("dither_1.pcx"), 1u);
    for (const std::string& name : KernelNames()) {
        SCOPED_TRACE("TINTBROOK_KERNEL=" + name);
        const KernelRun run = RunWithKernel(name);
        EXPECT_EQ(run.output, portable.output);
        EXPECT_TRUE(run.files == portable.files);
    }
}

TEST(KernelChoiceE2eTest, VersionNamesTheKernelThatRuns)
{
    for (const std::string& name : KernelNames()) {
        SCOPED_TRACE("TINTBROOK_KERNEL=" + name);
        const CScopedEnvironment variable("TINTBROOK_KERNEL", name);
        ScratchDir dir;
        const CommandResult results[] = {RunChecker(dir.Path(), {"--version"}), RunRunner(dir.Path(), {"--version"})};
        const char* programs[] = {"tintbrook-check ", "tintbrook-run "};
        for (int i = 0; i < 2; ++i) {
            const CommandResult& result = results[i];
            EXPECT_EQ(result.status, 0);
            const std::string firstLine = result.output.substr(0, result.output.find('\n') + 1);
            EXPECT_EQ(firstLine.rfind(programs[i], 0), 0u) << result.output;
            EXPECT_EQ(result.output.substr(firstLine.size()),
                      std::string("kernel: ") + ChooseKernel(name.c_str()).name + "\n");
        }
    }
}

}  // namespace
