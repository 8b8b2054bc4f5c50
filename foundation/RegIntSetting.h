// One integer setting bound to a section and an entry of the application's
// profile. Reading is a plain field read; the profile is touched only when
// the setting is bound, when a different value is assigned and when the
// setting is destroyed, as its flags say.
#pragma once

#include "platform/core/String.h"

// Setting flags.
constexpr UINT REGSETTING_WRITE_ON_CHANGE = 1;
constexpr UINT REGSETTING_READ_ON_BIND = 2;
constexpr UINT REGSETTING_WRITE_ON_DESTROY = 4;
constexpr UINT REGSETTING_DEFAULT_FLAGS = 7;

class CRegIntSetting {
public:
    CRegIntSetting();
    CRegIntSetting(int nDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags);
    virtual ~CRegIntSetting();
    CRegIntSetting(const CRegIntSetting&) = delete;
    CRegIntSetting& operator=(const CRegIntSetting&) = delete;

    void Bind(int nDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags);
    void Load();
    void Save();

    int GetValue() const { return m_nValue; }
    int GetDefault() const { return m_nDefault; }
    UINT GetFlags() const { return m_nFlags; }
    const CString& GetSection() const { return m_strSection; }
    const CString& GetEntry() const { return m_strEntry; }
    int GetId() const { return m_nId; }

    CRegIntSetting& SetValue(int nValue);
    CRegIntSetting& operator=(int nValue) { return SetValue(nValue); }
    operator int() const { return m_nValue; }

    BOOL SetEntry(LPCTSTR lpszEntry);
    BOOL SetFlags(UINT nFlags);

    // Links of the settings section's list.
    CRegIntSetting* m_pNext = nullptr;
    CRegIntSetting* m_pPrev = nullptr;

private:
    int m_nValue = 0;
    int m_nDefault = 0;
    UINT m_nFlags = 0;
    CString m_strSection;
    CString m_strEntry;
    int m_nId = -1;
};
