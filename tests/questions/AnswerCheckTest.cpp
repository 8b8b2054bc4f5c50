/*
 * Checks how a typed answer is judged, from the lowest layer up: a pattern is cut into tokens, a
 * text is matched against it, a question's answer list is searched for the first hit, and hit or
 * miss becomes a result and a score. The matcher and tokenizer tests call static functions and
 * share no state. The later tests use two fixtures that build a fresh question per test. The
 * second one also holds a score, which carries the used tries from one check to the next, so the
 * order of checks inside a test matters.
 */
#include "questions/AnswerCheck.h"
#include "questions/FibQuestionData.h"
#include "questions/WildcardToken.h"
#include "store/model/QuestionScore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WildcardCase {
    const char* pattern;
    const char* text;
    bool match;
};

TEST(AnswerCheckTest, WildcardsMatchAsTheRulesSay)
{
    // The piece after "*" is searched for once, and what follows that first hit must fit the rest
    // of the pattern. In SINGING the first ING ends at offset 4 and three letters are left over,
    // so the match fails. A leading "~" starts a set of words that may come in any order with one
    // space between them; after plain text, as in "RED~GREEN~BLUE", the pieces must follow each
    // other without a gap.
    const WildcardCase cases[] = {
        {"*ING", "KING", true},
        {"*ING", "SINGING", false}, // the first ING found must end the text
        {"S*", "SING", true},
        {"?AT", "CAT", true},
        {"?AT", "AT", false},
        {"*A*", "BANANAS", true},
        {"~RED~GREEN~BLUE", "BLUE GREEN RED", true},
        {"~RED~GREEN~BLUE", "RED GREEN BLUE", true},
        {"~RED~GREEN~BLUE", "RED  GREEN BLUE", false},
        {"~RED~GREEN~BLUE", "RED GREEN BLUE X", false},
        {"RED~GREEN~BLUE", "REDGREENBLUE", true},
        {"RED~GREEN~BLUE", "RED GREEN BLUE", false},
        {"PARIS", "PARIS", true},
        {"PARIS", "PARIS ", false},
        {"PAR?S", "PARIS", true},
        {"PAR?S", "PARS", false},
        {"*", "ANYTHING", true},
        {"~", "WORD", false}, // an empty word never matches
        // The whole pattern must be used up, not only the text.
        {"LIGHT*BLUE", "LIGHT", false},
        {"LIGHT*BLUE", "LIGHT SKY BLUE", true},
        {"PARIS*FRANCE", "PARIS", false},
        {"NEW?YORK", "NEW", false},
        {"NEW?YORK", "NEW YORK", true},
        {"CAT?", "CAT", false},
        {"CAT?", "CATS", true},
        {"??", "A", false},
        {"??", "AB", true},
        {"A~B", "A", false},
        {"A~B", "AB", true},
        {"S*", "S", true},
        {"*A*", "A", true},
        // "*" skips to the first occurrence of the whole literal after it.
        {"*AB", "AXAB", true},
        {"*AAB", "AAAB", true},
        {"*AB?", "XABC", true},
        {"*AB?", "XAB", false},
        // The piece after a word set is matched, not dropped.
        {"~A~B?C", "A BXC", true},
        {"~A~B?C", "A B", false},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(CAnswerCheck::WildcardMatch(c.pattern, c.text) != FALSE, c.match) << c.pattern << " / " << c.text;
}

TEST(AnswerCheckTest, TokenizesAroundEachWildcard)
{
    // A wildcard opens a token that holds the plain text up to the next wildcard, and text before
    // the first wildcard gets a token of kind 0. The pattern splits as AB, *C, ? and ~D.
    const auto tokens = CWildcardToken::Tokenize("AB*C?~D");
    // An assertion that stops the test, because the lines below index the tokens.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0]->m_chKind, 0);
    EXPECT_EQ(tokens[0]->m_chNextKind, '*');
    EXPECT_EQ(tokens[0]->m_strText, CString("AB"));
    EXPECT_EQ(tokens[1]->m_chKind, '*');
    EXPECT_EQ(tokens[1]->m_strText, CString("C"));
    EXPECT_EQ(tokens[2]->m_chKind, '?');
    // "~" follows "?" directly, so this token has no text but still exists.
    EXPECT_EQ(tokens[2]->m_strText, CString(""));
    EXPECT_EQ(tokens[3]->m_chKind, '~');
    // A next kind of 0 marks the last token.
    EXPECT_EQ(tokens[3]->m_chNextKind, 0);
    EXPECT_EQ(tokens[3]->m_strText, CString("D"));
}

TEST(AnswerCheckTest, ValidatesWildcardPatterns)
{
    EXPECT_TRUE(CAnswerCheck::IsValidWildcardPattern("*ING"));
    EXPECT_TRUE(CAnswerCheck::IsValidWildcardPattern("S*"));
    EXPECT_TRUE(CAnswerCheck::IsValidWildcardPattern("~A~B"));
    EXPECT_FALSE(CAnswerCheck::IsValidWildcardPattern("~A*"));
    // Validation is stricter than matching: a "*" between two texts is refused here, yet the
    // matcher handles "LIGHT*BLUE" in the table above.
    EXPECT_FALSE(CAnswerCheck::IsValidWildcardPattern("A*B"));
    EXPECT_FALSE(CAnswerCheck::IsValidWildcardPattern(" A"));
    EXPECT_FALSE(CAnswerCheck::IsValidWildcardPattern("A "));
}

TEST(AnswerCheckTest, LongHostileInputsEndWithoutAMatch)
{
    // Every wildcard attempt consumes text, and the step budget bounds the
    // searches: a huge answer against a busy pattern still ends.
    std::string text(200000, 'A');
    text += "B";
    std::string pattern;
    for (int i = 0; i < 200; ++i)
        pattern += "~A";
    EXPECT_FALSE(CAnswerCheck::WildcardMatch(pattern.c_str(), text.c_str()));
    EXPECT_FALSE(CAnswerCheck::WildcardMatch("*AC", text.c_str()));
    // Both alternatives match the same letter, so a plain backtracking search could double its
    // paths with each A before it finds that C is missing.
    EXPECT_FALSE(CAnswerCheck::MatchAnswer(ANSWER_PARSING_REGEXP, "(A|A)*C", text.c_str()));
}

class FindAnswerTest : public ::testing::Test {
protected:
    void SetAnswers(std::initializer_list<const char*> texts)
    {
        // Filling starts at 1 because slot 0 holds the default answer. A second call overwrites
        // from slot 1 and leaves the slots beyond its own list as they were.
        int i = 1;
        for (const char* text : texts)
            data.m_Answers[i++].SetText(text);
    }
    CFibQuestionData data;
};

TEST_F(FindAnswerTest, ComparesInUpperCaseWithoutTrimming)
{
    SetAnswers({"Paris"});
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "paris"), 1);
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "Paris "), -1);
}

