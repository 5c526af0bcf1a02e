// The command line and the run sequence, through the built program: what is
// printed and written at each decision point.

#include <gtest/gtest.h>

#include "support/ExpectedText.h"
#include "support/PlatformFaults.h"
#include "support/ProgramRunner.h"

namespace {

// Starts the built program with different arguments and option files, then checks what it prints
// and which files it writes. A case is one row of input files, arguments, expected text and
// expected written files, handed to CheckE2eCase. The rows pin an order: arguments are parsed
// first, help then ends the run, the option file is read next, images are loaded after it, and
// tables are written last. An option file that is missing does not stop the image step, so one
// output can hold both errors.
const char* const kHelpText =
    "Options:\n"
    "  -h [ --help ]            show help message\n"
    "  -c [ --config-file ] arg set configuration file\n"
    "  -a [ --apply ] arg       apply recolor to image(s)\n"
    "\n";

// Serves both as input and as the argument of ParsedQuietly, so the expected progress text follows
// any change made here; kOneTableFile does not and must be changed by hand.
const std::string kOneTable = "[replace]\nfrom = 1\nto = 2\n";

// Each display name is followed by a space, hence the blank before each line end.
const std::string kOneTableFile = "// from : 1 \r\n// to :   2 \r\n" + RecordLine({{1, 2}}) + "\r\n\r\n";

TEST(CommandLineE2eTest, RunSequence)
{
    // The dot rows show the count for a file read to its end: one per line plus one, so an empty
    // file gives one dot and "[generic]" alone gives two.
    const E2eCase cases[] = {
        {"no arguments", {}, {}, "Error: No configuration specified.\n", {}},
        {"help wins over everything else",
         {{"opt.txt", kOneTable}},
         {"-h", "-c", "opt.txt", "-a", "missing.pcx"},
         kHelpText,
         {}},
        {"long help", {}, {"--help"}, kHelpText, {}},
        {"undeclared option", {}, {"--bogus"}, "Error: unrecognised option '--bogus'\n", {}},
        {"option value missing", {}, {"-c"},
         "Error: the required argument for option '--config-file' is missing\n", {}},
        {"option file missing", {}, {"-c", "nothing.txt"}, "Error: File nothing.txt not found.\n", {}},
        {"help with an undeclared option: the library refuses first", {}, {"-h", "--bogus"},
         "Error: unrecognised option '--bogus'\n", {}},
        {"option file given twice", {}, {"-c", "a.txt", "-c", "b.txt"},
         "Error: option '--config-file' cannot be specified more than once\n", {}},
        {"words that are no options are never read",
         {{"opt.txt", kOneTable}},
         {"stray", "-c", "opt.txt", "words"},
         ParsedQuietly(kOneTable) + "Creating 1 table(s).\n" + TablesWritten(),
         {{"recolor.txt", kOneTableFile}}},
        {"option file missing, then the image's error",
         {},
         {"--config-file", "nothing.txt", "--apply", "truck.PCX"},
         "Error: File nothing.txt not found.\nError: filename does not end with .pcx\n",
         {}},
        {"images are loaded without a configuration too",
         {},
         {"-a", "truck.pcx"},
         "Error: No configuration specified.\nError: file truck.pcx could not be opened.\n",
         {}},
        {"empty option file: one dot, empty table file",
         {{"opt.txt", ""}},
         {"-c", "opt.txt"},
         "Parse optionfile\n.\n" + TablesWritten(),
         {{"recolor.txt", ""}}},
        {"an existing table file is emptied",
         {{"opt.txt", "[generic]\n"}, {"recolor.txt", "old tables"}},
         {"-c", "opt.txt"},
         "Parse optionfile\n..\n" + TablesWritten(),
         {{"recolor.txt", ""}}},
        {"one table",
         {{"opt.txt", kOneTable}},
         {"-c", "opt.txt"},
         ParsedQuietly(kOneTable) + "Creating 1 table(s).\n" + TablesWritten(),
         {{"recolor.txt", kOneTableFile}}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

// The file opens, but reading it fails at once: the program's own memory
// at address 0, which is never mapped.
TEST(CommandLineE2eTest, OptionFileThatOpensButFailsToRead)
{
    // Has to come before the case, because /proc/self/mem exists only where the Linux proc file
    // system does.
    SKIP_ON_WINDOWS("no Windows file opens for reading and then fails to read but one that another handle holds "
                    "a byte-range lock on, and Wine does not enforce those locks");
    // The expected text is the one for a missing file, with no "Parse optionfile" line before it:
    // a failed read must be noticed before parsing is announced.
    CheckE2eCase({"option file that fails to read", {}, {"-c", "/proc/self/mem"},
                  "Error: File /proc/self/mem not found.\n", {}});
}

}  // namespace
