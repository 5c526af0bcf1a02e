// Writes that fail and runs that are stopped, through the built program on
// real file systems: a file-size limit, a full file system, SIGKILL in the
// middle of a job, and outputs that meet through links on one, two and all
// CPUs. What an earlier run wrote survives every failed write byte for
// byte, a name never holds a partial file, and a later run leaves exactly
// the files of a clean run.
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "base/CpuCount.h"
#include "support/ChildProcess.h"
#include "support/ExpectedText.h"
#include "support/PcxFixture.h"
#include "support/PlatformFaults.h"
#include "support/ProgramRunner.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

const char* const kTaskset = "/usr/bin/taskset";
const char* const kTemporaryPrefix = ".tintbrook-";

// Twenty tables that map 1 to `first`, `first` + 1, ...: a table file of
// about 16 KB.
std::string Options(int first, int tables = 20)
{
    std::string to;
    for (int k = 0; k < tables; ++k) {
        to += (k == 0 ? "" : " ") + std::to_string(first + k);
    }
    return "[replace]\nfrom = 1\nto = " + to + "\n";
}

// An image of about `bytes` data bytes: single pixels of value 1 between
// runs of other values, different for each `seed`.
std::string Image(std::size_t bytes, std::uint32_t seed)
{
    Bytes data;
    std::uint32_t state = seed;
    while (data.size() < bytes) {
        state = state * 1103515245u + 12345u;
        data.push_back(0x01);
        data.push_back(static_cast<std::uint8_t>(0xC0 | ((state >> 8) % 64)));
        data.push_back(static_cast<std::uint8_t>(state >> 16));
    }
    return AsText(MakePcxFile(data, PaletteKind::Win));
}

std::vector<std::string> ImageArgs(const std::vector<std::string>& images)
{
    std::vector<std::string> args = {"-c", "opt.txt"};
    for (const std::string& image : images) {
        args.insert(args.end(), {"-a", image});
    }
    return args;
}

void WriteAll(const ScratchDir& dir, const Files& files, const std::string& under = "")
{
    for (const auto& [name, content] : files) {
        dir.Write(under + name, content);
    }
}

/// What a clean run of `inputs` with `args` prints and leaves in its folder.
struct CleanRun {
    std::string output;
    Files files;
};

CleanRun RunClean(const Files& inputs, const std::vector<std::string>& args)
{
    ScratchDir dir;
    WriteAll(dir, inputs);
    const std::string output = RunProgram(dir.Path(), args);
    return {output, dir.Files()};
}

// `text` with every "Tables written successfully." line replaced.
std::string WithTableFileFailed(std::string text, const std::string& tableFile)
{
    const std::string written = "Tables written successfully.\n";
    const std::size_t at = text.find(written);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos
               ? text
               : text.replace(at, written.size(), "Error: Cannot write output file " + tableFile + "!\n");
}

std::string ImageFailures(std::size_t count)
{
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        text += "Error: could write image file.\n";
    }
    return text;
}

