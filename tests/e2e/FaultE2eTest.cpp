// Faults of the machine rather than of the input, through the built program:
// a full device, names that are folders, a missing folder, an output image
// name that leads to a device, and on Windows files that another program
// holds open. Each gives one clear "Error: " line, leaves no partial file,
// and the run goes on or ends as the failure rules say.
#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ExpectedText.h"
#include "support/PcxFixture.h"
#include "support/PlatformFaults.h"
#include "support/ProgramRunner.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

// Two tables: 1 becomes 2 in table 0 and 3 in table 1.
const std::string kTwoTables = "[replace]\nfrom = 1\nto = 2 3\n";

const std::string kTableFile = "// from : 1 \r\n// to :   2 \r\n" + RecordLine({{1, 2}}) + "\r\n\r\n" +
                               "// from : 1 \r\n// to :   3 \r\n" + RecordLine({{1, 3}}) + "\r\n\r\n";

// A small image of the Windows palette whose pixels of value 1 are `one`.
std::string Image(std::uint8_t one)
{
    return AsText(MakePcxFile({one, 0x05, 0xC2, one}, PaletteKind::Win));
}

std::string WithOutput(const std::string& output)
{
    return "[generic]\noutput = " + output + "\n" + kTwoTables;
}

TEST(FaultE2eTest, FailuresOfFilesAndFolders)
{
    const std::string image = Image(0x01);
    const E2eCase cases[] = {
        {"missing folder in the table file's path: no tables, so no images",
         {{"opt.txt", WithOutput("missing/tables.txt")}, {"a.pcx", image}},
         {"-c", "opt.txt", "-a", "a.pcx"},
         ParsedQuietly(WithOutput("missing/tables.txt")) +
             "Error: Cannot open output file missing/tables.txt!\nCreating 0 images.\n",
         {}},
        {"table file name is a folder",
         {{"opt.txt", WithOutput("tables")}, {"tables/keep", "kept"}},
         {"-c", "opt.txt"},
         ParsedQuietly(WithOutput("tables")) + "Error: Cannot open output file tables!\nCreating 0 images.\n",
         {}},
        {"option file is a folder: the run ends, images are still loaded",
         {{"opt.txt/keep", "kept"}},
         {"-c", "opt.txt", "-a", "missing.pcx"},
         "Error: File opt.txt not found.\nError: file missing.pcx could not be opened.\n",
         {}},
        {"image name is a folder: the run ends before anything is written",
         {{"opt.txt", kTwoTables}, {"a.pcx/keep", "kept"}, {"b.pcx", image}},
         {"-c", "opt.txt", "-a", "a.pcx", "-a", "b.pcx"},
         ParsedQuietly(kTwoTables) + "Error: file a.pcx could not be opened.\n",
         {}},
        {"output image name is a folder: that pair fails, the next is written",
         {{"opt.txt", kTwoTables}, {"a.pcx", image}, {"a_0.pcx/keep", "kept"}},
         {"-c", "opt.txt", "-a", "a.pcx"},
         ParsedQuietly(kTwoTables) + "Creating 2 table(s).\n" + TablesWritten(2) + "Error: could write image file.\n",
         {{"recolor.txt", kTableFile}, {"a_1.pcx", Image(0x03)}}},
    };
    for (const E2eCase& c : cases) {
        CheckE2eCase(c);
    }
}

TEST(FaultE2eTest, TableFileOnAFullDeviceIsReportedAndTheImagesAreStillWritten)
{
    SKIP_ON_WINDOWS(kNoFullDevice);
    CheckE2eCase({"table file on a full device",
                  {{"opt.txt", WithOutput("/dev/full")}, {"a.pcx", Image(0x01)}},
                  {"-c", "opt.txt", "-a", "a.pcx"},
                  ParsedQuietly(WithOutput("/dev/full")) +
                      "Creating 2 table(s).\nError: Cannot write output file /dev/full!\nCreating 2 images.\n",
                  {{"a_0.pcx", Image(0x02)}, {"a_1.pcx", Image(0x03)}}});
}

