// The steps of tintbrook-run after its command line: check the option file
// and images with the checker's rules, stop on errors (and on warnings with
// --strict), refuse to replace files, then run the program's job in process
// and name every output that failed. Messages go to `err` in the checker's
// form ("FILE:LINE: error: TEXT", "FILE: error: TEXT", "tintbrook-run:
// error: TEXT" for the run as a whole); `out` gets only the files written
// (-v) or the plan (--dry-run). The core's own console lines are not shown.
#pragma once

#include <chrono>
#include <ostream>

#include "run/RunArguments.h"

/// The exit statuses of tintbrook-run.
inline constexpr int kRunDone = 0;
inline constexpr int kRunFailed = 1;
inline constexpr int kRunUsage = 2;

/// How the image step shows progress.
struct ProgressSettings {
    bool shown = false;  ///< True when standard error is a terminal and not -q.
    std::chrono::milliseconds delay{1000};  ///< How long the step runs before the bar shows.
};

/// Runs the job that `arguments` describe. Returns kRunDone when every
/// output was written, kRunFailed otherwise. REQUIRES: `arguments` has no
/// error and asks neither for help nor for the version.
int RunCommand(const RunArguments& arguments, std::ostream& out, std::ostream& err, const ProgressSettings& progress);
