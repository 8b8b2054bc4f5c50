// CAutoDialLib: makes sure the computer is on the network before the
// background mail sender talks to its server. On this system the desktop
// manages connections, so there is no dial-up library to install or load:
// the class keeps its entry points' meaning and reports the network as
// available; it never writes or loads a library.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CAutoDialLib {
public:
    explicit CAutoDialLib(const CString& strFileName);
    ~CAutoDialLib();

    // Nothing to find: always "found", so nothing is ever installed.
    BOOL IsOnSearchPath() const { return TRUE; }
    BOOL Install() { return TRUE; }
    // "Loads" the built-in entry points.
    BOOL Load();
    BOOL Unload();
    // 0: the connection is available; 0xFFFF before Load.
    int Connect();
    void Disconnect();
    CString GetDialVersionText() const;
    CString GetInternetVersionText() const;

    const CString& GetFileName() const { return m_strFileName; }

private:
    CString m_strFileName;
    BOOL m_bLoaded = FALSE;
};
