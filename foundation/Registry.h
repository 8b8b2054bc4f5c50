// CRegistry: one open registry key with the root it was opened from. Every
// call records the result of its last platform call (0 = success) for
// GetErrorCode and returns TRUE or FALSE; none shows a message.
#pragma once

#include "platform/core/ByteArray.h"
#include "platform/core/Object.h"
#include "platform/core/StringArray.h"
#include "platform/profile/Registry.h"

// The usual order is Connect, then Open or Create, then the value calls, then Close. The
// destructor closes what is still open.
class CRegistry : public CObject {
    DECLARE_DYNAMIC(CRegistry)
public:
    CRegistry();
    ~CRegistry() override;
    // Copying is barred because two objects would hold, and later close, the same handles.
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Ends the connection as well as the key, so after a successful Close a new Connect is needed
    // before Open.
    virtual BOOL Close();
    virtual BOOL Connect(HKEY hKeyToOpen = HKEY_CURRENT_USER, LPCTSTR lpszComputerName = nullptr);
    // Opens the key if it already exists; lpdwDisposition tells which of the two happened.
    virtual BOOL Create(LPCTSTR lpszSubkeyName, LPCTSTR lpszClassName = nullptr,
                        DWORD dwOptions = REG_OPTION_NON_VOLATILE, REGSAM samDesired = KEY_ALL_ACCESS,
                        LPSECURITY_ATTRIBUTES lpSecurityAttributes = nullptr, LPDWORD lpdwDisposition = nullptr);
    virtual BOOL DeleteKey(LPCTSTR lpszKeyToDelete);
    virtual BOOL DeleteValue(LPCTSTR lpszValueToDelete);
    // To list all sub-keys, start at index 0 and raise it until the result is FALSE with
    // ERROR_NO_MORE_ITEMS.
    virtual BOOL EnumerateKeys(DWORD dwSubkeyIndex, CString& strSubkeyName, CString& strClassName);
    // lpdwBufferSize goes in as the capacity and comes back as the bytes stored, so set it again
    // before each call in a loop.
    virtual BOOL EnumerateValues(DWORD dwValueIndex, CString& strValueName, LPDWORD lpdwType, LPBYTE lpbBuffer,
                                 LPDWORD lpdwBufferSize);
    virtual BOOL Flush();
    virtual BOOL GetBinaryValue(LPCTSTR lpszValueName, CByteArray& returnArray);
    virtual CString GetClassName() const;
    virtual CString GetComputerName() const;
    virtual BOOL GetDoubleWordValue(LPCTSTR lpszValueName, DWORD& dwReturnValue);
    virtual LONG GetErrorCode() const;
    virtual CString GetKeyName() const;
    virtual DWORD GetNumberOfSubkeys() const;
    virtual DWORD GetNumberOfValues() const;
    virtual CString GetRegistryName() const;
    virtual BOOL GetSecurity(SECURITY_INFORMATION SecurityInformation, PSECURITY_DESCRIPTOR pSecurityDescriptor,
                             LPDWORD lpdwSecurityDescriptorSize);
    virtual BOOL GetStringValue(LPCTSTR lpszValueName, CString& strReturn);
    virtual BOOL GetStringArrayValue(LPCTSTR lpszValueName, CStringArray& returnArray);
    virtual BOOL GetValue(LPCTSTR lpszValueName, CStringArray& returnArray);
    virtual BOOL GetValue(LPCTSTR lpszValueName, CString& strReturn);
    virtual BOOL GetValue(LPCTSTR lpszValueName, DWORD& dwReturnValue);
    virtual BOOL GetValue(LPCTSTR lpszValueName, CByteArray& returnArray);
    virtual BOOL Load(LPCTSTR lpszSubkeyName, LPCTSTR lpszFileName);
    virtual BOOL NotifyChange(HANDLE hEvent, DWORD dwNotifyFilter, BOOL bWatchSubtree, BOOL bAsynchronous);
    virtual BOOL Open(LPCTSTR lpszSubkey, REGSAM samDesired = KEY_ALL_ACCESS);
    virtual BOOL QueryInfo();
    // The typed getters all read through this virtual method, so an override affects them too.
    virtual BOOL QueryValue(LPCTSTR lpszValueName, LPDWORD lpdwType, LPBYTE lpbBuffer, LPDWORD lpdwBufferSize);
    virtual BOOL Replace(LPCTSTR lpszSubkeyName, LPCTSTR lpszNewFile, LPCTSTR lpszBackupFile);
    virtual BOOL Restore(LPCTSTR lpszSavedTreeFile, DWORD dwVolatilityFlags = 0);
    virtual BOOL Save(LPCTSTR lpszDestinationFile, LPSECURITY_ATTRIBUTES lpSecurityAttributes = nullptr);
    virtual BOOL SetBinaryValue(LPCTSTR lpszValueName, const CByteArray& bytesToWrite);
    virtual BOOL SetDoubleWordValue(LPCTSTR lpszValueName, DWORD dwValue);
    virtual BOOL SetSecurity(const SECURITY_INFORMATION& SecurityInformation,
                             PSECURITY_DESCRIPTOR pSecurityDescriptor);
    virtual BOOL SetStringValue(LPCTSTR lpszValueName, const CString& strWrite);
    virtual BOOL SetStringArrayValue(LPCTSTR lpszValueName, const CStringArray& stringArray);
    // The typed setters all end in this form, so one override sees each of their writes.
    virtual BOOL SetValue(LPCTSTR lpszValueName, DWORD dwType, const BYTE* lpbData, DWORD dwSize);
    virtual BOOL SetValue(LPCTSTR lpszValueName, const CString& strWrite);
    virtual BOOL SetValue(LPCTSTR lpszValueName, const CStringArray& stringArray);
    virtual BOOL SetValue(LPCTSTR lpszValueName, DWORD dwValue);
    virtual BOOL SetValue(LPCTSTR lpszValueName, const CByteArray& bytesToWrite);
    virtual BOOL UnLoad(LPCTSTR lpszSubkeyName);

