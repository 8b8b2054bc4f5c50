/*
 * Wraps the platform's registry calls in an object that holds a root, set by Connect, and at most
 * one open key, set by Open or Create. Connect comes first, since both of these start from the
 * root. Guarded turns an exception into an error code, and Result stores the code and reduces it
 * to TRUE or FALSE. The typed getters and setters convert between program types and raw bytes and
 * go through QueryValue or the raw SetValue. QueryInfo caches the key's statistics, from which the
 * binary and multi-text readers size their buffers.
 */
#include "foundation/Registry.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

IMPLEMENT_DYNAMIC(CRegistry, CObject)

namespace {

// The capacity in bytes for names, class names and single text values. Users either offer the
// platform one byte less than the buffer holds or allocate one more, so a terminator still fits.
constexpr DWORD kNameBufferSize = 2048;

// Runs one platform call; an exception inside it becomes
// ERROR_EXCEPTION_IN_SERVICE.
template <typename F>
LONG Guarded(F&& call)
{
    try {
        return call();
    } catch (...) {
        return ERROR_EXCEPTION_IN_SERVICE;
    }
}

// The match is by handle value, so Connect passes the predefined root its caller asked for, not
// the handle that RegConnectRegistry returned.
const char* RootName(HKEY hKey)
{
    if (hKey == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (hKey == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (hKey == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (hKey == HKEY_USERS) return "HKEY_USERS";
    if (hKey == HKEY_PERFORMANCE_DATA) return "HKEY_PERFORMANCE_DATA";
    if (hKey == HKEY_CURRENT_CONFIG) return "HKEY_CURRENT_CONFIG";
    if (hKey == HKEY_DYN_DATA) return "HKEY_DYN_DATA";
    return "Unknown";
}

} // namespace

CRegistry::CRegistry()
{
    // The handle and number members have no initializers in the class and hold garbage until this
    // call.
    m_Initialize();
}

CRegistry::~CRegistry()
{
    // A virtual call from a destructor reaches this class's own Close, not an override in a
    // derived class, whose part is already destroyed.
    if (m_hRegistry)
        Close();
    else if (m_hKey)
        RegCloseKey(m_hKey);
    m_Initialize();
}

// Forgets the handles without closing them, so whatever is open must be closed first.
void CRegistry::m_Initialize()
{
    m_strClassName.Empty();
    m_strComputerName.Empty();
    m_strKeyName.Empty();
    m_strRegistryName.Empty();
    m_hKey = nullptr;
    m_hRegistry = nullptr;
    m_lErrorCode = 0;
    m_dwNumberOfSubkeys = 0;
    m_dwNumberOfValues = 0;
    m_dwLongestSubkeyNameLength = 0;
    m_dwLongestClassNameLength = 0;
    m_dwLongestValueNameLength = 0;
    m_dwLongestValueDataLength = 0;
    m_dwSecurityDescriptorLength = 0;
    m_LastWriteTime = FILETIME{0, 0};
}

BOOL CRegistry::Result(LONG lCode)
{
    // Success is stored too, so it wipes the code of an earlier failure; callers must read
    // GetErrorCode before the next call.
    m_lErrorCode = lCode;
    return lCode == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CRegistry::Close()
{
    if (m_hKey) {
        HKEY key = m_hKey;
        // Cleared before the close, so that even a failing close leaves no stale handle for a
        // later call to close again. The key's close code is dropped; only the root's decides the
        // result.
        m_hKey = nullptr;
        Guarded([&] { return RegCloseKey(key); });
    }
    // Without a root the cached names and counts stay, because m_Initialize is reached only after
    // a root has been closed.
    if (!m_hRegistry)
        return TRUE;
    HKEY root = m_hRegistry;
    if (!Result(Guarded([&] { return RegCloseKey(root); })))
        return FALSE;
    // Reached only on success: a root that failed to close is kept, so Close can be tried again.
    m_hRegistry = nullptr;
    m_Initialize();
    return TRUE;
}

// Replaces m_hRegistry without closing an earlier root or key, so call Close before connecting a
// second time.
BOOL CRegistry::Connect(HKEY hKeyToOpen, LPCTSTR lpszComputerName)
{
    if (hKeyToOpen == HKEY_CLASSES_ROOT || hKeyToOpen == HKEY_CURRENT_USER) {
        // These two roots cannot be reached on another machine.
        if (lpszComputerName)
            return Result(ERROR_INVALID_HANDLE);
        // The predefined handle is used as it is, with no platform call, so the error code has to
        // be set by hand.
        m_hRegistry = hKeyToOpen;
        m_lErrorCode = ERROR_SUCCESS;
    } else {
        HKEY root = nullptr;
        if (!Result(Guarded([&] { return RegConnectRegistry(lpszComputerName, hKeyToOpen, &root); })))
            return FALSE;
        m_hRegistry = root;
    }
    if (lpszComputerName) {
        m_strComputerName = lpszComputerName;
    } else {
        // A failed lookup of the local name only leaves the name empty; the connection stands and
        // the result is still TRUE.
        char name[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (::GetComputerName(name, &size))
            m_strComputerName = name;
        else
            m_strComputerName.Empty();
    }
    m_strRegistryName = RootName(hKeyToOpen);
    return TRUE;
}

BOOL CRegistry::Open(LPCTSTR lpszSubkey, REGSAM samDesired)
{
    // The old key is closed before the new one is tried, so a failed Open leaves no key open,
    // while m_strKeyName still holds the old name.
    if (m_hKey) {
        HKEY key = m_hKey;
        m_hKey = nullptr;
        Guarded([&] { return RegCloseKey(key); });
    }
    HKEY key = nullptr;
    if (!Result(Guarded([&] { return RegOpenKeyEx(m_hRegistry, lpszSubkey, 0, samDesired, &key); })))
        return FALSE;
    m_hKey = key;
    // The statistics are optional here. QueryInfo can fail when samDesired gives no right to
    // query, and its code is then replaced by success because the open itself worked.
    QueryInfo();
    m_lErrorCode = ERROR_SUCCESS;
    m_strKeyName = lpszSubkey;
    return TRUE;
}

BOOL CRegistry::Create(LPCTSTR lpszSubkeyName, LPCTSTR lpszClassName, DWORD dwOptions, REGSAM samDesired,
                       LPSECURITY_ATTRIBUTES lpSecurityAttributes, LPDWORD lpdwDisposition)
{
    if (!lpszSubkeyName)
        return Result(ERROR_INVALID_PARAMETER);
    if (m_hKey) {
        HKEY key = m_hKey;
        m_hKey = nullptr;
        Guarded([&] { return RegCloseKey(key); });
    }
    // Zeroed, and filled with at most 2047 characters, so a longer class name is cut but still
    // terminated. A null class name goes to the platform as an empty text.
    char className[kNameBufferSize] = {};
    if (lpszClassName)
        std::strncpy(className, lpszClassName, kNameBufferSize - 1);
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (!Result(Guarded([&] {
            return RegCreateKeyEx(m_hRegistry, lpszSubkeyName, 0, className, dwOptions, samDesired,
                                  lpSecurityAttributes, &key, &disposition);
        })))
        return FALSE;
    // QueryInfo is not called here, so the cached counts still describe the earlier key until the
    // caller asks for them.
    m_hKey = key;
    // The caller's disposition is written only on success.
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    m_strKeyName = lpszSubkeyName;
    return TRUE;
}

// RegDeleteKey refuses a key that still has sub-keys, so the tree is removed depth first: for A
// holding B and C, both B and C go before A. Nothing is rolled back, so after a failure the
// sub-keys already deleted stay deleted.
LONG RecursiveDeleteKey(HKEY hKeyParent, LPCTSTR lpszKeyChild)
{
    HKEY child = nullptr;
    LONG code = Guarded([&] { return RegOpenKeyEx(hKeyParent, lpszKeyChild, 0, KEY_ALL_ACCESS, &child); });
    if (code != ERROR_SUCCESS)
        return code;
    // Heap memory keeps the name buffer off the stack, which grows with each level of nested keys.
    char* name = new (std::nothrow) char[MAX_PATH];
    if (!name) {
        RegCloseKey(child);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    for (;;) {
        // RegEnumKeyEx replaces the size with the length of the name it returned, so the full
        // capacity must be set again in each round.
        DWORD size = MAX_PATH;
        std::memset(name, 0, MAX_PATH);
        // The index stays 0 because deleting the first sub-key moves the next one into its place.
        // With A, B and C, a rising index would take A, then find C at index 1 and miss B.
        code = Guarded([&] { return RegEnumKeyEx(child, 0, name, &size, nullptr, nullptr, nullptr, nullptr); });
        if (code != ERROR_SUCCESS)
            break;
        const LONG sub = RecursiveDeleteKey(child, name);
        if (sub != ERROR_SUCCESS) {
            // Taking the same first sub-key again would never end.
            delete[] name;
            RegCloseKey(child);
            return sub;
        }
    }
    delete[] name;
    RegCloseKey(child);
    // ERROR_NO_MORE_ITEMS is the normal end of the loop. After another code sub-keys may remain,
    // so the key itself is left alone.
    if (code != ERROR_NO_MORE_ITEMS)
        return code;
    return Guarded([&] { return RegDeleteKey(hKeyParent, lpszKeyChild); });
}

BOOL CRegistry::DeleteKey(LPCTSTR lpszKeyToDelete)
{
    if (!lpszKeyToDelete)
        return Result(ERROR_INVALID_PARAMETER);
    const CString path(lpszKeyToDelete);
    // Only the last backslash splits the path: A\B\C gives the parent A\B and the child C. A name
    // without a backslash is deleted below the key that is open now.
    const int slash = path.ReverseFind('\\');
    if (slash < 0)
        return Result(RecursiveDeleteKey(m_hKey, lpszKeyToDelete));
    const CString parent = path.Left(slash);
    const CString child = path.Mid(slash + 1);
    const CString keptName = m_strKeyName;
    // The parent is opened from the root, not from the current key, and takes the current key's
    // place. Afterwards the object has the parent open, or no key at all if this fails.
    if (!Open(parent, KEY_ALL_ACCESS)) {
        m_strKeyName = keptName;
        return FALSE;
    }
    return Result(RecursiveDeleteKey(m_hKey, child));
}

BOOL CRegistry::DeleteValue(LPCTSTR lpszValueToDelete)
{
    if (!lpszValueToDelete)
        return Result(ERROR_INVALID_PARAMETER);
    return Result(Guarded([&] { return RegDeleteValue(m_hKey, lpszValueToDelete); }));
}

BOOL CRegistry::EnumerateKeys(DWORD dwSubkeyIndex, CString& strSubkeyName, CString& strClassName)
{
    char name[kNameBufferSize] = {};
    char className[kNameBufferSize] = {};
    DWORD nameSize = kNameBufferSize - 1;
    DWORD classSize = kNameBufferSize - 1;
    if (!Result(Guarded([&] {
            return RegEnumKeyEx(m_hKey, dwSubkeyIndex, name, &nameSize, nullptr, className, &classSize,
                                &m_LastWriteTime);
        })))
        return FALSE;
    strSubkeyName = name;
    strClassName = className;
    return TRUE;
}

BOOL CRegistry::EnumerateValues(DWORD dwValueIndex, CString& strValueName, LPDWORD lpdwType, LPBYTE lpbBuffer,
                                LPDWORD lpdwBufferSize)
{
    char name[kNameBufferSize + 1] = {};
    DWORD nameSize = kNameBufferSize;
    // The query works on a local copy, so the caller's type changes only on success. The buffer
    // and its size go to the platform directly and get no such protection.
    DWORD type = lpdwType ? *lpdwType : 0;
    if (!Result(Guarded([&] {
            return RegEnumValue(m_hKey, dwValueIndex, name, &nameSize, nullptr, &type, lpbBuffer, lpdwBufferSize);
        })))
        return FALSE;
    strValueName = name;
    if (lpdwType)
        *lpdwType = type;
    return TRUE;
}

BOOL CRegistry::Flush()
{
    return Result(Guarded([&] { return RegFlushKey(m_hKey); }));
}

BOOL CRegistry::QueryInfo()
{
    char className[kNameBufferSize] = {};
    DWORD classSize = kNameBufferSize - 1;
    // The results are a snapshot: later writes and deletes through this object do not update them.
    if (!Result(Guarded([&] {
            return RegQueryInfoKey(m_hKey, className, &classSize, nullptr, &m_dwNumberOfSubkeys,
                                   &m_dwLongestSubkeyNameLength, &m_dwLongestClassNameLength, &m_dwNumberOfValues,
                                   &m_dwLongestValueNameLength, &m_dwLongestValueDataLength,
                                   &m_dwSecurityDescriptorLength, &m_LastWriteTime);
        })))
        return FALSE;
    m_strClassName = className;
    return TRUE;
}

BOOL CRegistry::QueryValue(LPCTSTR lpszValueName, LPDWORD lpdwType, LPBYTE lpbBuffer, LPDWORD lpdwBufferSize)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    DWORD type = lpdwType ? *lpdwType : 0;
    if (!Result(Guarded([&] { return RegQueryValueEx(m_hKey, lpszValueName, nullptr, &type, lpbBuffer, lpdwBufferSize); })))
        return FALSE;
    if (lpdwType)
        *lpdwType = type;
    return TRUE;
}

BOOL CRegistry::GetDoubleWordValue(LPCTSTR lpszValueName, DWORD& dwReturnValue)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    DWORD type = REG_DWORD;
    // Zeroed, so a value shorter than four bytes leaves the missing high bytes at 0.
    BYTE data[4] = {};
    DWORD size = 4;
    if (!QueryValue(lpszValueName, &type, data, &size))
        return FALSE;
    // The first byte is the lowest, whatever the machine's byte order: 78 56 34 12 in hexadecimal
    // gives 0x12345678.
    dwReturnValue = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                    static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
    return TRUE;
}

BOOL CRegistry::GetStringValue(LPCTSTR lpszValueName, CString& strReturn)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    // One byte beyond what the platform may fill keeps the text terminated.
    std::vector<char> buffer(kNameBufferSize + 1, '\0');
    DWORD type = REG_SZ;
    DWORD size = kNameBufferSize;
    if (!QueryValue(lpszValueName, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size)) {
        // Only a failed query empties the text; a null name returns earlier and leaves it
        // unchanged. The number and array getters keep the caller's old value on failure.
        strReturn.Empty();
        return FALSE;
    }
    // The copy ends at the first zero byte, so anything stored after one is dropped.
    strReturn = buffer.data();
    return TRUE;
}

BOOL CRegistry::GetBinaryValue(LPCTSTR lpszValueName, CByteArray& returnArray)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    // Refreshes the longest data length among the key's values, which is enough room for this one.
    // The cached length may predate a longer value written since.
    QueryInfo();
    std::vector<BYTE> buffer;
    try {
        // At least one byte, because an empty vector may give a null pointer, which
        // RegQueryValueEx takes as a request for the size alone.
        buffer.resize(m_dwLongestValueDataLength ? m_dwLongestValueDataLength : 1);
    } catch (const std::bad_alloc&) {
        return Result(ERROR_NOT_ENOUGH_MEMORY);
    }
    DWORD type = REG_BINARY;
    DWORD size = m_dwLongestValueDataLength;
    if (!QueryValue(lpszValueName, &type, buffer.data(), &size))
        return FALSE;
    returnArray.RemoveAll();
    // The query has set size to the number of bytes returned; the second test keeps the loop
    // inside the buffer whatever is reported.
    for (DWORD i = 0; i < size && i < buffer.size(); ++i)
        returnArray.Add(buffer[i]);
    return TRUE;
}

BOOL CRegistry::GetStringArrayValue(LPCTSTR lpszValueName, CStringArray& returnArray)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    QueryInfo();
    std::vector<BYTE> buffer;
    try {
        buffer.resize(static_cast<size_t>(m_dwLongestValueDataLength) + 2, 0);
    } catch (const std::bad_alloc&) {
        return Result(ERROR_NOT_ENOUGH_MEMORY);
    }
    DWORD type = REG_MULTI_SZ;
    // The two added bytes are not offered to the platform, so they stay zero behind the data.
    DWORD size = m_dwLongestValueDataLength;
    if (!QueryValue(lpszValueName, &type, buffer.data(), &size))
        return FALSE;
    returnArray.RemoveAll();
    // Never past what the query returned: data without its closing empty
    // text ends at the size, its last text cut there.
    const char* p = reinterpret_cast<const char*>(buffer.data());
    const char* end = p + std::min<size_t>(size, buffer.size());
    // The bytes of "one", 0, "two", 0, 0 give two texts, and the empty one ends the list. If the
    // data stops after "one", 0, "tw", the inner loop halts at end and "tw" is added; p then lies
    // one past end, which this test also catches.
    while (p < end && *p) {
        const char* q = p;
        while (q < end && *q)
            ++q;
        returnArray.Add(CString(p, static_cast<int>(q - p)));
        p = q + 1;
    }
    return TRUE;
}

// The GetValue overloads choose the reader by the type of the output variable, not by the type
// stored under the name.
BOOL CRegistry::GetValue(LPCTSTR lpszValueName, CStringArray& returnArray)
{
    return GetStringArrayValue(lpszValueName, returnArray);
}

BOOL CRegistry::GetValue(LPCTSTR lpszValueName, CString& strReturn)
{
    return GetStringValue(lpszValueName, strReturn);
}

BOOL CRegistry::GetValue(LPCTSTR lpszValueName, DWORD& dwReturnValue)
{
    return GetDoubleWordValue(lpszValueName, dwReturnValue);
}

BOOL CRegistry::GetValue(LPCTSTR lpszValueName, CByteArray& returnArray)
{
    return GetBinaryValue(lpszValueName, returnArray);
}

BOOL CRegistry::SetValue(LPCTSTR lpszValueName, DWORD dwType, const BYTE* lpbData, DWORD dwSize)
{
    // Null data is refused even with size 0, so a caller with nothing to write must still pass the
    // address of some byte.
    if (!lpszValueName || !lpbData)
        return Result(ERROR_INVALID_PARAMETER);
    return Result(Guarded([&] { return RegSetValueEx(m_hKey, lpszValueName, 0, dwType, lpbData, dwSize); }));
}

BOOL CRegistry::SetDoubleWordValue(LPCTSTR lpszValueName, DWORD dwValue)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    // Low byte first, matching GetDoubleWordValue: 0x12345678 is stored as 78 56 34 12.
    const BYTE data[4] = {static_cast<BYTE>(dwValue), static_cast<BYTE>(dwValue >> 8),
                          static_cast<BYTE>(dwValue >> 16), static_cast<BYTE>(dwValue >> 24)};
    return SetValue(lpszValueName, REG_DWORD, data, 4);
}

