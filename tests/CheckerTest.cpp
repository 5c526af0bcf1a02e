// The pieces of tintbrook-check: which line each message of a section's
// check belongs to, how findings are ordered, and name suggestions.

#include <gtest/gtest.h>

#include <sstream>

#include "base/ConsoleCapture.h"
#include "app/RemapJob.h"
#include "check/Findings.h"
#include "check/MessageAttribution.h"
#include "check/NameSuggestion.h"

namespace {

// A section of `name` whose key/value lines stand on lines 2, 3, ... under
// its head on line 1.
CheckedSection Section(const std::string& name, const std::vector<std::string>& lines)
{
    CheckedSection section;
    section.name = name;
    section.headLine = 1;
    section.known = true;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        section.keyLines.push_back({i + 2, lines[i]});
    }
    return section;
}

std::string Attributed(const CheckedSection& section)
{
    CRemapJob job;
    std::string text;
    for (const AttributedMessage& message : AttributeCheckMessages(section, job)) {
        text += std::to_string(message.line) + " " + message.text + "\n";
    }
    return text;
}

TEST(MessageAttributionTest, EachMessageGoesToTheLineFromWhichOnItIsPrinted)
{
    static const struct {
        const char* what;
        const char* section;
        std::vector<std::string> lines;
        const char* expected;
    } cases[] = {
        {"each copy of a repeated message at its own line", "color",
         {"name = Sea", "index = 300", "index = 15", "index = 400"},
         "3 Error: index value out of range.\n5 Error: index value out of range.\n"},
        {"a missing key belongs to the head", "replace", {"name = x", "from = 1"},
         "1 Error: Both from and to values for replacement need to be given.\n"},
        {"a message that a later line mends is gone (no name), the others keep the check's order", "color",
         {"index = 12", "value = 1 2", "name = a b"},
         "4 Error: color name must not contain whitespaces.\n"
         "3 Error: incorrect number of values for RGB definition.\n"},
        {"a message with its explanation lines", "replace", {"from = 1 2", "to = 3"},
         "3 Error: number of replacement options does not fit!.\n"
         "3 Number of To colors must be a multiple of number of From colors.\n"
         "3 Number of From colors: 2, number of To colors: 1\n"},
        {"a clean section prints nothing", "generic", {"output = t.txt"}, ""},
    };
    for (const auto& c : cases) {
        CConsoleCapture console;
        EXPECT_EQ(Attributed(Section(c.section, c.lines)), c.expected) << c.what;
        EXPECT_EQ(console.Text(), "") << c.what;
    }
}

TEST(FindingListTest, PrintsByFileInFirstOrderThenByLineKeepingNotesAfterTheirFinding)
{
    CFindingList findings;
    findings.Warning("opt.txt", 7, "seven");
    findings.Note("opt.txt", 7, "about seven");
    findings.Error("a.pcx", 0, "image");
    findings.Error("opt.txt", 2, "two");
    std::ostringstream out;
    findings.Print(out);
    EXPECT_EQ(out.str(),
              "opt.txt:2: error: two\n"
              "opt.txt:7: warning: seven\n"
              "opt.txt:7: note: about seven\n"
              "a.pcx: error: image\n");
    EXPECT_EQ(findings.Count(Severity::Error), 2u);
    EXPECT_TRUE(findings.Any());

    CFindingList notesOnly;
    notesOnly.Note("opt.txt", 1, "a note alone is no finding");
    EXPECT_FALSE(notesOnly.Any());
}

TEST(NameSuggestionTest, SuggestsANameAtMostTwoLettersAway)
{
    const std::vector<std::string> keys = {"name", "from", "to", "palette"};
    static const struct {
        const char* word;
        const char* expected;
    } cases[] = {
        {"palete", "palette"}, {"PALLETE", "palette"}, {"form", "from"}, {"too", "to"},
        {"colour", ""},        {"", "to"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClosestName(c.word, keys), c.expected) << c.word;
    }
}

}  // namespace
