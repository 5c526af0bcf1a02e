// tintbrook-run on real files in a scratch folder: it writes what the
// program writes, byte for byte, on any number of workers and into an
// output folder; every way a job fails gives exit status 1 (2 for a usage
// error) with the message that names the file; standard output stays
// empty but for -v and --dry-run; the progress bar shows only on a
// terminal.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/PcxFixture.h"
#include "support/PlatformFaults.h"
#include "support/ProgramRunner.h"
#include "support/ScratchDir.h"

namespace {

using Files = std::map<std::string, std::string>;

const PaletteKind kDos = PaletteKind::Dos;

// `name` inside `folder`, joined with the system's separator as the
// programs join an output folder to a name.
std::string InFolder(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).string();
}

// Each file gets the same header arguments, so the images differ only in their data bytes and
// palette. The data is given as it stands in the file, already run-length coded.
std::string Pcx(const Bytes& data, PaletteKind kind = kDos)
{
    return AsText(MakePcxFile(data, kind, MakePcxHeader(4, 1)));
}

// Two sources and six targets make three tables: 0x20 and 0x21 go to 80 and 81, then to 82 and 83,
// then to 84 and 85. Each image run with these options therefore has three outputs, numbered _0 to
// _2.
const std::string kOptions = "[replace]\nname = Paint\npalette = dos\nfrom = 0x20 0x21\nto = 80 81 82 83 84 85\n";
// In PCX data a byte with its top two bits set is a run count in the low six bits, and the next
// byte is the colour. So truck.pcx decodes to 0x20, 0x21, three of 0x05 and three of 0x20. That is
// eight pixels, four of them 0x20, which are the numbers that the --dry-run plans below expect.
const Files kInputs = {{"opt.txt", kOptions},
                       {"truck.pcx", Pcx({0x20, 0x21, 0xC3, 0x05, 0xC3, 0x20})},
                       {"house.pcx", Pcx({0x21, 0xC2, 0x20, 0x07, 0x20})},
                       {"art/roof.pcx", Pcx({0xC4, 0x21})}};
// The command-line order, kept apart from the map because the map sorts its names and would put
// art/roof.pcx first. The -v listing is expected in this order.
const std::vector<std::string> kImages = {"truck.pcx", "house.pcx", "art/roof.pcx"};

// Returns the folder as it stands before the run, read back from disk, to be handed to Written
// afterwards. Call it before starting a program, or that program's files count as inputs.
Files WriteInputs(const ScratchDir& dir, const Files& inputs)
{
    for (const auto& [name, content] : inputs) {
        dir.Write(name, content);
    }
    return dir.Files();
}

// The files that a run created or changed, beside `before`.
Files Written(const ScratchDir& dir, const Files& before)
{
    // Only files that exist now are looked at. A file rewritten with the same bytes does not show
    // up here, and neither does an input that the run deleted.
    Files written;
    for (const auto& [name, content] : dir.Files()) {
        const auto old = before.find(name);
        if (old == before.end() || old->second != content) {
            written[name] = content;
        }
    }
    return written;
}

// Puts the image names after the options. `head` is taken by value, so the caller's list stays as
// it was.
std::vector<std::string> Args(std::vector<std::string> head, const std::vector<std::string>& images)
{
    head.insert(head.end(), images.begin(), images.end());
    return head;
}

// The reference for the runner's tests: it runs the program itself on the same inputs in a scratch
// folder of its own and returns what it wrote. The exit status is not looked at here, so a failed
// run shows only as files that the caller does not find in the result.
Files ProgramOutputs(const Files& inputs, const std::vector<std::string>& images)
{
    ScratchDir dir;
    const Files before = WriteInputs(dir, inputs);
    std::vector<std::string> args = {"-c", "opt.txt"};
    for (const std::string& image : images) {
        // The program is given -a before each image, while most of the runner's command lines here
        // name the images bare.
        args.insert(args.end(), {"-a", image});
    }
    RunProgram(dir.Path(), args);
    return Written(dir, before);
}

