/*
 * Moves question headers and answers into a CDataChunk and back, and checks what survives, what
 * keeps its old value and where the stored answers end. LoadSave works in both directions: TRUE
 * writes the object into the chunk, FALSE reads the chunk into the object. Multiple choice data
 * stores a count and that many answers, while fill-in-the-blank data has no count and ends at its
 * first empty answer. Default values and answer type names are checked along the way, since a new
 * object starts from them.
 */
#include "questions/FibQuestionData.h"
#include "questions/McQuestionData.h"
#include "questions/QuestionAnswer.h"
#include "questions/QuestionRecord.h"
#include "questions/QuestionVariables.h"
#include "store/DataChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(QuestionRecordTest, AHeaderRoundTripsThroughItsRecord)
{
    CQuestionRecord header;
    header.m_nKind = 1000;
    header.m_nRetries = 2;
    header.m_nRetryFormula = 3;
    header.m_strName = "Capital of France";
    header.m_bUseFont = 1;
    header.m_crFont = 0x00FF00;
    header.SetFontFaceName("Liberation Sans");
    CDataChunk chunk;
    header.LoadSave(TRUE, chunk);

    CQuestionRecord loaded;
    loaded.LoadSave(FALSE, chunk);
    EXPECT_EQ(loaded.m_nKind, 1000);
    EXPECT_EQ(loaded.m_nRetries, 2);
    EXPECT_EQ(loaded.m_nRetryFormula, 3);
    EXPECT_EQ(loaded.m_strName, CString("Capital of France"));
    EXPECT_EQ(loaded.m_crFont, 0x00FF00u);
    EXPECT_EQ(loaded.GetFontFaceName(), CString("Liberation Sans"));
    EXPECT_EQ(loaded.GetIdText(), header.GetIdText());
    // The getters show just parts of the font, so the whole block is compared as bytes.
    EXPECT_EQ(memcmp(loaded.m_LogFont, header.m_LogFont, QUESTION_LOGFONT_SIZE), 0);
}

TEST(QuestionRecordTest, MissingVariablesKeepTheirFieldsButANameReadsEmpty)
{
    CQuestionRecord header;
    header.m_nKind = 1001;
    header.m_nRetries = 4;
    const CString strId = header.GetIdText();

    // A chunk holding the name alone: the kind, the retries and the identity set before the load
    // have to survive it.
    CDataChunk onlyName;
    onlyName.SetString(DC_QUEST_NAME_VAR, "Stored");
    header.LoadSave(FALSE, onlyName);
    EXPECT_EQ(header.m_nKind, 1001);
    EXPECT_EQ(header.m_nRetries, 4);
    EXPECT_EQ(header.GetIdText(), strId);
    EXPECT_EQ(header.m_strName, CString("Stored"));

    // The name behaves differently from the numbers: when its variable is missing, the "Stored" of
    // the previous load is replaced by an empty text.
    CDataChunk empty;
    header.LoadSave(FALSE, empty);
    EXPECT_EQ(header.m_strName, CString(""));
}

TEST(QuestionRecordTest, NewHeadersHaveTheDefaultFont)
{
    CQuestionRecord header;
    EXPECT_EQ(header.GetFontWeight(), 400);
    EXPECT_EQ(header.GetFontFaceName(), CString("Default"));
    EXPECT_EQ(header.m_nEdition, 1);
    EXPECT_FALSE(header.m_Guid.IsNull());
}

TEST(QuestionAnswerTest, NamesTypesAndIdentifiesAnswers)
{
    EXPECT_EQ(GetAnswerTypeName(0), CString("Incorrect"));
    EXPECT_EQ(GetAnswerTypeName(1), CString("Correct"));
    EXPECT_EQ(GetAnswerTypeName(2), CString("Survey Choice"));
    // A number outside 0 to 2 is shown as it is after "?: ", so an unknown type in a record still
    // gives a readable text.
    EXPECT_EQ(GetAnswerTypeName(3), CString("?: 3"));
    EXPECT_EQ(GetAnswerTypeName(-1), CString("?: -1"));
    GetAnswerTypeName(1, nullptr); // no buffer: nothing happens

    CQuestionAnswer answer;
    answer.m_nDate = 171;
    answer.m_nRandomId = 205;
    // The date comes first, then the random number, each as eight hexadecimal digits: 171 is AB
    // and 205 is CD.
    EXPECT_EQ(answer.GetIdText(), CString("000000AB000000CD"));
}

