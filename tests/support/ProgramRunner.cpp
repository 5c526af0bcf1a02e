/*
 * Starts programs as child processes and compares what they print and leave behind with what a
 * case expects. The runs of the built programs go through RunTargetProgram, which puts any
 * emulator words in front, and on to RunExecutable, which starts the child and evens out its line
 * ends. CheckE2eCase fills a scratch folder, runs the program there, then compares the output and
 * the folder. Mismatches are recorded as non-fatal failures, so one run can report several.
 */
#include "support/ProgramRunner.h"

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/ScratchDir.h"
#include "TargetEmulator.h"

const char* const kBannerLine = "Tintbrook v0.1, colour remap tables for 256-colour PCX images\n";

namespace {

// On Windows the program ends its console lines in CR LF, as Windows
// programs do; the cases state them with bare line feeds. Any other
// carriage return is kept.
std::string WithPlatformLineEndsRemoved(const std::string& output)
{
#ifdef _WIN32
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
        // Only a carriage return directly before a line feed is dropped: "a\r\r\n" becomes
        // "a\r\n". A bare line feed is kept but fails the test.
        const bool endsLine = output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n';
        if (output[i] == '\n' && (i == 0 || output[i - 1] != '\r')) {
            ADD_FAILURE() << "a line end without carriage return at byte " << i;
        }
        if (!endsLine) {
            text += output[i];
        }
    }
    return text;
#else
    return output;
#endif
}

}  // namespace

CommandResult RunExecutable(const std::string& executable, const std::string& folder,
                            const std::vector<std::string>& args, const ChildOptions& options)
{
    std::vector<std::string> words{executable};
    words.insert(words.end(), args.begin(), args.end());
    const ChildResult result = RunChildProcess(folder, words, options);
    EXPECT_TRUE(result.started) << "cannot start " << executable << ": " << result.startError;
    return {WithPlatformLineEndsRemoved(result.output), result.exitedNormally ? result.exitStatus : -1,
            WithPlatformLineEndsRemoved(result.errorOutput)};
}

std::vector<std::string> TargetCommand(const std::string& program)
{
    std::vector<std::string> words = {TINTBROOK_EMULATOR_WORDS};
    words.push_back(program);
    return words;
}

CommandResult RunTargetProgram(const std::string& program, const std::string& folder,
                               const std::vector<std::string>& args, const ChildOptions& options)
{
    const std::vector<std::string> command = TargetCommand(program);
    // TargetCommand ends with the program, so the command is never empty. Its first word becomes
    // the executable and the others go before the test's arguments: for "emu -x prog" and the
    // argument "-c", emu is started with -x, prog, -c. Without an emulator this part starts out
    // empty.
    std::vector<std::string> rest(command.begin() + 1, command.end());
    rest.insert(rest.end(), args.begin(), args.end());
    return RunExecutable(command.front(), folder, rest, options);
}

CommandResult RunChecker(const std::string& folder, const std::vector<std::string>& args)
{
    return RunTargetProgram(TINTBROOK_CHECK_EXE, folder, args);
}

CommandResult RunRunner(const std::string& folder, const std::vector<std::string>& args)
{
    return RunTargetProgram(TINTBROOK_RUN_EXE, folder, args);
}

std::string RunProgram(const std::string& folder, const std::vector<std::string>& args)
{
    const CommandResult result = RunTargetProgram(TINTBROOK_EXE, folder, args);
    EXPECT_EQ(result.status, 0) << "exit status of the program";
    return result.output;
}

void CheckE2eCase(const E2eCase& c)
{
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    for (const auto& [name, content] : c.inputs) {
        dir.Write(name, content);
    }
    // The inputs must be in place before this, and the folder check has to follow while `dir`
    // still exists, as its destructor removes the folder.
    const std::string output = RunProgram(dir.Path(), c.args);
    EXPECT_EQ(output, kBannerLine + c.expectedOutput);
    CheckFolderAfterRun(dir, c);
}

void CheckFolderAfterRun(const ScratchDir& dir, const E2eCase& c)
{
    std::map<std::string, std::string> expectedFiles = c.inputs;
    for (const auto& [name, content] : c.expectedWritten) {
        // Overwrites the entry of an input that the run replaces; an input not named here must
        // still have its old content.
        expectedFiles[name] = content;
    }
    const std::map<std::string, std::string> files = dir.Files();
    for (const auto& [name, content] : expectedFiles) {
        const auto found = files.find(name);
        if (found == files.end()) {
            ADD_FAILURE() << "missing file " << name;
        } else {
            EXPECT_EQ(found->second, content) << "content of " << name;
        }
    }
    // The loop above finds missing and differing files, this one extra files. Files() lists
    // regular files only, so a stray empty folder or a link goes unnoticed.
    for (const auto& [name, content] : files) {
        EXPECT_TRUE(expectedFiles.count(name) != 0) << "unexpected file " << name;
    }
}