/// Sets an environment variable for the programs a test starts, and unsets
/// it again.
class ScopedEnvironment {
public:
    // Only the pointer is kept, so `name` must outlive the object; a string literal does. A
    // program inherits the environment as it starts, so the object must still be alive when the
    // run is made.
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
#ifdef _WIN32
        _putenv_s(name, value);
#else
        // The last argument makes setenv replace a value that is already set, so the test does not
        // depend on the shell it was started from.
        setenv(name, value, 1);
#endif
    }
    ~ScopedEnvironment()
    {
#ifdef _WIN32
        // On Windows, setting a variable to an empty string removes it, which makes this the
        // counterpart of unsetenv. Neither branch brings back a value that was set before the
        // constructor ran.
        _putenv_s(m_name, "");
#else
        unsetenv(m_name);
#endif
    }
    // A copy would unset the variable when it went out of scope, while the original still relied
    // on it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
};

TEST(RunE2eTest, WritesWhatTheProgramWritesOnAnyWorkers)
{
    const Files expected = ProgramOutputs(kInputs, kImages);
    // One table file and three images with three outputs each. The assertion stops the test if the
    // reference run fell short, since a runner that wrote just as little would otherwise compare
    // equal.
    ASSERT_EQ(expected.size(), 1u + 3 * 3);
    for (const char* workers : {"1", "2", "8"}) {
        SCOPED_TRACE(std::string("-j ") + workers);
        ScratchDir dir;
        const Files before = WriteInputs(dir, kInputs);
        const CommandResult result = RunRunner(dir.Path(), Args({"-j", workers, "-c", "opt.txt"}, kImages));
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "");
        // Comparing inside EXPECT_TRUE keeps the contents of the image files, which are not text,
        // out of the failure message.
        EXPECT_TRUE(Written(dir, before) == expected) << "the files differ from the program's";
    }
}

TEST(RunE2eTest, OutputFolderHoldsTheTableFileAndEveryImage)
{
    const Files program = ProgramOutputs(kInputs, kImages);
    ScratchDir dir;
    const Files before = WriteInputs(dir, kInputs);
    // Neither out nor out/new exists beforehand, so the run has to make both levels.
    const CommandResult result = RunRunner(dir.Path(), Args({"-v", "-c", "opt.txt", "-o", "out/new"}, kImages));
    EXPECT_EQ(result.status, 0) << result.errors;
    Files expected;
    std::string listed;
    for (const auto& [name, content] : program) {
        // The output folder is flat: art/roof_0.pcx is expected as out/new/roof_0.pcx. For a name
        // without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept.
        const std::string base = name.substr(name.find_last_of('/') + 1);
        expected["out/new/" + base] = content;
    }
    // The folder is joined to each name with the system's separator.
#ifdef _WIN32
    const std::string folder = "out/new\\";
#else
    const std::string folder = "out/new/";
#endif
    for (const char* name : {"recolor.txt", "truck_0.pcx", "truck_1.pcx", "truck_2.pcx", "house_0.pcx",
                             "house_1.pcx", "house_2.pcx", "roof_0.pcx", "roof_1.pcx", "roof_2.pcx"}) {
        // The whole listing is compared as one string, so its order counts: the table file first,
        // then the images as the command line names them, each with its outputs by table number.
        listed += folder + name + "\n";
    }
    EXPECT_TRUE(Written(dir, before) == expected) << "the files differ from the program's";
    EXPECT_EQ(result.output, listed);
    EXPECT_EQ(result.errors, "");
}

// Splits at line feeds. A final line feed adds no empty line, so "a\nb" and "a\nb\n" give the same
// two lines, and text that differs only there matches. Empty lines in the middle are kept, and
// empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Spelt as UTF-8 bytes, while the patterns below hold the character itself. The two agree only if
// the compiler turns string literals into UTF-8.
const std::string kAny = "\xE2\x80\xA6";  // "…"

