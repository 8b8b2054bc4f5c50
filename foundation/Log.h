// A text log of time-stamped lines whose oldest part is cut off, at a line
// boundary, once the file has grown past its maximum size.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

class CLog {
public:
    CLog(const char* pszPath, DWORD nKeptSize, DWORD nMaxSize);
    virtual ~CLog();

    // Cuts the file when it is too long, then appends one line. Failures are
    // silent: a log must never disturb the program.
    void Message(const char* pszText);

    const CString& GetPath() const { return m_strPath; }
    DWORD GetMaxSize() const { return m_nMaxSize; }
    DWORD GetKeptSize() const { return m_nKeptSize; }

private:
    bool CutIfTooLong();

    CString m_strPath;
    DWORD m_nMaxSize;
    DWORD m_nKeptSize;
};

// The program's one log; empty until something makes it.
extern CLog* g_pAppLog;
