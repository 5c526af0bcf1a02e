// Arbitrary bytes as an option file for tintbrook-check: the checker's
// reading, the shorter copies of each section it checks, its line checks and
// its plan must take them without crashing, hanging or touching memory they
// do not own.

#include <cstddef>
#include <cstdint>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "check/Findings.h"
#include "check/OptionFileCheck.h"
#include "check/RunPlan.h"
#include "check/TablePlan.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SilenceConsole();
    EnterScratchFolder(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFindingList findings;
    COptionFileCheck options("fuzz.txt", findings);
    // A combine may ask for more tables than memory holds; the checker, like
    // the program, then ends with a message.
    try {
        options.Read(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    std::ostringstream out;
    findings.Print(out);
    PrintRunPlan(out, options, PlanTables(options), {});
    return 0;
}
