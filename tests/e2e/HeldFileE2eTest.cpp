// Windows only: files that another program holds open without sharing, as
// editors and image viewers do. Windows then refuses every other open of
// the file, which stands in for the unreadable and unwritable files of the
// Linux fault tests. Each gives the same "Error: " line as there, and the
// held file is left exactly as it was.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ExpectedText.h"
#include "support/PcxFixture.h"
#include "support/ProgramRunner.h"
#include "support/ScratchDir.h"

namespace {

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

const std::string kTwoTables = "[replace]\nfrom = 1\nto = 2 3\n";
const std::string kTableFile = "// from : 1 \r\n// to :   2 \r\n" + RecordLine({{1, 2}}) + "\r\n\r\n" +
                               "// from : 1 \r\n// to :   3 \r\n" + RecordLine({{1, 3}}) + "\r\n\r\n";

std::string Image(std::uint8_t one)
{
    return AsText(MakePcxFile({one, 0x05, 0xC2, one}, PaletteKind::Win));
}

TEST(HeldFileE2eTest, AHeldFileFailsLikeAnUnreadableOrUnwritableOne)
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

}  // namespace
