#include "foundation/RegIntSetting.h"

#include "platform/profile/Profile.h"

CRegIntSetting::CRegIntSetting()
{
    Bind(0, "", "Settings", 0);
}

CRegIntSetting::CRegIntSetting(int nDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags)
{
    Bind(nDefault, lpszEntry, lpszSection, nFlags);
}

CRegIntSetting::~CRegIntSetting()
{
    if (m_nFlags & REGSETTING_WRITE_ON_DESTROY)
        Save();
}

void CRegIntSetting::Bind(int nDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags)
{
    m_nDefault = nDefault;
    m_nValue = nDefault;
    m_strSection = lpszSection;
    m_strEntry = lpszEntry;
    m_nFlags = nFlags;
    m_pNext = nullptr;
    m_pPrev = nullptr;
    m_nId = -1;
    if (m_nFlags & REGSETTING_READ_ON_BIND)
        Load();
}

void CRegIntSetting::Load()
{
    if (m_strSection.IsEmpty() || m_strEntry.IsEmpty())
        return;
    m_nValue = static_cast<int>(platform::GetProfileInt(m_strSection, m_strEntry, m_nValue));
}

void CRegIntSetting::Save()
{
    if (m_strSection.IsEmpty() || m_strEntry.IsEmpty())
        return;
    platform::WriteProfileInt(m_strSection, m_strEntry, m_nValue); // a failed write keeps the new value in memory
}

CRegIntSetting& CRegIntSetting::SetValue(int nValue)
{
    const int old = m_nValue;
    m_nValue = nValue;
    if (old != nValue && (m_nFlags & REGSETTING_WRITE_ON_CHANGE))
        Save();
    return *this;
}

BOOL CRegIntSetting::SetEntry(LPCTSTR lpszEntry)
{
    m_strEntry = lpszEntry;
    return TRUE;
}

BOOL CRegIntSetting::SetFlags(UINT nFlags)
{
    m_nFlags = nFlags;
    return TRUE;
}
