/*
 * Pins down the pattern language of CRegExp: which patterns Compile accepts, where Search finds
 * its hit and how groups, letter case and replacements behave. Compile has to succeed before
 * Search can find anything, and positions, lengths and replacements refer to the last hit. A step
 * budget limits the work of one search, so WasSearchCut is needed to tell "no hit" from "given
 * up". Where both follow the same rules, PCRE2 serves as an independent second opinion.
 */
#include "questions/RegExp.h"

#include <gtest/gtest.h>

// Has to stand before the include: pcre2.h uses it to map the generic names to the functions for
// 8-bit characters.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>
#include <string>

namespace {

// One search with its expected result: the zero-based start of the hit, or -1 for none.
struct SearchCase {
    const char* pattern;
    const char* text;
    int expected;
};

// Returns -2 for a refused pattern, so that a compile error cannot pass for the -1 of a search
// without a hit. Case is ignored for literal runs unless bMatchCase is set.
int SearchOnce(const char* pattern, const char* text, int bMatchCase = 0)
{
    CRegExp re;
    re.SetMatchCase(bMatchCase);
    if (re.Compile(pattern) == nullptr)
        return -2;
    return re.Search(text);
}

TEST(RegExpTest, SearchesAsTheRulesSay)
{
    // Some results are easy to misread. "X?$" hits "ABC" at 3 because an empty match at the end
    // counts. A "]" directly after "[" belongs to the set, as does a "-" at either edge. Braces
    // are ordinary characters, so "{}" is found at 1 in "X{}".
    const SearchCase cases[] = {
        {"CAT", "THE CAT SAT", 4},
        {"C.T", "CUT", 0},
        {"^CAT", "A CAT", -1},
        {"^CAT", "CATS", 0},
        {"CAT$", "CATS", -1},
        {"CAT$", "A CAT", 2},
        {"A*B", "AAB", 0},
        {"A*B", "XYZB", 3},
        {".*DOG", "HOT DOG", 0},
        {"(AB)*C", "ABABC", 0},
        {"(AB)+C", "XABABC", 1},
        {"[A-C]X", "BX", 0},
        {"[]A]", "]", 0},
        {"[]A]", "A", 0},
        {"[]A]", "B", -1},
        {"[^0-9]", "7", -1},
        {"[^0-9]", "7A", 1},
        {"[A-]", "-", 0},
        {"[-A]", "-", 0},
        {"", "ANYTHING", 0},
        {"", "", 0},
        {"X?$", "ABC", 3},
        {"COLOU?R", "COLOR", 0},
        {"COLOU?R", "COLOUR", 0},
        {"RED|GREEN|BLUE", "DARK BLUE", 5},
        {"A\\.B", "AXB A.B", 4},
        {"A\\*", "A*", 0},
        {"{}", "X{}", 1},
        {"AB+C", "ABBBC", 0},
        {"AB+C", "AC", -1},
        {"(A|B)C", "XBC", 1},
        {"A(B|)C", "AC", 0},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(SearchOnce(c.pattern, c.text), c.expected) << c.pattern << " in " << c.text;
}

TEST(RegExpTest, RefusesBadPatterns)
{
    // Refused are repetitions of something that can be empty, as in "(A*)*", doubled or leading
    // repetition signs, a backslash at the end, a range running backwards, unbalanced brackets and
    // a tenth group.
    const char* bad[] = {
        "(A*)*", "A**", "AB\\", "[Z-A]", "(AB", "AB)", "[AB", "*A", "A|*B", "+", "A+?", "(A?)+",
        "(1)(2)(3)(4)(5)(6)(7)(8)(9)(10)",
    };
    for (const char* pattern : bad) {
        CRegExp re;
        EXPECT_EQ(re.Compile(pattern), nullptr) << pattern;
        EXPECT_FALSE(re.IsCompiled()) << pattern;
        // Searching after a failed Compile is allowed and reports no hit.
        EXPECT_EQ(re.Search("ANY TEXT"), -1) << pattern;
    }
    CRegExp re;
    EXPECT_EQ(re.Compile(nullptr), nullptr);
    EXPECT_EQ(re.Search(nullptr), -1);
}

TEST(RegExpTest, NineGroupsCompileAndKeepTheirPositions)
{
    CRegExp re;
    ASSERT_NE(re.Compile("(A)(B)(C)(D)(E)(F)(G)(H)(I)"), nullptr);
    EXPECT_EQ(re.Search("XXABCDEFGHI"), 2);
    for (int n = 1; n <= 9; ++n) {
        // Ends are exclusive. Behind the two X, group 1 spans 2 to 3 and group 9 spans 10 to 11.
        EXPECT_EQ(re.GetStart(n), 1 + n);
        EXPECT_EQ(re.GetEnd(n), 2 + n);
    }
    EXPECT_EQ(re.GetMatchLength(), 9);
    EXPECT_STREQ(re.GetFoundText(), "ABCDEFGHI");
}

TEST(RegExpTest, ARepeatedGroupKeepsItsLastRepetition)
{
    CRegExp re;
    ASSERT_NE(re.Compile("(A|B)+C"), nullptr);
    EXPECT_EQ(re.Search("ABBAC"), 0);
    // The group matches A, B, B and A in turn; the last of them, at 3 to 4, is the one kept.
    EXPECT_EQ(re.GetStart(1), 3);
    EXPECT_EQ(re.GetEnd(1), 4);
}

TEST(RegExpTest, CaseOptionAppliesToLiteralsOnly)
{
    // Case flag 0: literal runs ignore case, sets and the first-character
    // hint compare exactly.
    EXPECT_EQ(SearchOnce("cat", "CAT"), 0);
    // The same word is found at position 0 above. A later start needs an exact "c" as first
    // character, and "XCAT" has none.
    EXPECT_EQ(SearchOnce("cat", "XCAT"), -1);
    EXPECT_EQ(SearchOnce("[c]", "C"), -1);
    // A repeated literal and the character after a repetition compare
    // exactly too.
    EXPECT_EQ(SearchOnce("x*cat", "XCAT"), -1);
    EXPECT_EQ(SearchOnce("X*cat", "XXCAT"), -1);
    EXPECT_EQ(SearchOnce("X*CAT", "XXcat"), -1);
    // Inside a group the literal run ignores case again; the leading A matches exactly.
    EXPECT_EQ(SearchOnce("A(cat)", "ACAT"), 0);
    // Case flag set: bytes compare exactly.
    EXPECT_EQ(SearchOnce("cat", "CAT", 1), -1);
    EXPECT_EQ(SearchOnce("CAT", "CAT", 1), 0);
}

TEST(RegExpTest, BuildsReplacements)
{
    CRegExp re;
    EXPECT_EQ(re.BuildReplacement("&"), nullptr); // no hit yet
    ASSERT_NE(re.Compile("(A+)(B+)"), nullptr);
    ASSERT_EQ(re.Search("XAABBBY"), 1);
    EXPECT_EQ(re.BuildReplacement(nullptr), nullptr);
    // The groups are "AA" and "BBB". The template gives group 2, a dash, group 1, the whole hit
    // for "&", then a backslash and an ampersand from their escapes. The unknown escape \x stays
    // as written, and group 7, which does not exist, adds nothing.
    auto result = re.BuildReplacement("\\2-\\1&\\\\\\&\\x\\7.");
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result.get(), "BBB-AAAABBB\\&\\x.");
    auto whole = re.BuildReplacement("[\\0]");
    EXPECT_STREQ(whole.get(), "[AABBB]");
}

TEST(RegExpTest, PathologicalPatternsAreDecidedWithinTheBudget)
{
    // Patterns that backtrack exponentially in a plain matcher: the hit at
    // the final "B" is still found.
    const std::string text = std::string(40, 'A') + "C B";
    const char* patterns[] = {"(A|A)*B$", "(A|AA)*B$", "((A|A)(A|A))*B$"};
    for (const char* pattern : patterns) {
        CRegExp re;
        ASSERT_NE(re.Compile(pattern), nullptr) << pattern;
        EXPECT_EQ(re.Search(text.c_str()), 42) << pattern;
        EXPECT_FALSE(re.WasSearchCut()) << pattern;
        EXPECT_EQ(re.Search((std::string(40, 'A') + "C").c_str()), -1) << pattern;
        // A result of -1 also comes from a cut search. This check shows that the whole text was
        // really decided.
        EXPECT_FALSE(re.WasSearchCut()) << pattern;
    }
    // One A at least before the B: there is none.
    CRegExp plus;
    ASSERT_NE(plus.Compile("(A|AA)+B$"), nullptr);
    EXPECT_EQ(plus.Search(text.c_str()), -1);
    EXPECT_FALSE(plus.WasSearchCut());
}

TEST(RegExpTest, AnswersAsLongAsTheEditBoxHoldsAreDecided)
{
    struct LongCase {
        const char* pattern;
        std::string text;
        int expected;
    };
    std::string alternating;
    // Gives B, A, A over and over, so a repeated (A|B) has to change its branch throughout the
    // text.
    for (int i = 0; i < 32766; ++i)
        alternating += i % 3 ? 'A' : 'B';
    const LongCase cases[] = {
        {"(A|B)*C", std::string(1199, 'A') + "C", 0},
        {"(A|B)*C", alternating + "C", 0},
        {"(A|B)*C", alternating + "D", -1},
        {"^(A|B)+$", alternating, 0},
        {"^(A|B)+$", alternating + "C", -1},
        {"(AB|A)*B$", std::string(32766, 'A') + "B", 0},
        {"(A|B)*(C|D)", alternating + "X", -1},
        {"X(A|B)*D", "X" + alternating + "D", 0},
    };
    for (const LongCase& c : cases) {
        CRegExp re;
        ASSERT_NE(re.Compile(c.pattern), nullptr) << c.pattern;
        EXPECT_EQ(re.Search(c.text.c_str()), c.expected) << c.pattern << " on " << c.text.size() << " characters";
        EXPECT_FALSE(re.WasSearchCut()) << c.pattern << " on " << c.text.size() << " characters";
    }
    // The group keeps its last repetition on a long text too.
    CRegExp re;
    ASSERT_NE(re.Compile("(A|B)+C"), nullptr);
    EXPECT_EQ(re.Search((alternating + "C").c_str()), 0);
    // The last index, 32765, leaves remainder 2 when divided by 3 and so holds an A, the final
    // repetition before the C.
    EXPECT_EQ(re.GetStart(1), 32765);
    EXPECT_EQ(re.GetEnd(1), 32766);
}

TEST(RegExpTest, ASearchPastItsBudgetFindsNothing)
{
    CRegExp re;
    ASSERT_NE(re.Compile("(A|B)*C"), nullptr);
    // A hundred steps cannot cover a thousand repetitions, although the text does contain a hit.
    re.SetStepBudget(100);
    EXPECT_EQ(re.Search((std::string(1000, 'A') + "C").c_str()), -1);
    EXPECT_TRUE(re.WasSearchCut());
    // An ordinary search after a cut one works again.
    EXPECT_EQ(re.Search("ABC"), 0);
    EXPECT_FALSE(re.WasSearchCut());
}

// Where the rules agree with POSIX and Perl (exact case, leftmost-first),
// PCRE2 must find the same hit.
TEST(RegExpTest, AgreesWithPcre2WhereTheRulesAgree)
{
    const char* patterns[] = {"CAT", "C.T", "^CA", "AT$", "A*B", "(AB)*C", "[A-C]+X", "[^ ]+$", "RED|BLUE",
                              "(A|B)+C", "X?Y", "A(BC)?D", ".*DOG", "[0-9][0-9]*", "(ONE|TWO) (THREE|FOUR)"};
    const char* texts[] = {"THE CAT SAT", "CUT", "CAT", "ABABC", "AAB", "BBAX", "RED SKY", "BLUE", "AD",
                           "ABCD", "HOT DOG", "ROOM 101", "TWO FOUR", "", "XY"};
    for (const char* pattern : patterns) {
        int nError = 0;
        PCRE2_SIZE nOffset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &nError,
                                         &nOffset, nullptr);
        ASSERT_NE(code, nullptr) << pattern;
        pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
        CRegExp re;
        // PCRE2 compares case exactly with options 0, so CRegExp has to do the same.
        re.SetMatchCase(1);
        ASSERT_NE(re.Compile(pattern), nullptr) << pattern;
        for (const char* text : texts) {
            const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text), strlen(text), 0, 0, data, nullptr);
            const int nOurs = re.Search(text);
            // A negative result means that PCRE2 found no match.
            if (rc < 0) {
                EXPECT_EQ(nOurs, -1) << pattern << " in " << text;
            } else {
                // The first pair holds the start and the exclusive end of the whole hit; their
                // difference is the match length.
                const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
                EXPECT_EQ(nOurs, static_cast<int>(ov[0])) << pattern << " in " << text;
                EXPECT_EQ(re.GetMatchLength(), static_cast<int>(ov[1] - ov[0])) << pattern << " in " << text;
            }
        }
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
}

} // namespace
