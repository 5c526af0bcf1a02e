// The [merge] / [combine] section in process: its three list tests, the
// flags its check raises and in what order, the target and display-name lists
// that merging and combining build, and the job's replace-option lookups as
// options are absorbed.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/RemapJob.h"
#include "options/MergeOption.h"
#include "options/OptionObject.h"
#include "options/ReplaceOption.h"
#include "support/ExpectedText.h"
#include "support/ConsoleCapture.h"

namespace {

using Names = std::vector<std::string>;

// Ends with a line feed, as the sections must be complete lines: the tests build whole option
// files by appending one section string to the next. Indices are passed as text, so one colour can
// hold several, as in "0x20 0x21".
std::string ColorSection(const std::string& name, const std::string& indices)
{
    return "[color]\nname = " + name + "\nindex = " + indices + "\n";
}

// Hands `text` to the job line by line as the reader would and closes the
// last section. Returns true iff that last section passed its check; every
// earlier section must pass.
bool Feed(CRemapJob& job, const std::string& text)
{
    // std::getline strips the line feed, so the job sees bare lines. A trailing line feed in
    // `text` yields no extra empty line.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A section is checked when the next head closes it, so a failure shows up at that head,
        // and the message quotes the head rather than the faulty section. EXPECT_TRUE is not
        // fatal: the remaining lines are still fed.
        EXPECT_TRUE(job.ParseOptionLine(line)) << "a section before \"" << line << "\" failed";
    }
    // No head follows the last section, so it has to be closed by hand. Its result is returned
    // instead of expected, which lets a test feed a bad section on purpose, provided it comes
    // last.
    return job.CloseSection();
}

// Feeds sections that must all pass silently.
void Define(CRemapJob& job, const std::string& text)
{
    // Must exist before Feed runs, since the text compared below is what the job printed in
    // between. A definition that prints even a warning fails the test here rather than confusing a
    // later message check.
    ConsoleCapture console;
    EXPECT_TRUE(Feed(job, text));
    EXPECT_EQ(console.Text(), "") << text;
}

// The first replace option named `name`, found by walking the option list.
const CReplaceOption* ScanForReplace(const CRemapJob& job, const std::string& name)
{
    // Deliberately avoids the job's own lookup, so that it can serve as the reference for it. With
    // repeated names the earliest option in the list wins.
    for (const auto& option : job.Options()) {
        // The list mixes option kinds. The pointer form of dynamic_cast gives null for a colour or
        // merge option, so a colour of the same name is passed over.
        const auto* replace = dynamic_cast<const CReplaceOption*>(option.get());
        if (replace != nullptr && replace->GetName() == name) {
            return replace;
        }
    }
    return nullptr;
}

// A comparable snapshot of one replace option. `from` and `to` hold indices as two-digit hex text,
// while the name lists hold what the option file wrote, so source 10 appears as "0a" and "10".
// `to` strings the tables together, each as long as `from`: two sources and six targets make three
// tables.
struct ReplaceLists {
    Names from;
    Names fromNames;
    Names to;
    Names toNames;

    // Compares element by element, so order and empty names count. EXPECT_EQ uses it directly for
    // one option and through std::vector for the lists of a whole job.
    bool operator==(const ReplaceLists& other) const
    {
        return from == other.from && fromNames == other.fromNames && to == other.to && toNames == other.toNames;
    }
};

// The brackets keep empty names and name borders visible: {"3", ""} becomes "[3][]". An empty list
// gives an empty text.
std::string Join(const Names& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += "[" + name + "]";
    }
    return text;
}

// GoogleTest finds this through argument-dependent lookup, which is why it sits in the same
// namespace as ReplaceLists. Without it a failed comparison would print raw bytes instead of the
// lists.
std::ostream& operator<<(std::ostream& out, const ReplaceLists& lists)
{
    return out << "from " << Join(lists.from) << " fromNames " << Join(lists.fromNames) << " to "
               << Join(lists.to) << " toNames " << Join(lists.toNames);
}

// The result owns its four lists, so it stays as it was when a later merge changes or destroys the
// option.
ReplaceLists ListsOf(const CReplaceOption& option)
{
    return {option.From(), option.FromNames(), option.To(), option.ToNames()};
}

