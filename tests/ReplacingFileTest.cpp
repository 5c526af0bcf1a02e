// The replacing output file: the name keeps its old file until Commit,
// a file that is given up or fails leaves no temporary file, a leftover of
// a stopped run is taken over, links and devices are written through, and
// each failure names its file and the system's reason.
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "base/ReplacingFile.h"
#include "base/ReplacingFileStream.h"
#include "support/PlatformFaults.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<WriteFailure> g_reported;

void Record(const WriteFailure& failure)
{
    g_reported.push_back(failure);
}

/// Collects the failures reported while it lives.
class ReportedFailures {
public:
    ReportedFailures()
    {
        g_reported.clear();
        SetWriteFailureReporter(&Record);
    }
    ~ReportedFailures() { SetWriteFailureReporter(nullptr); }
    const std::vector<WriteFailure>& List() const { return g_reported; }
};

TEST(ReplacingFileTest, TemporaryNamesAreHiddenBesideTheirOutput)
{
    const struct {
        std::string name;
        std::string temporary;
    } cases[] = {
        {"a_0.pcx", ".tintbrook-a_0.pcx.tmp"},
        {"gfx/truck_2.pcx", "gfx/.tintbrook-truck_2.pcx.tmp"},
        {"/abs/dir/recolor.txt", "/abs/dir/.tintbrook-recolor.txt.tmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TemporaryNameFor(c.name), c.temporary) << c.name;
    }
    // A name too long to take the prefix is replaced by its hash.
    const std::string temporary = TemporaryNameFor("dir/" + std::string(201, 'n'));
    EXPECT_EQ(temporary.size(), std::string("dir/.tintbrook-.tmp").size() + 16) << temporary;
    EXPECT_EQ(temporary.rfind("dir/.tintbrook-", 0), 0u) << temporary;
}

// Until Commit the name holds its old file, or nothing, and the bytes lie
// elsewhere (for an old file, in the temporary file); after it, the name
// holds them and nothing else is left. Given up, the file leaves the name
// as it was and no temporary file.
TEST(ReplacingFileTest, TheNameHoldsTheOldFileUntilCommit)
{
    for (const bool existed : {true, false}) {
        for (const bool commits : {true, false}) {
            SCOPED_TRACE(std::string(existed ? "old file, " : "free name, ") + (commits ? "committed" : "given up"));
            ScratchDir dir;
            if (existed) {
                dir.Write("out.bin", "old");
            }
            {
                CReplacingFile file(dir.PathOf("out.bin"));
                ASSERT_TRUE(file.IsOpen());
                EXPECT_TRUE(file.Write("ne", 2));
                EXPECT_TRUE(file.Write("w", 1));
                EXPECT_EQ(fs::exists(dir.PathOf("out.bin")), existed);
                EXPECT_EQ(dir.Read("out.bin"), existed ? "old" : "");
                if (existed) {
                    EXPECT_EQ(dir.Read(".tintbrook-out.bin.tmp"), "new");
                }
                if (commits) {
                    EXPECT_TRUE(file.Commit());
                    EXPECT_FALSE(file.Failure());
                }
            }
            std::map<std::string, std::string> expected;
            if (commits || existed) {
                expected["out.bin"] = commits ? "new" : "old";
            }
            EXPECT_EQ(dir.Files(), expected);
        }
    }
}

TEST(ReplacingFileTest, ALeftoverTemporaryFileIsTakenOver)
{
    ScratchDir dir;
    dir.Write(".tintbrook-out.bin.tmp", "left by a stopped run, longer than the file");
    CReplacingFile file(dir.PathOf("out.bin"));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.Write("new", 3));
    EXPECT_TRUE(file.Commit());
    const std::map<std::string, std::string> expected = {{"out.bin", "new"}};
    EXPECT_EQ(dir.Files(), expected);
}

TEST(ReplacingFileTest, AFailureNamesTheFileAndTheReason)
{
    ScratchDir dir;
    const ReportedFailures reported;
    const std::string name = dir.PathOf("missing/out.bin");
    CReplacingFile file(name);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Commit());
    ASSERT_TRUE(file.Failure());
    EXPECT_EQ(file.Failure()->name, name);
#ifdef _WIN32
    EXPECT_FALSE(file.Failure()->reason.empty());
#else
    EXPECT_EQ(file.Failure()->reason, std::generic_category().message(ENOENT));
#endif
    ASSERT_EQ(reported.List().size(), 1u) << "each failure is reported once";
    EXPECT_EQ(reported.List()[0].name, name);
    EXPECT_EQ(reported.List()[0].reason, file.Failure()->reason);
}

// The stream's buffer is handed on whole, also for texts longer than it.
TEST(ReplacingFileTest, TheStreamWritesEveryByteOnCommit)
{
    ScratchDir dir;
    dir.Write("tables.txt", "old");
    std::string text;
    for (int line = 0; text.size() < 300000; ++line) {
        text += "line " + std::to_string(line) + "\r\n";
    }
    CReplacingFileStream file(dir.PathOf("tables.txt"));
    ASSERT_TRUE(file.IsOpen());
    file.Stream() << text.substr(0, 1000);
    file.Stream().write(text.data() + 1000, static_cast<std::streamsize>(text.size() - 1000));
    EXPECT_EQ(dir.Read("tables.txt"), "old");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(dir.Read("tables.txt"), text);
    EXPECT_EQ(dir.Files().size(), 1u);
}

#ifndef _WIN32

// A link stays a link and its file takes the bytes; a device takes them as
// it is; the write error of a device is named with its reason.
TEST(ReplacingFileTest, LinksAndDevicesAreWrittenThrough)
{
    ScratchDir dir;
    dir.Write("target.bin", "old");
    fs::create_symlink("target.bin", dir.PathOf("link.bin"));
    {
        CReplacingFile file(dir.PathOf("link.bin"));
        EXPECT_TRUE(file.Write("new", 3));
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_TRUE(fs::is_symlink(dir.PathOf("link.bin")));
    EXPECT_EQ(dir.Read("target.bin"), "new");

    const ReportedFailures reported;
    CReplacingFileStream full("/dev/full");
    ASSERT_TRUE(full.IsOpen());
    full.Stream() << "bytes";
    EXPECT_FALSE(full.Commit());
    ASSERT_TRUE(full.Failure());
    EXPECT_EQ(full.Failure()->reason, std::generic_category().message(ENOSPC));
    EXPECT_EQ(reported.List().size(), 1u);
}

// A leftover that is a link must not lead the write elsewhere; the new
// file keeps the permissions of the one it replaces.
TEST(ReplacingFileTest, ALeftoverLinkIsRemovedAndPermissionsAreKept)
{
    ScratchDir dir;
    dir.Write("victim.bin", "untouched");
    dir.Write("out.bin", "old");
    fs::permissions(dir.PathOf("out.bin"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("victim.bin", dir.PathOf(".tintbrook-out.bin.tmp"));
    CReplacingFile file(dir.PathOf("out.bin"));
    EXPECT_TRUE(file.Write("new", 3));
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(dir.Read("victim.bin"), "untouched");
    EXPECT_EQ(dir.Read("out.bin"), "new");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.PathOf(".tintbrook-out.bin.tmp"))));
    EXPECT_EQ(fs::status(dir.PathOf("out.bin")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

#endif

}  // namespace
