// Word's switches on merged values, beside what Word shows for them.
#include "platform/word/model/detail/merge_format.h"

#include <gtest/gtest.h>

#include "platform/word/model/detail/field_code.h"
#include "platform/word/model/detail/merge.h"

namespace scribpak::word {
namespace {

// One row of the table: the code is parsed, its switches are applied to the value, and the result
// must equal the shown text byte for byte, blanks included. With "#,##0.00" the value 5 gives four
// blanks before "5.00", one for each of the three unused # places and one for the comma.
struct SwitchCase {
    const char* code;   // a MERGEFIELD's code
    // Always text, as a record delivers it. A value that the switch cannot read as a date or
    // number, such as "n/a", is expected back unchanged.
    const char* value;  // the record's value
    // Rounding comes before the choice of a section: 0.001 under "0.00;-0.00;'nil'" rounds to zero
    // and so takes the third one.
    const char* shown;  // what Word shows
};

// From Word's documentation of the \@, \# and \* switches and Word's merged results.
constexpr SwitchCase kCases[] = {
    {R"~(MERGEFIELD d \@ "yyyy年M月d日")~", "2026-03-05", "2026年3月5日"},
    {R"~(MERGEFIELD d \@ "dddd, MMMM d")~", "2026-03-05", "Thursday, March 5"},
    {R"~(MERGEFIELD d \@ "d MMM yy")~", "2026-12-25 10:00", "25 Dec 26"},
    {R"~(MERGEFIELD d \@ "dd/MM/yyyy HH:mm")~", "2026-03-05T14:07:09", "05/03/2026 14:07"},
    {R"~(MERGEFIELD d \@ "h:mm am/pm")~", "2026-03-05 14:07", "2:07 pm"},
    {R"~(MERGEFIELD d \@ "'Day' d")~", "2026-03-05", "Day 5"},
    {R"~(MERGEFIELD d \@ dd.MM.yyyy)~", "2026/03/05", "05.03.2026"},
    {R"~(MERGEFIELD d \@ "yyyy")~", "not a date", "not a date"},
    {R"~(MERGEFIELD n \# "#,##0.00")~", "1234567.891", "1,234,567.89"},
    {R"~(MERGEFIELD n \# "#,##0.00")~", "5", "    5.00"},
    {R"~(MERGEFIELD n \# "0.00")~", "-2.5", "-2.50"},
    {R"~(MERGEFIELD n \# "0%")~", "25", "25%"},
    {R"~(MERGEFIELD n \# "¥#,##0")~", "12345", "¥12,345"},
    {R"~(MERGEFIELD n \# "$#,##0.00;($#,##0.00)")~", "-1234.5", "($1,234.50)"},
    {R"~(MERGEFIELD n \# "0.00;-0.00;'nil'")~", "0.001", "nil"},
    {R"~(MERGEFIELD n \# "$###")~", "15", "$ 15"},
    {R"~(MERGEFIELD n \# "00000")~", "42", "00042"},
    {R"~(MERGEFIELD n \# "x##")~", "1234", "234"},
    {R"~(MERGEFIELD n \# "0")~", "2.5", "3"},
    {R"~(MERGEFIELD n \# "0.0")~", "1,234.56", "1234.6"},
    {R"~(MERGEFIELD n \# "0.00")~", "n/a", "n/a"},
    {R"~(MERGEFIELD s \* Upper)~", "zhōu li", "ZHŌU LI"},
    {R"~(MERGEFIELD s \* Lower)~", "ÉCOLE Normale", "école normale"},
    {R"~(MERGEFIELD s \* Caps)~", "jean-luc PICARD", "Jean-luc Picard"},
    {R"~(MERGEFIELD s \* FirstCap)~", "the quick fox", "The quick fox"},
    {R"~(MERGEFIELD s \* MERGEFORMAT)~", "as it is", "as it is"},
    {R"~(MERGEFIELD s \* roman)~", "14", "xiv"},
    {R"~(MERGEFIELD s \* ROMAN)~", "1999", "MCMXCIX"},
    {R"~(MERGEFIELD s \* Ordinal)~", "22", "22nd"},
    {R"~(MERGEFIELD s \b "Dear " \f ",")~", "Ann", "Dear Ann,"},
    {R"~(MERGEFIELD s \b "Dear " \f ",")~", "", ""},
    {R"~(MERGEFIELD s \*Upper \f "!")~", "hi", "HI!"},
};

// Calls the parser and the formatter directly, without a document, so a failing row points at one
// of these two.
TEST(MergeFormat, SwitchesAsWordShowsThem) {
    for (const SwitchCase& c : kCases) {
        const ParsedCode parsed = parse_code(c.code);
        // Checked first, so that a code the parser rejects is told apart from a wrongly formatted
        // value.
        EXPECT_EQ(parsed.problem, "") << c.code;
        EXPECT_EQ(apply_switches(c.value, parsed.switches), c.shown) << c.code << " on " << c.value;
    }
}

// Errors in a code are reported as text in problem, so these checks need no exception handling.
TEST(MergeFormat, CodesAreReadAsWordReadsThem) {
    const ParsedCode quoted = parse_code(R"( MERGEFIELD  "Last Name" \* MERGEFORMAT )");
    EXPECT_EQ(quoted.type, field_types::kMergeField);
    // The switch and its MERGEFORMAT do not count as arguments. It must stop here on a mismatch,
    // since the next line reads the first one.
    ASSERT_EQ(quoted.arguments.size(), 1u);
    EXPECT_EQ(quoted.arguments[0].text, "Last Name");
    EXPECT_EQ(parse_code(R"(mergefield x)").type, field_types::kMergeField);
    // The operator is an argument too: a, =, the quoted text and b have the indexes 0 to 3. Inside
    // quotes, \" stands for a plain quotation mark.
    EXPECT_EQ(parse_code(R"(IF a = "say \"hi\"" b)").arguments[2].text, "say \"hi\"");
    EXPECT_EQ(parse_code(R"(MERGEFIELD x \@ "yyyy)").problem, "a quoted text is not closed");
    EXPECT_EQ(parse_code(R"(MERGEFIELD x \#)").problem, "the switch \\# has no argument");
    EXPECT_EQ(parse_code("= 1 + 2").type, field_types::kExpression);
}

// A pattern has to cover the whole value: "?an" has room for three characters, so "Dan" fits and
// "Ryan" does not. The question mark takes one character, not one byte, as the Chinese case shows
// with a character of three bytes in UTF-8.
TEST(MergeFormat, WildcardsOfIf) {
    EXPECT_TRUE(wildcard_match("S*n", "Stephen"));
    EXPECT_TRUE(wildcard_match("?an", "Dan"));
    EXPECT_TRUE(wildcard_match("北?", "北京"));
    EXPECT_FALSE(wildcard_match("?an", "Ryan"));
    EXPECT_FALSE(wildcard_match("s*", "Stephen"));  // Word compares case
    EXPECT_TRUE(wildcard_match("*", ""));
}

}  // namespace
}  // namespace scribpak::word
