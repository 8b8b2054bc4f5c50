// One text setting bound to a section and an entry of the application's
// profile; see CRegSetting for when the profile is touched. A setting
// marked secret (a password) never reaches the shared profile in the clear:
// its text goes to the desktop's secret store, or to a profile file only the
// user can read, and the profile entry only records where it went.
#pragma once

#include "foundation/RegSetting.h"
#include "platform/core/String.h"

#include <vector>

class CRegStringSetting : public CRegSetting<CRegStringSetting, CString> {
public:
    CRegStringSetting();
    CRegStringSetting(LPCTSTR lpszDefault, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags);
    virtual ~CRegStringSetting();

    // The value as a C string in a buffer of at least 256 characters. The
    // buffer belongs to the setting and stays valid until the next change.
    char* GetBuffer();

    using CRegSetting::SetValue;
    CRegStringSetting& SetValue(LPCTSTR lpszValue) { return SetValue(CString(lpszValue)); }
    CRegStringSetting& operator=(const CString& strValue) { return SetValue(strValue); }
    CRegStringSetting& operator=(LPCTSTR lpszValue) { return SetValue(CString(lpszValue)); }
    operator CString() const { return GetValue(); }

    // Marks the setting as a password; set it before binding.
    void SetSecret(BOOL bSecret) { m_bSecret = bSecret; }
    BOOL IsSecret() const { return m_bSecret; }

private:
    friend class CRegSetting<CRegStringSetting, CString>;
    // A missing entry gives the default. A password kept in the desktop's
    // secret store is read at its first use (Settle), not when it is bound:
    // the store is slow to ask, and most sessions never need it.
    CString ReadValue() const;
    void WriteValue() const;
    void Settle() const;
    bool IsDeferred() const { return m_bDeferred; }

    BOOL m_bSecret = FALSE;
    mutable bool m_bDeferred = false;
    std::vector<char> m_buffer;
};
