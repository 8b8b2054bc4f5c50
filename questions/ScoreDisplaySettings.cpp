/*
 * Builds one comma-separated line from a score list and keeps the choice of items, with a font
 * text, in a data chunk. The constructor clears the flags, so BuildText gives an empty string
 * until LoadSave or a caller sets some of them. BuildText takes the items in its own fixed order,
 * not in enum order, and adds one only if its flag is set and the list holds a usable value for
 * it.
 */
#include "questions/ScoreDisplaySettings.h"

#include "store/DataChunk.h"
#include "store/model/ScoreList.h"

#include <cstdio>
#include <ctime>

namespace {

// The values travel as long long, so each conversion in the format must be an lld one. Values the
// format does not use are ignored, and the text is cut at 127 characters.
CString Printf(const char* pszFormat, long long a, long long b = 0, long long c = 0, long long d = 0)
{
    char sz[128];
    snprintf(sz, sizeof sz, pszFormat, a, b, c, d);
    return CString(sz);
}

// The separator goes in front of every item but the first, so skipped items leave no stray commas.
void Append(CString& strText, const CString& strItem)
{
    if (!strText.IsEmpty())
        strText += ", ";
    strText += strItem;
}

} // namespace

CScoreDisplaySettings::CScoreDisplaySettings()
{
    for (int& bShow : m_bShow)
        bShow = 0;
}

void CScoreDisplaySettings::LoadSave(BOOL bSave, CDataChunk& chunk)
{
    if (bSave) {
        for (int n = SCORE_SHOW_FIELD1; n < SCORE_SHOW_COUNT; ++n)
            chunk.SetInt(DC_SCORE_SHOW_FIRST + n, m_bShow[n]);
        chunk.SetInt(DC_SCORE_SHOW_FIRST + SCORE_SHOW_ELAPSED, m_bShow[SCORE_SHOW_ELAPSED]);
        chunk.SetInt(DC_SCORE_SHOW_FIRST + SCORE_SHOW_CORRECT, m_bShow[SCORE_SHOW_CORRECT]);
        chunk.SetString(DC_SCORE_FONT, m_strFont);
        return;
    }
    // Unlike saving, one loop covers all the flags, because the key alone decides which flag is
    // read. The last one, n = 17, has key 202018, just below the font's.
    for (int n = 0; n < SCORE_SHOW_COUNT; ++n)
        chunk.GetInt(DC_SCORE_SHOW_FIRST + n, m_bShow[n]);
    CString strFont;
    // An empty stored font counts as missing and leaves the present one in place.
    if (chunk.LookupString(DC_SCORE_FONT, strFont) && !strFont.IsEmpty())
        m_strFont = strFont;
}

CString CScoreDisplaySettings::FormatElapsed(long long n)
{
    // 3725 seconds fall in the second case: 3725 / 3600 = 1, 125 / 60 = 2 and 5 over, giving "01
    // Hours, 02 Minutes, 05 Seconds".
    if (n < 3600)
        return Printf("%02lld Minutes, %02lld Seconds", n / 60, n % 60);
    if (n < 86400)
        return Printf("%02lld Hours, %02lld Minutes, %02lld Seconds", n / 3600, n % 3600 / 60, n % 60);
    return Printf("%lld %02lld Minutes, %02lld Seconds", n / 3600, n % 3600 / 60, n % 60);
}

CString CScoreDisplaySettings::FormatTimeLimit(long long n)
{
    if (n < 3600)
        return Printf("%02lld Minutes, %02lld Seconds", n / 60, n % 60);
    if (n < 86400)
        return Printf("%02lld Hours, %02lld Minutes, %02lld Seconds", n / 3600, n % 3600 / 60, n % 60);
    // 93784 seconds give "1 Days, 02 Hours, 03 Minutes, 04 Seconds": 7384 seconds are left after
    // the day, and 184 after the hours.
    return Printf("%lld Days, %02lld Hours, %02lld Minutes, %02lld Seconds", n / 86400, n % 86400 / 3600,
                  n % 3600 / 60, n % 60);
}

CString CScoreDisplaySettings::BuildText(const CScoreList& list) const
{
    CString strText;
    for (int i = 0; i < 8; ++i) {
        // The list may hold fewer than eight fields, so its size is checked before the field is
        // read.
        if (!m_bShow[SCORE_SHOW_FIELD1 + i] || static_cast<int>(list.m_arrFields.size()) <= i)
            continue;
        const CString& strField = list.m_arrFields[static_cast<size_t>(i)];
        if (!strField.IsEmpty())
            Append(strText, strField);
    }
    if (m_bShow[SCORE_SHOW_FILE_NAME] && !list.m_strFileName.IsEmpty())
        Append(strText, list.m_strFileName);
    if (m_bShow[SCORE_SHOW_TITLE] && !list.m_strTitle.IsEmpty())
        Append(strText, list.m_strTitle);
    if (m_bShow[SCORE_SHOW_START] && list.m_StartTime != 0) {
        const time_t t = static_cast<time_t>(list.m_StartTime);
        struct tm local {};
        localtime_r(&t, &local);
        char sz[128];
        // A result of 0 means the text did not fit and the buffer is not usable, so the item is
        // left out.
        if (strftime(sz, sizeof sz, "%c", &local) > 0)
            Append(strText, CString(sz));
    }
    if (m_bShow[SCORE_SHOW_ELAPSED] && list.m_Elapsed != 0)
        Append(strText, FormatElapsed(list.m_Elapsed));
    if (m_bShow[SCORE_SHOW_TIME_LIMIT] && list.m_TimeLimit != 0)
        Append(strText, FormatTimeLimit(list.m_TimeLimit));
    const struct {
        int nItem;
        long long nValue;
    } counts[] = {{SCORE_SHOW_TOTAL, list.m_nTotal},
                  {SCORE_SHOW_CORRECT, list.m_nCorrect},
                  {SCORE_SHOW_POINTS, list.m_nPoints},
                  {SCORE_SHOW_SEEN, list.m_nSeen}};
    for (const auto& c : counts)
        if (m_bShow[c.nItem] && c.nValue != 0)
            Append(strText, Printf("%lld", c.nValue));
    // Zero is a real result here and shows as "0%", while a zero count above is left out. Only a
    // negative percentage hides the item. The format rounds to a whole number, so 66.67 shows as
    // "67%".
    if (m_bShow[SCORE_SHOW_PERCENT] && list.m_dPercent >= 0) {
        char sz[64];
        snprintf(sz, sizeof sz, "%0.0f%%", list.m_dPercent);
        Append(strText, CString(sz));
    }
    return strText;
}
