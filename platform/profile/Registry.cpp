/*
 * Implements the Windows registry calls on top of the profile's files, with one file for each
 * supported root. An HKEY is either a predefined root constant or the address of an OpenKey made
 * by NewHandle; Resolve turns both into a file and a path. ReadKey and ModifyKey then find the key
 * in the store's tree and run a callback on it, so pointers into the tree are used only inside
 * such callbacks. LiveHandles, guarded by its lock, decides which opened handles are valid, and a
 * handle from an open or create call must be given back with RegCloseKey.
 */
#include "platform/profile/Registry.h"
#include "platform/profile/Profile.h"
#include "platform/profile/RegistryStore.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <unistd.h>

using namespace platform;

namespace {

enum class Root { ClassesRoot, CurrentUser, LocalMachine };

// An open key: which file and where in it. Keys are found again by path at
// every call, since another instance may have rewritten the file meanwhile.
struct OpenKey {
    std::string file;
    RegPath path;
};

std::mutex g_handlesLock;
std::set<OpenKey*>& LiveHandles()
{
    // Allocated and not freed, so the set still exists when destructors of static objects close
    // their keys at exit. Use it only with g_handlesLock held.
    static auto* live = new std::set<OpenKey*>;
    return *live;
}

const char* FileNameOf(Root root)
{
    switch (root) {
    case Root::ClassesRoot: return "classes.reg";
    case Root::LocalMachine: return "machine.reg";
    // HKEY_CURRENT_USER shares this file with the profile functions in Profile.cpp, so both see
    // the same entries.
    default: return "user.reg";
    }
}

bool IsPredefined(HKEY h)
{
    const auto v = reinterpret_cast<uintptr_t>(h);
    return v >= 0x80000000u && v <= 0x80000006u;
}

// The key a handle stands for. ERROR_INVALID_HANDLE for an unknown handle,
// ERROR_BADKEY for a root that has no store.
LONG Resolve(HKEY h, OpenKey& out)
{
    if (IsPredefined(h)) {
        Root root;
        if (h == HKEY_CLASSES_ROOT)
            root = Root::ClassesRoot;
        else if (h == HKEY_CURRENT_USER)
            root = Root::CurrentUser;
        else if (h == HKEY_LOCAL_MACHINE)
            root = Root::LocalMachine;
        else
            return ERROR_BADKEY;
        // Built at each call, so a root follows a later change of maker or program name, while an
        // opened handle keeps the file it was opened in.
        out.file = GetProfileFolder() + "/" + FileNameOf(root);
        out.path.clear();
        return ERROR_SUCCESS;
    }
    std::lock_guard<std::mutex> guard(g_handlesLock);
    auto* key = reinterpret_cast<OpenKey*>(h);
    // The address is looked up before it is followed, so a handle that is not in the set is
    // refused without reading its memory.
    if (!h || !LiveHandles().count(key))
        return ERROR_INVALID_HANDLE;
    // Copied under the lock, because another thread may close the handle and delete the object as
    // soon as the lock is gone.
    out = *key;
    return ERROR_SUCCESS;
}

// "a\b\c" -> {"a", "b", "c"}; empty parts are skipped.
LONG SplitPath(LPCTSTR sub, RegPath& out)
{
    out.clear();
    if (!sub)
        return ERROR_SUCCESS;
    std::string_view s(sub);
    size_t i = 0;
    while (i < s.size()) {
        const size_t end = std::min(s.find('\\', i), s.size());
        if (end > i) {
            if (end - i > MAX_KEY_NAME_LENGTH)
                return ERROR_INVALID_PARAMETER;
            out.emplace_back(s.substr(i, end - i));
        }
        i = end + 1;
    }
    if (out.size() > 512)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

HKEY NewHandle(OpenKey key)
{
    auto* open = new OpenKey(std::move(key));
    std::lock_guard<std::mutex> guard(g_handlesLock);
    LiveHandles().insert(open);
    return reinterpret_cast<HKEY>(open);
}

// Copies a name into a caller's buffer of *size characters (NUL included);
// *size becomes the name's length.
LONG CopyName(const std::string& name, LPTSTR buffer, LPDWORD size)
{
    if (!size)
        return ERROR_INVALID_PARAMETER;
    // *size counts the NUL on entry but not on return: "Width" needs 6 and reports 5. When the
    // name does not fit, the buffer becomes an empty string and *size keeps its old value.
    if (!buffer || *size < name.size() + 1) {
        if (*size > 0 && buffer)
            buffer[0] = '\0';
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Data into a caller's buffer with the platform's size protocol.
LONG CopyData(const RegValue& v, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // The type is filled in before the size is judged, so a caller learns it from a size query and
    // with ERROR_MORE_DATA too.
    if (type)
        *type = v.type;
    const auto needed = static_cast<DWORD>(v.data.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size)
        return ERROR_INVALID_PARAMETER;
    // A ten-byte value and a four-byte buffer copy nothing, set *size to 10 and return
    // ERROR_MORE_DATA, so the caller can retry.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// Finds the key anew and runs fn on it inside the store's Read. fn must copy out whatever the
// caller needs, as the key may not be used afterwards.
template <class Fn>
LONG ReadKey(HKEY hKey, const RegPath& extra, Fn fn)
{
    OpenKey key;
    if (LONG rc = Resolve(hKey, key); rc != ERROR_SUCCESS)
        return rc;
    const bool isRoot = IsPredefined(hKey);
    RegPath full = key.path;
    full.insert(full.end(), extra.begin(), extra.end());
    return RegistryStore::ForFile(key.file).Read([&](const RegKey& root) -> LONG {
        const RegKey* k = RegistryStore::Find(root, full);
        if (!k) {
            // The handle's own key gone: deleted by someone else.
            if (!isRoot && extra.empty())
                return ERROR_KEY_DELETED;
            return ERROR_FILE_NOT_FOUND;
        }
        return fn(*k);
    });
}

// The changing counterpart of ReadKey. It does not recreate a key that is gone, and fn must set
// changed when it alters the tree.
template <class Fn>
LONG ModifyKey(HKEY hKey, Fn fn)
{
    OpenKey key;
    if (LONG rc = Resolve(hKey, key); rc != ERROR_SUCCESS)
        return rc;
    return RegistryStore::ForFile(key.file).Modify([&](RegKey& root, bool& changed) -> LONG {
        RegKey* k = RegistryStore::Find(root, key.path);
        if (!k)
            return ERROR_KEY_DELETED;
        return fn(*k, changed);
    });
}

} // namespace

// The options and the access rights are ignored, so a handle opened for reading also permits
// writing. With no sub path the result is a second handle to the same key, which needs its own
// RegCloseKey.
LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey key;
    if (LONG rc = Resolve(hKey, key); rc != ERROR_SUCCESS)
        return rc;
    RegPath sub;
    if (LONG rc = SplitPath(lpSubKey, sub); rc != ERROR_SUCCESS)
        return rc;
    key.path.insert(key.path.end(), sub.begin(), sub.end());
    const LONG rc = RegistryStore::ForFile(key.file).Read([&](const RegKey& root) -> LONG {
        return RegistryStore::Find(root, key.path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    *phkResult = NewHandle(std::move(key));
    return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult)
{
    return RegOpenKeyEx(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

// Class, options, access rights and security attributes are ignored, so a key asked for as
// volatile is stored like any other.
LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD, LPTSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                    LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    if (LONG rc = Resolve(hKey, key); rc != ERROR_SUCCESS)
        return rc;
    RegPath sub;
    if (LONG rc = SplitPath(lpSubKey, sub); rc != ERROR_SUCCESS)
        return rc;
    bool createdAny = false;
    const bool isRoot = IsPredefined(hKey);
    const LONG rc = RegistryStore::ForFile(key.file).Modify([&](RegKey& root, bool& changed) -> LONG {
        RegKey* k = RegistryStore::Find(root, key.path);
        // A deleted parent is reported instead of being built again; only the parts in sub are
        // created.
        if (!k)
            return isRoot ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        for (const auto& name : sub) {
            bool created = false;
            k = k->MakeSub(name, created);
            // One new level is enough: with A present and B missing, creating A\B reports
            // REG_CREATED_NEW_KEY. With every level present, changed stays false.
            createdAny = createdAny || created;
        }
        changed = createdAny;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    key.path.insert(key.path.end(), sub.begin(), sub.end());
    if (lpdwDisposition)
        *lpdwDisposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = NewHandle(std::move(key));
    return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY hKey, LPCTSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyEx(hKey, lpSubKey ? lpSubKey : "", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey)
{
    // Roots are constants with nothing to free; closing one succeeds and leaves it usable.
    if (IsPredefined(hKey))
        return ERROR_SUCCESS;
    auto* key = reinterpret_cast<OpenKey*>(hKey);
    {
        std::lock_guard<std::mutex> guard(g_handlesLock);
        if (!hKey || LiveHandles().erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    // Once erased, the address is out of reach of Resolve, so the object can be deleted outside
    // the lock. Closing the same handle again finds nothing to erase and gives
    // ERROR_INVALID_HANDLE.
    delete key;
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey)
{
    OpenKey key;
    return Resolve(hKey, key);
}

LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    const std::string_view name = lpValueName ? lpValueName : "";
    return ReadKey(hKey, {}, [&](const RegKey& k) -> LONG {
        const RegValue* v = k.FindValue(name);
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        return CopyData(*v, lpType, lpData, lpcbData);
    });
}

LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if ((!lpData && cbData > 0) || cbData > MAX_VALUE_DATA_LENGTH)
        return ERROR_INVALID_PARAMETER;
    const std::string_view name = lpValueName ? lpValueName : "";
    if (name.size() > MAX_VALUE_NAME_LENGTH)
        return ERROR_INVALID_PARAMETER;
    const std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    return ModifyKey(hKey, [&](RegKey& k, bool& changed) -> LONG {
        if (RegValue* v = k.FindValue(name)) {
            if (v->type == dwType && v->data == data)
                return ERROR_SUCCESS; // nothing to write
            v->type = dwType;
            v->data = data;
        } else {
            // New values go at the end, so the indexes that RegEnumValue uses for the existing
            // ones do not move.
            k.values.push_back(RegValue{std::string(name), dwType, data});
        }
        k.Touch();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, LPDWORD lpcName, LPDWORD, LPTSTR lpClass, LPDWORD lpcClass,
                  FILETIME* lpftLastWriteTime)
{
    if (!lpName || !lpcName)
        return ERROR_INVALID_PARAMETER;
    return ReadKey(hKey, {}, [&](const RegKey& k) -> LONG {
        // The index counts into the key as it is at this call, so adding or removing subkeys
        // during an enumeration can make it skip or repeat names.
        if (dwIndex >= k.subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        const RegKey& sub = *k.subkeys[dwIndex];
        if (LONG rc = CopyName(sub.name, lpName, lpcName); rc != ERROR_SUCCESS)
            return rc;
        if (lpClass && lpcClass) {
            if (*lpcClass > 0)
                lpClass[0] = '\0';
            *lpcClass = 0;
        }
        if (lpftLastWriteTime) {
            // The time is split into halves: 0x0000000200000005 gives low 5 and high 2.
            lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(sub.lastWrite);
            lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(sub.lastWrite >> 32);
        }
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKey(HKEY hKey, DWORD dwIndex, LPTSTR lpName, DWORD cchName)
{
    // cchName comes by value, so the length that CopyName writes back lands in this local and is
    // dropped.
    DWORD size = cchName;
    return RegEnumKeyEx(hKey, dwIndex, lpName, &size, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcValueName, LPDWORD, LPDWORD lpType,
                  LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcValueName || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    return ReadKey(hKey, {}, [&](const RegKey& k) -> LONG {
        if (dwIndex >= k.values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& v = k.values[dwIndex];
        // The name is done before the data. If the data then does not fit, *lpcValueName already
        // holds the bare length, say 5 for "Width", and must be set back to the buffer's size
        // before a retry, which needs 6.
        if (LONG rc = CopyName(v.name, lpValueName, lpcValueName); rc != ERROR_SUCCESS)
            return rc;
        return CopyData(v, lpType, lpData, lpcbData);
    });
}

LONG RegQueryInfoKey(HKEY hKey, LPTSTR lpClass, LPDWORD lpcClass, LPDWORD, LPDWORD lpcSubKeys, LPDWORD lpcMaxSubKeyLen,
                     LPDWORD lpcMaxClassLen, LPDWORD lpcValues, LPDWORD lpcMaxValueNameLen, LPDWORD lpcMaxValueLen,
                     LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime)
{
    return ReadKey(hKey, {}, [&](const RegKey& k) -> LONG {
        if (lpClass && lpcClass && *lpcClass > 0)
            lpClass[0] = '\0';
        if (lpcClass)
            *lpcClass = 0;
        // The name lengths leave out the NUL, so a buffer for RegEnumKeyEx or RegEnumValue needs
        // one character more; maxData counts the stored bytes as they are.
        DWORD maxSub = 0, maxName = 0, maxData = 0;
        for (const auto& sub : k.subkeys)
            maxSub = std::max(maxSub, static_cast<DWORD>(sub->name.size()));
        for (const auto& v : k.values) {
            maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
            maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
        }
        if (lpcSubKeys)
            *lpcSubKeys = static_cast<DWORD>(k.subkeys.size());
        if (lpcMaxSubKeyLen)
            *lpcMaxSubKeyLen = maxSub;
        if (lpcMaxClassLen)
            *lpcMaxClassLen = 0;
        if (lpcValues)
            *lpcValues = static_cast<DWORD>(k.values.size());
        if (lpcMaxValueNameLen)
            *lpcMaxValueNameLen = maxName;
        if (lpcMaxValueLen)
            *lpcMaxValueLen = maxData;
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime) {
            lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(k.lastWrite);
            lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(k.lastWrite >> 32);
        }
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName)
{
    const std::string_view name = lpValueName ? lpValueName : "";
    return ModifyKey(hKey, [&](RegKey& k, bool& changed) -> LONG {
        changed = k.RemoveValue(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

namespace {

// Shared by RegDeleteKey and RegDeleteTree; wholeTree lets subkeys go too and allows an empty
// path. Handles still open on a removed key stay in LiveHandles until closed, and reading or
// setting values through them gives ERROR_KEY_DELETED unless the key is created again.
LONG DeleteBelow(HKEY hKey, LPCTSTR lpSubKey, bool wholeTree)
{
    RegPath sub;
    if (LONG rc = SplitPath(lpSubKey, sub); rc != ERROR_SUCCESS)
        return rc;
    if (sub.empty() && !wholeTree)
        return ERROR_INVALID_PARAMETER;
    return ModifyKey(hKey, [&](RegKey& k, bool& changed) -> LONG {
        if (sub.empty()) {
            // Everything below the key, the key itself stays.
            if (k.subkeys.empty() && k.values.empty())
                return ERROR_SUCCESS;
            k.subkeys.clear();
            k.values.clear();
            k.Touch();
            changed = true;
            return ERROR_SUCCESS;
        }
        // Removal is done on the parent: for A\B the path to it is A and the last part is B. sub
        // has at least one part here, so end() - 1 is valid.
        RegPath parentPath(sub.begin(), sub.end() - 1);
        RegKey* parent = RegistryStore::Find(k, parentPath);
        RegKey* target = parent ? parent->FindSub(sub.back()) : nullptr;
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        // RegDeleteKey refuses a key that has subkeys, but the key's values do not hold it back
        // and go with it.
        if (!wholeTree && !target->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        parent->RemoveSub(sub.back());
        changed = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey)
{
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteBelow(hKey, lpSubKey, false);
}

LONG RegDeleteTree(HKEY hKey, LPCTSTR lpSubKey)
{
    // A null sub path empties hKey itself, and for a root that is the whole store.
    return DeleteBelow(hKey, lpSubKey, true);
}

LONG RegConnectRegistry(LPCTSTR lpMachineName, HKEY hKey, PHKEY phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (lpMachineName && *lpMachineName) {
        // The local machine by name is still the local machine.
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        std::string_view name(lpMachineName);
        while (!name.empty() && name.front() == '\\')
            name.remove_prefix(1);
        if (CompareNoCase1252(name, host) != 0)
            return ERROR_BAD_NETPATH;
    }
    if (!IsPredefined(hKey))
        return ERROR_INVALID_HANDLE;
    // Resolve is called for its verdict alone: a root without a store fails here and not at its
    // first use.
    OpenKey key;
    if (LONG rc = Resolve(hKey, key); rc != ERROR_SUCCESS)
        return rc;
    *phkResult = hKey;
    return ERROR_SUCCESS;
}

LONG RegGetKeySecurity(HKEY, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR, LPDWORD)
{
    // Like the functions from here to RegReplaceKey, this looks at neither the handle nor the
    // files and reports that the call is not offered.
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG RegSetKeySecurity(HKEY, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG RegNotifyChangeKeyValue(HKEY, BOOL, DWORD, HANDLE, BOOL)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG RegLoadKey(HKEY, LPCTSTR, LPCTSTR)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG RegUnLoadKey(HKEY, LPCTSTR)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG RegSaveKey(HKEY, LPCTSTR, LPSECURITY_ATTRIBUTES)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG RegRestoreKey(HKEY, LPCTSTR, DWORD)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}

LONG RegReplaceKey(HKEY, LPCTSTR, LPCTSTR, LPCTSTR)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}

BOOL GetComputerName(LPTSTR lpBuffer, LPDWORD nSize)
{
    if (!nSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    std::string name(host);
    // Keeps the part before the first dot, then puts it in upper case: "box.lan" becomes "BOX".
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    for (auto& c : name)
        c = ToUpper1252(c);
    // On failure *nSize becomes the needed size with the NUL, 4 for "BOX"; on success it is the
    // length without it, 3.
    if (!lpBuffer || *nSize < name.size() + 1) {
        *nSize = static_cast<DWORD>(name.size()) + 1;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
    *nSize = static_cast<DWORD>(name.size());
    return TRUE;
}