bool LineMatches(const std::string& pattern, const std::string& line)
{
    // The size is checked first because the subtraction is unsigned and would wrap for a pattern
    // shorter than the mark. The mark has this meaning only at the end of a pattern; elsewhere in
    // a line it is compared like other text.
    if (pattern.size() >= kAny.size() && pattern.compare(pattern.size() - kAny.size(), kAny.size(), kAny) == 0) {
        return line.compare(0, pattern.size() - kAny.size(), pattern, 0, pattern.size() - kAny.size()) == 0;
    }
    return line == pattern;
}

// Whether `lines` from `l` match `patterns` from `p`: a pattern line that
// ends in "…" stands for any line that begins with what is before it (the
// system's reason, whose words differ between platforms, or the checker's
// own finding), and a pattern line of "…" alone for any lines at all (the
// checker's notes).
bool LinesMatch(const std::vector<std::string>& patterns, std::size_t p, const std::vector<std::string>& lines,
                std::size_t l)
{
    // Both lists must run out together, so lines printed beyond the expected ones make the match
    // fail.
    if (p == patterns.size()) {
        return l == lines.size();
    }
    // This test has to come before LineMatches, which would take the mark alone as an empty
    // beginning and match exactly one line.
    if (patterns[p] == kAny) {
        // Tries each number of skipped lines, from none up to all that are left. With the patterns
        // "…" and "x" and the lines "x" and "x", skipping none leaves a line over, so the loop
        // goes on and skipping one succeeds. The bound includes lines.size() so that the mark can
        // also match at the very end.
        for (std::size_t skip = l; skip <= lines.size(); ++skip) {
            if (LinesMatch(patterns, p + 1, lines, skip)) {
                return true;
            }
        }
        return false;
    }
    // The bounds test must stay first, since lines[l] is read only after it.
    return l < lines.size() && LineMatches(patterns[p], lines[l]) && LinesMatch(patterns, p + 1, lines, l + 1);
}

// `expected` is a list of patterns and `actual` is plain text, so the two arguments cannot be
// swapped.
void ExpectLines(const std::string& actual, const std::string& expected)
{
    EXPECT_TRUE(LinesMatch(Lines(expected), 0, Lines(actual), 0))
        << "expected:\n" << expected << "\nactual:\n" << actual;
}

struct FailingJob {
    const char* way;
    Files inputs;
    std::vector<std::string> args;
    int status;
    // Patterns for ExpectLines, not literal text: a line that ends in the mark fixes only its
    // beginning.
    std::string errors;
    Files written;  ///< What the run writes in spite of the failure.
};