// The lists of every replace option, by position in the option list.
std::vector<ReplaceLists> AllLists(const CRemapJob& job)
{
    std::vector<ReplaceLists> all;
    for (const auto& option : job.Options()) {
        if (const auto* replace = dynamic_cast<const CReplaceOption*>(option.get())) {
            all.push_back(ListsOf(*replace));
        }
    }
    return all;
}

// Calls the list test directly, with no merge section involved. It gathers the sources of the
// named options and asks whether an index occurs twice, no matter whether the two come from
// different options or from one.
TEST(MergeListTest, IndicesOverlapCountsSourceIndicesOfFoundOptions)
{
    CRemapJob job;
    // Pair covers 32 and 33, so P and Q collide only once the colour is resolved to its indices.
    // Low and High use the two ends of the index range. D repeats source 7, which a replace
    // section may do: Define would fail if its check objected.
    Define(job, ColorSection("Pair", "0x20 0x21") + ReplaceSection("A", "5", "1") +
                    ReplaceSection("B", "5 6", "1 2") + ReplaceSection("C", "6", "5") +
                    ReplaceSection("D", "7 7", "1 2") + ReplaceSection("Low", "0", "1") +
                    ReplaceSection("High", "255", "1") + ReplaceSection("P", "Pair", "1 2") +
                    ReplaceSection("Q", "33", "3"));
    static const struct {
        Names names;
        bool overlap;
    } cases[] = {
        {{}, false},
        {{"A"}, false},
        {{"A", "C"}, false},  // C's target 5 is A's source: targets are not counted
        {{"A", "B"}, true},
        {{"B", "C"}, true},
        {{"A", "A"}, true},   // one option named twice
        {{"D"}, true},        // one option using an index twice
        {{"X", "A"}, false},  // names not found are skipped
        {{"X", "X"}, false},
        {{"Low", "High"}, false},
        {{"High", "High"}, true},
        {{"P", "Q"}, true},  // the colour's second index is 33
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IndicesOverlap(c.names, job), c.overlap) << Join(c.names);
    }
}

// W1 gives no palette and counts as the same kind as W2, which asks for "win". A name that is not
// found adds no kind, so {"X", "D1"} still has a single one.
TEST(MergeListTest, SamePaletteKindLooksAtFoundOptionsOnly)
{
    CRemapJob job;
    Define(job, ReplaceSection("W1", "1", "2") + ReplaceSection("W2", "3", "4", "win") +
                    ReplaceSection("D1", "5", "6", "dos") + ReplaceSection("D2", "7", "8", "dos"));
    // The empty list and a list of unknown names both contain no kind, yet the first is true and
    // the second false. The merge check below depends on this: an unused list must not raise the
    // palette message, while "merge = X Y" does.
    static const struct {
        Names names;
        bool same;
    } cases[] = {
        {{}, true},
        {{"W1"}, true},
        {{"W1", "W2"}, true},
        {{"D1", "D2"}, true},
        {{"W1", "D1"}, false},
        {{"D1", "W2", "D2"}, false},
        {{"X", "D1"}, true},
        {{"X"}, false},  // neither kind occurs
        {{"X", "Y"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SamePaletteKind(c.names, job), c.same) << Join(c.names);
    }
}

// Holds for the empty list, and a name given twice is looked up twice without harm. One missing
// name is enough to fail, wherever it stands in the list.
TEST(MergeListTest, AllReplaceOptionsFoundNeedsEveryNameExactly)
{
    CRemapJob job;
    Define(job, ColorSection("Red", "0x20") + ReplaceSection("A", "1", "2") + ReplaceSection("B", "3", "4"));
    static const struct {
        Names names;
        bool found;
    } cases[] = {
        {{}, true},
        {{"A"}, true},
        {{"A", "B", "A"}, true},
        {{"A", "X"}, false},
        {{"X", "A"}, false},
        {{"a"}, false},    // names are compared case-sensitively
        {{"Red"}, false},  // a colour is no replace option
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllReplaceOptionsFound(c.names, job), c.found) << Join(c.names);
    }
}

