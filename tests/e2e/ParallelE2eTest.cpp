// The built program on all the CPUs it may use against the same program
// held to one CPU by taskset, which is the single-threaded run: the stress
// job's standard output and every file must be the same, run after run.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PlatformFaults.h"
#include "support/ProgramRunner.h"
#include "support/ScratchDir.h"
#include "support/StressJob.h"

namespace {

const char* const kTaskset = "/usr/bin/taskset";

struct StressRun {
    std::string output;
    std::map<std::string, std::string> files;
};

StressRun RunStressJob(bool oneCpu, bool fewImages)
{
    ScratchDir dir;
    PrepareStressJob(dir, "recolor.txt");
    std::vector<std::string> args = StressJobArgs("", fewImages);
    if (oneCpu) {
        const std::vector<std::string> program = TargetCommand(TINTBROOK_EXE);
        args.insert(args.begin(), program.begin(), program.end());
        args.insert(args.begin(), {"-c", "0"});
        const CommandResult result = RunExecutable(kTaskset, dir.Path(), args);
        EXPECT_EQ(result.status, 0);
        return {result.output, dir.Files()};
    }
    const std::string output = RunProgram(dir.Path(), args);
    return {output, dir.Files()};
}

TEST(ParallelE2eTest, AllCpusPrintAndWriteAsOneCpu)
{
    SKIP_ON_WINDOWS("taskset is a Linux program; the in-process stress test covers the workers there");
    if (!std::filesystem::exists(kTaskset)) {
        GTEST_SKIP() << kTaskset << " is missing (Debian package util-linux)";
    }
    for (bool fewImages : {false, true}) {
        const StressRun single = RunStressJob(true, fewImages);
        for (int repeat = 0; repeat < 5; ++repeat) {
            const StressRun all = RunStressJob(false, fewImages);
            EXPECT_EQ(all.output, single.output) << "run " << repeat << (fewImages ? ", few images" : "");
            EXPECT_TRUE(all.files == single.files) << "run " << repeat << (fewImages ? ", few images" : "")
                                                    << ": the files differ";
        }
    }
}

}  // namespace