TEST(RunE2eTest, EveryWayAJobFailsHasItsStatusAndMessage)
{
    const std::string truck = kInputs.at("truck.pcx");
    // One source and one target make one table, so a full run writes two files: recolor.txt and
    // truck_0.pcx. The "of 2 outputs" notes below count these.
    const Files one = {{"opt.txt", "[replace]\npalette = dos\nfrom = 0x20\nto = 80\n"}, {"truck.pcx", truck}};
    // The last job fails on its image after the table file is written, so it needs the real
    // content of that file. If the program did not write one, at() throws and the test fails here.
    const std::string table = ProgramOutputs(one, {"truck.pcx"}).at("recolor.txt");
    Files withTableFolder = one;
    // Writing a file below recolor.txt turns that name into a folder, which cannot be opened as a
    // file. The same trick blocks truck_0.pcx further down.
    withTableFolder["recolor.txt/keep"] = "";
    Files withImageFolder = one;
    withImageFolder["truck_0.pcx/keep"] = "";
    Files existing = one;
    // Content that no run produces, so an overwritten file shows up in Written.
    existing["truck_0.pcx"] = "mine";
    Files twoOfOneName = one;
    // Apart in the inputs, these two images both become truck_0.pcx once the output folder drops
    // their own folders.
    twoOfOneName["a/truck.pcx"] = truck;
    Files fileAsFolder = one;
    fileAsFolder["out"] = "a file";
    Files withOutputAsInput = one;
    withOutputAsInput["truck_0.pcx"] = truck;
    Files warned = one;
    warned["opt.txt"] += "palete = dos\n";
    const std::string warning =
        "opt.txt:5: warning: unknown key \"palete\" in a [replace] section; the line is ignored (did you mean "
        "\"palette\"?)\n";
    const char* const nothing = "tintbrook-run: error: nothing written\n";
    // The first three jobs are usage errors and give status 2, the others 1. Only the last leaves
    // a file behind. The jobs with a folder in place of an output pass -f, so that the message
    // expected is that of the failed write and not the one about an existing file. The pattern
    // "out…" stops before the separator because that differs between systems.
    const FailingJob jobs[] = {
        {"an unknown option", one, {"-c", "opt.txt", "--bogus"}, 2,
         "tintbrook-run: error: unrecognised option '--bogus'\nTry 'tintbrook-run --help'.\n", {}},
        {"no option file", one, {"truck.pcx"}, 2,
         "tintbrook-run: error: no option file given (-c OPTIONFILE)\nTry 'tintbrook-run --help'.\n", {}},
        {"no worker", one, {"-j", "0", "-c", "opt.txt"}, 2,
         "tintbrook-run: error: -j takes 1 to 256 workers\nTry 'tintbrook-run --help'.\n", {}},
        {"a missing option file", one, {"-c", "none.txt"}, 1,
         "none.txt: error: cannot read the option file: …\n", {}},
        {"a folder as the option file", withTableFolder, {"-c", "recolor.txt"}, 1,
         "recolor.txt: error: is a folder, not an option file\n", {}},
        {"an error in the option file", {{"opt.txt", "[replace]\nfrom = 0x20 0x21\nto = 80\n"}, {"truck.pcx", truck}},
         {"-c", "opt.txt", "truck.pcx"}, 1,
         "opt.txt: warning: no [replace] section makes a table, …\n"
         "opt.txt:1: warning: this [replace] section has no palette line, so the program assumes the win palette, "
         "while truck.pcx uses the dos palette; …\n"
         "opt.txt:3: error: …\n…\n"
         "tintbrook-run: error: 1 error, 2 warnings; nothing written\n", {}},
        {"an image that fails to load", one, {"-c", "opt.txt", "-a", "none.pcx"}, 1,
         "none.pcx: error: file none.pcx could not be opened.\n"
         "tintbrook-run: error: 1 error, 0 warnings; nothing written\n", {}},
        {"an image that a table refuses",
         {{"opt.txt", "[replace]\nname = Sand\nfrom = 7\nto = 19\n"}, {"road.pcx", Pcx({0x20, 0xC2, 0x28, 0x07})}},
         {"-c", "opt.txt", "road.pcx"}, 1,
         "road.pcx: error: table 0 of the [replace] section at opt.txt:1 (\"Sand\") will refuse this image: …\n"
         "opt.txt:1: warning: this [replace] section has no palette line, so the program assumes the win palette, "
         "while road.pcx uses the dos palette; …\n"
         "tintbrook-run: error: 1 error, 1 warning; nothing written\n", {}},
        {"a warning under --strict", warned, {"--strict", "-c", "opt.txt", "truck.pcx"}, 1,
         warning + "tintbrook-run: error: 0 errors, 1 warning (--strict stops on warnings); nothing written\n", {}},
        {"an existing output without -f", existing, {"-c", "opt.txt", "truck.pcx"}, 1,
         "truck_0.pcx: error: exists; -f (--force) replaces it\n" + std::string(nothing), {}},
        {"an output that is an input, even with -f", withOutputAsInput,
         {"-f", "-c", "opt.txt", "truck.pcx", "truck_0.pcx"}, 1,
         "…\n"
         "truck_0.pcx: error: is the input truck_0.pcx; tintbrook-run never writes over an input, even with -f\n" +
             std::string(nothing), {}},
        {"two images whose outputs meet in the output folder", twoOfOneName,
         {"-c", "opt.txt", "-o", "out", "truck.pcx", "a/truck.pcx"}, 1, "out…\n" + std::string(nothing), {}},
        {"an output folder that is a file", fileAsFolder, {"-c", "opt.txt", "-o", "out", "truck.pcx"}, 1,
         "out: error: cannot make the output folder: …\n", {}},
        {"a table file that cannot be opened", withTableFolder, {"-f", "-c", "opt.txt", "truck.pcx"}, 1,
         "recolor.txt: error: cannot write the table file: …\n"
         "tintbrook-run: note: no image was written: the tables are built as the table file is written\n"
         "tintbrook-run: note: 0 of 2 outputs were written: all but those named above\n"
         "tintbrook-run: error: the job failed\n",
         {}},
        {"an image that cannot be written", withImageFolder, {"-f", "-c", "opt.txt", "truck.pcx"}, 1,
         "truck_0.pcx: error: cannot write the image: …\n"
         "tintbrook-run: note: 1 of 2 outputs were written: all but those named above\n"
         "tintbrook-run: error: the job failed\n",
         {{"recolor.txt", table}}},
    };
    for (const FailingJob& job : jobs) {
        SCOPED_TRACE(job.way);
        // A fresh folder for each job, so that the files of one cannot turn into existing outputs
        // of the next.
        ScratchDir dir;
        const Files before = WriteInputs(dir, job.inputs);
        const CommandResult result = RunRunner(dir.Path(), job.args);
        EXPECT_EQ(result.status, job.status);
        EXPECT_EQ(result.output, "");
        ExpectLines(result.errors, job.errors);
        EXPECT_TRUE(Written(dir, before) == job.written) << "the run wrote other files";
    }
}

