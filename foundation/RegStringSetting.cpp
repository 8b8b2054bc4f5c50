#include "foundation/RegStringSetting.h"

#include "foundation/ProtectedSettings.h"
#include "platform/profile/Profile.h"

#include <algorithm>
#include <cstring>

CRegStringSetting::CRegStringSetting()
{
    Bind("", "", "Settings", 0);
}

CRegStringSetting::CRegStringSetting(LPCTSTR lpszDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags)
{
    Bind(lpszDefault, lpszEntry, lpszSection, nFlags);
}

CRegStringSetting::~CRegStringSetting()
{
    if (m_nFlags & REGSETTING_WRITE_ON_DESTROY)
        Save();
}

void CRegStringSetting::Bind(LPCTSTR lpszDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags)
{
    m_strDefault = lpszDefault;
    m_strValue = lpszDefault;
    m_strEntry = lpszEntry;
    m_strSection = lpszSection;
    m_nFlags = nFlags;
    m_pNext = nullptr;
    m_pPrev = nullptr;
    m_nId = -1;
    if (m_nFlags & REGSETTING_READ_ON_BIND)
        Load();
}

void CRegStringSetting::Load()
{
    if (m_strSection.IsEmpty() || m_strEntry.IsEmpty())
        return;
    if (m_bSecret)
        m_strValue = foundation::LoadProtectedSetting(m_strSection, m_strEntry, m_strDefault);
    else
        m_strValue = platform::GetProfileString(m_strSection, m_strEntry, m_strDefault);
}

void CRegStringSetting::Save()
{
    if (m_strSection.IsEmpty() || m_strEntry.IsEmpty())
        return;
    // A failed write keeps the new value in memory.
    if (m_bSecret)
        foundation::SaveProtectedSetting(m_strSection, m_strEntry, m_strValue);
    else
        platform::WriteProfileString(m_strSection, m_strEntry, m_strValue);
}

char* CRegStringSetting::GetBuffer()
{
    const size_t len = static_cast<size_t>(m_strValue.GetLength());
    m_buffer.assign(std::max<size_t>(256, len + 1), '\0');
    std::memcpy(m_buffer.data(), m_strValue.GetString(), len);
    return m_buffer.data();
}

CRegStringSetting& CRegStringSetting::SetValue(const CString& strValue)
{
    const bool changed = !(m_strValue == strValue); // exact: a change of case is a change
    m_strValue = strValue;
    if (changed && (m_nFlags & REGSETTING_WRITE_ON_CHANGE))
        Save();
    return *this;
}

BOOL CRegStringSetting::SetEntry(LPCTSTR lpszEntry)
{
    m_strEntry = lpszEntry;
    return TRUE;
}

BOOL CRegStringSetting::SetFlags(UINT nFlags)
{
    m_nFlags = nFlags;
    return TRUE;
}