TEST_F(FindAnswerTest, TheListEndsAtTheFirstEmptyAnswer)
{
    SetAnswers({"A", "", "B"});
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "A"), 1);
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "B"), -1);
}

TEST_F(FindAnswerTest, AnEmptyAnswerNeverMatchesAndAnswerZeroIsNeverCompared)
{
    data.m_nParsing = ANSWER_PARSING_WILDCARD;
    SetAnswers({"*"});
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, ""), -1);
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "x"), 1);
    // This replaces the "*" in slot 1. The "*" in slot 0 would accept the text below, so a result
    // of -1 shows that slot 0 is skipped.
    SetAnswers({"NOPE"});
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "anything"), -1); // answer 0 is "*"
}

TEST_F(FindAnswerTest, RegularExpressionsHitAnywhere)
{
    data.m_nParsing = ANSWER_PARSING_REGEXP;
    // The malformed pattern stands first on purpose: hits on 2 and 3 show that it doesn't end the
    // search.
    SetAnswers({"[(", "^blue$", "gr[ae]y"});
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "Blue"), 2);
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "dark grey sky"), 3);
    EXPECT_EQ(CAnswerCheck::FindMatchingAnswer(data, "light blue"), -1); // a bad pattern matches nothing
}

} // namespace

namespace {

// Sets up one answer per outcome, with two tries: Paris scores 3, Lyon is marked incorrect and
// Maybe is a survey answer. Slot 0 keeps its default.
class CheckTypedAnswerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data.m_Answers[1].SetText("Paris");
        data.m_Answers[1].m_nPoints = 3;
        data.m_Answers[2].SetText("Lyon");
        data.m_Answers[2].m_nType = ANSWER_INCORRECT;
        data.m_Answers[3].SetText("Maybe");
        data.m_Answers[3].m_nType = ANSWER_SURVEY;
        score.m_nTriesAllowed = 2;
    }
    CFibQuestionData data;
    CQuestionScore score;
};

