/*
 * Keeps two doubly linked lists, one of integer settings and one of text settings, threaded
 * through the m_pNext and m_pPrev links inside the settings themselves. Adding appends at the
 * tail, so the searches walk in the order of the Add calls and the first match wins. The ownership
 * flag, which starts as TRUE, decides whether the destructor deletes the linked settings.
 */
#include "foundation/RegSettingsSection.h"

CRegSettingsSection::CRegSettingsSection() = default;

CRegSettingsSection::CRegSettingsSection(LPCTSTR lpszName, int nId) : m_nId(nId), m_strName(lpszName) {}

CRegSettingsSection::CRegSettingsSection(int nId) : m_nId(nId) {}

CRegSettingsSection::~CRegSettingsSection()
{
    if (!m_bOwnsSettings)
        return;
    for (CRegIntSetting* p = m_pFirstInt; p;) {
        // The link lies inside the object, so it has to be read before the delete.
        CRegIntSetting* next = p->m_pNext;
        delete p;
        p = next;
    }
    for (CRegStringSetting* p = m_pFirstString; p;) {
        CRegStringSetting* next = p->m_pNext;
        delete p;
        p = next;
    }
    m_pFirstInt = m_pLastInt = nullptr;
    m_pFirstString = m_pLastString = nullptr;
}

void CRegSettingsSection::AddIntSetting(CRegIntSetting* pSetting)
{
    if (!pSetting)
        return;
    // Both links are overwritten, so a setting must not already be in a list: adding the tail
    // again would make it its own successor and a walk would not end.
    pSetting->m_pNext = nullptr;
    pSetting->m_pPrev = m_pLastInt;
    if (m_pLastInt)
        m_pLastInt->m_pNext = pSetting;
    else
        m_pFirstInt = pSetting;
    m_pLastInt = pSetting;
}

void CRegSettingsSection::AddStringSetting(CRegStringSetting* pSetting)
{
    if (!pSetting)
        return;
    pSetting->m_pNext = nullptr;
    pSetting->m_pPrev = m_pLastString;
    if (m_pLastString)
        m_pLastString->m_pNext = pSetting;
    else
        m_pFirstString = pSetting;
    m_pLastString = pSetting;
}

CRegIntSetting* CRegSettingsSection::FindIntSetting(int nId) const
{
    for (CRegIntSetting* p = m_pFirstInt; p; p = p->m_pNext)
        if (p->GetId() == nId)
            return p;
    return nullptr;
}

CRegIntSetting* CRegSettingsSection::FindIntSetting(LPCTSTR lpszEntry) const
{
    for (CRegIntSetting* p = m_pFirstInt; p; p = p->m_pNext)
        if (p->GetEntry() == CString(lpszEntry))
            return p;
    return nullptr;
}

CRegStringSetting* CRegSettingsSection::FindStringSetting(int nId) const
{
    for (CRegStringSetting* p = m_pFirstString; p; p = p->m_pNext)
        if (p->GetId() == nId)
            return p;
    return nullptr;
}

CRegStringSetting* CRegSettingsSection::FindStringSetting(LPCTSTR lpszEntry) const
{
    for (CRegStringSetting* p = m_pFirstString; p; p = p->m_pNext)
        if (p->GetEntry() == CString(lpszEntry))
            return p;
    return nullptr;
}

void CRegSettingsSection::RemoveAll()
{
    // The settings keep their old link values; a later Add call overwrites them.
    m_pFirstInt = m_pLastInt = nullptr;
    m_pFirstString = m_pLastString = nullptr;
}
