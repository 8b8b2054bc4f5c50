/*
 * Moves a question's header between its fields and a data chunk, and reads or changes parts of the
 * stored font in place. LoadSave drives both directions from one table of ids and field pointers,
 * so a plain integer added there is both saved and loaded. The name, font, colour and GUID follow
 * separately because they need conversion or their own fallback. The font accessors use memcpy at
 * fixed offsets, which works whatever the buffer's alignment.
 */
#include "questions/QuestionRecord.h"

#include "questions/QuestionVariables.h"
#include "store/DataChunk.h"

#include <cstring>

namespace {
// Byte offsets into the stored font; the face name's 28 + 32 = 60 ends exactly at
// QUESTION_LOGFONT_SIZE.
constexpr int LOGFONT_WEIGHT = 16;
constexpr int LOGFONT_FACE = 28;
constexpr int LOGFONT_FACE_SIZE = 32;
} // namespace

CQuestionRecord::CQuestionRecord() : m_Guid(1)
{
    memset(m_LogFont, 0, sizeof m_LogFont);
    // 400 is the normal weight in Windows fonts.
    const int nWeight = 400;
    memcpy(m_LogFont + LOGFONT_WEIGHT, &nWeight, sizeof nWeight);
    SetFontFaceName("Default");
}

int CQuestionRecord::GetFontHeight() const
{
    int n = 0;
    memcpy(&n, m_LogFont, sizeof n);
    return n;
}

int CQuestionRecord::GetFontWeight() const
{
    int n = 0;
    memcpy(&n, m_LogFont + LOGFONT_WEIGHT, sizeof n);
    return n;
}

CString CQuestionRecord::GetFontFaceName() const
{
    const char* p = reinterpret_cast<const char*>(m_LogFont + LOGFONT_FACE);
    // The length is bounded because a loaded face name may fill all 32 bytes without a terminator.
    return CString(p, static_cast<int>(strnlen(p, LOGFONT_FACE_SIZE)));
}

void CQuestionRecord::SetFontFaceName(const char* pszFace)
{
    // Clearing first removes the tail of a longer old name, and copying at most 31 bytes keeps a
    // final zero. A null name leaves the face empty.
    memset(m_LogFont + LOGFONT_FACE, 0, LOGFONT_FACE_SIZE);
    if (pszFace != nullptr)
        memcpy(m_LogFont + LOGFONT_FACE, pszFace, strnlen(pszFace, LOGFONT_FACE_SIZE - 1));
}

void CQuestionRecord::LoadSave(BOOL bSave, CDataChunk& chunk)
{
    const struct {
        int nId;
        int* pField;
    } ints[] = {
        {DC_QUEST_ID_VAR, &m_nKind},          {DC_QUEST_VERSION, &m_nVersion},
        {DC_QUEST_SIZE, &m_nSize},            {DC_QUEST_HIDDEN_WND, &m_bHidden},
        {DC_QUEST_CATEGORY_VAR, &m_nCategory}, {DC_QUEST_NAME_SIZE, &m_nNameSize},
        {DC_QUEST_BORDER, &m_nBorder},        {DC_QUEST_RETRY_TYPE, &m_nRetryFormula},
        {DC_QUEST_EDITION_VAR, &m_nEdition},  {DC_QUEST_RETRIES, &m_nRetries},
    };
    if (bSave) {
        for (const auto& v : ints)
            chunk.SetInt(v.nId, *v.pField);
        chunk.SetString(DC_QUEST_NAME_VAR, m_strName);
        chunk.SetInt(DC_QUEST_USE_FONT, m_bUseFont);
        chunk.SetInt(DC_QUEST_FONT_COLOR, static_cast<int>(m_crFont));
        chunk.SetCharArray(DC_QUEST_LOGFONT, QUESTION_LOGFONT_SIZE, m_LogFont);
        DWORD d[4];
        m_Guid.GetDWords(d[0], d[1], d[2], d[3]);
        // The GUID takes four consecutive ids, starting at DC_QUEST_GUID1.
        for (int i = 0; i < 4; ++i)
            chunk.SetInt(DC_QUEST_GUID1 + i, static_cast<int>(d[i]));
        return;
    }

    for (const auto& v : ints)
        chunk.GetInt(v.nId, *v.pField);
    if (!chunk.LookupString(DC_QUEST_NAME_VAR, m_strName))
        m_strName.Empty();
    chunk.GetInt(DC_QUEST_USE_FONT, m_bUseFont);
    // GetInt fills an int, so the unsigned colour passes through a temporary.
    int nColour = static_cast<int>(m_crFont);
    if (chunk.GetInt(DC_QUEST_FONT_COLOR, nColour))
        m_crFont = static_cast<COLORREF>(nColour);
    int nLength = 0;
    const void* pFont = nullptr;
    if (chunk.GetCharArray(DC_QUEST_LOGFONT, &nLength, &pFont) && pFont != nullptr) {
        memset(m_LogFont, 0, sizeof m_LogFont);
        // Copies at most 60 bytes; a shorter stored font, say 50 bytes, leaves the last 10 zero.
        memcpy(m_LogFont, pFont, static_cast<size_t>(nLength < QUESTION_LOGFONT_SIZE ? nLength : QUESTION_LOGFONT_SIZE));
    }
    DWORD d[4];
    // Starting from the current GUID lets a missing part keep its old value.
    m_Guid.GetDWords(d[0], d[1], d[2], d[3]);
    for (int i = 0; i < 4; ++i) {
        int n = static_cast<int>(d[i]);
        chunk.GetInt(DC_QUEST_GUID1 + i, n);
        d[i] = static_cast<DWORD>(n);
    }
    m_Guid.SetDWords(d[0], d[1], d[2], d[3]);
}
