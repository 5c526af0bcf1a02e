/*
 * Takes one run from the option file to an exit status, in stages that can each end it. RunCommand
 * reads the option text, has CCheckedRun judge it with the images, and passes the same text and
 * loaded images to RunJob. RunJob looks for output conflicts before it makes the folder, then
 * writes the table file, which also builds the tables that the image step applies. Outcomes are
 * collected as values and put into words at the end by ReportOutcomes.
 */
#include "run/RunCommand.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <streambuf>
#include <system_error>

#include "app/RemapOutput.h"
#include "base/CpuCount.h"
#include "base/FileType.h"
#include "base/NativePath.h"
#include "base/ReplacingFileStream.h"
#include "check/CheckRun.h"
#include "check/Findings.h"
#include "run/OutputFiles.h"
#include "run/ProgressBar.h"
#include "run/RunJob.h"

namespace fs = std::filesystem;

namespace {

const char* const kProgram = "tintbrook-run";

/// A stream buffer that takes every character and keeps none.
class CNullBuffer : public std::streambuf {
protected:
    // not_eof is needed because an end-of-file result would tell the stream that the write failed
    // and set its badbit.
    int overflow(int c) override { return traits_type::not_eof(c); }
    // Claims the full count; a smaller one would count as a failed write.
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

/// Sends what the core prints on standard output nowhere while it lives:
/// the program's console lines are not tintbrook-run's interface.
class CSilentConsole {
public:
    CSilentConsole() : m_previous(std::cout.rdbuf(&m_nothing)) {}
    // Runs before the members are destroyed, so std::cout has its old buffer back while m_nothing
    // still exists.
    ~CSilentConsole() { std::cout.rdbuf(m_previous); }
    CSilentConsole(const CSilentConsole&) = delete;
    CSilentConsole& operator=(const CSilentConsole&) = delete;

private:
    // Must stay declared before m_previous: members are built in declaration order, and the
    // initializer of m_previous already hands this buffer to std::cout.
    CNullBuffer m_nothing;
    std::streambuf* m_previous;
};

// Zero means that no reason was left behind; the system's own message for it would read like
// success.
std::string Reason(int error)
{
    return error != 0 ? std::generic_category().message(error) : std::string("the system gave no reason");
}

void PrintRunError(std::ostream& err, const std::string& text)
{
    err << kProgram << ": error: " << text << '\n';
}

void PrintFileError(std::ostream& err, const std::string& file, const std::string& text)
{
    err << file << ": error: " << text << '\n';
}

// Reads the option file as the program does, as bytes; returns the reason
// when it cannot.
std::optional<std::string> ReadOptionText(const std::string& name, std::string& text)
{
    // On some systems a folder can be opened like a file, so it is ruled out before the open.
    if (IsDirectory(name)) {
        return std::string("is a folder, not an option file");
    }
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    std::ifstream file(name, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        return "cannot read the option file: " + Reason(errno);
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        return "cannot read the option file: " + Reason(errno);
    }
    text = content.str();
    return std::nullopt;
}

// With -q only errors and the notes that explain them are shown. Each
// finding is one line in the checker's form, a note after its finding.
std::string ErrorsOnly(const std::string& findings)
{
    std::istringstream lines(findings);
    std::string kept;
    bool keptLast = false;
    for (std::string line; std::getline(lines, line);) {
        const bool isError = line.find(": error: ") != std::string::npos;
        const bool isNote = !isError && line.find(": note: ") != std::string::npos;
        // A note shares the fate of the line before it. For error, note, warning, note the first
        // two are kept: the warning clears keptLast, and so its own note goes too. Several notes
        // in a row after an error all stay.
        keptLast = isError || (isNote && keptLast);
        if (keptLast) {
            kept += line + '\n';
        }
    }
    return kept;
}

/// How many errors and warnings the check found.
struct FindingCounts {
    std::size_t errors = 0;
    std::size_t warnings = 0;
};

// The counts come from the list, not from the printed text, so warnings hidden by -q still stop a
// --strict run.
FindingCounts PrintFindings(const CFindingList& findings, bool quiet, std::ostream& err)
{
    std::ostringstream printed;
    findings.Print(printed);
    err << (quiet ? ErrorsOnly(printed.str()) : printed.str());
    return {findings.Count(Severity::Error), findings.Count(Severity::Warning)};
}

std::string Count(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The option file is listed with the images, so the conflict check knows it as an input too.
std::vector<std::string> Inputs(const RunArguments& arguments)
{
    std::vector<std::string> inputs{arguments.optionFile};
    inputs.insert(inputs.end(), arguments.images.begin(), arguments.images.end());
    return inputs;
}

bool MakeOutputFolder(const std::string& folder, std::ostream& err)
{
    if (folder.empty()) {
        return true;
    }
    std::error_code error;
    fs::create_directories(NativePath(folder), error);
    // The result of create_directories is not used, since it is also false for a folder that
    // already existed. Asking IsDirectory settles whether the name can be used.
    if (error || !IsDirectory(folder)) {
        PrintFileError(err, folder, "cannot make the output folder: " +
                                        (error ? error.message() : std::string("a file of that name is in the way")));
        return false;
    }
    return true;
}

// Writes the table file as the program does, through a file that takes
// the name only when whole. Returns the outcome with the system's reason.
WriteOutcome WriteTableFile(CRemapOutput& output, const std::string& name)
{
    CReplacingFileStream file(name);
    if (file.IsOpen()) {
        output.WriteTableText(file.Stream());
        if (file.Commit()) {
            return {WriteOutcome::Kind::Written, ""};
        }
    }
    // Reached when the open failed as well as when Commit did. An empty reason is allowed;
    // ReportOutcomes puts a general text in its place.
    return {WriteOutcome::Kind::Failed, file.Failure() ? file.Failure()->reason : ""};
}

void ApplyTablesWithProgress(CRemapOutput& output, unsigned workers, const ProgressSettings& progress,
                             std::ostream& err)
{
    std::atomic<std::uint64_t> done{0};
    // Widened before multiplying, so the product is formed in 64 bits even where size_t has 32. 3
    // images and 200 tables give 600 pairs.
    const std::uint64_t total = std::uint64_t{output.Images().size()} * output.Tables().size();
    std::optional<CProgressBar> bar;
    if (progress.shown && total != 0) {
        output.CountPairsIn(&done);
        bar.emplace(err, done, total, progress.delay);
    }
    output.ApplyTables(workers);
    // Stopped before returning, because ReportOutcomes writes its messages to the same stream.
    if (bar) {
        bar->Stop();
    }
    // The counter is a local variable, so the output stage must let go of its address before this
    // method ends.
    output.CountPairsIn(nullptr);
}

// Says what became of every output: -v names each written one on `out`, and
// each failure is named with its reason. `pairs` is empty when the image
// step did not run. Returns true iff all were written.
bool ReportOutcomes(const OutputFiles& files, const WriteOutcome& table, const std::vector<WriteOutcome>& pairs,
                    bool verbose, std::ostream& out, std::ostream& err)
{
    std::size_t written = 0;
    // The table file counts as one output: 6 images make 7, and one refused image gives "6 of 7
    // outputs were written".
    const std::size_t total = files.images.size() + 1;
    const auto report = [&](const std::string& name, const WriteOutcome& outcome, const char* what) {
        switch (outcome.kind) {
        case WriteOutcome::Kind::Written:
            ++written;
            if (verbose) {
                out << name << '\n';
            }
            break;
        case WriteOutcome::Kind::Failed:
            PrintFileError(err, name, std::string("cannot write ") + what + ": " + (outcome.reason.empty() ? std::string("the system gave no reason") : outcome.reason));
            break;
        case WriteOutcome::Kind::Refused:
            PrintFileError(err, name, "not written: the image uses colours that the table's palette lacks");
            break;
        case WriteOutcome::Kind::NotWritten:
            PrintFileError(err, name, "not written: the run stopped before it");
            break;
        }
    };
    report(files.tableFile, table, "the table file");
    // With no images both sizes are 0, so the note below is left out. Otherwise the pairing by k
    // relies on both lists having the same order.
    if (pairs.size() == files.images.size()) {
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            report(files.images[k], pairs[k], "the image");
        }
    } else {
        err << kProgram << ": note: no image was written: the tables are built as the table file is written\n";
    }
    if (written == total) {
        return true;
    }
    err << kProgram << ": note: " << written << " of " << Count(total, "output was", "outputs were")
        << " written: all but those named above\n";
    PrintRunError(err, "the job failed");
    return false;
}

// The job proper, once the check has passed: the program's reader and
// output stage, in process.
int RunJob(const RunArguments& arguments, const std::string& optionText, std::vector<CheckedImage>& checked,
           std::uint64_t tableCount, std::ostream& out, std::ostream& err, const ProgressSettings& progress)
{
    // The images are moved, not copied, so the entries of `checked` must not be used for their
    // images after this.
    std::vector<CPcxImage> images;
    for (CheckedImage& image : checked) {
        images.push_back(std::move(image.image));
    }
    CRunJob job(optionText, std::move(images), arguments.outputFolder);
    if (!job.Ok()) {
        PrintFileError(err, arguments.optionFile, "the program's reader stops at this option file");
        return kRunFailed;
    }
    CRemapOutput output(std::move(job));
    output.RecordPairOutcomes();
    const std::string tableFile = NameInFolder(arguments.outputFolder, output.TableFileName());
    // The count comes from the check because the tables do not exist yet; they are built while the
    // table file is written.
    const OutputFiles files = ListOutputs(tableFile, output.Images(), tableCount);
    const std::vector<OutputConflict> conflicts =
        FindOutputConflicts(files, output.Images(), Inputs(arguments), arguments.force);
    for (const OutputConflict& conflict : conflicts) {
        PrintFileError(err, conflict.file, conflict.text);
    }
    if (!conflicts.empty()) {
        PrintRunError(err, "nothing written");
        return kRunFailed;
    }
    // Leaves only after the conflict check, so a dry run fails on the same conflicts as a real
    // one, and before the folder is made.
    if (arguments.dryRun) {
        return kRunDone;
    }
    if (!MakeOutputFolder(arguments.outputFolder, err)) {
        return kRunFailed;
    }
    // As in the program, a table file that cannot be opened leaves the
    // tables unbuilt, and so the images unwritten.
    const WriteOutcome table = WriteTableFile(output, tableFile);
    std::vector<WriteOutcome> pairs;
    // With images, the step runs only on the full set of tables. If 20 were expected and none was
    // built, `pairs` stays empty and ReportOutcomes explains why. The test is on the tables, not
    // on `table`, so a failed Commit alone does not hold the images back.
    if (output.Tables().size() == tableCount || output.Images().empty()) {
        ApplyTablesWithProgress(output, arguments.workers != 0 ? arguments.workers : UsableCpuCount(), progress,
                                err);
        pairs = output.PairOutcomes();
    }
    return ReportOutcomes(files, table, pairs, arguments.verbose, out, err) ? kRunDone : kRunFailed;
}

}  // namespace

int RunCommand(const RunArguments& arguments, std::ostream& output, std::ostream& err,
               const ProgressSettings& progress)
{
    // `output` may be std::cout itself, which is silenced below.
    std::ostream out(output.rdbuf());
    // Must follow `out`, which has to take the real buffer first; otherwise the plan and the -v
    // lines would vanish as well.
    CSilentConsole silent;
    std::string text;
    if (const std::optional<std::string> problem = ReadOptionText(arguments.optionFile, text)) {
        PrintFileError(err, arguments.optionFile, *problem);
        return kRunFailed;
    }
    CFindingList findings;
    CCheckedRun checked(arguments.optionFile, text, arguments.images, findings);
    const FindingCounts outcome = PrintFindings(findings, arguments.quiet, err);
    // With --strict, 0 errors and 2 warnings end here as "0 errors, 2 warnings (--strict stops on
    // warnings); nothing written". The part in brackets is dropped when there are errors, as these
    // stop the run anyway.
    if (outcome.errors != 0 || (arguments.strict && outcome.warnings != 0)) {
        PrintRunError(err, Count(outcome.errors, "error", "errors") + ", " +
                               Count(outcome.warnings, "warning", "warnings") +
                               (outcome.errors == 0 ? " (--strict stops on warnings)" : "") + "; nothing written");
        return kRunFailed;
    }
    // The plan must be printed before RunJob, which moves the images out of `checked`.
    if (arguments.dryRun) {
        for (CheckedImage& image : checked.Images()) {
            image.image.SetOutputFolder(arguments.outputFolder);
        }
        checked.PrintPlan(out, arguments.outputFolder);
    }
    return RunJob(arguments, text, checked.Images(), checked.TableCount(), out, err, progress);
}
