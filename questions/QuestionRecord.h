// CQuestionRecord: the header every question keeps in its record: kind code,
// identity, name for reports, category, retries and retry formula, the
// holder's border, and the answers' font.
#pragma once

#include "foundation/GuidValue.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

class CDataChunk;

// The answers' font as stored: a 60-byte Windows font description.
constexpr int QUESTION_LOGFONT_SIZE = 60;

class CQuestionRecord {
public:
    CQuestionRecord();
    CQuestionRecord(const CQuestionRecord&) = default;
    CQuestionRecord& operator=(const CQuestionRecord&) = default;
    virtual ~CQuestionRecord() = default;

    // bSave 1 writes the header into the record, 0 reads it (a missing
    // variable keeps its field; a missing name reads as "").
    void LoadSave(BOOL bSave, CDataChunk& chunk);
    // The question GUID as plain text: no braces, dashes kept.
    CString GetIdText() const { return m_Guid.GetText(0, 0, 0); }

    // Font fields the answers are shown in (little-endian, as stored).
    int GetFontHeight() const;
    int GetFontWeight() const;
    CString GetFontFaceName() const;
    void SetFontFaceName(const char* pszFace);

    int m_nKind = -1;
    int m_nVersion = 0;
    int m_nSize = -1;
    int m_nEdition = 1;
    int m_bHidden = 0;
    CGuidValue m_Guid;
    int m_nCategory = 0;
    int m_nRetryFormula = 0;
    int m_nRetries = 0;
    int m_nNameSize = -1;
    CString m_strName = "Question";
    int m_nBorder = 0;
    int m_bTransparent = 1; // loaded by the windows from the holder's variable
    int m_bUseFont = 0;
    BYTE m_LogFont[QUESTION_LOGFONT_SIZE];
    COLORREF m_crFont = 0;
};