TEST_F(CheckTypedAnswerTest, ARightAnswerEarnsItsPointsAndLocks)
{
    const FibCheckResult r = CAnswerCheck::CheckTypedAnswer(data, "paris", score);
    EXPECT_EQ(r.nSelected, 1);
    EXPECT_TRUE(r.bLock);
    EXPECT_TRUE(r.bStartTimers);
    EXPECT_EQ(score.m_nEarned, 3);
    // The score keeps the upper-case form, not the letters as typed.
    EXPECT_EQ(score.m_strValue, CString("PARIS"));
}

TEST_F(CheckTypedAnswerTest, AMaskedAnswerIsKeptOnlyAsAMask)
{
    data.m_bMasked = 1;
    for (const char* typed : {"paris", "Rome"}) {
        // A score per pass keeps the tries of one answer from counting against the next.
        CQuestionScore s;
        s.m_nTriesAllowed = 2;
        CAnswerCheck::CheckTypedAnswer(data, typed, s);
        // The mask has eight characters for a five-letter and a four-letter answer alike, so the
        // stored value doesn't give away the length.
        EXPECT_EQ(s.m_strValue, CString("********")) << typed;
    }
    CQuestionScore right;
    CAnswerCheck::CheckTypedAnswer(data, "paris", right);
    EXPECT_EQ(right.m_nEarned, 3); // the check itself still sees the typed text
}

TEST_F(CheckTypedAnswerTest, AMatchingIncorrectAnswerChangesNothing)
{
    const FibCheckResult r = CAnswerCheck::CheckTypedAnswer(data, "Lyon", score);
    // Lyon matches slot 2, but the hit is not reported, and unlike a text that matches nothing it
    // costs no try.
    EXPECT_EQ(r.nSelected, -1);
    EXPECT_FALSE(r.bStore);
    EXPECT_FALSE(r.bRetryMessage);
    EXPECT_EQ(score.m_nTriesUsed, 0);
}

TEST_F(CheckTypedAnswerTest, NoMatchWarnsWhileTriesRemainThenRunsTheDefaultAnswer)
{
    // First of two tries: the result asks for a warning and selects nothing. The next check uses
    // up the second try, so it locks and selects slot 0.
    FibCheckResult r = CAnswerCheck::CheckTypedAnswer(data, "Rome", score);
    EXPECT_TRUE(r.bRetryMessage);
    EXPECT_EQ(r.nSelected, -1);
    EXPECT_FALSE(r.bLock);
    r = CAnswerCheck::CheckTypedAnswer(data, "", score); // an empty answer is wrong too
    EXPECT_FALSE(r.bRetryMessage);
    EXPECT_TRUE(r.bLock);
    EXPECT_EQ(r.nSelected, 0);
    EXPECT_TRUE(score.IsAnswered());
    // Once answered, a wrong answer selects the default answer at once.
    r = CAnswerCheck::CheckTypedAnswer(data, "Berlin", score);
    EXPECT_FALSE(r.bRetryMessage);
    EXPECT_EQ(r.nSelected, 0);
}

TEST_F(CheckTypedAnswerTest, ASurveyAnswerCountsATryAndLetsItsActionsRunAgain)
{
    const FibCheckResult r = CAnswerCheck::CheckTypedAnswer(data, "maybe", score);
    EXPECT_EQ(r.nSelected, 3);
    EXPECT_TRUE(r.bResetActions);
    EXPECT_FALSE(r.bLock);
    EXPECT_EQ(score.m_nTriesUsed, 1);
}

} // namespace