// The link is the user's: the failed write must neither remove it nor put a
// file in its place.
TEST(FaultE2eTest, OutputImageLinkedToFullDevice)
{
    SKIP_ON_WINDOWS("symbolic links need a privilege on Windows, and Windows has no full device to link to");
    ScratchDir dir;
    dir.Write("opt.txt", kTwoTables);
    dir.Write("a.pcx", Image(0x01));
    fs::create_symlink("/dev/full", dir.PathOf("a_0.pcx"));

    const std::string output = RunProgram(dir.Path(), {"-c", "opt.txt", "-a", "a.pcx"});

    EXPECT_EQ(output, kBannerLine + ParsedQuietly(kTwoTables) + "Creating 2 table(s).\n" + TablesWritten(2) +
                          "Error: could write image file.\n");
    EXPECT_TRUE(fs::is_symlink(dir.PathOf("a_0.pcx")));
    EXPECT_EQ(fs::read_symlink(dir.PathOf("a_0.pcx")), fs::path("/dev/full"));
    const std::map<std::string, std::string> expected = {
        {"opt.txt", kTwoTables}, {"a.pcx", Image(0x01)}, {"recolor.txt", kTableFile}, {"a_1.pcx", Image(0x03)}};
    EXPECT_EQ(dir.Files(), expected);
}

#ifdef _WIN32
// Windows refuses every other open of a file that a program holds open
// without sharing, as editors and image viewers do. That stands in for the
// unreadable and unwritable files of the other cases: the same "Error: "
// lines, and the held file is left exactly as it was.

/// Holds a file open with no sharing for its lifetime.
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : m_handle(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr))
    {
        EXPECT_NE(m_handle, INVALID_HANDLE_VALUE) << "cannot hold " << path;
    }
    ~HeldFile() { ::CloseHandle(m_handle); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    HANDLE m_handle;
};

TEST(FaultE2eTest, FilesHeldOpenByAnotherProgram)
{
    const std::string image = Image(0x01);
    const std::vector<std::string> args = {"-c", "opt.txt", "-a", "a.pcx"};
    const struct {
        const char* held;
        E2eCase c;
    } cases[] = {
        {"opt.txt",
         {"option file held: the run ends", {{"opt.txt", kTwoTables}, {"a.pcx", image}}, args,
          "Error: File opt.txt not found.\n", {}}},
        {"a.pcx",
         {"image held: the run ends before anything is written", {{"opt.txt", kTwoTables}, {"a.pcx", image}}, args,
          ParsedQuietly(kTwoTables) + "Error: file a.pcx could not be opened.\n", {}}},
        {"recolor.txt",
         {"table file held: no tables, so no images",
          {{"opt.txt", kTwoTables}, {"a.pcx", image}, {"recolor.txt", "old tables"}}, args,
          ParsedQuietly(kTwoTables) + "Error: Cannot open output file recolor.txt!\nCreating 0 images.\n", {}}},
        {"a_0.pcx",
         {"output image held: that pair fails and the file is kept, the next is written",
          {{"opt.txt", kTwoTables}, {"a.pcx", image}, {"a_0.pcx", "viewed"}}, args,
          ParsedQuietly(kTwoTables) + "Creating 2 table(s).\n" + TablesWritten(2) + "Error: could write image file.\n",
          {{"recolor.txt", kTableFile}, {"a_1.pcx", Image(0x03)}}}},
    };
    for (const auto& [held, c] : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        for (const auto& [name, content] : c.inputs) {
            dir.Write(name, content);
        }
        std::string output;
        {
            const HeldFile holder(dir.PathOf(held));
            output = RunProgram(dir.Path(), c.args);
        }
        EXPECT_EQ(output, kBannerLine + c.expectedOutput);
        CheckFolderAfterRun(dir, c);
    }
}

#endif

}  // namespace