TEST(McQuestionDataTest, NewDataAndStyleDefaults)
{
    CMcQuestionData data;
    EXPECT_EQ(data.m_Header.m_nKind, 1000);
    EXPECT_EQ(data.m_nAnswerCount, 24);
    EXPECT_EQ(data.m_Answers[0].GetText(), CString("Answer Number One"));
    EXPECT_EQ(data.m_Answers[0].m_nType, ANSWER_CORRECT);
    EXPECT_EQ(data.m_Answers[0].m_nPoints, 1);
    EXPECT_EQ(data.m_Answers[23].GetText(), CString("Answer Number Twenty Four"));

    // Expected answer count, first answer text and retry formula for each style. Style 1 has two
    // answers instead of four, and style 3 is the one with retry formula 1.
    const struct {
        int style;
        int count;
        const char* first;
        int retryFormula;
    } styles[] = {{0, 4, "Answer Number One", 0},
                  {1, 2, "True", 0},
                  {2, 4, "Ordered Answer #1", 0},
                  {3, 4, "MMC Answer #1", 1}};
    for (const auto& s : styles) {
        // A new object for each style, so that nothing set by the previous style can make a
        // missing default look right.
        CMcQuestionData styled;
        styled.ApplyStyleDefaults(s.style);
        EXPECT_EQ(styled.m_nColumns, 1);
        EXPECT_EQ(styled.m_nAnswerCount, s.count);
        EXPECT_EQ(styled.m_Answers[0].GetText(), CString(s.first));
        EXPECT_EQ(styled.m_Header.m_nRetryFormula, s.retryFormula);
    }
}

TEST(McQuestionDataTest, OnlyTheCountedAnswersAreStoredAndRead)
{
    CMcQuestionData data;
    // A count of 2 covers the indexes 0 and 1, so variable DC_MC_ANSWER0 + 1 must exist and + 2
    // must not.
    data.m_nAnswerCount = 2;
    data.m_Answers[1].SetText("Second");
    data.m_Answers[1].m_Feedback1.m_nFunction = FA_POPUP_TEXT;
    data.m_Answers[1].m_Feedback1.m_strCommand = "Well done";
    CDataChunk chunk;
    data.LoadSave(TRUE, chunk);
    EXPECT_NE(chunk.FindVariable(DC_MC_ANSWER0 + 1), nullptr);
    EXPECT_EQ(chunk.FindVariable(DC_MC_ANSWER0 + 2), nullptr);
    // The sub chunk belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CDataChunk> pFeedback(chunk.GetSubChunk(DC_DB_MC_ACTFEED1 + 1));
    ASSERT_NE(pFeedback, nullptr);
    EXPECT_EQ(pFeedback->GetName(), CString("ACTFEED"));

    CMcQuestionData loaded;
    // This answer lies past the stored count of 2. Loading must leave its text alone.
    loaded.m_Answers[2].SetText("kept in memory");
    loaded.LoadSave(FALSE, chunk);
    EXPECT_EQ(loaded.m_nAnswerCount, 2);
    EXPECT_EQ(loaded.m_Answers[1].GetText(), CString("Second"));
    // The date identifies an answer, so the stored one has to replace the one the new object was
    // made with.
    EXPECT_EQ(loaded.m_Answers[1].m_nDate, data.m_Answers[1].m_nDate);
    EXPECT_EQ(loaded.m_Answers[2].GetText(), CString("kept in memory"));
    EXPECT_EQ(loaded.m_Answers[1].m_Feedback1.m_nFunction, FA_POPUP_TEXT);
    EXPECT_EQ(loaded.m_Answers[1].m_Feedback1.m_strCommand, CString("Well done"));
    EXPECT_EQ(loaded.m_Answers[1].m_JumpAction.m_nFunction, FA_DO_NOTHING);
}

