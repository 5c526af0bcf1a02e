// Arbitrary bytes as an option file for tintbrook-check, and the words of its
// last line as image names: the checker's reading, the shorter copies of each
// section it checks, its line checks, its image-name checks and its plan must
// take them without crashing, hanging or touching memory they do not own.
// Lines and names may be long: run.sh lets inputs reach 64 KB.

#include <cstddef>
#include <cstdint>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "options/ValueSyntax.h"
#include "check/Findings.h"
#include "check/ImageCheck.h"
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> images = SplitValueList(text.substr(text.rfind('\n') + 1));
    CFindingList findings;
    COptionFileCheck options("fuzz.txt", findings);
    // A combine may ask for more tables than memory holds; the checker, like
    // the program, then ends with a message.
    try {
        options.Read(text);
        const std::vector<PlannedOption> plan = PlanTables(options);
        const std::vector<CheckedImage> checked = CheckImages(images, plan, options, findings);
        options.CheckAssumedPalettes(images);
        std::ostringstream out;
        findings.Print(out);
        PrintRunPlan(out, options, plan, checked);
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    return 0;
}