    // The time of the open key after QueryInfo, but that of the listed sub-key after
    // EnumerateKeys, which writes to the same member.
    FILETIME GetLastWriteTime() const { return m_LastWriteTime; }
    // In bytes, as of the last QueryInfo; call that again before sizing a buffer with it.
    DWORD GetLongestValueDataLength() const { return m_dwLongestValueDataLength; }

protected:
    void m_Initialize();
    // The result of a platform call: kept as the error code, TRUE for 0.
    BOOL Result(LONG lCode);

    // Null before the first Open or Create, and after one whose platform call failed.
    HKEY m_hKey;
    // Either a predefined root taken as it is or a handle from RegConnectRegistry; Close passes
    // both kinds to RegCloseKey.
    HKEY m_hRegistry;
    LONG m_lErrorCode;
    CString m_strClassName;
    CString m_strComputerName;
    // The text given to Open or Create, hence a path below the root without the root's name.
    CString m_strKeyName;
    CString m_strRegistryName;
    // The counts and lengths from here on are filled by QueryInfo. Open refreshes them and Create
    // does not.
    DWORD m_dwNumberOfSubkeys;
    DWORD m_dwNumberOfValues;
    DWORD m_dwLongestSubkeyNameLength;
    DWORD m_dwLongestClassNameLength;
    DWORD m_dwLongestValueNameLength;
    DWORD m_dwLongestValueDataLength;
    DWORD m_dwSecurityDescriptorLength;
    FILETIME m_LastWriteTime;
};

// Deletes the key and everything below it, one sub-key at a time. Stops at
// the first sub-key that cannot be deleted and returns its code.
LONG RecursiveDeleteKey(HKEY hKeyParent, LPCTSTR lpszKeyChild);
