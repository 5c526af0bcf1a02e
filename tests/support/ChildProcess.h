// Starts a program as a child process of a test: in a given folder, with no
// standard input, and collects what it prints on standard output and,
// apart, on standard error. One implementation per platform, for the e2e
// runner.
#pragma once

#include <string>
#include <vector>

/// What a finished child printed and how it ended.
struct ChildResult {
    bool started = false;       ///< False when the program could not be started at all.
    bool exitedNormally = false;  ///< False when it ended by a signal (POSIX only).
    int exitStatus = -1;
    std::string output;         ///< Standard output, byte for byte.
    std::string errorOutput;    ///< Standard error, byte for byte.
    std::string startError;     ///< Why it could not be started, when it could not.
};

/// Runs `words[0]` with the arguments `words[1...]` in `folder` and waits
/// for it to end. REQUIRES: `words` is not empty.
ChildResult RunChildProcess(const std::string& folder, const std::vector<std::string>& words);

#ifndef _WIN32
/// Runs `words` as RunChildProcess does, but with standard error on a new
/// pseudo-terminal (standard output goes nowhere); `output` holds what the
/// terminal received.
ChildResult RunChildWithTerminal(const std::string& folder, const std::vector<std::string>& words);
#endif
