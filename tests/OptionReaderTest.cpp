// The option file reader: how lines are classified and where they go, the
// progress dots, and the open-check-complete-list cycle.

#include <gtest/gtest.h>

#include <memory>

#include "app/RemapJob.h"
#include "options/ColorOption.h"
#include "options/GenericOption.h"
#include "options/OptionObject.h"
#include "support/ConsoleCapture.h"
#include "support/ExpectedText.h"

namespace {

// An option object that records the lines handed to it.
class RecordingOption : public COptionObject {
public:
    // The vector belongs to the RecordingJob and is destroyed before the base part that holds this
    // option, so the option may use the reference while parsing but not in a destructor.
    explicit RecordingOption(std::vector<std::string>& lines) : m_lines(lines) {}
    // Passing without conditions lets a test close the section and find the option in the job's
    // list.
    bool Check(CRemapJob&) override { return true; }
    void Complete(CRemapJob&) override {}
    void ParseLine(const std::string& line) override { m_lines.push_back(line); }

private:
    std::vector<std::string>& m_lines;
};

// A job whose open section records its lines.
class RecordingJob : public CRemapJob {
public:
    // Puts the option straight into the job's open slot, past the head parser, which knows no
    // section name for it.
    void OpenRecordingSection() { m_current = std::make_unique<RecordingOption>(lines); }
    bool SectionOpen() const { return m_current != nullptr; }
    std::vector<std::string> lines;
};

// Only empty lines and comments are held back here. The reader does not ask for a "=" itself: a
// single blank and "x[color]" go to the section as they are.
TEST(OptionReaderTest, HandsOnlyKeyValueLinesToTheOpenSection)
{
    static const struct {
        const char* line;
        bool handedOn;
    } cases[] = {
        {"", false},
        {"# note", false},
        {"   # note", false},
        {"\t# note", true},  // only spaces may stand before a comment's "#"
        {" ", true},         // a line of blanks is not empty
        {"index = 5", true},
        {"[color] ", true},  // a head ends at its "]"
        {" [color]", true},
        {"x[color]", true},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        RecordingJob job;
        job.OpenRecordingSection();
        EXPECT_TRUE(job.ParseOptionLine(c.line));
        EXPECT_EQ(job.lines.size(), c.handedOn ? 1u : 0u) << "line \"" << c.line << "\"";
        EXPECT_EQ(console.Text(), "");
    }
}

// Starts with no section open, so an open one afterwards must come from the head under test. An
// unknown head is no error: the call returns true and prints nothing.
TEST(OptionReaderTest, SectionNamesAreExactAndUntrimmed)
{
    static const struct {
        const char* head;
        bool opensSection;
    } cases[] = {
        {"[color]", true}, {"[replace]", true}, {"[merge]", true}, {"[combine]", true}, {"[generic]", true},
        {"[Color]", false}, {"[ color ]", false}, {"[]", false}, {"[color][x]", false}, {"[[color]]", false},
    };
    for (const auto& c : cases) {
        ConsoleCapture console;
        RecordingJob job;
        EXPECT_TRUE(job.ParseOptionLine(c.head));
        EXPECT_EQ(job.SectionOpen(), c.opensSection) << c.head;
        EXPECT_EQ(console.Text(), "") << c.head;
    }
}

TEST(OptionReaderTest, AHeadClosesTheOpenSection)
{
    ConsoleCapture console;
    RecordingJob job;
    job.OpenRecordingSection();
    // The unknown head still closes the recording section, which passes its check and moves to the
    // list. Nothing opens in its place.
    EXPECT_TRUE(job.ParseOptionLine("[unknown]"));
    EXPECT_FALSE(job.SectionOpen());
    ASSERT_EQ(job.Options().size(), 1u);
    EXPECT_TRUE(job.CloseSection());  // nothing open: nothing happens
    EXPECT_EQ(job.Options().size(), 1u);
}

TEST(OptionReaderTest, KeyValueLinesOutsideASectionAreIgnored)
{
    ConsoleCapture console;
    CRemapJob job;
    job.ReadOptionLines("name = a\nindex = 1\n[unknown]\nname = b\n[generic]\noutput = x.txt\n");
    EXPECT_TRUE(job.Ok());
    ASSERT_EQ(job.Options().size(), 1u);
    ASSERT_NE(job.FindGenericOption(), nullptr);
    EXPECT_EQ(job.FindGenericOption()->GetOutput(), "x.txt");
    // The text has six line feeds, which makes seven pieces and so seven dots, the empty piece
    // after the last line feed included.
    EXPECT_EQ(console.Text(), Dots(7) + "\n");
}

// The number of dots is the number of line feeds plus one, cut off at 79. The cases 78 and 79
// stand on both sides of the limit: 78 + 1 just reaches it, 79 + 1 is cut.
TEST(OptionReaderTest, ProgressNeverExceedsSeventyNineDots)
{
    static const struct {
        int lineFeeds;
        int dots;
    } cases[] = {{0, 1}, {3, 4}, {78, 79}, {79, 79}, {100, 79}, {1000, 79}, {100000, 79}};
    for (const auto& c : cases) {
        ConsoleCapture console;
        CRemapJob job;
        job.ReadOptionLines(std::string(static_cast<std::size_t>(c.lineFeeds), '\n'));
        EXPECT_EQ(console.Text(), Dots(c.dots) + "\n") << c.lineFeeds << " line feeds";
    }
}

// With the carriage return left on, "[color]" would not end at its bracket and the name would not
// be found as plain "Red".
TEST(OptionReaderTest, CarriageReturnBeforeLineFeedBelongsToTheLineEnd)
{
    ConsoleCapture console;
    CRemapJob job;
    job.ReadOptionLines("[color]\r\nname = Red\r\nindex = 1\r\n");
    EXPECT_TRUE(job.Ok());
    const CColorOption* red = job.FindColorOption("Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetIndices(), (std::vector<std::uint32_t>{1}));
}

TEST(OptionReaderTest, FailedCheckAtAHeadStopsTheReading)
{
    ConsoleCapture console;
    CRemapJob job;
    // The second generic section fails only when "[color]" closes it. That head is the fifth line,
    // hence five dots, while the message gives 4, the number of lines before it. Nothing after the
    // head is read, so colour "a" does not exist.
    job.ReadOptionLines("[generic]\n[generic]\n\n\n[color]\nname = a\nindex = 1\n");
    EXPECT_FALSE(job.Ok());
    EXPECT_EQ(job.Options().size(), 1u);
    EXPECT_EQ(job.FindColorOption("a"), nullptr);
    EXPECT_EQ(console.Text(), Dots(5) + "Error: only one generic section is allowed.\n\nError: Parsing error at line 4\n\n");
}

// The last section is checked after all lines are read, so there is no reading left to stop: the
// job stays Ok, no line number is printed, and the first generic section remains in force. The
// message therefore follows all five dots.
TEST(OptionReaderTest, FailedCheckOfTheLastSectionOnlyDropsIt)
{
    ConsoleCapture console;
    CRemapJob job;
    job.ReadOptionLines("[generic]\noutput = a.txt\n[generic]\noutput = b.txt\n");
    EXPECT_TRUE(job.Ok());
    EXPECT_EQ(job.Options().size(), 1u);
    EXPECT_EQ(job.FindGenericOption()->GetOutput(), "a.txt");
    EXPECT_EQ(console.Text(), Dots(5) + "Error: only one generic section is allowed.\n\n");
}

}  // namespace
