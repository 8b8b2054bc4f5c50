/*
 * Builds the entry name from a number and reads or writes that entry in a section of the profile.
 * The tool tip, button and static text getters differ just in the section they pass on. A null or
 * empty section is refused before the profile is touched.
 */
#include "foundation/ProfileTexts.h"

#include "platform/profile/Profile.h"

#include <algorithm>
#include <cstring>

CString GetProfileTextEntryName(UINT nNumber)
{
    CString entry;
    entry.Format("%s-%u", PROFILE_TEXT_LANGUAGE, nNumber);
    return entry;
}

UINT MakeToolTipNumber(UINT nTemplateId, UINT nControlId)
{
    // Template 130 and control 1005 give 1301005; control ids below 10000 keep the numbers of
    // different templates apart.
    return nTemplateId * 10000u + nControlId;
}

CString GetProfileText(LPCTSTR lpszSection, UINT nNumber)
{
    if (!lpszSection || !*lpszSection)
        return CString();
    return platform::GetProfileString(lpszSection, GetProfileTextEntryName(nNumber), "");
}

BOOL HasProfileText(LPCTSTR lpszSection, UINT nNumber)
{
    // This default tells a missing entry from one stored as an empty text.
    static const char* const kMissing = "\x01<missing>";
    if (!lpszSection || !*lpszSection)
        return FALSE;
    return platform::GetProfileString(lpszSection, GetProfileTextEntryName(nNumber), kMissing) != kMissing;
}

BOOL WriteProfileText(LPCTSTR lpszSection, UINT nNumber, LPCTSTR lpszText)
{
    if (!lpszSection || !*lpszSection)
        return FALSE;
    CString text(lpszText ? lpszText : "");
    if (text.GetLength() > PROFILE_TEXT_MAX_LENGTH)
        text = text.Left(PROFILE_TEXT_MAX_LENGTH);
    return platform::WriteProfileString(lpszSection, GetProfileTextEntryName(nNumber), text);
}

CString GetToolTipText(UINT nNumber)
{
    return GetProfileText(PROFILE_SECTION_TOOLTIPS, nNumber);
}

CString GetButtonText(UINT nControlId)
{
    return GetProfileText(PROFILE_SECTION_BUTTONTEXT, nControlId);
}

CString GetStaticText(UINT nControlId)
{
    return GetProfileText(PROFILE_SECTION_STATICTEXT, nControlId);
}

CString FormatToolTipDisplay(UINT nNumber, const CString& strText)
{
    CString shown;
    shown.Format("%u: %s", nNumber, strText.Left(TOOLTIP_DISPLAY_MAX_LENGTH).GetString());
    return shown;
}

void CopyProfileText(const CString& strText, LPTSTR lpBuffer, int nBufferSize)
{
    if (!lpBuffer || nBufferSize <= 0)
        return;
    // One byte is kept for the terminator: a buffer of 10 takes at most 9 characters.
    const int n = std::min(strText.GetLength(), nBufferSize - 1);
    std::memcpy(lpBuffer, strText.GetString(), static_cast<size_t>(n));
    lpBuffer[n] = '\0';
}
