// Faults of the machine that only some platforms can stage. A test that
// needs one is skipped, with its reason, where the platform lacks it: under
// Wine the Linux paths such a test names (/dev/full, /proc) would still
// reach the Linux files through drive Z:, and the test would pass by
// accident rather than by what Windows does.
#pragma once

#include <gtest/gtest.h>

/// Skips the running test on Windows, printing `reason`; nothing elsewhere.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

/// Windows has no device that takes an open for writing and refuses the bytes.
inline const char* const kNoFullDevice =
    "Windows has no device like /dev/full that opens for writing and then refuses the bytes; "
    "a byte-range lock held by another handle would, but Wine does not enforce those locks";
