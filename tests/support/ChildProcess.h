// Starts a program as a child process of a test: in a given folder, with no
// standard input, and collects what it prints on standard output and,
// apart, on standard error. One implementation per platform, for the e2e
// runner.
#pragma once

#include <cstdint>
#include <optional>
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

/// How the child runs.
struct ChildOptions {
    /// The largest file it may write, in bytes (RLIMIT_FSIZE); POSIX only.
    std::optional<std::uint64_t> fileSize;
    /// The user (and group) id it runs as; POSIX only, and only a test
    /// that runs as root can give one.
    std::optional<unsigned> user;
};

/// Runs `words[0]` with the arguments `words[1...]` in `folder` and waits
/// for it to end. REQUIRES: `words` is not empty.
ChildResult RunChildProcess(const std::string& folder, const std::vector<std::string>& words,
                            const ChildOptions& options = {});

#ifndef _WIN32
/// Runs `words` as RunChildProcess does, but with standard error on a new
/// pseudo-terminal (standard output goes nowhere); `output` holds what the
/// terminal received.
ChildResult RunChildWithTerminal(const std::string& folder, const std::vector<std::string>& words);

/// A child that runs while the test watches it, printing to nowhere, for
/// tests that stop a run at a moment of their choosing; POSIX only.
class CRunningChild {
public:
    /// Starts `words` in `folder` as RunChildProcess does.
    CRunningChild(const std::string& folder, const std::vector<std::string>& words);
    /// Kills the child if it still runs, and waits for it.
    ~CRunningChild();
    CRunningChild(const CRunningChild&) = delete;
    CRunningChild& operator=(const CRunningChild&) = delete;

    /// Returns true iff the child has ended (it is then waited for).
    bool HasEnded();
    /// Ends the child by SIGKILL and waits for it. Returns true iff the
    /// signal ended it, false when it had ended on its own before.
    bool Kill();

private:
    int m_pid = -1;
    bool m_ended = false;
    bool m_killed = false;
};
#endif
