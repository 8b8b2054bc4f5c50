/*
 * Passes an integer setting between memory and the profile; the base class decides when.
 */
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
    // Done here because the base destructor runs after this class's part is gone.
    SaveIfWrittenOnDestroy();
}

int CRegIntSetting::ReadValue() const
{
    return static_cast<int>(platform::GetProfileInt(m_strSection, m_strEntry, m_value));
}

void CRegIntSetting::WriteValue() const
{
    platform::WriteProfileInt(m_strSection, m_strEntry, m_value);
}
