// How many CPUs this process may run on, for the image step's workers. It
// follows the process's affinity, so `taskset -c 0` (Linux) or a start with
// an affinity mask (Windows) gives 1, the single-threaded run.
#pragma once

/// True iff this build can start threads: a WebAssembly build without
/// thread support cannot, and counts one CPU.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TINTBROOK_HAS_THREADS 0
#else
#define TINTBROOK_HAS_THREADS 1
#endif

/// Returns the number of CPUs in the process's affinity mask, at least 1.
/// Returns 1 where threads cannot be started.
unsigned UsableCpuCount();