// Each case reads the same replace options, then one merge section as the
// last section of the file.
TEST(MergeCheckTest, ReportsEachFlagInOrderAndAFailureChangesNothing)
{
    // A and B share source 5, B and C share 6, and D and E are the DOS pair. F overlaps with none
    // of them, which leaves it free for the cases that need a harmless partner.
    const std::string definitions = ReplaceSection("A", "5", "1") + ReplaceSection("B", "5 6", "1 2") +
                                    ReplaceSection("C", "6", "2") + ReplaceSection("D", "7", "3", "dos") +
                                    ReplaceSection("E", "8", "4", "dos") + ReplaceSection("F", "9", "9");
    // The four messages are named in the order in which the check prints them. The table joins
    // them in that order, so a swapped pair of tests in the check would fail the cases with
    // several flags.
    const std::string tooFew = "Error: at least two options have to be given to merge them.\n";
    const std::string notFound = "Error: replace option not found.\n";
    const std::string overlap = "Error: cannot merge options as they work on the same table indices.\n";
    const std::string palette = "Error: cannot merge options because output palette differs.\n";
    // The overlap message comes once per offending list, but "not found" comes once for both lists
    // together. The last group turns on combine running before merge: after "combine = A C" the
    // option C is gone, so a merge list headed by C has no receiver and is rejected. A later C in
    // the merge list is accepted, and head A survives as the receiver of the combine.
    static const struct {
        const char* name;
        std::string section;
        std::string messages;  // empty: the section is accepted
    } cases[] = {
        {"one name", "merge = A", tooFew},
        {"one name in each list", "merge = A\ncombine = C", tooFew},
        {"no list: empty lists are found and of one palette", "name = A B", tooFew},
        {"one list of two is enough", "merge = A C\ncombine = D", ""},
        {"names accumulate over lines", "merge = A\nmerge = C", ""},
        {"keys in any case", "MERGE = A C", ""},
        {"a tab is part of a name", "merge = A\tC", tooFew + notFound + palette},
        {"lines without \"=\" are ignored", "merge: A C\nmerge = A", tooFew},
        {"an unknown name; the palette test sees A only", "merge = A X", notFound},
        {"neither name defined", "merge = X Y", notFound + palette},
        {"unknown names in both lists: one 4096", "merge = A X\ncombine = Y Z", notFound + palette},
        {"sources overlap", "merge = A B", overlap},
        {"an option merged with itself", "merge = A A", overlap},
        {"both lists overlap: reported twice", "merge = A B\ncombine = C C", overlap + overlap},
        {"mixed palettes", "merge = A D", palette},
        {"one palette per list", "merge = A C\ncombine = D E", ""},
        {"every flag, in order", "merge = X", tooFew + notFound + palette},
        {"every flag of steps 2 to 5", "merge = A B D X", notFound + overlap + palette},
        {"the merge head is a later combine name", "combine = A C\nmerge = C F", notFound},
        {"the same when the merge list has one name", "combine = A C\nmerge = C", notFound},
        {"the overlap test still sees the lists as they are", "combine = A C\nmerge = C C", notFound + overlap},
        {"the palette test too", "combine = A D\nmerge = D A", notFound + palette},
        {"the merge head is the combine head", "combine = A C\nmerge = A F", ""},
        {"a later merge name that the combine removes", "combine = A C\nmerge = F C", ""},
        {"a one-name combine list removes nothing", "combine = C\nmerge = C F", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh job for each case, because an accepted section absorbs options and would change
        // what the next case finds.
        CRemapJob job;
        Define(job, definitions);
        // Taken after the definitions and before the merge section, as the state that a rejected
        // section must leave behind.
        const std::vector<ReplaceLists> before = AllLists(job);
        ConsoleCapture console;
        const bool accepted = Feed(job, "[merge]\n" + c.section + "\n");
        EXPECT_EQ(console.Text(), c.messages);
        EXPECT_EQ(accepted, c.messages.empty());
        // Accepted sections do change the lists; what they build is tested in the
        // MergeCompleteTest cases.
        if (!accepted) {
            EXPECT_EQ(AllLists(job), before);
            // Six definitions went in. A seventh entry would mean that the rejected merge option
            // had been listed, a smaller number that an option had been absorbed in spite of the
            // error.
            EXPECT_EQ(job.Options().size(), 6u);
        }
    }
}

// The lists of option A after the option file `text`; the other names must
// be gone.
struct CompletedCase {
    const char* name;
    // A complete option file, definitions first and the merge or combine sections last. Each
    // section in it has to pass silently, since it goes through Define.
    std::string text;
    ReplaceLists a;
    // Names that the lookup must no longer find afterwards. A is the receiver in these cases, so
    // it is not listed here.
    Names absorbed;
};

void CheckCompleted(const CompletedCase& c)
{
    // Adds the case name to each failure below, including those raised inside Define.
    SCOPED_TRACE(c.name);
    CRemapJob job;
    Define(job, c.text);
    const CReplaceOption* a = job.FindReplaceOption("A");
    // A failed ASSERT leaves only this helper, so the calling loop goes on with the next case. The
    // helper has to return void for that macro to compile.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ListsOf(*a), c.a);
    for (const std::string& name : c.absorbed) {
        EXPECT_EQ(job.FindReplaceOption(name), nullptr) << name;
    }
}

// Merging puts table k of the second option behind table k of the first. The option with fewer
// tables is filled up with identity pairs, its own sources as targets, so those colours stay
// unchanged there. A from 1 to 3 and B from 2 to 4 and 5 give the tables 03 04 and 01 05.
TEST(MergeCompleteTest, MergeJoinsTableByTable)
{
    const std::string oneTableA = ReplaceSection("A", "1", "3");
    const std::string twoTablesA = ReplaceSection("A", "1", "3 4");
    const std::string colours = ColorSection("Sky", "0x20 0x21") + ColorSection("Sea", "0x22 0x23") +
                                ColorSection("Roof", "0x24 0x25");
    // A, B and C have one, two and three tables. Merging A with B gives 03 04 | 01 05, and adding
    // C gives 03 04 07 | 01 05 08 | 01 02 09. In the last table both earlier sources are identity
    // pairs, hence the two empty names before "9".
    const std::string threeMerged = oneTableA + ReplaceSection("B", "2", "4 5") + ReplaceSection("C", "6", "7 8 9");
    const ReplaceLists threeMergedLists = {{"01", "02", "06"},
                                           {"1", "2", "6"},
                                           {"03", "04", "07", "01", "05", "08", "01", "02", "09"},
                                           {"3", "4", "7", "", "5", "8", "", "", "9"}};
    // Display names need not match the targets in number. B with sources 5 6 and targets 7 8 9 10
    // has two tables but four names; the merge takes entry 0, "7", for the first table and entry
    // 1, "8", for the second. Past B's last table the name is empty, even if B has names left
    // over.
    const CompletedCase cases[] = {
        {"A has fewer tables: identity pairs for A's source, an empty name",
         oneTableA + ReplaceSection("B", "2", "4 5") + "[merge]\nmerge = A B\n",
         {{"01", "02"}, {"1", "2"}, {"03", "04", "01", "05"}, {"3", "4", "", "5"}},
         {"B"}},
        {"B has fewer tables: identity pairs for B's source, an empty name",
         twoTablesA + ReplaceSection("B", "2", "5") + "[merge]\nmerge = A B\n",
         {{"01", "02"}, {"1", "2"}, {"03", "05", "04", "02"}, {"3", "5", "4", ""}},
         {"B"}},
        {"B gives one name per table: entry k of its names",
         twoTablesA + ReplaceSection("B", "5 6", "7 8 9 10") + "[merge]\nmerge = A B\n",
         {{"01", "05", "06"}, {"1", "5", "6"}, {"03", "07", "08", "04", "09", "0a"}, {"3", "7", "4", "8"}},
         {"B"}},
        {"B has fewer tables but more names: still an empty name past B's tables",
         twoTablesA + ReplaceSection("B", "5 6", "7 8") + "[merge]\nmerge = A B\n",
         {{"01", "05", "06"}, {"1", "5", "6"}, {"03", "07", "08", "04", "05", "06"}, {"3", "7", "4", ""}},
         {"B"}},
        {"A's names run out: empty names past the end",
         colours + ReplaceSection("A", "Roof", "Sky Sea") + ReplaceSection("B", "9", "10 11 12") +
             "[merge]\nmerge = A B\n",
         {{"24", "25", "09"},
          {"Roof", "9"},
          {"20", "21", "0a", "22", "23", "0b", "24", "25", "0c"},
          {"Sky", "10", "Sea", "11", "", "12"}},
         {"B"}},
        {"three options: C goes into the enlarged A", threeMerged + "[merge]\nmerge = A B C\n", threeMergedLists,
         {"B", "C"}},
        {"the same in two sections", threeMerged + "[merge]\nmerge = A B\n[merge]\nmerge = A C\n", threeMergedLists,
         {"B", "C"}},
    };
    for (const CompletedCase& c : cases) {
        CheckCompleted(c);
    }
}

// Combining pairs each table of the first option with each table of the next, so table counts
// multiply: two by three gives six. The last option changes fastest, like the innermost of nested
// loops. No identity pairs are needed, as each table has a partner.
TEST(MergeCompleteTest, CombineCrossesTablesWithTheFirstChangingSlowest)
{
    const std::string twoTablesA = ReplaceSection("A", "1", "3 4");
    // In the case with shared-out names B has m = 5 names for b = 3 tables. Each table j gets 5 /
    // 3 = 1 name, starting at 5 * j / 3, which is 0, 1 and 3: "1", "2" and "4". In the case where
    // A's names run out, A has two source names, so two names are due per table, but "Four" is the
    // only target name and the other three places stay empty.
    const CompletedCase cases[] = {
        {"two by three tables",
         twoTablesA + ReplaceSection("B", "2", "5 6 7") + "[combine]\ncombine = A B\n",
         {{"01", "02"},
          {"1", "2"},
          {"03", "05", "03", "06", "03", "07", "04", "05", "04", "06", "04", "07"},
          {"3", "5", "3", "6", "3", "7", "4", "5", "4", "6", "4", "7"}},
         {"B"}},
        {"three options",
         twoTablesA + ReplaceSection("B", "2", "5 6") + ReplaceSection("C", "7", "8 9") +
             "[combine]\ncombine = A B C\n",
         {{"01", "02", "07"},
          {"1", "2", "7"},
          {"03", "05", "08", "03", "05", "09", "03", "06", "08", "03", "06", "09",
           "04", "05", "08", "04", "05", "09", "04", "06", "08", "04", "06", "09"},
          {"3", "5", "8", "3", "5", "9", "3", "6", "8", "3", "6", "9",
           "4", "5", "8", "4", "5", "9", "4", "6", "8", "4", "6", "9"}},
         {"B", "C"}},
        {"B's names shared out by count: m / b names from m * j / b",
         ColorSection("Sky", "0x20 0x21") + ReplaceSection("A", "9", "10") + ReplaceSection("B", "5 6", "1 2 3 4 Sky") +
             "[combine]\ncombine = A B\n",
         {{"09", "05", "06"},
          {"9", "5", "6"},
          {"0a", "01", "02", "0a", "03", "04", "0a", "20", "21"},
          {"10", "1", "10", "2", "10", "4"}},
         {"B"}},
        {"A's names run out: empty names past the end",
         ColorSection("Four", "0x20 0x21 0x22 0x23") + ReplaceSection("A", "1 2", "Four") +
             ReplaceSection("B", "5", "6") + "[combine]\ncombine = A B\n",
         {{"01", "02", "05"}, {"1", "2", "5"}, {"20", "21", "06", "22", "23", "06"}, {"Four", "", "6", "", "", "6"}},
         {"B"}},
        {"combine first, then merge into the result",
         twoTablesA + ReplaceSection("B", "2", "5") + ReplaceSection("C", "6", "7 8 9") +
             "[merge]\nmerge = A C\ncombine = A B\n",
         {{"01", "02", "06"},
          {"1", "2", "6"},
          {"03", "05", "07", "04", "05", "08", "01", "02", "09"},
          {"3", "5", "7", "4", "5", "8", "", "", "9"}},
         {"B", "C"}},
        {"a merge name that the combine step removed is skipped",
         twoTablesA + ReplaceSection("B", "2", "5") + "[combine]\ncombine = A B\nmerge = A B\n",
         {{"01", "02"}, {"1", "2"}, {"03", "05", "04", "05"}, {"3", "5", "4", "5"}},
         {"B"}},
    };
    for (const CompletedCase& c : cases) {
        CheckCompleted(c);
    }
}

// The receiver is changed in place instead of being replaced by a new option, so its position in
// the list holds. The section that did the merging is listed too, at the end.
TEST(MergeCompleteTest, ReceiverKeepsNameAndPlaceAndAbsorbedOptionsAreDestroyed)
{
    CRemapJob job;
    Define(job, ReplaceSection("Z", "1", "2") + ReplaceSection("A", "3", "4") + ReplaceSection("Y", "5", "6") +
                    ReplaceSection("B", "7", "8"));
    // Entry 3 is B, the last of the four sections. A weak pointer observes it without keeping it
    // alive; a shared one would make the check at the end fail.
    const std::weak_ptr<COptionObject> b = *std::next(job.Options().begin(), 3);
    Define(job, "[merge]\nmerge = A B\n");

    // Four before, less the absorbed B, plus the merge option itself.
    ASSERT_EQ(job.Options().size(), 4u);
    // Copied into a vector so that the entries can be reached by position.
    const std::vector<std::shared_ptr<COptionObject>> listed(job.Options().begin(), job.Options().end());
    const Names names = {"Z", "A", "Y"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto* replace = dynamic_cast<const CReplaceOption*>(listed[i].get());
        ASSERT_NE(replace, nullptr) << i;
        EXPECT_EQ(replace->GetName(), names[i]);
    }
    EXPECT_NE(dynamic_cast<const CMergeOption*>(listed[3].get()), nullptr);
    // Compares addresses: the lookup must lead to the very object in the list, not to an equal
    // copy.
    EXPECT_EQ(listed[1].get(), job.FindReplaceOption("A"));
    // True only when the last owner has let go, so neither the job's list nor its lookup may still
    // hold B.
    EXPECT_TRUE(b.expired());
}

// The lookups are kept in an index beside the option list; they must give
// what a walk of the list gives, also with repeated names and removals.
TEST(MergeCompleteTest, ReplaceLookupsMatchAWalkOfTheList)
{
    CRemapJob job;
    // Covers a repeated name, a name shared with a colour, a name whose section fails, and the
    // empty name, looked up because one section below has no name line.
    const Names names = {"A", "B", "C", "Red", "X", ""};
    // Captures the job by reference, so each call checks its state at that moment. The pointers
    // are compared, which tells the two options named A apart.
    const auto expectLookupsMatch = [&job, &names](const char* step) {
        for (const std::string& name : names) {
            EXPECT_EQ(job.FindReplaceOption(name), ScanForReplace(job, name)) << step << ": \"" << name << "\"";
        }
    };
    // The two options named A have sources 1 and 3, so From() shows which of them a lookup
    // returned.
    Define(job, ColorSection("Red", "0x20") + ReplaceSection("A", "1", "2") + ReplaceSection("B", "2", "3") +
                    ReplaceSection("A", "3", "4") + ReplaceSection("Red", "4", "5") + ReplaceSection("C", "5", "6") +
                    "[replace]\nfrom = 6\nto = 7\n");
    {
        // The section gives no targets and fails its check. The block ends this capture before the
        // next Define starts its own.
        ConsoleCapture console;
        EXPECT_FALSE(Feed(job, "[replace]\nname = X\nfrom = 7\n"));
    }
    expectLookupsMatch("defined; X failed its check");
    EXPECT_EQ(job.FindReplaceOption("X"), nullptr);
    EXPECT_EQ(job.FindReplaceOption("A")->From(), Names{"01"});

    // B absorbs the first A only. The lookup must then move on to the second A, with source 3,
    // instead of losing the name altogether.
    Define(job, "[merge]\nmerge = B A\n");
    expectLookupsMatch("first A absorbed");
    ASSERT_NE(job.FindReplaceOption("A"), nullptr);
    EXPECT_EQ(job.FindReplaceOption("A")->From(), Names{"03"});

    // Removes the last A and the replace option Red. The colour Red has its own lookup and must
    // survive.
    Define(job, "[combine]\ncombine = C A Red\n");
    expectLookupsMatch("second A and Red absorbed");
    EXPECT_EQ(job.FindReplaceOption("A"), nullptr);
    EXPECT_EQ(job.FindReplaceOption("Red"), nullptr);
    EXPECT_NE(job.FindColorOption("Red"), nullptr);

    ConsoleCapture console;
    // The same section that passed above now fails, because no A is left to merge. Only one
    // message is expected: two names are given, and B alone neither overlaps nor mixes palettes.
    EXPECT_FALSE(Feed(job, "[merge]\nmerge = B A\n"));
    EXPECT_EQ(console.Text(), "Error: replace option not found.\n");
}

}  // namespace
