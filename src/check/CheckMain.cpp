// tintbrook-check: reads an option file with Tintbrook's own reader and
// option classes, checks the images named, and reports every finding as
// "FILE:LINE: error|warning|note: TEXT", followed by the plan of the run.

#include <iostream>
#include <new>
#include <stdexcept>

#include "pcx/VersionText.h"
#include "base/FileType.h"
#include "check/CheckArguments.h"
#include "check/CheckRun.h"
#include "check/Findings.h"

namespace {

// These values are the exit statuses that the usage text promises, so the two change together.
constexpr int kNoFindings = 0;
constexpr int kFindings = 1;
constexpr int kCannotRun = 2;
const char* const kCommandLine = "command line";

// Does nothing in the plain form, where the parser leaves strayWords empty.
void ReportStrayWords(const CheckArguments& arguments, CFindingList& findings)
{
    for (const std::string& word : arguments.strayWords) {
        // A shell expands "-a *.pcx" to "-a a.pcx b.pcx"; -a takes only a.pcx, and b.pcx ends up
        // here.
        findings.Warning(kCommandLine, 0,
                         "\"" + word + "\" has no option of its own, so tintbrook ignores it; every image needs "
                                       "its own -a (write -a a.pcx -a b.pcx, not -a *.pcx)");
    }
}

// Counts errors and warnings only, so a list with neither prints "No findings." One error and two
// warnings print "1 error, 2 warnings."
void PrintSummary(std::ostream& out, const CFindingList& findings)
{
    const std::size_t errors = findings.Count(Severity::Error);
    const std::size_t warnings = findings.Count(Severity::Warning);
    if (errors + warnings == 0) {
        out << "No findings.\n";
        return;
    }
    out << errors << (errors == 1 ? " error, " : " errors, ") << warnings
        << (warnings == 1 ? " warning.\n" : " warnings.\n");
}

int RunCheck(const CheckArguments& arguments)
{
    CFindingList findings;
    ReportStrayWords(arguments, findings);
    const CheckOutcome outcome = CheckRun(arguments.optionFile, arguments.images, findings);
    // This path prints no findings and no plan, only the message on the error stream.
    if (!outcome.optionFileRead) {
        std::cerr << "tintbrook-check: cannot read the option file " << arguments.optionFile
                  << (IsDirectory(arguments.optionFile) ? ": it is a folder" : "") << '\n';
        return kCannotRun;
    }
    findings.Print(std::cout);
    // The blank line sets the findings apart from the plan, so it is left out when there are none.
    if (!findings.All().empty()) {
        std::cout << '\n';
    }
    std::cout << outcome.plan;
    PrintSummary(std::cout, findings);
    return findings.Any() ? kFindings : kNoFindings;
}

}  // namespace

int main(int argc, char* argv[])
{
    const CheckArguments arguments = ParseCheckArguments(argc, argv);
    // Tested first because a failed parse leaves help, version and the option file unset: "--help"
    // beside an unknown option ends with status 2.
    if (!arguments.error.empty()) {
        std::cerr << "tintbrook-check: " << arguments.error << '\n' << CheckUsage();
        return kCannotRun;
    }
    // Help and version come before the option file test, since both work without one.
    if (arguments.help) {
        std::cout << CheckUsage();
        return kNoFindings;
    }
    if (arguments.version) {
        std::cout << VersionText("tintbrook-check");
        return kNoFindings;
    }
    if (arguments.optionFile.empty()) {
        std::cerr << "tintbrook-check: no option file given\n" << CheckUsage();
        return kCannotRun;
    }
    // A combine can ask for more tables than the machine has, as it can in
    // the program.
    try {
        // A container asked for more than its maximum size throws length_error, not bad_alloc, so
        // both are caught and end with the status for a check that could not run.
        return RunCheck(arguments);
    } catch (const std::bad_alloc&) {
        std::cerr << "tintbrook-check: not enough memory for this option file\n";
    } catch (const std::length_error&) {
        std::cerr << "tintbrook-check: not enough memory for this option file\n";
    }
    return kCannotRun;
}
