// tintbrook-run: the program's job for scripts and build systems. It checks
// first with the checker's rules, writes nothing on an error, never
// replaces an input and replaces other files only with -f, and says by its
// exit status whether every output was written: 0 yes, 1 no, 2 usage error.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "base/ReplacingFile.h"
#include "pcx/VersionText.h"
#include "run/RunArguments.h"
#include "run/RunCommand.h"
#include "run/Wildcards.h"

namespace {

bool StandardErrorIsTerminal()
{
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

// TINTBROOK_RUN_PROGRESS_DELAY, in milliseconds, sets how long the image
// step runs before the bar shows (the manual documents it).
ProgressSettings Progress(bool quiet)
{
    ProgressSettings progress;
    progress.shown = !quiet && StandardErrorIsTerminal();
    if (const char* delay = std::getenv("TINTBROOK_RUN_PROGRESS_DELAY")) {
        char* end = nullptr;
        const long milliseconds = std::strtol(delay, &end, 10);
        if (end != delay && *end == '\0' && milliseconds >= 0) {
            progress.delay = std::chrono::milliseconds(milliseconds);
        }
    }
    return progress;
}

int Run(RunArguments arguments)
{
#ifdef _WIN32
    // The shells of Windows hand wildcards over as typed.
    arguments.images = ExpandWildcards(arguments.images, true);
#endif
    return RunCommand(arguments, std::cout, std::cerr, Progress(arguments.quiet));
}

}  // namespace

int main(int argc, char* argv[])
{
    IgnoreFileSizeSignal();
    const RunArguments arguments = ParseRunArguments(argc, argv);
    if (!arguments.error.empty()) {
        std::cerr << "tintbrook-run: error: " << arguments.error << "\nTry 'tintbrook-run --help'.\n";
        return kRunUsage;
    }
    if (arguments.help) {
        std::cout << RunUsage();
        return kRunDone;
    }
    if (arguments.version) {
        std::cout << VersionText("tintbrook-run");
        return kRunDone;
    }
    // A combine can ask for more tables than the machine has.
    try {
        return Run(arguments);
    } catch (const std::bad_alloc&) {
        std::cerr << "tintbrook-run: error: not enough memory for this job\n";
    } catch (const std::length_error&) {
        std::cerr << "tintbrook-run: error: not enough memory for this job\n";
    } catch (const std::system_error& error) {
        // A thread that the system would not start.
        std::cerr << "tintbrook-run: error: " << error.what() << '\n';
    }
    return kRunFailed;
}