// A file-size limit makes each write past it fail: the program says so as
// for any failed write and goes on, the files that fit are written, and
// each file that does not keeps what an earlier run wrote there.
TEST(WriteFailureE2eTest, AFileSizeLimitFailsTheWritesPastItAndKeepsEarlierFiles)
{
    SKIP_ON_WINDOWS("Windows has no file-size limit for a process");
    const struct {
        const char* name;
        std::size_t bigImage;
        std::uint64_t limit;
    } cases[] = {
        {"limit below the table file only", 2000, 8192},
        {"limit below the large image's outputs only", 60000, 32768},
        {"limit below the table file and the large image's outputs", 20000, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Files images = {{"big.pcx", Image(c.bigImage, 1)}, {"small.pcx", Image(30, 2)}};
        const std::vector<std::string> args = ImageArgs({"big.pcx", "small.pcx"});
        Files earlierInputs = images;
        earlierInputs["opt.txt"] = Options(30);
        Files inputs = images;
        inputs["opt.txt"] = Options(2);
        const CleanRun earlier = RunClean(earlierInputs, args);
        const CleanRun clean = RunClean(inputs, args);

        ScratchDir dir;
        WriteAll(dir, earlier.files);
        WriteAll(dir, inputs);
        ChildOptions limited;
        limited.fileSize = c.limit;
        const CommandResult run = RunTargetProgram(TINTBROOK_EXE, dir.Path(), args, limited);

        EXPECT_EQ(run.status, 0) << "the program must end normally, not by SIGXFSZ";
        Files expected;
        std::string expectedOutput = clean.output;
        std::size_t failedImages = 0;
        for (const auto& [name, content] : clean.files) {
            const bool fits = content.size() <= c.limit || inputs.count(name) != 0;
            expected[name] = fits ? content : earlier.files.at(name);
            if (!fits && name == "recolor.txt") {
                expectedOutput = WithTableFileFailed(expectedOutput, "recolor.txt");
            } else if (!fits) {
                ++failedImages;
            }
        }
        EXPECT_NE(expected, clean.files) << "the case must make some write fail";
        EXPECT_EQ(run.output, expectedOutput + ImageFailures(failedImages));
        EXPECT_TRUE(dir.Files() == expected) << "the files differ";
    }
}

#ifndef _WIN32

// A user who may write the files of a folder but make no new file there
// still has them replaced, in place as before; a read-only output is
// refused and kept. Only root can run the program as another user.
TEST(WriteFailureE2eTest, PermissionsOfOtherUsersDecideAsTheyDidBefore)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run the program as another user";
    }
    constexpr unsigned kNobody = 65534;
    const struct {
        const char* name;
        fs::perms folder;
        std::string readOnly;
    } cases[] = {
        {"a folder that takes no new file", fs::perms(0555), ""},
        {"a read-only output in a writable folder", fs::perms(0777), "big_2.pcx"},
    };
    const Files images = {{"big.pcx", Image(20000, 1)}, {"small.pcx", Image(30, 2)}};
    const std::vector<std::string> args = ImageArgs({"big.pcx", "small.pcx"});
    Files earlierInputs = images;
    earlierInputs["opt.txt"] = Options(30, 4);
    Files inputs = images;
    inputs["opt.txt"] = Options(2, 4);
    const CleanRun earlier = RunClean(earlierInputs, args);
    const CleanRun clean = RunClean(inputs, args);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteAll(dir, earlier.files);
        WriteAll(dir, inputs);
        for (const auto& [name, content] : earlier.files) {
            fs::permissions(dir.PathOf(name), name == c.readOnly ? fs::perms(0444) : fs::perms(0666));
        }
        fs::permissions(dir.Path(), c.folder);
        ChildOptions asNobody;
        asNobody.user = kNobody;
        const CommandResult run = RunTargetProgram(TINTBROOK_EXE, dir.Path(), args, asNobody);

        EXPECT_EQ(run.output, clean.output + ImageFailures(c.readOnly.empty() ? 0 : 1));
        Files expected = clean.files;
        if (!c.readOnly.empty()) {
            expected[c.readOnly] = earlier.files.at(c.readOnly);
        }
        EXPECT_TRUE(dir.Files() == expected) << "the files differ";
    }
}