TEST(McQuestionDataTest, ADamagedAnswerCountStaysInRange)
{
    CDataChunk chunk;
    // Both numbers are out of range: 5000 is cut to MC_MAX_ANSWERS, since a loop up to 5000 would
    // run past the answers, and 0 columns become 1.
    chunk.SetInt(DC_DB_MC_ANSWERS, 5000);
    chunk.SetInt(DC_DB_MC_COLUMNS, 0);
    CMcQuestionData data;
    data.LoadSave(FALSE, chunk);
    EXPECT_EQ(data.m_nAnswerCount, MC_MAX_ANSWERS);
    EXPECT_EQ(data.m_nColumns, 1);
}

TEST(FibQuestionDataTest, WritesAndReadsUpToTheFirstEmptyAnswer)
{
    CFibQuestionData data;
    EXPECT_EQ(data.m_Header.m_nKind, 1001);
    EXPECT_EQ(data.m_Answers[0].GetText(), CString("*"));
    data.m_nParsing = 2;
    data.m_bMasked = 1;
    data.m_Answers[1].SetText("Paris");
    data.m_Answers[1].m_nPoints = 5;
    // Answer 2 stays empty between two filled ones. Writing stops there, so this text is lost from
    // the record although it is set in memory.
    data.m_Answers[3].SetText("never written");
    CDataChunk chunk;
    data.LoadSave(TRUE, chunk);
    EXPECT_NE(chunk.FindVariable(DC_DB_FIB_ANSWER0 + 2), nullptr);    // the empty one ends it...
    EXPECT_EQ(chunk.FindVariable(DC_DB_FIB_POINTS0 + 2), nullptr);    // ...without points or actions
    EXPECT_EQ(chunk.GetSubChunk(DC_DB_FIB_ACTJMP0 + 2), nullptr);
    EXPECT_EQ(chunk.FindVariable(DC_DB_FIB_ANSWER0 + 3), nullptr);

    CFibQuestionData loaded;
    // Nothing is stored for answer 4. The load empties its text, which marks it as unused, but
    // leaves its 9 points as they were.
    loaded.m_Answers[4].SetText("cleared on load");
    loaded.m_Answers[4].m_nPoints = 9;
    loaded.LoadSave(FALSE, chunk);
    EXPECT_EQ(loaded.m_nParsing, 2);
    EXPECT_EQ(loaded.m_bMasked, 1);
    EXPECT_EQ(loaded.m_Answers[1].GetText(), CString("Paris"));
    EXPECT_EQ(loaded.m_Answers[1].m_nPoints, 5);
    EXPECT_EQ(loaded.m_Answers[4].GetText(), CString(""));
    EXPECT_EQ(loaded.m_Answers[4].m_nPoints, 9);
}

TEST(FibQuestionDataTest, LoadingAndSavingAgainGivesTheSameRecord)
{
    CFibQuestionData data;
    data.m_Answers[1].SetText("Paris");
    CDataChunk first;
    // Both chunks get the same name so that it cannot be a difference between them.
    first.SetName("FIB");
    data.LoadSave(TRUE, first);
    CFibQuestionData loaded;
    // A later load made its answers at another time.
    loaded.m_Answers[2].m_nDate = data.m_Answers[2].m_nDate + 7;
    // Answer 2 is the empty one that ends the record. Its differing date and random number must
    // not make the second save differ from the first.
    loaded.m_Answers[2].m_nRandomId = data.m_Answers[2].m_nRandomId + 1;
    loaded.LoadSave(FALSE, first);
    CDataChunk second;
    second.SetName("FIB");
    loaded.LoadSave(TRUE, second);
    int nSize1 = 0, nSize2 = 0;
    // The returned buffers belong to the caller and are released as arrays.
    std::unique_ptr<BYTE[]> a(first.GetHandle(&nSize1));
    std::unique_ptr<BYTE[]> b(second.GetHandle(&nSize2));
    // The sizes have to agree before the bytes are compared, or memcmp could read past the shorter
    // buffer.
    ASSERT_EQ(nSize1, nSize2);
    // The headers differ in their buffer pointers; the data must not.
    EXPECT_EQ(0, std::memcmp(a.get() + 64, b.get() + 64, static_cast<size_t>(nSize1 - 64)));
}

} // namespace
