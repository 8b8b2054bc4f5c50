// What every profile setting shares (CRegIntSetting, CRegStringSetting): a
// value bound to a section and an entry of the application's profile.
// Reading is a plain field read; the profile is touched only when the
// setting is bound, when a different value is assigned and when the setting
// is destroyed, as its flags say, and never while the section or the entry
// is empty. (A password kept in the desktop's secret store is the one value
// read at its first use instead of when bound: see Settle.)
#pragma once

#include "platform/core/String.h"

// Setting flags.
constexpr UINT REGSETTING_WRITE_ON_CHANGE = 1;
constexpr UINT REGSETTING_READ_ON_BIND = 2;
constexpr UINT REGSETTING_WRITE_ON_DESTROY = 4;
constexpr UINT REGSETTING_DEFAULT_FLAGS = 7;

// Setting is the kind of setting, which reads its value from the profile
// (ReadValue) and writes it there (WriteValue); T is the value's type.
template <class Setting, class T>
class CRegSetting {
public:
    CRegSetting(const CRegSetting&) = delete;
    CRegSetting& operator=(const CRegSetting&) = delete;

    void Bind(const T& defaultValue, LPCTSTR lpszEntry, LPCTSTR lpszSection, UINT nFlags)
    {
        m_default = defaultValue;
        m_value = defaultValue;
        m_strSection = lpszSection;
        m_strEntry = lpszEntry;
        m_nFlags = nFlags;
        m_pNext = nullptr;
        m_pPrev = nullptr;
        m_nId = -1;
        if (m_nFlags & REGSETTING_READ_ON_BIND)
            Load();
    }
    void Load()
    {
        if (IsBound())
            m_value = Self().ReadValue();
    }
    // A failed write keeps the new value in memory. A value not read yet
    // (see Settle) is still the profile's: there is nothing to write.
    void Save()
    {
        if (IsBound() && !Self().IsDeferred())
            Self().WriteValue();
    }

    T GetValue() const
    {
        Self().Settle();
        return m_value;
    }
    const T& GetDefault() const { return m_default; }
    UINT GetFlags() const { return m_nFlags; }
    const CString& GetSection() const { return m_strSection; }
    const CString& GetEntry() const { return m_strEntry; }
    int GetId() const { return m_nId; }

    // Exact: for a text, a change of case is a change.
    Setting& SetValue(const T& value)
    {
        Self().Settle();
        const bool changed = !(m_value == value);
        m_value = value;
        if (changed && (m_nFlags & REGSETTING_WRITE_ON_CHANGE))
            Save();
        return Self();
    }

    BOOL SetEntry(LPCTSTR lpszEntry)
    {
        m_strEntry = lpszEntry;
        return TRUE;
    }
    BOOL SetFlags(UINT nFlags)
    {
        m_nFlags = nFlags;
        return TRUE;
    }

    // Links of the settings section's list.
    Setting* m_pNext = nullptr;
    Setting* m_pPrev = nullptr;

protected:
    CRegSetting() = default;
    ~CRegSetting() = default;
    // A kind of setting may leave a value that is costly to read (a password
    // in the desktop's secret store) unread when it is bound: Settle reads it
    // at its first use, and IsDeferred is true until then.
    void Settle() const {}
    bool IsDeferred() const { return false; }
    // For the destructor of the kind of setting.
    void SaveIfWrittenOnDestroy()
    {
        if (m_nFlags & REGSETTING_WRITE_ON_DESTROY)
            Save();
    }

    T m_value{};
    T m_default{};
    UINT m_nFlags = 0;
    CString m_strSection;
    CString m_strEntry;
    int m_nId = -1;

private:
    BOOL IsBound() const { return !m_strSection.IsEmpty() && !m_strEntry.IsEmpty(); }
    Setting& Self() { return static_cast<Setting&>(*this); }
    const Setting& Self() const { return static_cast<const Setting&>(*this); }
};
