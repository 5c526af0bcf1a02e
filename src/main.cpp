// Tintbrook: builds colour remap tables for 256-colour palette graphics from
// an option file, writes them as text and applies them to PCX images.

#include <new>
#include <stdexcept>

#include "app/RemapJob.h"
#include "app/RemapOutput.h"
#include "base/Console.h"
#include "base/ReplacingFile.h"

namespace {

int Run(int argc, char* argv[])
{
    PrintLine("Tintbrook v0.1, colour remap tables for 256-colour PCX images");
    CRemapJob job(argc, argv);
    if (job.HelpShown() || !job.Ok()) {
        return 0;
    }
    CRemapOutput output(std::move(job));
    return output.WriteTables();
}

}  // namespace

int main(int argc, char* argv[])
{
    IgnoreFileSizeSignal();
    // A job can ask for more than the machine has (a combine of many large
    // options multiplies its tables); the run then ends with a message
    // instead of a crash.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        PrintError("not enough memory for this job.");
    } catch (const std::length_error&) {
        PrintError("not enough memory for this job.");
    }
    return 0;
}