BOOL CRegistry::SetStringValue(LPCTSTR lpszValueName, const CString& strWrite)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    // The size includes the terminating zero, so "abc" is stored as 4 bytes.
    return SetValue(lpszValueName, REG_SZ, reinterpret_cast<const BYTE*>(strWrite.GetString()),
                    static_cast<DWORD>(strWrite.GetLength()) + 1);
}

BOOL CRegistry::SetBinaryValue(LPCTSTR lpszValueName, const CByteArray& bytesToWrite)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> data;
    try {
        data.resize(static_cast<size_t>(bytesToWrite.GetSize()));
    } catch (const std::bad_alloc&) {
        return Result(ERROR_NOT_ENOUGH_MEMORY);
    }
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = bytesToWrite.GetAt(static_cast<int>(i));
    // Stands in for the data of an empty array, whose vector may give a null pointer that SetValue
    // would refuse. With size 0 the byte itself is not stored.
    static const BYTE empty = 0;
    return SetValue(lpszValueName, REG_BINARY, data.empty() ? &empty : data.data(), static_cast<DWORD>(data.size()));
}

BOOL CRegistry::SetStringArrayValue(LPCTSTR lpszValueName, const CStringArray& stringArray)
{
    if (!lpszValueName)
        return Result(ERROR_INVALID_PARAMETER);
    // A zero follows each text and one more closes the list: "ab" and "c" become a, b, 0, c, 0, 0,
    // six bytes in all. The array should hold no empty text, since GetStringArrayValue takes one
    // as the end of the list.
    std::vector<BYTE> block;
    for (int i = 0; i < stringArray.GetSize(); ++i) {
        const CString& s = stringArray.GetAt(i);
        block.insert(block.end(), s.GetString(), s.GetString() + s.GetLength());
        block.push_back(0);
    }
    block.push_back(0);
    return SetValue(lpszValueName, REG_MULTI_SZ, block.data(), static_cast<DWORD>(block.size()));
}

