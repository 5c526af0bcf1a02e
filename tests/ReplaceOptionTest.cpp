// The replace option: how its lists expand into index texts and display
// names, and how it counts its tables.

#include <gtest/gtest.h>

#include "app/RemapJob.h"
#include "options/ReplaceOption.h"
#include "support/ConsoleCapture.h"

namespace {

using Texts = std::vector<std::string>;

// Reads `text` as an option file and returns its first replace option named R.
const CReplaceOption* ReadReplace(CRemapJob& job, const std::string& text)
{
    // The job belongs to the caller because the option found in it is read after this function
    // returns. The pointer can be null, so the caller asserts on it before reading through it.
    job.ReadOptionLines(text);
    return job.FindReplaceOption("R");
}

TEST(ReplaceOptionTest, CompletesIntoIndexTextsAndDisplayNames)
{
    static const struct {
        const char* name;
        std::string options;
        // Index texts are two-digit lower-case hex, while names keep the spelling of the option
        // file: 200 gives "c8" (12 * 16 + 8) beside the name "200".
        Texts from, fromNames, to, toNames;
        // The number of indices in `to` divided by the number in `from`: 4 / 2 = 2 in the first
        // case. The red case has 6 / 3 = 2, so a colour counts with its three indices and not as
        // one name.
        std::uint32_t tables;
    } cases[] = {
        {"numbers", "[replace]\nname = R\nfrom = 1 2\nto = 3 4 5 6\n",
         {"01", "02"}, {"1", "2"}, {"03", "04", "05", "06"}, {"3", "4", "5", "6"}, 2},
        {"hex numbers keep their spelling as names", "[replace]\nname = R\nfrom = 0x1F\nto = 200\n",
         {"1f"}, {"0x1F"}, {"c8"}, {"200"}, 1},
        {"lines accumulate", "[replace]\nname = R\nfrom = 1\nfrom = 2\nTo = 3 4\n",
         {"01", "02"}, {"1", "2"}, {"03", "04"}, {"3", "4"}, 1},
        {"a colour is one name for all its indices",
         "[color]\nname = red\nindex = 10 11 12\n[replace]\nname = R\nfrom = red\nto = 20 21 22 23 24 25\n",
         {"0a", "0b", "0c"}, {"red"}, {"14", "15", "16", "17", "18", "19"}, {"20", "21", "22", "23", "24", "25"}, 2},
        {"a DOS colour is carried into the Windows palette by RGB",
         "[color]\nname = grey\npalette = dos\nindex = 1 9 10\n[replace]\nname = R\nfrom = grey\nto = 11 12 13\n",
         {"d7", "f5", "0a"}, {"grey"}, {"0b", "0c", "0d"}, {"11", "12", "13"}, 1},
        {"the palette word is case-sensitive here",
         "[color]\nname = grey\npalette = dos\nindex = 1\n[replace]\nname = R\nfrom = grey\nto = 11\npalette = DOS\n",
         {"d7"}, {"grey"}, {"0b"}, {"11"}, 1},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        // Each case needs its own job, since they all name their option R and a shared job would
        // still hold the earlier ones.
        CRemapJob job;
        const CReplaceOption* option = ReadReplace(job, c.options);
        ASSERT_NE(option, nullptr) << c.name << "\n" << console.Text();
        EXPECT_EQ(option->From(), c.from) << c.name;
        EXPECT_EQ(option->FromNames(), c.fromNames) << c.name;
        EXPECT_EQ(option->To(), c.to) << c.name;
        EXPECT_EQ(option->ToNames(), c.toNames) << c.name;
        EXPECT_EQ(option->GetTableCount(), c.tables) << c.name;
    }
}

TEST(ReplaceOptionTest, PaletteAndNameAreOptional)
{
    ConsoleCapture console;
    CRemapJob job;
    job.ReadOptionLines("[replace]\nfrom = 1\nto = 2\n[replace]\nname = R\nfrom = 1\nto = 2\npalette = dos\n");
    ASSERT_EQ(job.Options().size(), 2u);
    EXPECT_EQ(job.FindReplaceOption("")->GetPaletteKind(), PaletteKind::Win);
    EXPECT_EQ(job.FindReplaceOption("R")->GetPaletteKind(), PaletteKind::Dos);
}

TEST(ReplaceOptionTest, CountsIndicesOfNumbersAndColours)
{
    ConsoleCapture console;
    CRemapJob job;
    job.ReadOptionLines("[color]\nname = red\nindex = 10 11 12\n");
    // red gives 3, "1" and "0x10" give one each, and "12ab", neither a colour nor a number, gives
    // none: 3 + 1 + 0 + 1 = 5.
    EXPECT_EQ(CountColorIndices({"red", "1", "12ab", "0x10"}, job), 5u);
    const std::string readerDots = "....\n";
    EXPECT_TRUE(CheckColorNames({"red", "1", "-1"}, job));
    EXPECT_EQ(console.Text(), readerDots);
    // Colour names match by case, so Red fails although red is defined. Checking goes on past the
    // first bad name, and the errors come in list order after the text captured so far.
    EXPECT_FALSE(CheckColorNames({"12ab", "red", "Red"}, job));
    EXPECT_EQ(console.Text(), readerDots + "Error: color 12ab not found.\nError: color Red not found.\n");
}

}  // namespace
