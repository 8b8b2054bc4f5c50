// The platform's registry, kept in files of our own (see RegistryStore.h).
//
// Roots:
//   HKEY_CURRENT_USER   the per-user store: "user.reg" in the profile folder
//                       $XDG_CONFIG_HOME/<maker>/<application> ($HOME/.config
//                       when XDG_CONFIG_HOME is unset). The program's keys are
//                       "Software\<maker>\<application>\...".
//   HKEY_LOCAL_MACHINE  "machine.reg" in the same folder: there is no machine-
//   HKEY_CLASSES_ROOT   wide store a user could write, so these are per user
//                       too, each in a file of its own ("classes.reg").
//   HKEY_USERS, HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA
//                       refused with ERROR_BADKEY.
// Another machine's registry cannot be reached: RegConnectRegistry with a
// computer name fails with ERROR_BAD_NETPATH.
//
// Names of keys and values are matched without regard to case (Windows-1252
// letters) and kept with the case they were first written in. Every change
// reaches the file at once and atomically; two running instances do not lose
// each other's changes. Whatever of a damaged file cannot be read is left
// out (a file that is not ours at all reads as empty); the file is kept
// beside as "<name>.damaged" before the first write replaces it.
//
// Not supported, failing with ERROR_CALL_NOT_IMPLEMENTED: security
// descriptors, change notification, loading, saving, replacing and restoring
// hives.
#pragma once

#include "platform/core/Handles.h"
#include "platform/core/String.h"

typedef DWORD REGSAM;
typedef HKEY* PHKEY;

#define BREVAL_PREDEFINED_HKEY(v) reinterpret_cast<HKEY>(static_cast<uintptr_t>(v))
#define HKEY_CLASSES_ROOT BREVAL_PREDEFINED_HKEY(0x80000000u)
#define HKEY_CURRENT_USER BREVAL_PREDEFINED_HKEY(0x80000001u)
#define HKEY_LOCAL_MACHINE BREVAL_PREDEFINED_HKEY(0x80000002u)
#define HKEY_USERS BREVAL_PREDEFINED_HKEY(0x80000003u)
#define HKEY_PERFORMANCE_DATA BREVAL_PREDEFINED_HKEY(0x80000004u)
#define HKEY_CURRENT_CONFIG BREVAL_PREDEFINED_HKEY(0x80000005u)
#define HKEY_DYN_DATA BREVAL_PREDEFINED_HKEY(0x80000006u)

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights (accepted and not enforced: the files are the user's own).
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_RESERVED = 0x0000;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_OPTION_VOLATILE = 0x0001;
constexpr DWORD REG_CREATED_NEW_KEY = 0x0001;
constexpr DWORD REG_OPENED_EXISTING_KEY = 0x0002;

constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_EXCEPTION_IN_SERVICE = 1064;
constexpr LONG ERROR_CHILD_MUST_BE_VOLATILE = 1021;

// Longest names accepted, in bytes, as on the platform.
constexpr DWORD MAX_KEY_NAME_LENGTH = 255;
constexpr DWORD MAX_VALUE_NAME_LENGTH = 16383;
// Largest value kept (larger ones are refused with ERROR_INVALID_PARAMETER).
constexpr DWORD MAX_VALUE_DATA_LENGTH = 1024 * 1024;

// Key paths use '\' between names; an empty or NULL sub-key names the key
// itself. Names in the calls are Windows-1252.
LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegOpenKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult);
// lpdwDisposition (may be NULL) receives REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY. Missing parent keys are created as well.
LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD Reserved, LPTSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                    LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
LONG RegCreateKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult);
// Closing a predefined root succeeds and does nothing.
LONG RegCloseKey(HKEY hKey);
// Every change is already on disk; succeeds for any open key.
LONG RegFlushKey(HKEY hKey);
// NULL or "" names the key's default value. lpType, lpData, lpcbData may be
// NULL. With lpData NULL and lpcbData given: the size is returned. With a
// buffer smaller than the data: ERROR_MORE_DATA and *lpcbData = the size
// needed (the buffer is not filled).
LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
// REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data are stored as given (callers
// include the terminating NUL in cbData, as on the platform).
LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
// The index-th sub-key in creation order. lpcName: in the buffer size, out
// the name's length without the NUL; a short buffer gives ERROR_MORE_DATA.
// Past the last: ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, LPDWORD lpcName, LPDWORD lpReserved, LPTSTR lpClass,
                  LPDWORD lpcClass, FILETIME* lpftLastWriteTime);
LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPTSTR lpName, DWORD cchName);
// The index-th value in creation order; lpcValueName as lpcName above, data
// as RegQueryValueEx.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Lengths of names are without the NUL; any out pointer may be NULL.
LONG RegQueryInfoKey(HKEY hKey, LPTSTR lpClass, LPDWORD lpcClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                     LPDWORD lpcMaxSubKeyLen, LPDWORD lpcMaxClassLen, LPDWORD lpcValues, LPDWORD lpcMaxValueNameLen,
                     LPDWORD lpcMaxValueLen, LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime);
LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise, as on
// the platform); see RegDeleteTree for the whole branch.
LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey);
// Deletes the key with everything below it (lpSubKey NULL: everything below
// hKey, keeping hKey itself).
LONG RegDeleteTree(HKEY hKey, LPCTSTR lpSubKey);
// lpMachineName NULL: the root itself. Another machine: ERROR_BAD_NETPATH.
LONG RegConnectRegistry(LPCTSTR lpMachineName, HKEY hKey, PHKEY phkResult);

// Unsupported operations (ERROR_CALL_NOT_IMPLEMENTED).
typedef DWORD SECURITY_INFORMATION;
typedef void* PSECURITY_DESCRIPTOR;
LONG RegGetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation, PSECURITY_DESCRIPTOR pSecurityDescriptor,
                       LPDWORD lpcbSecurityDescriptor);
LONG RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation, PSECURITY_DESCRIPTOR pSecurityDescriptor);
LONG RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent, BOOL fAsynchronous);
LONG RegLoadKey(HKEY hKey, LPCTSTR lpSubKey, LPCTSTR lpFile);
LONG RegUnLoadKey(HKEY hKey, LPCTSTR lpSubKey);
LONG RegSaveKey(HKEY hKey, LPCTSTR lpFile, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
LONG RegRestoreKey(HKEY hKey, LPCTSTR lpFile, DWORD dwFlags);
LONG RegReplaceKey(HKEY hKey, LPCTSTR lpSubKey, LPCTSTR lpNewFile, LPCTSTR lpOldFile);

// The computer's name (the host name), for the registry wrapper.
BOOL GetComputerName(LPTSTR lpBuffer, LPDWORD nSize);
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;
