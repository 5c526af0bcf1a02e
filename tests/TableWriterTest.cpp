// The table writer on its own: the comment lines and record line of a table,
// and the tables it keeps for the image step.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "app/RemapOutput.h"
#include "options/ReplaceOption.h"
#include "support/ConsoleCapture.h"
#include "support/ExpectedText.h"
#include "tables/TableWriter.h"

namespace {

// A job with one loaded image, whose output stage keeps its tables.
class JobWithImage : public CRemapJob {
public:
    JobWithImage() { m_images.emplace_back("a.pcx"); }
};

// The output stage of an option file read from text.
CRemapOutput OutputOf(const std::string& options, bool withImage = false)
{
    std::unique_ptr<CRemapJob> job = withImage ? std::make_unique<JobWithImage>() : std::make_unique<CRemapJob>();
    job->ReadOptionLines(options);
    return CRemapOutput(std::move(*job));
}

void WriteAllTables(CRemapOutput& output, std::ostream& stream)
{
    for (const auto& option : output.Options()) {
        WriteReplaceTables(stream, dynamic_cast<const CReplaceOption&>(*option), output);
    }
}

TEST(TableWriterTest, HeadingNumbersAreUppercaseHex)
{
    ConsoleCapture console;
    std::string to = "to =";
    for (int i = 0; i < 17; ++i) {
        to += " " + std::to_string(i + 10);
    }
    CRemapOutput output = OutputOf("[replace]\nname = many\nfrom = 1\n" + to + "\n");
    const CReplaceOption& option = *output.FindReplaceOption("many");
    static const struct {
        std::uint32_t k;
        const char* heading;
    } cases[] = {{0, "// Replace: many(0)\r\n"}, {9, "// Replace: many(9)\r\n"},
                 {10, "// Replace: many(A)\r\n"}, {16, "// Replace: many(10)\r\n"}};
    for (const auto& c : cases) {
        std::ostringstream stream;
        WriteTableComment(output, c.k, 17, stream, option);
        EXPECT_EQ(stream.str().substr(0, stream.str().find('\n') + 1), c.heading) << c.k;
        // The last line has no line end: the caller writes it.
        EXPECT_EQ(stream.str().back(), ' ') << c.k;
    }
}

TEST(TableWriterTest, KeepsEveryTableInBuildOrder)
{
    ConsoleCapture console;
    const std::string options = "[replace]\nfrom = 1\nto = 2 3\n[replace]\nfrom = 5 5\nto = 1 2 3 4 6 7\npalette = dos\n";
    CRemapOutput output = OutputOf(options, true);
    std::ostringstream stream;
    WriteAllTables(output, stream);
    const std::vector<CRemapTable>& tables = output.Tables();
    ASSERT_EQ(tables.size(), 5u);
    static const struct {
        std::size_t table;
        int index, entry;
        PaletteKind kind;
    } cases[] = {
        {0, 1, 2, PaletteKind::Win}, {1, 1, 3, PaletteKind::Win}, {2, 5, 2, PaletteKind::Dos},
        {3, 5, 4, PaletteKind::Dos}, {4, 5, 7, PaletteKind::Dos}, {4, 1, 1, PaletteKind::Dos},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tables[c.table].m_entries[c.index], c.entry) << "table " << c.table;
        EXPECT_EQ(tables[c.table].m_paletteKind, c.kind) << "table " << c.table;
    }
    EXPECT_EQ(console.Text(), Dots(8) + "\nCreating 2 table(s).\nCreating 3 table(s).\n");

    // Without an image there is no image step to keep them for; the table
    // file is the same.
    CRemapOutput withoutImages = OutputOf(options);
    std::ostringstream sameStream;
    WriteAllTables(withoutImages, sameStream);
    EXPECT_TRUE(withoutImages.Tables().empty());
    EXPECT_EQ(sameStream.str(), stream.str());
}

TEST(TableWriterTest, RecordLineIs780CharactersBeforeItsLineEnd)
{
    ConsoleCapture console;
    CRemapOutput output = OutputOf("[replace]\nfrom = 0 255\nto = 255 0\n");
    std::ostringstream stream;
    WriteReplaceTables(stream, dynamic_cast<const CReplaceOption&>(*output.Options().front()), output);
    const std::string text = stream.str();
    const std::size_t start = text.find("-1 * 257 00 ");
    const std::size_t end = text.find("\r\n", start);
    EXPECT_EQ(end - start, 780u);
    EXPECT_EQ(text.substr(start, end - start), RecordLine({{0, 255}, {255, 0}}));
    EXPECT_EQ(text.substr(end), "\r\n\r\n");
}

}  // namespace
