/*
 * Runs the find, load and lock steps in one call and stores the error code after each. The module
 * and resource handles stay in the object so that the size can be queried later.
 */
#include "store/ResourceReader.h"

#include "platform/core/Handles.h"
#include "platform/resources/Resources.h"

IMPLEMENT_DYNAMIC(CResourceReader, CObject)

const void* CResourceReader::Load(HMODULE hModule, LPCTSTR lpszName, LPCTSTR lpszType)
{
    m_hModule = hModule;
    // Cleared first because a successful search need not reset an older error code.
    SetLastError(0);
    m_hResource = FindResource(hModule, lpszName, lpszType);
    m_dwLastError = GetLastError();
    if (!m_hResource)
        return nullptr;
    HGLOBAL hData = LoadResource(hModule, m_hResource);
    m_dwLastError = GetLastError();
    if (!hData)
        return nullptr;
    const void* p = LockResource(hData);
    m_dwLastError = GetLastError();
    return p;
}

DWORD CResourceReader::Size() const
{
    if (!m_hModule || !m_hResource)
        return 0;
    return SizeofResource(m_hModule, m_hResource);
}
