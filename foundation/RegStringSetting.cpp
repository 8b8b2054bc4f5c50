/*
 * Reads and writes a text setting, with the secret flag choosing between the protected functions
 * and the plain profile. ReadValue only marks a secret that lies in the secret store, and Settle
 * fetches it when it is needed.
 */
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
    // WriteValue reads m_bSecret, which no longer exists once the base destructor runs, so a last
    // save has to happen here.
    SaveIfWrittenOnDestroy();
}

CString CRegStringSetting::ReadValue() const
{
    m_bDeferred = false;
    if (m_bSecret && foundation::IsInSecretStore(m_strSection, m_strEntry)) {
        m_bDeferred = true;
        return m_default;
    }
    if (m_bSecret)
        return foundation::LoadProtectedSetting(m_strSection, m_strEntry, m_default);
    return platform::GetProfileString(m_strSection, m_strEntry, m_default);
}

void CRegStringSetting::Settle() const
{
    if (!m_bDeferred)
        return;
    m_bDeferred = false;
    // The settings are never const objects: only their reading is.
    const_cast<CRegStringSetting*>(this)->m_value =
        foundation::LoadProtectedSetting(m_strSection, m_strEntry, m_default);
}

void CRegStringSetting::WriteValue() const
{
    if (m_bSecret)
        foundation::SaveProtectedSetting(m_strSection, m_strEntry, m_value);
    else
        platform::WriteProfileString(m_strSection, m_strEntry, m_value);
}

char* CRegStringSetting::GetBuffer()
{
    Settle();
    const size_t len = static_cast<size_t>(m_value.GetLength());
    // The extra byte keeps the text terminated: 300 characters give 301 bytes, 10 give 256. A
    // repeated call can move the buffer.
    m_buffer.assign(std::max<size_t>(256, len + 1), '\0');
    std::memcpy(m_buffer.data(), m_value.GetString(), len);
    return m_buffer.data();
}
