// The application's profile: sections and entries under the application's
// key "Software\<maker>\<application>" of HKEY_CURRENT_USER (Registry.h).
// The application object sets maker and application at start-up (defaults
// "Veldran" and "Brevalincoursia"); its profile methods forward here.
#pragma once

#include "platform/core/String.h"

namespace platform {

// Maker's key (the framework's SetRegistryKey) and application name. Both
// also name the profile folder $XDG_CONFIG_HOME/<maker>/<application>.
void SetRegistryKey(LPCTSTR lpszMaker);
void SetProfileAppName(LPCTSTR lpszAppName);
CString GetRegistryKeyName();
CString GetProfileAppName();
// The folder that holds the profile files (UTF-8, no trailing '/'). Created
// when the first change is written.
std::string GetProfileFolder();
// "Software\<maker>\<application>"
CString GetAppRegistryPath();

// The entry as a REG_DWORD (nDefault when missing or of another type).
UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
// The entry as a REG_SZ or REG_EXPAND_SZ (lpszDefault, NULL meaning "", when
// missing or of another type).
CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
// The entry as REG_BINARY: *ppData from new BYTE[] (the caller delete[]s it)
// and *pBytes its length; FALSE with *ppData NULL and *pBytes 0 when missing.
BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, BYTE** ppData, UINT* pBytes);

// Writing creates the section. WriteProfileString with lpszEntry NULL deletes
// the whole section; with lpszValue NULL deletes the entry.
BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const BYTE* pData, UINT nBytes);
// Deletes the section with its entries and any keys below it.
BOOL DeleteProfileSection(LPCTSTR lpszSection);
BOOL DeleteProfileEntry(LPCTSTR lpszSection, LPCTSTR lpszEntry);

} // namespace platform
