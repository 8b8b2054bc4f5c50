// The function action record: its stored form, assignment, the running
// count, descriptions and the capability tables.
#include "text/FunctionAction.h"

#include "platform/core/File.h"
#include "store/DataChunk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <vector>

namespace {

// Reads one number and marks the test as failed if the variable is absent. EXPECT is used because
// ASSERT cannot return from a function with a result; the test goes on, and 12345 makes a missing
// value easy to recognise.
int IntOf(CDataChunk& chunk, int nId)
{
    int n = 12345;
    EXPECT_TRUE(chunk.GetInt(nId, n)) << "variable " << nId;
    return n;
}

TEST(FunctionActionRecord, NewActionWritesItsDefaults)
{
    CFunctionAction action;
    CDataChunk chunk;
    action.UpdateDataChunk(TRUE, &chunk);

    EXPECT_EQ(IntOf(chunk, 14000), -2);
    EXPECT_EQ(IntOf(chunk, 14001), -1);
    EXPECT_EQ(IntOf(chunk, 14002), -1);
    EXPECT_EQ(IntOf(chunk, 14003), -1);
    EXPECT_EQ(IntOf(chunk, 14004), -1);
    EXPECT_EQ(IntOf(chunk, 14009), 0);
    for (int id : {14005, 14006, 14013, 14014})
        EXPECT_EQ(IntOf(chunk, id), 0);
    DWORD own = 0;
    // The action's own GUID is stored as four numbers. Any one of them may be 0 by chance, so they
    // are combined and only the whole must differ from 0.
    for (int id : {14015, 14016, 14017, 14018})
        own |= static_cast<DWORD>(IntOf(chunk, id));
    EXPECT_NE(own, 0u);
    for (int id : {25, 14012, 14008, 14010, 14011}) {
        // Starts as "x" so that a lookup which succeeds but leaves the string alone would be
        // noticed.
        CString s("x");
        EXPECT_TRUE(chunk.LookupString(id, s)) << id;
        EXPECT_TRUE(s.IsEmpty()) << id;
    }
    EXPECT_EQ(chunk.FindVariable(1401), nullptr);
}

TEST(FunctionActionRecord, EveryFieldRoundTripsForEveryCode)
{
    // The table has no count; it ends at the row whose code is FA_UNDEFINED. Every field is set
    // for every code, since the record must keep settings that the chosen function does not use.
    for (const FunctionActionRow* row = GetFunctionActionTable(FA_LIST_ALL); row->nCode != FA_UNDEFINED; ++row) {
        SCOPED_TRACE(row->pszDescription);
        CFunctionAction a;
        a.m_nFunction = row->nCode;
        a.m_nStartTime = 3;
        a.m_nDuration = 7;
        a.m_nResetTime = 20;
        a.m_strMediaFile = "SOUND.WAV";
        a.m_strCommand = "viewer.exe --page 2";
        a.m_nJumpBookId = 4;
        a.m_JumpPageGuid.Create();
        a.m_strJumpName = "Book Two";
        a.m_nReturnScope = 2;
        a.m_strQuestion = "Q1";
        a.m_strAnswer = "Paris";
        const char rtf[] = "{\\rtf1 Hello}";
        // sizeof includes the terminator, so 14 bytes are stored for 13 characters. The comparison
        // below covers all 14, which shows that the zero byte survives as well.
        a.m_RichText.Set(rtf, sizeof rtf);

        CDataChunk chunk;
        a.UpdateDataChunk(TRUE, &chunk);
        // A new action has a GUID of its own, so its later match with a.m_Guid can only come from
        // the load.
        CFunctionAction b;
        b.UpdateDataChunk(FALSE, &chunk);

        EXPECT_EQ(b.m_nFunction, row->nCode);
        EXPECT_EQ(b.m_nStartTime, 3);
        EXPECT_EQ(b.m_nDuration, 7);
        EXPECT_EQ(b.m_nResetTime, 20);
        EXPECT_EQ(b.m_strMediaFile, "SOUND.WAV");
        EXPECT_EQ(b.m_strCommand, "viewer.exe --page 2");
        EXPECT_EQ(b.m_nJumpBookId, 4);
        EXPECT_TRUE(b.m_JumpPageGuid == a.m_JumpPageGuid);
        EXPECT_TRUE(b.m_Guid == a.m_Guid);
        EXPECT_EQ(b.m_strJumpName, "Book Two");
        EXPECT_EQ(b.m_nReturnScope, 2);
        EXPECT_EQ(b.m_strQuestion, "Q1");
        EXPECT_EQ(b.m_strAnswer, "Paris");
        ASSERT_EQ(b.m_RichText.GetSize(), sizeof rtf);
        EXPECT_EQ(std::memcmp(b.m_RichText.GetData(), rtf, sizeof rtf), 0);
    }
}

TEST(FunctionActionRecord, RecordWithoutActionVariablesKeepsNumbersAndEmptiesStrings)
{
    CFunctionAction a;
    a.m_nFunction = FA_VIDEO;
    a.m_nStartTime = 5;
    a.m_nJumpBookId = 9;
    a.m_nReturnScope = 3;
    a.m_JumpPageGuid.Create();
    a.m_strMediaFile = "CLIP.AVI";
    a.m_strQuestion = "Q";
    a.m_RichText.Set("abc", 3);
    const CGuidValue own = a.m_Guid;
    const CGuidValue page = a.m_JumpPageGuid;

    CDataChunk empty;
    // A record that is not empty but holds nothing of the action's. Numbers, both GUIDs and the
    // rich text must then keep their values, while strings are emptied: for them a missing
    // variable counts as an empty one.
    empty.SetInt(0, 100); // some other element variable
    a.UpdateDataChunk(FALSE, &empty);

    EXPECT_EQ(a.m_nFunction, FA_VIDEO);
    EXPECT_EQ(a.m_nStartTime, 5);
    EXPECT_EQ(a.m_nJumpBookId, 9);
    EXPECT_EQ(a.m_nReturnScope, 3);
    EXPECT_TRUE(a.m_Guid == own);
    EXPECT_TRUE(a.m_JumpPageGuid == page);
    EXPECT_EQ(a.m_RichText.GetSize(), 3u);
    EXPECT_TRUE(a.m_strMediaFile.IsEmpty());
    EXPECT_TRUE(a.m_strQuestion.IsEmpty());
}

TEST(FunctionActionRecord, StoredZeroOwnGuidGivesANewOne)
{
    CDataChunk chunk;
    for (int id : {14015, 14016, 14017, 14018})
        chunk.SetInt(id, 0);
    CFunctionAction a;
    // The constructor's GUID is cleared first. Otherwise it could be what the last check finds,
    // and not one created during the load.
    a.m_Guid = CGuidValue();
    a.UpdateDataChunk(FALSE, &chunk);
    EXPECT_FALSE(a.m_Guid.IsNull());
}

TEST(FunctionActionRecord, NullRecordIsIgnored)
{
    CFunctionAction a;
    a.UpdateDataChunk(TRUE, nullptr);
    a.UpdateDataChunk(FALSE, nullptr);
    // Both directions return without touching the action, so it still has the function it was
    // constructed with.
    EXPECT_EQ(a.m_nFunction, FA_DO_NOTHING);
}

TEST(FunctionActionTable, DescriptionsOfEveryRowAndUnknownCodes)
{
    std::set<int> codes;
    int n = 0;
    for (const FunctionActionRow* row = GetFunctionActionTable(FA_LIST_ALL); row->nCode != FA_UNDEFINED; ++row) {
        ++n;
        codes.insert(row->nCode);
        EXPECT_EQ(CFunctionAction::GetFunctionDescription(row->nCode), row->pszDescription);
    }
    EXPECT_EQ(n, 25);
    // The set drops repeats, so 25 rows and 25 different codes together show that no code appears
    // twice.
    EXPECT_EQ(codes.size(), 25u);
    EXPECT_EQ(CFunctionAction::GetFunctionDescription(258), "Go to next page.");
    EXPECT_EQ(CFunctionAction::GetFunctionDescription(-2), "Do Nothing");
    EXPECT_EQ(CFunctionAction::GetFunctionDescription(6), "Run external application, doc, web");
    // Codes no row has fall back to the first row.
    for (int code : {14, 514, 7, -1, 9999})
        EXPECT_EQ(CFunctionAction::GetFunctionDescription(code), "Go to first page.") << code;
    CFunctionAction a;
    a.m_nFunction = 513;
    // This form takes no argument and goes by the action's own m_nFunction.
    EXPECT_EQ(a.GetFunctionDescription(), "Table of Contents Dialog");
}

// The vectors are compared whole, so a row that is moved fails the test as much as one that is
// missing. Both lists end with -2, the code for doing nothing.
TEST(FunctionActionTable, ShorterListsHoldTheirCodesInOrder)
{
    struct Case {
        int nList;
        std::vector<int> codes;
    } cases[] = {
        {FA_LIST_JUMPS, {256, 257, 258, 259, 0, 1, 260, -2}},
        {FA_LIST_FEEDBACK, {4, 3, 8, 5, 13, 15, 2, 10, 6, 12, -2}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        const FunctionActionRow* row = GetFunctionActionTable(c.nList);
        for (; row->nCode != FA_UNDEFINED; ++row) {
            got.push_back(row->nCode);
            EXPECT_EQ(CFunctionAction::GetFunctionDescription(row->nCode), row->pszDescription);
        }
        EXPECT_EQ(got, c.codes);
        // The loop has stopped on the closing row, so this checks that the end marker too carries
        // a category and not a null pointer.
        EXPECT_STREQ(row->pszCategory, "General");
    }
}

TEST(FunctionActionTable, MediaKindsAndTimingCapabilities)
{
    // Includes codes that no table row has, such as 7 and 514. Both lookups must answer for them
    // too: 514 has a timed start although it has no description of its own.
    std::set<int> all{-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                      256, 257, 258, 259, 260, 512, 513, 514, 515, 516, 517, 518};
    const std::set<int> full{2, 4, 5};
    const std::set<int> startOnly{0, 1, 3, 6, 8, 10, 12, 16, 256, 257, 258, 259, 512, 514, 515};
    for (int code : all) {
        // 7 means that start, duration and reset are all offered, 1 the start only, 0 no timing.
        // Code 4 gives 7, code 3 gives 1, and code 13 gives 0 although it has a media kind.
        const int expected = full.count(code) ? 7 : startOnly.count(code) ? 1 : 0;
        EXPECT_EQ(CFunctionAction::TimingCapsOf(code), expected) << code;
        const int kind = (code == 3 || code == 4) ? 2 : (code == 5 || code == 13) ? 3 : code == 8 ? 1 : code == 12 ? 5 : 0;
        EXPECT_EQ(CFunctionAction::MediaKindOf(code), kind) << code;
    }
    CFunctionAction a;
    a.m_nFunction = FA_POPUP_TEXT;
    EXPECT_EQ(a.GetTimingCaps(FA_TIMING_DURATION), FA_TIMING_DURATION);
    EXPECT_TRUE(a.HasDuration());
    EXPECT_TRUE(a.HasResetTime());
    EXPECT_TRUE(a.IsTextFunction());
    a.m_nFunction = FA_JUMP;
    EXPECT_EQ(a.GetTimingCaps(FA_TIMING_DURATION), 0);
    EXPECT_FALSE(a.HasDuration());
    EXPECT_FALSE(a.IsTextFunction());
}

TEST(FunctionActionRunning, CountNeverGoesBelowZeroAndIgnoresRepeats)
{
    // The count is shared by the whole process, so the test measures from the value it finds and
    // not from 0.
    const int base = GetRunningActionCount();
    CFunctionAction a, b;
    a.SetRunning(FALSE);
    EXPECT_EQ(GetRunningActionCount(), base);
    a.SetRunning(TRUE);
    // Only a change of state counts: the second TRUE adds nothing, and below the second FALSE
    // takes nothing away from b's share.
    a.SetRunning(TRUE);
    EXPECT_EQ(GetRunningActionCount(), base + 1);
    b.SetRunning(TRUE);
    // Asked through a, the count still includes b, since it belongs to all actions together.
    EXPECT_EQ(a.GetRunningCount(), base + 2);
    a.SetRunning(FALSE);
    a.SetRunning(FALSE);
    EXPECT_EQ(GetRunningActionCount(), base + 1);
    {
        CFunctionAction gone;
        gone.SetRunning(TRUE);
    }
    // A running action that goes away is no longer counted.
    EXPECT_EQ(GetRunningActionCount(), base + 1);
    b.SetRunning(FALSE);
    EXPECT_EQ(GetRunningActionCount(), base);
}

TEST(FunctionActionAssignment, TakesSettingsButNotTheRunningState)
{
    CFunctionAction prepared;
    prepared.m_nFunction = FA_JUMP;
    prepared.m_strJumpName = "Intro";
    prepared.m_nSeconds = 4;
    prepared.m_bStarted = 1;
    prepared.m_RichText.Set("xyz", 3);

    const int base = GetRunningActionCount();
    CFunctionAction working;
    working.SetRunning(TRUE);
    EXPECT_EQ(GetRunningActionCount(), base + 1);
    // The target was running and the source was not. Assignment has to take the target off the
    // count as well as clear its flag, or the count would stay one too high.
    working = prepared;
    EXPECT_FALSE(working.IsRunning());
    EXPECT_EQ(GetRunningActionCount(), base);
    EXPECT_EQ(working.m_nFunction, FA_JUMP);
    EXPECT_EQ(working.m_strJumpName, "Intro");
    EXPECT_TRUE(working.m_Guid == prepared.m_Guid);
    // The timing counters belong to the settings that are copied, unlike the running state.
    EXPECT_EQ(working.m_nSeconds, 4);
    EXPECT_EQ(working.m_bStarted, 1);
    ASSERT_EQ(working.m_RichText.GetSize(), 3u);
    // The same bytes at another address: each action holds its own copy of the rich text, so
    // changing or destroying one leaves the other's intact.
    EXPECT_NE(working.m_RichText.GetData(), prepared.m_RichText.GetData());
    EXPECT_EQ(working.m_pPopupText, nullptr);
}

TEST(FunctionActionTiming, ResetTimingClearsCounters)
{
    CFunctionAction a;
    a.m_nSeconds = 9;
    a.m_nTickDepth = 2;
    a.ResetTiming();
    EXPECT_EQ(a.m_nSeconds, 0);
    EXPECT_EQ(a.m_nTickDepth, 0);
}

TEST(FunctionActionScript, AutoStartLineByTiming)
{
    testsupport::TempDir dir;
    // Only a start at 0 with neither duration nor reset calls the function directly. Any timing,
    // such as start 3 or reset 10, goes through the Init form, and start -1 writes nothing at all.
    struct Case {
        int start, duration, reset;
        const char* expected;
    } cases[] = {
        {0, -1, -1, "              Javascript:Btn1();\r\n"},
        {0, 5, -1, "              Javascript:Btn1Init();\r\n"},
        {3, -1, -1, "              Javascript:Btn1Init();\r\n"},
        {0, -1, 10, "              Javascript:Btn1Init();\r\n"},
        {-1, -1, -1, ""},
    };
    for (const Case& c : cases) {
        CFunctionAction a;
        a.m_nStartTime = c.start;
        a.m_nDuration = c.duration;
        a.m_nResetTime = c.reset;
        const std::string path = dir.file("auto.js");
        {
            // The inner block closes the file before it is read back. modeCreate empties it first,
            // which matters because every row writes to the same path, and the last row must leave
            // it empty.
            CFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite);
            a.WriteAutoStartScript(out, "Btn1");
        }
        // Binary mode brings the bytes in as they are, so the \r\n at the end of the line is part
        // of the comparison.
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, c.expected) << c.start << " " << c.duration << " " << c.reset;
    }
}

} // namespace
