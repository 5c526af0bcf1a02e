// The pieces of tintbrook-run: its command line, the wildcards it expands on
// Windows, the outputs' conflicts that stop a run before it writes, and the
// progress bar.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>

#include "base/NativePath.h"
#include "pcx/PcxImage.h"
#include "run/OutputFiles.h"
#include "run/ProgressBar.h"
#include "run/RunArguments.h"
#include "run/Wildcards.h"
#include "support/ScratchDir.h"

namespace {

RunArguments Parse(std::vector<std::string> words)
{
    // The program name takes the place of argv[0], so the tests list just the words a user types.
    // It has to go in before the pointers are collected, because inserting moves the strings and
    // would leave earlier c_str() pointers dangling.
    words.insert(words.begin(), "tintbrook-run");
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return ParseRunArguments(static_cast<int>(argv.size()), argv.data());
}

// Puts one space between words so that a whole list can be compared and printed as one string.
// Words that contain spaces blur the borders: {"a b"} and {"a", "b"} both give "a b".
std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

TEST(RunArgumentsTest, ImagesKeepTheirCommandLineOrderAndFlagsAreRead)
{
    // Images come both as plain words and through -a, with other options between them; the
    // expected list merges them in the order typed.
    const RunArguments a = Parse({"a.pcx", "-c", "opt.txt", "-a", "b.pcx", "c.pcx", "-o", "out", "-f", "-j", "3",
                                  "-q", "-v", "--strict", "--dry-run"});
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.optionFile, "opt.txt");
    EXPECT_EQ(Joined(a.images), "a.pcx b.pcx c.pcx");
    EXPECT_EQ(a.outputFolder, "out");
    EXPECT_EQ(a.workers, 3u);
    EXPECT_TRUE(a.force && a.quiet && a.verbose && a.strict && a.dryRun);
    EXPECT_FALSE(a.help || a.version);
}

TEST(RunArgumentsTest, UsageErrors)
{
    // Cases about other options start with a valid -c, so that the missing option file is not the
    // error reported. 0, -1 and 257 are numbers outside 1 to 256 and get the range message, while
    // "two" is no number and gets the parser's message, which uses the long option name even
    // though -j was typed.
    const struct {
        std::vector<std::string> words;
        std::string error;
    } cases[] = {
        {{"a.pcx"}, "no option file given (-c OPTIONFILE)"},
        {{"-c", "o.txt", "-j", "0"}, "-j takes 1 to 256 workers"},
        {{"-c", "o.txt", "-j", "-1"}, "-j takes 1 to 256 workers"},
        {{"-c", "o.txt", "-j", "257"}, "-j takes 1 to 256 workers"},
        {{"-c", "o.txt", "-j", "two"}, "the argument ('two') for option '--jobs' is invalid"},
        {{"-c", "o.txt", "-o", ""}, "-o needs a folder"},
        {{"-c"}, "the required argument for option '--config-file' is missing"},
        {{"-c", "o.txt", "--bogus"}, "unrecognised option '--bogus'"},
        {{"-c", "a.txt", "-c", "b.txt"}, "option '--config-file' cannot be specified more than once"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.words).error, c.error) << Joined(c.words);
    }
    EXPECT_EQ(Parse({"--version"}).error, "") << "--version needs no option file";
    EXPECT_EQ(Parse({"--help"}).error, "") << "--help needs no option file";
}

