// Runs the built program as a user would: in a given folder, with given
// arguments, no standard input, and standard output captured.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

/// The banner line the program prints first in every run.
extern const char* const kBannerLine;

/// What a run of an executable printed on standard output, and its exit
/// status (-1 when it did not exit normally).
struct CommandResult {
    std::string output;
    int status = -1;
    std::string errors;  ///< Standard error.
};

/// The words that start `program`, built by this build: the program itself,
/// after the emulator's words where the build is for another processor.
std::vector<std::string> TargetCommand(const std::string& program);

/// Runs `executable`, a program of this machine, in `folder` with `args` and
/// no standard input, under `options`.
CommandResult RunExecutable(const std::string& executable, const std::string& folder,
                            const std::vector<std::string>& args, const ChildOptions& options = {});

/// Runs `program`, built by this build, as RunExecutable does, through
/// TargetCommand.
CommandResult RunTargetProgram(const std::string& program, const std::string& folder,
                               const std::vector<std::string>& args, const ChildOptions& options = {});

/// Runs the option-file checker, tintbrook-check, in `folder` with `args`.
CommandResult RunChecker(const std::string& folder, const std::vector<std::string>& args);

/// Runs tintbrook-run in `folder` with `args`.
CommandResult RunRunner(const std::string& folder, const std::vector<std::string>& args);

/// Runs the program in `folder` with `args`; returns its standard output.
/// Standard error is kept apart and ignored; the test fails if the program
/// does not exit with status 0.
std::string RunProgram(const std::string& folder, const std::vector<std::string>& args);

/// One end-to-end case: the files before the run, the arguments, and what
/// the run must print and write.
struct E2eCase {
    std::string name;
    std::map<std::string, std::string> inputs;
    std::vector<std::string> args;
    std::string expectedOutput;  ///< Standard output after the banner line.
    std::map<std::string, std::string> expectedWritten;  ///< Files the run creates or replaces.
};

class ScratchDir;

/// Runs `c` in a fresh scratch folder and checks, byte for byte, the output,
/// every written file, and that no other file appeared or changed.
void CheckE2eCase(const E2eCase& c);

/// The file check of CheckE2eCase: `dir` holds the inputs of `c` with its
/// expected files written over them, byte for byte, and no other file.
void CheckFolderAfterRun(const ScratchDir& dir, const E2eCase& c);