// Two images whose output names differ in case only write one file where
// case is ignored, so the run refuses them there, and writes both elsewhere.
TEST(RunE2eTest, OutputsThatDifferInCaseMeetWhereCaseIsIgnored)
{
    // The two images differ in content as well as in the case of their names, and each lies in its
    // own folder so that both can exist as inputs everywhere.
    const Files inputs = {{"opt.txt", kOptions}, {"a/Truck.pcx", kInputs.at("truck.pcx")},
                          {"b/truck.pcx", kInputs.at("house.pcx")}};
    ScratchDir dir;
    const Files before = WriteInputs(dir, inputs);
    const CommandResult result = RunRunner(dir.Path(), {"-c", "opt.txt", "-o", "out", "a/Truck.pcx", "b/truck.pcx"});
#ifdef _WIN32
    EXPECT_EQ(result.status, 1);
    ExpectLines(result.errors, InFolder("out", "truck_0.pcx") +
                                   ": error: is written twice, for a/Truck.pcx and for b/truck.pcx; …\n"
                                   "…\n"
                                   "tintbrook-run: error: nothing written\n");
    EXPECT_TRUE(Written(dir, before).empty()) << "the run wrote files";
#else
    EXPECT_EQ(result.status, 0) << result.errors;
    const Files written = Written(dir, before);
    // Map keys are compared with case, so each name adds at most one and the sum is 2 only if both
    // files are there.
    EXPECT_EQ(written.count("out/Truck_0.pcx") + written.count("out/truck_0.pcx"), 2u);
#endif
}