TEST(WildcardTest, MatchesAsWindowsShellsDo)
{
    // A pattern must cover the whole name: "*a*b" fails on "xaxxbx" because the last x is left
    // over, and "*a*b*" takes it. A star may stand for nothing, a question mark stands for exactly
    // one character. The row with many stars has no b to find, so a matcher that tried every split
    // of the a's would run for an extremely long time before it said no.
    const struct {
        const char* pattern;
        const char* name;
        bool ignoreCase;
        bool matches;
    } cases[] = {
        {"*.pcx", "truck.pcx", false, true},
        {"*.pcx", "truck.pcx.txt", false, false},
        {"*.pcx", ".pcx", false, true},
        {"t?uck.pcx", "truck.pcx", false, true},
        {"t?uck.pcx", "tuck.pcx", false, false},
        {"*.PCX", "truck.pcx", true, true},
        {"*.PCX", "truck.pcx", false, false},
        {"*a*b*", "xaxxbx", false, true},
        {"*a*b", "xaxxbx", false, false},
        {"**", "", false, true},
        {"?", "", false, false},
        {"", "", false, true},
        {"a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name, c.ignoreCase), c.matches) << c.pattern << " on " << c.name;
    }
}

TEST(WildcardTest, ExpandsOnlyTheLastPartInNameOrder)
{
    ScratchDir dir;
    for (const char* name : {"b.pcx", "a.pcx", "c.txt", "art/roof.pcx"}) {
        dir.Write(name, "x");
    }
    // A folder whose name fits *.pcx must not turn up among the images.
    std::filesystem::create_directory(dir.PathOf("folder.pcx"));
    const std::string root = dir.Path() + "/";
    // Patterns keep their order, and the matches of each are sorted, so a.pcx comes before b.pcx
    // although it was written later. The first pattern does not reach into art/. A pattern without
    // a match stays as typed, as does a name without wildcards.
    const std::vector<std::string> expanded =
        ExpandWildcards({root + "*.pcx", root + "none*.pcx", root + "art/*", "plain.pcx"}, false);
    EXPECT_EQ(Joined(expanded), root + "a.pcx " + root + "b.pcx " + root + "none*.pcx " + root + "art/roof.pcx " +
                                    "plain.pcx");
}

// Images for conflict checks: only their names count.
std::vector<CPcxImage> Images(const std::vector<std::string>& names, const std::string& folder = "")
{
    std::vector<CPcxImage> images;
    for (const std::string& name : names) {
        images.emplace_back(name);
        images.back().SetOutputFolder(folder);
    }
    return images;
}

// Returns one line for each conflict, or an empty string if the run may go ahead. With the default
// of two tables, an image a.pcx has the outputs a_0.pcx and a_1.pcx.
std::string Conflicts(const ScratchDir& dir, const std::string& tableFile, const std::vector<std::string>& names,
                      const std::string& folder, bool force, std::uint64_t tables = 2)
{
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        paths.push_back(dir.PathOf(name));
    }
    // An empty folder is passed on as it is, which leaves the outputs beside their images; PathOf
    // would turn it into a path in the scratch folder.
    const std::vector<CPcxImage> images = Images(paths, folder.empty() ? "" : dir.PathOf(folder));
    const OutputFiles outputs = ListOutputs(dir.PathOf(tableFile), images, tables);
    std::vector<std::string> inputs = paths;
    // The option file counts as an input in every case, next to the images.
    inputs.push_back(dir.PathOf("opt.txt"));
    std::string text;
    for (const OutputConflict& conflict : FindOutputConflicts(outputs, images, inputs, force)) {
        // Cuts off the scratch folder and the separator after it, so expected lines can start with
        // a short name. The conflict's text is left alone, which is why the expectations spell
        // paths inside it with PathOf.
        const std::string file = conflict.file.substr(dir.Path().size() + 1);
        text += file + ": " + conflict.text + "\n";
    }
    return text;
}

TEST(OutputFilesTest, TableFileGoesIntoTheOutputFolderUnlessAbsolute)
{
    EXPECT_EQ(NameInFolder("", "recolor.txt"), "recolor.txt");
    EXPECT_EQ(NameInFolder("out", "recolor.txt"), (std::filesystem::path("out") / "recolor.txt").string());
    EXPECT_EQ(NameInFolder("out", "sub/t.txt"), (std::filesystem::path("out") / "sub/t.txt").string());
    const std::string absolute = (std::filesystem::temp_directory_path() / "t.txt").string();
    EXPECT_EQ(NameInFolder("out", absolute), absolute);
}

// An output folder is joined to an image's name with the system's separator.
#ifdef _WIN32
const std::string kInFolder = "\\";
#else
const std::string kInFolder = "/";
#endif

