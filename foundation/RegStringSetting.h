// One text setting bound to a section and an entry of the application's
// profile; see CRegIntSetting for when the profile is touched. A setting
// marked secret (a password) never reaches the shared profile in the clear:
// its text goes to the desktop's secret store, or to a profile file only the
// user can read, and the profile entry only records where it went.
#pragma once

#include "foundation/RegIntSetting.h"
#include "platform/core/String.h"

#include <vector>

class CRegStringSetting {
public:
    CRegStringSetting();
    CRegStringSetting(LPCTSTR lpszDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags);
    virtual ~CRegStringSetting();
    CRegStringSetting(const CRegStringSetting&) = delete;
    CRegStringSetting& operator=(const CRegStringSetting&) = delete;

    void Bind(LPCTSTR lpszDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags);
    void Load();
    void Save();

    CString GetValue() const { return m_strValue; }
    const CString& GetDefault() const { return m_strDefault; }
    UINT GetFlags() const { return m_nFlags; }
    const CString& GetSection() const { return m_strSection; }
    const CString& GetEntry() const { return m_strEntry; }
    int GetId() const { return m_nId; }
    // The value as a C string in a buffer of at least 256 characters. The
    // buffer belongs to the setting and stays valid until the next change.
    char* GetBuffer();

    CRegStringSetting& SetValue(const CString& strValue);
    CRegStringSetting& SetValue(LPCTSTR lpszValue) { return SetValue(CString(lpszValue)); }
    CRegStringSetting& operator=(const CString& strValue) { return SetValue(strValue); }
    CRegStringSetting& operator=(LPCTSTR lpszValue) { return SetValue(CString(lpszValue)); }
    operator CString() const { return m_strValue; }

    BOOL SetEntry(LPCTSTR lpszEntry);
    BOOL SetFlags(UINT nFlags);
    // Marks the setting as a password; set it before binding.
    void SetSecret(BOOL bSecret) { m_bSecret = bSecret; }
    BOOL IsSecret() const { return m_bSecret; }

    CRegStringSetting* m_pNext = nullptr;
    CRegStringSetting* m_pPrev = nullptr;

private:
    CString m_strDefault;
    UINT m_nFlags = 0;
    CString m_strValue;
    CString m_strEntry;
    CString m_strSection;
    int m_nId = -1;
    BOOL m_bSecret = FALSE;
    std::vector<char> m_buffer;
};