BOOL CRegistry::SetValue(LPCTSTR lpszValueName, const CString& strWrite)
{
    return SetStringValue(lpszValueName, strWrite);
}

BOOL CRegistry::SetValue(LPCTSTR lpszValueName, const CStringArray& stringArray)
{
    return SetStringArrayValue(lpszValueName, stringArray);
}

BOOL CRegistry::SetValue(LPCTSTR lpszValueName, DWORD dwValue)
{
    return SetDoubleWordValue(lpszValueName, dwValue);
}

BOOL CRegistry::SetValue(LPCTSTR lpszValueName, const CByteArray& bytesToWrite)
{
    return SetBinaryValue(lpszValueName, bytesToWrite);
}

// The platform's store keeps no security descriptors, watches no changes and
// has no hive files: these calls pass the platform's refusal
// (ERROR_CALL_NOT_IMPLEMENTED) on as their error code.
BOOL CRegistry::GetSecurity(SECURITY_INFORMATION SecurityInformation, PSECURITY_DESCRIPTOR pSecurityDescriptor,
                            LPDWORD lpdwSecurityDescriptorSize)
{
    if (!pSecurityDescriptor)
        return Result(ERROR_INVALID_PARAMETER);
    return Result(Guarded(
        [&] { return RegGetKeySecurity(m_hKey, SecurityInformation, pSecurityDescriptor, lpdwSecurityDescriptorSize); }));
}

