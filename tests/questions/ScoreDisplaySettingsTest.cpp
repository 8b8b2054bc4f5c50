/*
 * Checks how a score line is assembled from the flagged items, how seconds become text, and how
 * the settings survive a store. Each test sets flags on a fresh settings object and compares whole
 * strings, so separators and zero padding count too. The last one saves into a chunk and loads a
 * second object from it.
 */
#include "questions/ScoreDisplaySettings.h"

#include "store/DataChunk.h"
#include "store/model/ScoreList.h"

#include <gtest/gtest.h>

namespace {

TEST(ScoreDisplaySettingsTest, BuildsTheLineFromTheFlaggedItems)
{
    CScoreList list;
    list.m_strTitle = "Final";
    list.m_nTotal = 20;
    CScoreDisplaySettings settings;
    EXPECT_EQ(settings.BuildText(list), CString("")); // a new element shows nothing

    settings.m_bShow[SCORE_SHOW_TITLE] = 1;
    settings.m_bShow[SCORE_SHOW_TOTAL] = 1;
    EXPECT_EQ(settings.BuildText(list), CString("Final, 20"));

    // A total of zero is left out although its flag is still set, while a percentage of zero is
    // shown.
    list.m_nTotal = 0;
    settings.m_bShow[SCORE_SHOW_PERCENT] = 1;
    EXPECT_EQ(settings.BuildText(list), CString("Final, 0%"));

    CScoreList fields;
    fields.m_dPercent = -1;
    fields.m_arrFields = {CString("Ada"), CString(""), CString("Maths")};
    CScoreDisplaySettings three;
    // Relies on the field flags having consecutive values. The empty middle field adds no text and
    // no second comma.
    for (int i = 0; i < 3; ++i)
        three.m_bShow[SCORE_SHOW_FIELD1 + i] = 1;
    EXPECT_EQ(three.BuildText(fields), CString("Ada, Maths"));
}

TEST(ScoreDisplaySettingsTest, FormatsLongDurations)
{
    // This is 93903 seconds: one day (86400) leaves 7503, which is 2 hours, 5 minutes and 3
    // seconds. The elapsed form counts 26 hours instead of splitting off a day.
    const long long n = 26 * 3600 + 5 * 60 + 3;
    EXPECT_EQ(CScoreDisplaySettings::FormatElapsed(n), CString("26 05 Minutes, 03 Seconds"));
    EXPECT_EQ(CScoreDisplaySettings::FormatTimeLimit(n), CString("1 Days, 02 Hours, 05 Minutes, 03 Seconds"));
    EXPECT_EQ(CScoreDisplaySettings::FormatElapsed(65), CString("01 Minutes, 05 Seconds"));
    EXPECT_EQ(CScoreDisplaySettings::FormatTimeLimit(3605), CString("01 Hours, 00 Minutes, 05 Seconds"));
}

TEST(ScoreDisplaySettingsTest, FlagsAndFontRoundTrip)
{
    CScoreDisplaySettings settings;
    settings.m_bShow[SCORE_SHOW_ELAPSED] = 1;
    settings.m_bShow[SCORE_SHOW_TOTAL] = 1;
    settings.m_strFont = "Arial,12";
    CDataChunk chunk;
    settings.LoadSave(TRUE, chunk);
    int n = 0;
    // Reading by literal key catches a renumbering that saving and loading alone would not notice.
    EXPECT_TRUE(chunk.GetInt(202001, n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(chunk.GetInt(202018, n));
    EXPECT_EQ(n, 1);
    CScoreDisplaySettings loaded;
    loaded.LoadSave(FALSE, chunk);
    EXPECT_EQ(loaded.m_bShow[SCORE_SHOW_ELAPSED], 1);
    EXPECT_EQ(loaded.m_bShow[SCORE_SHOW_TOTAL], 1);
    EXPECT_EQ(loaded.m_bShow[SCORE_SHOW_TITLE], 0);
    EXPECT_EQ(loaded.m_strFont, CString("Arial,12"));
}

} // namespace
