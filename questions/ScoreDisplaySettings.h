// CScoreDisplaySettings: what a score display shows of a finished test (its
// eighteen show flags and font text) and the one line it builds from a
// test's score list.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CDataChunk;
class CScoreList;

enum ScoreDisplayItem {
    SCORE_SHOW_ELAPSED = 0,
    SCORE_SHOW_CORRECT = 1,
    SCORE_SHOW_FIELD1 = 2, // to SCORE_SHOW_FIELD1 + 7
    SCORE_SHOW_FILE_NAME = 10,
    SCORE_SHOW_PERCENT = 11,
    SCORE_SHOW_POINTS = 12,
    SCORE_SHOW_SEEN = 13,
    SCORE_SHOW_START = 14,
    SCORE_SHOW_TIME_LIMIT = 15,
    SCORE_SHOW_TITLE = 16,
    SCORE_SHOW_TOTAL = 17,
    SCORE_SHOW_COUNT = 18,
};

// Record variables: flag n is stored under 202001 + n; the font text under
// 202019.
constexpr int DC_SCORE_SHOW_FIRST = 202001;
constexpr int DC_SCORE_FONT = 202019;

constexpr const char* SCORE_NO_TEST_TEXT = "No Test Nav Object";

class CScoreDisplaySettings {
public:
    CScoreDisplaySettings();

    // 1 writes the flags (fields, then the rest, then elapsed and correct)
    // and the font text; 0 reads them (missing ones keep their values).
    void LoadSave(BOOL bSave, CDataChunk& chunk);
    // The line shown for a test being finished or reviewed.
    CString BuildText(const CScoreList& list) const;

    // "%M Minutes, %S Seconds", with hours under a day, and from a day on
    // the total hours (elapsed) or days and hours (time limit) in front.
    static CString FormatElapsed(long long nSeconds);
    static CString FormatTimeLimit(long long nSeconds);

    int m_bShow[SCORE_SHOW_COUNT];
    CString m_strFont;
};