BOOL CRegistry::SetSecurity(const SECURITY_INFORMATION& SecurityInformation, PSECURITY_DESCRIPTOR pSecurityDescriptor)
{
    if (!pSecurityDescriptor)
        return Result(ERROR_INVALID_PARAMETER);
    return Result(Guarded([&] { return RegSetKeySecurity(m_hKey, SecurityInformation, pSecurityDescriptor); }));
}

BOOL CRegistry::NotifyChange(HANDLE hEvent, DWORD dwNotifyFilter, BOOL bWatchSubtree, BOOL bAsynchronous)
{
    // The platform call takes these arguments in a different order from this method: subtree flag,
    // filter, event, then the asynchronous flag.
    return Result(Guarded([&] { return RegNotifyChangeKeyValue(m_hKey, bWatchSubtree, dwNotifyFilter, hEvent, bAsynchronous); }));
}

BOOL CRegistry::Load(LPCTSTR lpszSubkeyName, LPCTSTR lpszFileName)
{
    if (!lpszSubkeyName || !lpszFileName)
        return Result(ERROR_INVALID_PARAMETER);
    // Uses the root from Connect rather than the open key, because RegLoadKey places a hive
    // directly below a root.
    return Result(Guarded([&] { return RegLoadKey(m_hRegistry, lpszSubkeyName, lpszFileName); }));
}

