// Tintbrook: builds colour remap tables for 256-colour palette graphics from
// an option file, writes them as text and applies them to PCX images.

#include "app/Console.h"
#include "app/RemapJob.h"
#include "app/RemapOutput.h"

int main(int argc, char* argv[])
{
    PrintLine("Tintbrook v0.1, colour remap tables for 256-colour PCX images");
    CRemapJob job(argc, argv);
    if (job.HelpShown() || !job.Ok()) {
        return 0;
    }
    CRemapOutput output(std::move(job));
    return output.WriteTables();
}
