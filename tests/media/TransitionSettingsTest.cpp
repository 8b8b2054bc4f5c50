/*
 * Checks a CTransitionSettings: its defaults, the names and trace lines of its effects, and its
 * way through a CDataChunk. Names and lines come from static functions that look them up by effect
 * id. UpdateDataChunk works in both directions, storing when its first argument is 1 and loading
 * when it is 0, while the play count stays outside the record.
 */
#include "media/TransitionSettings.h"
#include "store/DataChunk.h"

#include <gtest/gtest.h>

TEST(TransitionSettings, DefaultsAndNames)
{
    CTransitionSettings t;
    EXPECT_EQ(t.m_nMode, 0);
    EXPECT_EQ(t.m_nEffect, 0);
    EXPECT_EQ(t.m_nDirection, 0);
    EXPECT_DOUBLE_EQ(t.m_dDuration, 0.7);
    EXPECT_EQ(t.GetPlayCount(), 1u);
    // The count leaves out id 0, No Effect, so ids run from 0 to 16 and the name table has 17
    // entries.
    EXPECT_EQ(CTransitionSettings::GetEffectCount(), 16);

    const char* names[] = {"No Effect", "SlideBlt", "Wipe", "FXSkipHorizontal", "FXSkipVertical",
                           "FXSkipRectangles", "Cross-Fade", "InterlaceEight", "Explode", "Implode",
                           "Clockwise Radar", "Counter Clockwise Radar", "Zoom Out", "Zoom In", "Band Slide",
                           "Diagonal Page Peel", "Twisting Page Peel"};
    CString s;
    for (unsigned id = 0; id <= 16; ++id)
        EXPECT_STREQ(CTransitionSettings::GetEffectName(s, id), names[id]) << id;
    EXPECT_STREQ(CTransitionSettings::GetEffectName(s, 17), "No Effect");
    EXPECT_STREQ(CTransitionSettings::GetEffectName(s, 0xFFFFFFFFu), "No Effect");
}

TEST(TransitionSettings, TraceLines)
{
    // Among these cases only effects 1 and 2 print the direction; effect 6 is given 3 and its line
    // leaves it out.
    struct Case {
        unsigned id;
        int dir;
        const char* line;
    } cases[] = {{0, 0, "No Effect"},        {1, 5, "SlideBlt 5"},     {2, 7, "WipeBlt 7"},
                 {3, 0, "FXSkipHorizontal"}, {6, 3, "CrossFadeBlt"},   {8, 0, "ExplodeBlt"},
                 {9, 0, "ImplodeBlt"},       {11, 0, "Counter Clockwise Radar"},
                 {15, 0, "Page Peel"},       {16, 0, "Page Peel 2"}};
    for (const Case& c : cases)
        EXPECT_STREQ(CTransitionSettings::GetEffectTrace(c.id, c.dir), c.line) << c.id;
}

TEST(TransitionSettings, RecordRoundTrip)
{
    CTransitionSettings t;
    t.m_nMode = 1;
    t.m_nEffect = 12;
    t.m_nDirection = 6;
    t.m_dDuration = 1.25;
    // 5 differs from the default of 1, so a play count that had been stored would show after the
    // load.
    t.SetPlayCount(5);
    CDataChunk chunk;
    t.UpdateDataChunk(1, &chunk);
    int n = 0;
    double d = 0;
    ASSERT_TRUE(chunk.GetInt(200001, n));
    EXPECT_EQ(n, 12);
    ASSERT_TRUE(chunk.GetInt(200002, n));
    EXPECT_EQ(n, 6);
    ASSERT_TRUE(chunk.GetDouble(200003, d));
    EXPECT_DOUBLE_EQ(d, 1.25);
    ASSERT_TRUE(chunk.GetInt(200004, n));
    EXPECT_EQ(n, 1);

    CTransitionSettings back;
    back.UpdateDataChunk(0, &chunk);
    EXPECT_EQ(back.m_nMode, 1);
    EXPECT_EQ(back.m_nEffect, 12);
    EXPECT_EQ(back.m_nDirection, 6);
    EXPECT_DOUBLE_EQ(back.m_dDuration, 1.25);
    EXPECT_EQ(back.GetPlayCount(), 1u) << "the play count is never stored";
}

TEST(TransitionSettings, LoadKeepsFieldsOfMissingVariables)
{
    CDataChunk chunk;
    chunk.SetInt(200001, 3);
    CTransitionSettings t;
    // Set to something other than the default 0, so that keeping the value can be told from
    // resetting it.
    t.m_nDirection = 4;
    t.UpdateDataChunk(0, &chunk);
    EXPECT_EQ(t.m_nEffect, 3);
    EXPECT_EQ(t.m_nDirection, 4);
    EXPECT_DOUBLE_EQ(t.m_dDuration, 0.7);
    // A null chunk is accepted in both directions and leaves the effect at 3.
    t.UpdateDataChunk(0, nullptr);
    t.UpdateDataChunk(1, nullptr);
    EXPECT_EQ(t.m_nEffect, 3);
}
