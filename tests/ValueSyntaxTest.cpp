// The value syntax every section shares: numbers, lists, key/value lines and
// index texts.

#include <gtest/gtest.h>

#include "options/ValueSyntax.h"

namespace {

// ParseNumber takes blanks before a decimal number but none after it, and it must use up the whole
// text. A refusal is returned as kInvalidNumber, itself the int 2147483647, so that one input
// looks the same whether it was read or refused.
TEST(ParseNumberTest, ReadsDecimalAndHexAndRefusesTheRest)
{
    // Texts up to 32 bits wide are taken and wrap into the signed result: 4294967295 and
    // 0xffffffff both give -1. One more, 4294967296, no longer fits and is refused, as is its
    // negative.
    static const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"12", 12},
        {" 12", 12},
        {"\t12", 12},
        {"+7", 7},
        {"-5", -5},
        {"-0", 0},
        {"0", 0},
        {"007", 7},
        {"0x1f", 31},
        {"0x1F", 31},
        {"0x0", 0},
        {"0xffffffff", -1},
        {"4294967295", -1},
        {"2147483647", kInvalidNumber},  // the number itself; callers cannot tell
        {"", 0},                         // nothing left unread
        {"12 ", kInvalidNumber},
        {"1f", kInvalidNumber},
        {"0X1F", kInvalidNumber},
        {"12abc", kInvalidNumber},
        {"1.5", kInvalidNumber},
        {"1,2", kInvalidNumber},
        {"1-5", kInvalidNumber},
        {"-", kInvalidNumber},
        {"+", kInvalidNumber},
        {"0x", kInvalidNumber},
        {"\t", kInvalidNumber},
        {" ", kInvalidNumber},
        {"4294967296", kInvalidNumber},
        {"-4294967296", kInvalidNumber},
        {"0x100000000", kInvalidNumber},
        {"99999999999999999999", kInvalidNumber},
        {" 0x10", kInvalidNumber},  // hex only when the text begins with "0x"
        {"-0x10", kInvalidNumber},
        {"0x-1", kInvalidNumber},
        {"0x 1", kInvalidNumber},
        {"1 2", kInvalidNumber},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(c.text), c.expected) << "text \"" << c.text << "\"";
    }
}

// A run of spaces counts as one separator and yields no empty words, so a blank value gives an
// empty list. Tabs and commas stay inside a word: "1\t2" is a single value, which a number parser
// then refuses.
TEST(SplitValueListTest, SplitsAtSpacesOnly)
{
    static const struct {
        const char* value;
        std::vector<std::string> expected;
    } cases[] = {
        {"1 2  3", {"1", "2", "3"}},
        {"  1 2  ", {"1", "2"}},
        {"1,2", {"1,2"}},
        {"1\t2", {"1\t2"}},
        {"", {}},
        {"   ", {}},
        {"Dark Red", {"Dark", "Red"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitValueList(c.value), c.expected) << "value \"" << c.value << "\"";
    }
}

// The key comes back in lower case, the value untouched. At most one space on each side of "="
// belongs to the syntax, so "name =  Red" keeps its second space. A value needs one character: in
// "name = " the space itself becomes the value, while "name =" does not match.
TEST(MatchKeyValueLineTest, SplitsKeyAndValueAsWritten)
{
    static const struct {
        const char* line;
        bool matches;
        const char* key;
        const char* value;
    } cases[] = {
        {"index = 5", true, "index", "5"},
        {"Index=5", true, "index", "5"},
        {"INDEX = 5", true, "index", "5"},
        {"name =  Red", true, "name", " Red"},
        {"name = ", true, "name", " "},
        {"name = a = b ", true, "name", "a = b "},
        {"name==x", true, "name", "=x"},
        {"name  = x", false, "", ""},
        {" name = x", false, "", ""},
        {"name x", false, "", ""},
        {"name =", false, "", ""},
        {"na_me = x", false, "", ""},
        {"name2 = x", false, "", ""},
        {"= x", false, "", ""},
    };
    for (const auto& c : cases) {
        const std::optional<KeyValue> match = MatchKeyValueLine(c.line);
        // The rows that must not match leave key and value empty; those columns are compared only
        // after a match.
        ASSERT_EQ(match.has_value(), c.matches) << "line \"" << c.line << "\"";
        if (match) {
            EXPECT_EQ(match->key, c.key) << "line \"" << c.line << "\"";
            EXPECT_EQ(match->value, c.value) << "line \"" << c.line << "\"";
        }
    }
}

// The index is written as unsigned 32-bit hex, so -1 becomes "ffffffff", and reading that text
// back wraps to -1 again.
TEST(IndexTextTest, IsLowercaseHexOfAtLeastTwoDigits)
{
    static const struct {
        std::int32_t index;
        const char* text;
    } cases[] = {
        {5, "05"}, {0, "00"}, {200, "c8"}, {4096, "1000"}, {2147483647, "7fffffff"}, {-1, "ffffffff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatIndexText(c.index), c.text) << "index " << c.index;
        EXPECT_EQ(ParseIndexText(c.text), c.index) << "text " << c.text;
    }
}

TEST(IndexTextTest, AnyTextReadsAsParseNumberAfterAnAddedHexPrefix)
{
    // Short lowercase texts take a fast path; it must agree with the rule at
    // its edges and hand every other text on.
    static const char* const texts[] = {
        "", "0", "7", "f", "ff", "fffffffe", "ffffffff", "100000000", "0000000ff",
        "C8", "c8 ", " c8", "g", "-1", "+1", "0x10", "1f\r",
    };
    // The empty text turns into "0x" and is refused, although ParseNumber reads an empty text as
    // 0. "-1" turns into "0x-1", so no sign gets through.
    for (const char* text : texts) {
        EXPECT_EQ(ParseIndexText(text), ParseNumber(std::string("0x") + text)) << "text \"" << text << "\"";
    }
}

}  // namespace
