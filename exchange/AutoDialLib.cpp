/*
 * Stands in for a dial-up library with fixed answers: Load and Unload only switch m_bLoaded, and
 * Connect and the two version texts depend on that flag.
 */
#include "exchange/AutoDialLib.h"

namespace {
// The built-in entry points answer as a library of version 1.0 would.
constexpr DWORD kDialVersion = 0x00010000u;
constexpr DWORD kInternetVersion = 0x00010000u;
} // namespace

CAutoDialLib::CAutoDialLib(const CString& strFileName) : m_strFileName(strFileName) {}

CAutoDialLib::~CAutoDialLib()
{
    Unload();
}

BOOL CAutoDialLib::Load()
{
    m_bLoaded = TRUE;
    return TRUE;
}

BOOL CAutoDialLib::Unload()
{
    m_bLoaded = FALSE;
    return TRUE;
}

int CAutoDialLib::Connect()
{
    return m_bLoaded ? 0 : 0xFFFF;
}

void CAutoDialLib::Disconnect() {}

CString CAutoDialLib::GetDialVersionText() const
{
    if (!m_bLoaded)
        return "Not implemented";
    CString s;
    // The high 16 bits are the major number and the low 16 the minor, so 0x00010000 reads as
    // "1.0".
    s.Format("AutoDial.DLL version %d.%d", static_cast<int>(kDialVersion >> 16), static_cast<int>(kDialVersion & 0xFFFF));
    return s;
}

CString CAutoDialLib::GetInternetVersionText() const
{
    if (!m_bLoaded)
        return "Not implemented";
    CString s;
    s.Format("WinInet.DLL version %d.%d", static_cast<int>(kInternetVersion >> 16),
             static_cast<int>(kInternetVersion & 0xFFFF));
    return s;
}
