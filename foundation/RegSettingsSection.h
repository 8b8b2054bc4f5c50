// The container that links the program's settings in binding order. The
// settings are global objects; after InitRegistrySettings the section only
// links them and never deletes them.
#pragma once

#include "foundation/RegIntSetting.h"
#include "foundation/RegStringSetting.h"

class CRegSettingsSection {
public:
    CRegSettingsSection();
    CRegSettingsSection(LPCTSTR lpszName, int nId);
    explicit CRegSettingsSection(int nId);
    virtual ~CRegSettingsSection();
    CRegSettingsSection(const CRegSettingsSection&) = delete;
    CRegSettingsSection& operator=(const CRegSettingsSection&) = delete;

    void AddIntSetting(CRegIntSetting* pSetting);
    void AddStringSetting(CRegStringSetting* pSetting);
    // The first setting whose id equals nId, or whose entry equals the text
    // exactly; NULL when none.
    CRegIntSetting* FindIntSetting(int nId) const;
    CRegIntSetting* FindIntSetting(LPCTSTR lpszEntry) const;
    CRegStringSetting* FindStringSetting(int nId) const;
    CRegStringSetting* FindStringSetting(LPCTSTR lpszEntry) const;

    // Empties both lists without deleting anything.
    void RemoveAll();

    CRegIntSetting* GetFirstIntSetting() const { return m_pFirstInt; }
    CRegStringSetting* GetFirstStringSetting() const { return m_pFirstString; }
    void SetOwnsSettings(BOOL bOwns) { m_bOwnsSettings = bOwns; }
    BOOL OwnsSettings() const { return m_bOwnsSettings; }
    int GetId() const { return m_nId; }
    const CString& GetName() const { return m_strName; }

private:
    int m_nId = -1;
    CString m_strName;
    BOOL m_bOwnsSettings = TRUE;
    CRegIntSetting* m_pFirstInt = nullptr;
    CRegIntSetting* m_pLastInt = nullptr;
    CRegStringSetting* m_pFirstString = nullptr;
    CRegStringSetting* m_pLastString = nullptr;
};