TEST(RunE2eTest, OutputsShowOnlyWhenAskedFor)
{
    const Files one = {{"opt.txt", "[replace]\npalette = dos\nfrom = 0x20\nto = 80\npalete = dos\n"},
                       {"truck.pcx", kInputs.at("truck.pcx")}};
    const std::string warning =
        "opt.txt:5: warning: unknown key \"palete\" in a [replace] section; the line is ignored (did you mean "
        "\"palette\"?)\n";
    // Each case expects its two streams separately: -q removes the warning, -v adds the list of
    // written files to standard output and --dry-run puts the plan there while writing nothing. In
    // the plan, target 80 is decimal and shows again as 0x50.
    const struct {
        std::vector<std::string> args;
        std::string output;
        std::string errors;
        bool writes;
    } cases[] = {
        {{"-c", "opt.txt", "truck.pcx"}, "", warning, true},
        {{"-q", "-c", "opt.txt", "truck.pcx"}, "", "", true},
        {{"-v", "-c", "opt.txt", "truck.pcx"}, "recolor.txt\ntruck_0.pcx\n", warning, true},
        {{"--dry-run", "-c", "opt.txt", "truck.pcx"},
         "Plan: 1 table in recolor.txt, 1 image, 1 output image\n"
         "  table 0: [replace] line 1, dos palette: 0x20 -> 80 (0x20->0x50)\n"
         "  truck.pcx (dos palette, 8 pixels):\n"
         "    truck_0.pcx: 4 pixels recoloured\n",
         warning, false},
        {{"--dry-run", "-c", "opt.txt", "-o", "out", "truck.pcx"},
         "Plan: 1 table in " + InFolder("out", "recolor.txt") + ", 1 image, 1 output image\n"
         "  table 0: [replace] line 1, dos palette: 0x20 -> 80 (0x20->0x50)\n"
         "  truck.pcx (dos palette, 8 pixels):\n"
         "    " + InFolder("out", "truck_0.pcx") + ": 4 pixels recoloured\n",
         warning, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        ScratchDir dir;
        const Files before = WriteInputs(dir, one);
        const CommandResult result = RunRunner(dir.Path(), c.args);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.errors, c.errors);
        // The two files are recolor.txt and truck_0.pcx; a dry run must leave the folder as it
        // was.
        EXPECT_EQ(Written(dir, before).size(), c.writes ? 2u : 0u);
    }
    // The folder is empty and no -c is given, so --help has to be answered before the option file
    // is asked for.
    ScratchDir dir;
    const CommandResult help = RunRunner(dir.Path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // text begins and leaves the rest of the help free to change.
    EXPECT_EQ(help.output.rfind("Usage: tintbrook-run [OPTIONS] -c OPTIONFILE [IMAGE.pcx ...]\n", 0), 0u);
}

// The bar's delay is set to nothing, so that even this small job is one
// that takes longer than it; whether a bar shows then depends only on
// whether standard error is a terminal.
TEST(RunE2eTest, ProgressBarShowsOnATerminalOnly)
{
    // Declared outside the inner block because the terminal runs further down need it too.
    const ScopedEnvironment noDelay("TINTBROOK_RUN_PROGRESS_DELAY", "0");
    {
        ScratchDir dir;
        WriteInputs(dir, kInputs);
        const CommandResult piped = RunRunner(dir.Path(), Args({"-c", "opt.txt"}, kImages));
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.errors, "") << "a bar without a terminal";
    }
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so it has to stand after the pipe case for that case to
    // run on Windows.
    GTEST_SKIP() << "pseudo-terminals are a POSIX test harness; the pipe case above ran";
#else
    for (const bool quiet : {false, true}) {
        ScratchDir dir;
        WriteInputs(dir, kInputs);
        // The command can be more than one word, so the runner's own arguments are added behind
        // whatever it holds.
        std::vector<std::string> words = TargetCommand(TINTBROOK_RUN_EXE);
        const std::vector<std::string> args = Args({"-c", "opt.txt"}, kImages);
        words.insert(words.end(), args.begin(), args.end());
        if (quiet) {
            words.push_back("-q");
        }
        const ChildResult terminal = RunChildWithTerminal(dir.Path(), words);
        EXPECT_EQ(terminal.exitStatus, 0);
        // Nine is three images by three tables; the table file is not counted.
        const std::string lastFrame = "[##############################]  9/9 images";
        if (quiet) {
            EXPECT_EQ(terminal.output, "") << "a bar under -q";
        } else {
            // The full frame must have a carriage return on both sides: it is drawn over the one
            // before, and the cursor goes back to the start of the line after it instead of moving
            // to a new one.
            EXPECT_NE(terminal.output.find("\r" + lastFrame + "\r"), std::string::npos) << terminal.output;
        }
    }
#endif
}