BOOL CRegistry::UnLoad(LPCTSTR lpszSubkeyName)
{
    if (!lpszSubkeyName)
        return Result(ERROR_INVALID_PARAMETER);
    return Result(Guarded([&] { return RegUnLoadKey(m_hKey, lpszSubkeyName); }));
}

BOOL CRegistry::Replace(LPCTSTR lpszSubkeyName, LPCTSTR lpszNewFile, LPCTSTR lpszBackupFile)
{
    // Checked before the platform call, so a missing name gives ERROR_INVALID_PARAMETER and not
    // the platform's refusal.
    if (!lpszSubkeyName || !lpszNewFile || !lpszBackupFile)
        return Result(ERROR_INVALID_PARAMETER);
    return Result(Guarded([&] { return RegReplaceKey(m_hKey, lpszSubkeyName, lpszNewFile, lpszBackupFile); }));
}

BOOL CRegistry::Restore(LPCTSTR lpszSavedTreeFile, DWORD dwVolatilityFlags)
{
    if (!lpszSavedTreeFile)
        return Result(ERROR_INVALID_PARAMETER);
    return Result(Guarded([&] { return RegRestoreKey(m_hKey, lpszSavedTreeFile, dwVolatilityFlags); }));
}

BOOL CRegistry::Save(LPCTSTR lpszDestinationFile, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    if (!lpszDestinationFile)
        return Result(ERROR_INVALID_PARAMETER);
    return Result(Guarded([&] { return RegSaveKey(m_hKey, lpszDestinationFile, lpSecurityAttributes); }));
}

// This and the getters below return cached members without asking the platform. The class name is
// filled in by QueryInfo alone.
CString CRegistry::GetClassName() const { return m_strClassName; }
CString CRegistry::GetComputerName() const { return m_strComputerName; }
LONG CRegistry::GetErrorCode() const { return m_lErrorCode; }
CString CRegistry::GetKeyName() const { return m_strKeyName; }
DWORD CRegistry::GetNumberOfSubkeys() const { return m_dwNumberOfSubkeys; }
DWORD CRegistry::GetNumberOfValues() const { return m_dwNumberOfValues; }
CString CRegistry::GetRegistryName() const { return m_strRegistryName; }
