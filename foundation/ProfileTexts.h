// Texts of the user interface that the user may change at run time, kept in
// the application's profile: tool tips of dialog and page controls
// ("ToolTips"), captions of bitmap buttons ("ButtonText") and of static
// texts ("StaticText"). Each is one entry "English-<n>".
#pragma once

#include "platform/core/String.h"

constexpr const char* PROFILE_SECTION_TOOLTIPS = "ToolTips";
constexpr const char* PROFILE_SECTION_BUTTONTEXT = "ButtonText";
constexpr const char* PROFILE_SECTION_STATICTEXT = "StaticText";
constexpr const char* PROFILE_TEXT_LANGUAGE = "English";

// Longest text the editor stores.
constexpr int PROFILE_TEXT_MAX_LENGTH = 79;
// Longest part of a tool tip shown after its number.
constexpr int TOOLTIP_DISPLAY_MAX_LENGTH = 72;

// "English-<n>" (unsigned decimal, no leading zeros).
CString GetProfileTextEntryName(UINT nNumber);
// The number of a dialog or page control's tool tip.
UINT MakeToolTipNumber(UINT nTemplateId, UINT nControlId);

// The stored text, empty when there is none.
CString GetProfileText(LPCTSTR lpszSection, UINT nNumber);
// Stores the text (also an empty one), cut to PROFILE_TEXT_MAX_LENGTH.
BOOL WriteProfileText(LPCTSTR lpszSection, UINT nNumber, LPCTSTR lpszText);
BOOL HasProfileText(LPCTSTR lpszSection, UINT nNumber);

CString GetToolTipText(UINT nNumber);
CString GetButtonText(UINT nControlId);
CString GetStaticText(UINT nControlId);

// What a tool tip shows: "<n>: " and at most 72 characters of the text.
CString FormatToolTipDisplay(UINT nNumber, const CString& strText);

// Copies the text into a buffer of nBufferSize bytes, cut to fit and always
// terminated; for callers that keep texts in fixed buffers.
void CopyProfileText(const CString& strText, LPTSTR lpBuffer, int nBufferSize);