TEST(RunE2eTest, FileSizeLimitFailsEachWriteWithItsReason)
{
    SKIP_ON_WINDOWS("Windows has no file-size limit of a process");
    ScratchDir dir;
    // 0x20 is below 0xC0, so each byte stands for one pixel and nothing is packed. This keeps the
    // image well above the limit set below.
    const Bytes rows(3000, 0x20);
    const Files inputs = {{"opt.txt", kOptions}, {"big.pcx", AsText(MakePcxFile(rows, kDos, MakePcxHeader(3000, 1)))}};
    const Files before = WriteInputs(dir, inputs);
    // ulimit -f counts blocks of 512 bytes in this shell; each image is
    // over 3,000 bytes and the table file over 1,500.
    std::string command = "ulimit -f 2 && exec";
    // The words are joined without quotes and split again by the shell, so none may hold a space
    // or a character that the shell acts on.
    for (const std::string& word : TargetCommand(TINTBROOK_RUN_EXE)) {
        command += " " + word;
    }
    // The limit set in the shell carries over to the program that exec puts in its place. Going
    // past it raises SIGXFSZ, which by default ends a process, so status 1 with messages shows
    // that the runner gets the failed write back as an error instead.
    const CommandResult result = RunExecutable("/bin/sh", dir.Path(), {"-c", command + " -c opt.txt big.pcx"});
    EXPECT_EQ(result.status, 1);
    std::string expected = "recolor.txt: error: cannot write the table file: File too large\n";
    // Here the table file opens and fails only while it is written, so the three images are still
    // tried and each reports its own failure. In the job table above the file cannot even be
    // opened, and no image is attempted.
    for (int j = 0; j < 3; ++j) {
        expected += "big_" + std::to_string(j) + ".pcx: error: cannot write the image: File too large\n";
    }
    expected += "tintbrook-run: note: 0 of 4 outputs were written: all but those named above\n"
                "tintbrook-run: error: the job failed\n";
    EXPECT_EQ(result.errors, expected);
    // What fitted below the limit must be removed again, for the table file as well as for the
    // images.
    EXPECT_TRUE(Written(dir, before).empty()) << "a partial file was left";
}

TEST(RunE2eTest, LinkToAFullDeviceIsWrittenThroughAndKept)
{
    SKIP_ON_WINDOWS(kNoFullDevice);
    ScratchDir dir;
    // One source and two targets make two tables, so the outputs are the table file, truck_0.pcx
    // and truck_1.pcx.
    WriteInputs(dir, {{"opt.txt", "[replace]\npalette = dos\nfrom = 0x20\nto = 80 81\n"},
                      {"truck.pcx", kInputs.at("truck.pcx")}});
    // /dev/full can be opened, but writes to it fail for lack of space, so only the second image
    // fails. The run needs -f because the link already holds the output's name.
    std::filesystem::create_symlink("/dev/full", dir.PathOf("truck_1.pcx"));
    const CommandResult result = RunRunner(dir.Path(), {"-f", "-v", "-c", "opt.txt", "truck.pcx"});
    EXPECT_EQ(result.status, 1);
    // The -v list names only what was written, so truck_1.pcx is not in it.
    EXPECT_EQ(result.output, "recolor.txt\ntruck_0.pcx\n");
    EXPECT_EQ(result.errors, "truck_1.pcx: error: cannot write the image: No space left on device\n"
                             "tintbrook-run: note: 2 of 3 outputs were written: all but those named above\n"
                             "tintbrook-run: error: the job failed\n");
    // A failed output that is a plain file gets removed, as the test above expects, but a link
    // must stay in place.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.PathOf("truck_1.pcx"))) << "the link was removed";
}

TEST(RunE2eTest, WildcardsInImageNamesAreExpandedOnWindows)
{
#ifndef _WIN32
    GTEST_SKIP() << "POSIX shells expand wildcards themselves";
#else
    ScratchDir dir;
    const Files before = WriteInputs(dir, kInputs);
    const CommandResult result = RunRunner(dir.Path(), {"-v", "-c", "opt.txt", "*.PCX", "art\\r??f.pcx"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, "recolor.txt\nhouse_0.pcx\nhouse_1.pcx\nhouse_2.pcx\ntruck_0.pcx\ntruck_1.pcx\n"
                             "truck_2.pcx\nart\\roof_0.pcx\nart\\roof_1.pcx\nart\\roof_2.pcx\n");
    EXPECT_EQ(Written(dir, before).size(), 10u);
#endif
}

}  // namespace
