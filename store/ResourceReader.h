// CResourceReader: finds, loads and locks one program resource and keeps the
// platform's last error of its latest step.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Types.h"

class CResourceReader : public CObject {
    DECLARE_DYNAMIC(CResourceReader)
public:
    CResourceReader() = default;
    ~CResourceReader() override = default;

    // The locked bytes, or none (see LastError).
    const void* Load(HMODULE hModule, LPCTSTR lpszName, LPCTSTR lpszType);
    DWORD Size() const;
    DWORD LastError() const { return m_dwLastError; }

private:
    HMODULE m_hModule = nullptr;
    HRSRC m_hResource = nullptr;
    DWORD m_dwLastError = 0;
};