TEST(OutputFilesTest, ConflictsStopARunBeforeItWrites)
{
    ScratchDir dir;
    for (const char* name :
         {"opt.txt", "a.pcx", "b.pcx", "b_0.pcx", "one/x.pcx", "two/x.pcx", "old_1.pcx", "old.pcx"}) {
        dir.Write(name, "x");
    }
    // Serves for both x_0.pcx and x_1.pcx, as each of the two tables makes the same pair of images
    // collide.
    const std::string twice = "is written twice, for " + dir.PathOf("one/x.pcx") + " and for " +
                              dir.PathOf("two/x.pcx") + "; the later would replace the earlier\n";
    // In the first case one image is named in three ways, and writing its outputs again is no
    // conflict. For b.pcx and b_0.pcx, the first table's output of b.pcx is the second image
    // itself. For old.pcx just old_1.pcx exists, so old_0.pcx goes unmentioned. The folder "out"
    // is not created, so the check has to work without it.
    const struct {
        const char* what;
        std::string tableFile;
        std::vector<std::string> images;
        std::string folder;
        bool force;
        std::string conflicts;
    } cases[] = {
        {"none", "recolor.txt", {"a.pcx", "./a.pcx", "one/../a.pcx"}, "", false, ""},
        {"an output that is an input, even with -f", "recolor.txt", {"b.pcx", "b_0.pcx"}, "", true,
         "b_0.pcx: is the input " + dir.PathOf("b_0.pcx") +
             "; tintbrook-run never writes over an input, even with -f\n"},
        {"the option file as the table file", "one/../opt.txt", {}, "", true,
         "one/../opt.txt: is the input " + dir.PathOf("opt.txt") +
             "; tintbrook-run never writes over an input, even with -f\n"},
        {"an existing file without -f", "recolor.txt", {"old.pcx"}, "", false,
         "old_1.pcx: exists; -f (--force) replaces it\n"},
        {"an existing file with -f", "recolor.txt", {"old.pcx"}, "", true, ""},
        {"two images of one name into one folder", "recolor.txt", {"one/x.pcx", "two/x.pcx"}, "out", false,
         "out" + kInFolder + "x_0.pcx: " + twice + "out" + kInFolder + "x_1.pcx: " + twice},
        {"an image output that is the table file", "a_1.pcx", {"a.pcx"}, "", false,
         "a_1.pcx: is written twice, for the table file and for " + dir.PathOf("a.pcx") +
             "; the later would replace the earlier\n"},
    };
    // The cases share one scratch folder and depend on the check leaving it as it was set up.
    for (const auto& c : cases) {
        EXPECT_EQ(Conflicts(dir, c.tableFile, c.images, c.folder, c.force), c.conflicts) << c.what;
    }
}

#ifndef _WIN32
TEST(OutputFilesTest, AnOutputThatLinksToAnInputIsRefused)
{
    ScratchDir dir;
    dir.Write("opt.txt", "x");
    dir.Write("a.pcx", "x");
    // The link's target is relative to the link's own folder, so a_0.pcx leads to a.pcx. The names
    // differ, so comparing names alone would miss that writing through the link changes the input.
    // With one table, a_0.pcx is the image's single output, and force keeps its mere existence
    // from being reported.
    std::filesystem::create_symlink("a.pcx", dir.PathOf("a_0.pcx"));
    EXPECT_EQ(Conflicts(dir, "recolor.txt", {"a.pcx"}, "", true, 1),
              "a_0.pcx: is the input " + dir.PathOf("a.pcx") +
                  "; tintbrook-run never writes over an input, even with -f\n");
}
#endif

TEST(ProgressBarTest, FrameShowsTheShareDone)
{
    // The bar has 30 cells and the share is rounded down: 1 of 4 gives 30 * 1 / 4 = 7 marks. A
    // total of 0 shows a full bar and must not lead to a division by zero.
    EXPECT_EQ(ProgressFrame(0, 4), "[..............................]  0/4 images");
    EXPECT_EQ(ProgressFrame(1, 4), "[#######.......................]  1/4 images");
    EXPECT_EQ(ProgressFrame(4, 4), "[##############################]  4/4 images");
    EXPECT_EQ(ProgressFrame(0, 0), "[##############################]  0/0 images");
}

TEST(ProgressBarTest, ShowsOnlyOnceTheDelayHasPassedAndClearsItsLine)
{
    std::atomic<std::uint64_t> done{3};
    std::ostringstream shown;
    {
        // The inner scope ends the bar before the text is read, so its closing output is included
        // and nothing is still being written.
        CProgressBar bar(shown, done, 3, std::chrono::milliseconds(0));
    }
    const std::string frame = ProgressFrame(3, 3);
    const std::string text = shown.str();
    // The tail compared below is two frame widths and three carriage returns long, 2 * 44 + 3 = 91
    // characters here. With less text the unsigned subtraction would wrap around and substr would
    // throw.
    ASSERT_GE(text.size(), 2 * frame.size() + 3);
    // Just the tail is compared, because the frame may have been drawn more than once. The spaces
    // wipe the frame, and the last carriage return puts the cursor back at the start of the line.
    EXPECT_EQ(text.substr(text.size() - frame.size() - 3 - frame.size()),
              "\r" + frame + "\r" + std::string(frame.size(), ' ') + "\r");

    std::ostringstream hidden;
    {
        // The bar ends long before its hour has passed, so it must write nothing, not even the
        // clearing of a line. Its destructor must not wait for the delay either, or the test would
        // hang.
        CProgressBar bar(hidden, done, 3, std::chrono::hours(1));
    }
    EXPECT_EQ(hidden.str(), "");
}

}  // namespace