/// A small tmpfs mounted in a scratch folder for its lifetime.
class CSmallFileSystem {
public:
    explicit CSmallFileSystem(const ScratchDir& dir) : m_path(dir.PathOf("fs"))
    {
        fs::create_directory(m_path);
        if (::mount("tintbrook-test", m_path.c_str(), "tmpfs", 0, "size=2m") == 0) {
            m_mounted = true;
        } else {
            m_error = std::strerror(errno);
        }
    }
    ~CSmallFileSystem()
    {
        if (m_mounted) {
            ::umount2(m_path.c_str(), MNT_DETACH);
        }
    }
    CSmallFileSystem(const CSmallFileSystem&) = delete;
    CSmallFileSystem& operator=(const CSmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

    /// Fills every free byte with the file "filler".
    void Fill() const
    {
        std::ofstream filler(m_path + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }

private:
    std::string m_path;
    bool m_mounted = false;
    std::string m_error;
};

// On a full file system every write fails; what an earlier run wrote stays
// byte for byte, and no temporary file is left behind. With room again, a
// run writes what a clean run writes.
TEST(WriteFailureE2eTest, AFullFileSystemKeepsTheEarlierRunsFiles)
{
    ScratchDir dir;
    const CSmallFileSystem small(dir);
    if (!small.Mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs (" << small.Error() << "); the test needs root in a system that allows it";
    }
    const Files images = {{"big.pcx", Image(20000, 1)}, {"small.pcx", Image(30, 2)}};
    const std::vector<std::string> args = ImageArgs({"big.pcx", "small.pcx"});
    Files earlierInputs = images;
    earlierInputs["opt.txt"] = Options(30);
    Files inputs = images;
    inputs["opt.txt"] = Options(2);
    const CleanRun earlier = RunClean(earlierInputs, args);
    const CleanRun clean = RunClean(inputs, args);
    WriteAll(dir, earlier.files, "fs/");
    WriteAll(dir, inputs, "fs/");
    small.Fill();
    const std::string filler = dir.Read("fs/filler");

    const std::string output = RunProgram(small.Path(), args);

    EXPECT_EQ(output, WithTableFileFailed(clean.output, "recolor.txt") + ImageFailures(2 * 20));
    Files expected;
    for (const auto& [name, content] : earlier.files) {
        expected["fs/" + name] = inputs.count(name) != 0 ? inputs.at(name) : content;
    }
    expected["fs/filler"] = filler;
    EXPECT_TRUE(dir.Files() == expected) << "the files differ";

    fs::remove(small.Path() + "/filler");
    EXPECT_EQ(RunProgram(small.Path(), args), clean.output);
    expected.clear();
    for (const auto& [name, content] : clean.files) {
        expected["fs/" + name] = content;
    }
    EXPECT_TRUE(dir.Files() == expected) << "the files after the run with room differ";
}

// The moments of a job at which it is stopped: when so many of its
// outputs are in place.
struct StopMoment {
    const char* name;
    std::size_t outputsInPlace;
};

bool MomentReached(const std::string& folder, const StopMoment& moment, const Files& inputs, const Files& clean)
{
    std::size_t inPlace = 0;
    std::error_code error;
    for (fs::directory_iterator entries(folder, error), end; !error && entries != end; entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        inPlace += clean.count(name) != 0 && inputs.count(name) == 0 ? 1 : 0;
    }
    return inPlace >= moment.outputsInPlace;
}

// A job stopped by SIGKILL leaves every file under its final name whole
// (each is the clean run's, or the one that was there before), and the
// next run leaves exactly the files of a clean run: no temporary file.
TEST(WriteFailureE2eTest, AKilledRunLeavesOnlyWholeFilesAndTheNextRunCleansUp)
{
    Files inputs = {{"opt.txt", Options(2, 12)}};
    std::vector<std::string> images;
    for (std::uint32_t i = 0; i < 4; ++i) {
        images.push_back("img" + std::to_string(i) + ".pcx");
        inputs[images.back()] = Image(std::size_t{1} << 20, i + 1);
    }
    // An output from before, which a stop must leave whole, old or new.
    inputs["img2_5.pcx"] = "an output of an earlier job";
    const std::vector<std::string> args = ImageArgs(images);
    const CleanRun clean = RunClean(inputs, args);
    const StopMoment moments[] = {
        {"the first output is in place", 1}, {"a few outputs are in place", 4}, {"most outputs are in place", 40}};
    const bool hasTaskset = fs::exists(kTaskset);
    for (const StopMoment& moment : moments) {
        for (const bool oneCpu : {false, true}) {
            if (oneCpu && !hasTaskset) {
                continue;
            }
            SCOPED_TRACE(std::string(moment.name) + (oneCpu ? ", one CPU" : ", all CPUs"));
            ScratchDir dir;
            WriteAll(dir, inputs);
            std::vector<std::string> words = TargetCommand(TINTBROOK_EXE);
            words.insert(words.end(), args.begin(), args.end());
            if (oneCpu) {
                words.insert(words.begin(), {kTaskset, "-c", "0"});
            }
            {
                CRunningChild child(dir.Path(), words);
                while (!child.HasEnded() && !MomentReached(dir.Path(), moment, inputs, clean.files)) {
                }
                child.Kill();
            }
            for (const auto& [name, content] : dir.Files()) {
                if (name.rfind(kTemporaryPrefix, 0) == 0) {
                    continue;
                }
                const bool asBefore = inputs.count(name) != 0 && content == inputs.at(name);
                const bool asClean = clean.files.count(name) != 0 && content == clean.files.at(name);
                EXPECT_TRUE(asBefore || asClean) << name << " is not whole: " << content.size() << " bytes";
            }
            EXPECT_EQ(RunProgram(dir.Path(), args), clean.output);
            EXPECT_TRUE(dir.Files() == clean.files) << "the files after the next run differ from a clean run's";
        }
    }
}

#endif

#ifdef _WIN32

// A viewer that holds an output open, sharing reading and writing but not
// deletion, lets the new file be written but not renamed over it: every
// write of that file fails at its end, the held file keeps its bytes and
// no temporary file is left. The other outputs are written.
TEST(WriteFailureE2eTest, AnOutputThatCannotBeReplacedKeepsItsBytes)
{
    const Files images = {{"big.pcx", Image(20000, 1)}, {"small.pcx", Image(30, 2)}};
    const std::vector<std::string> args = ImageArgs({"big.pcx", "small.pcx"});
    Files earlierInputs = images;
    earlierInputs["opt.txt"] = Options(30, 4);
    Files inputs = images;
    inputs["opt.txt"] = Options(2, 4);
    const CleanRun earlier = RunClean(earlierInputs, args);
    const CleanRun clean = RunClean(inputs, args);
    for (const std::string held : {"big_2.pcx", "recolor.txt"}) {
        SCOPED_TRACE(held);
        ScratchDir dir;
        WriteAll(dir, earlier.files);
        WriteAll(dir, inputs);
        const HANDLE holder = ::CreateFileA(dir.PathOf(held).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        const std::string output = RunProgram(dir.Path(), args);
        ::CloseHandle(holder);

        const bool tables = held == "recolor.txt";
        EXPECT_EQ(output, tables ? WithTableFileFailed(clean.output, held) : clean.output + ImageFailures(1));
        Files expected = clean.files;
        expected[held] = earlier.files.at(held);
        EXPECT_TRUE(dir.Files() == expected) << "the files differ";
    }
}

// A device name is no file to replace: the table file goes to NUL as it is.
TEST(WriteFailureE2eTest, ADeviceNameIsWrittenThrough)
{
    const std::string options = "[generic]\noutput = NUL\n" + Options(2, 1);
    CheckE2eCase({"table file NUL", {{"opt.txt", options}}, {"-c", "opt.txt"},
                  ParsedQuietly(options) + "Creating 1 table(s).\n" + TablesWritten(0), {}});
}

#endif

/// A job whose outputs meet: images, and links made before the run.
struct MeetingCase {
    const char* name;
    std::vector<std::string> images;
    std::map<std::string, std::string> links;  ///< link name to its target
};

// Outputs that meet are written in the order of the single-threaded run on
// any number of CPUs: the last pair to write a file in that order wins, and
// no mix of two pairs is ever left in it.
TEST(WriteFailureE2eTest, OutputsThatMeetAreWrittenInTheOneCpuOrderOnEveryCpuCount)
{
    SKIP_ON_WINDOWS("symbolic links need a privilege on Windows, and taskset is a Linux program");
    if (!fs::exists(kTaskset)) {
        GTEST_SKIP() << kTaskset << " is missing (Debian package util-linux)";
    }
    const MeetingCase cases[] = {
        {"a link to the other image's output of the same table", {"a.pcx", "b.pcx"}, {{"a_3.pcx", "b_3.pcx"}}},
        {"a link to another table's output through another path",
         {"a.pcx", "b.pcx"},
         {{"a_3.pcx", "sub/../b_5.pcx"}}},
        {"a link to another output of the same image", {"a.pcx", "b.pcx"}, {{"a_1.pcx", "a_4.pcx"}}},
        {"two links to one file", {"a.pcx", "b.pcx"}, {{"a_2.pcx", "x.pcx"}, {"b_2.pcx", "sub/../x.pcx"}}},
        {"one image through folder names that differ", {"a.pcx", "b.pcx", "sub/../a.pcx", "./b.pcx"}, {}},
    };
    const Files inputs = {
        {"opt.txt", Options(2, 6)}, {"a.pcx", Image(200000, 1)}, {"b.pcx", Image(200000, 2)}, {"sub/keep", ""}};
    std::vector<std::vector<std::string>> cpuSets = {{"-c", "0,1"}, {}};
    if (UsableCpuCount() < 2) {
        cpuSets.erase(cpuSets.begin());
    }
    for (const MeetingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](const std::vector<std::string>& cpus) {
            ScratchDir dir;
            WriteAll(dir, inputs);
            for (const auto& [link, target] : c.links) {
                fs::create_symlink(target, dir.PathOf(link));
            }
            std::vector<std::string> words = ImageArgs(c.images);
            CommandResult result;
            if (cpus.empty()) {
                result = RunTargetProgram(TINTBROOK_EXE, dir.Path(), words);
            } else {
                const std::vector<std::string> program = TargetCommand(TINTBROOK_EXE);
                words.insert(words.begin(), program.begin(), program.end());
                words.insert(words.begin(), cpus.begin(), cpus.end());
                result = RunExecutable(kTaskset, dir.Path(), words);
            }
            for (const auto& [link, target] : c.links) {
                EXPECT_EQ(fs::read_symlink(dir.PathOf(link)), fs::path(target)) << link << " is no longer the link";
            }
            return CleanRun{result.output, dir.Files()};
        };
        const CleanRun one = run({"-c", "0"});
        if (c.links.count("a_3.pcx") != 0 && c.links.at("a_3.pcx") == "b_3.pcx") {
            const CleanRun unlinked = RunClean(inputs, ImageArgs(c.images));
            EXPECT_EQ(one.files.at("b_3.pcx"), unlinked.files.at("b_3.pcx")) << "b, named last, must win";
        }
        for (const std::vector<std::string>& cpus : cpuSets) {
            for (int repeat = 0; repeat < 5; ++repeat) {
                const CleanRun many = run(cpus);
                const std::string where = (cpus.empty() ? "all CPUs" : "CPUs " + cpus[1]) + ", run " +
                                          std::to_string(repeat);
                EXPECT_EQ(many.output, one.output) << where;
                EXPECT_TRUE(many.files == one.files) << where << ": the files differ";
            }
        }
    }
}

}  // namespace
