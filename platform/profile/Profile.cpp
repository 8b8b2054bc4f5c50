/*
 * Reads and writes the program's settings as typed values in a registry-like file under the user's
 * configuration folder. The public functions translate between program values and raw bytes;
 * ReadEntry and WriteEntry check the arguments, turn the section into a key path and run a
 * callback on the store's tree. Maker and program name, guarded by one lock, decide both the file
 * and the path. They are read afresh at each call, so changing them after the first access makes
 * later calls look elsewhere.
 */
#include "platform/profile/Profile.h"
#include "platform/core/Codepage.h"
#include "platform/profile/Registry.h"
#include "platform/profile/RegistryStore.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex g_namesLock;
std::string g_maker = "Veldran";
std::string g_appName = "Brevalincoursia";

// One folder name from a program name: never a separator or "." / "..".
std::string FolderName(const std::string& name1252)
{
    std::string s = ToUtf8(name1252);
    for (auto& c : s)
        if (c == '/' || c == '\0')
            c = '_';
    if (s.empty() || s == "." || s == "..")
        s = "_";
    return s;
}

std::string ConfigHome()
{
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask, and a missing or
    // relative HOME gives way to the user database; /tmp is the last resort.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config";
}

struct Names {
    std::string maker, app;
};

Names CurrentNames()
{
    std::lock_guard<std::mutex> guard(g_namesLock);
    return {g_maker, g_appName};
}

std::string UserFile()
{
    return GetProfileFolder() + "/user.reg";
}

RegPath SectionPath(LPCTSTR section)
{
    const Names names = CurrentNames();
    RegPath path{"Software", names.maker, names.app};
    std::string_view s(section);
    size_t i = 0;
    while (i < s.size()) {
        // After the last separator find returns npos, which min turns into the end of the text. A
        // section "View\\Main" with a doubled separator adds View and Main below the program's
        // key, as the empty part between is skipped.
        const size_t end = std::min(s.find('\\', i), s.size());
        if (end > i)
            path.emplace_back(s.substr(i, end - i));
        i = end + 1;
    }
    return path;
}

bool ValidSection(LPCTSTR section)
{
    if (!section || !*section)
        return false;
    for (std::string_view s(section); !s.empty();) {
        const size_t end = std::min(s.find('\\'), s.size());
        if (end > MAX_KEY_NAME_LENGTH)
            return false;
        // The last part has no separator after it, so the step is capped at the end of the text;
        // remove_prefix beyond that is undefined.
        s.remove_prefix(std::min(end + 1, s.size()));
    }
    return true;
}

// Reads one entry; false when missing.
bool ReadEntry(LPCTSTR section, LPCTSTR entry, RegValue& out)
{
    if (!ValidSection(section) || !entry)
        return false;
    const RegPath path = SectionPath(section);
    const LONG rc = RegistryStore::ForFile(UserFile()).Read([&](const RegKey& root) -> LONG {
        const RegKey* key = RegistryStore::Find(root, path);
        const RegValue* v = key ? key->FindValue(entry) : nullptr;
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        // Copied inside the callback, since the pointer leads into the store's tree and must not
        // be used after Read returns.
        out = *v;
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS;
}

BOOL WriteEntry(LPCTSTR section, LPCTSTR entry, DWORD type, std::string data)
{
    if (!ValidSection(section) || !entry || std::strlen(entry) > MAX_VALUE_NAME_LENGTH ||
        data.size() > MAX_VALUE_DATA_LENGTH)
        return FALSE;
    const RegPath path = SectionPath(section);
    const LONG rc = RegistryStore::ForFile(UserFile()).Modify([&](RegKey& root, bool& changed) -> LONG {
        // Walks down from the root and creates each missing level, so the first write to a section
        // brings its whole path into being.
        RegKey* key = &root;
        for (const auto& name : path) {
            bool created = false;
            key = key->MakeSub(name, created);
            changed = changed || created;
        }
        if (RegValue* v = key->FindValue(entry)) {
            // An equal value returns before changed is set, so writing the same setting again does
            // not count as a change.
            if (v->type == type && v->data == data)
                return ERROR_SUCCESS;
            v->type = type;
            v->data = std::move(data);
        } else {
            key->values.push_back(RegValue{entry, type, std::move(data)});
        }
        key->Touch();
        changed = true;
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS;
}

} // namespace

void SetRegistryKey(LPCTSTR lpszMaker)
{
    if (!lpszMaker || !*lpszMaker)
        return;
    std::lock_guard<std::mutex> guard(g_namesLock);
    g_maker = lpszMaker;
}

void SetProfileAppName(LPCTSTR lpszAppName)
{
    if (!lpszAppName || !*lpszAppName)
        return;
    std::lock_guard<std::mutex> guard(g_namesLock);
    g_appName = lpszAppName;
}

CString GetRegistryKeyName()
{
    return CString(CurrentNames().maker);
}

CString GetProfileAppName()
{
    return CString(CurrentNames().app);
}

std::string GetProfileFolder()
{
    const Names names = CurrentNames();
    return ConfigHome() + "/" + FolderName(names.maker) + "/" + FolderName(names.app);
}

CString GetAppRegistryPath()
{
    const Names names = CurrentNames();
    return CString("Software\\" + names.maker + "\\" + names.app);
}

UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    RegValue v;
    // Exactly four bytes are accepted, lowest first as WriteProfileInt stores them: 10 27 00 00
    // gives 0x2710, or 10000. The unsigned casts below keep a top byte of 0x80 or more from being
    // shifted into a sign bit.
    if (!ReadEntry(lpszSection, lpszEntry, v) || v.type != REG_DWORD || v.data.size() != 4)
        return static_cast<UINT>(nDefault);
    const auto* b = reinterpret_cast<const unsigned char*>(v.data.data());
    return static_cast<UINT>(b[0]) | static_cast<UINT>(b[1]) << 8 | static_cast<UINT>(b[2]) << 16 |
           static_cast<UINT>(b[3]) << 24;
}

CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    RegValue v;
    // REG_EXPAND_SZ text comes back as stored, with its variables not replaced.
    if (!ReadEntry(lpszSection, lpszEntry, v) || (v.type != REG_SZ && v.type != REG_EXPAND_SZ))
        return CString(lpszDefault ? lpszDefault : "");
    // Up to the first NUL; data written without one ends at its size.
    const size_t nul = v.data.find('\0');
    return CString(std::string_view(v.data).substr(0, nul));
}

BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, BYTE** ppData, UINT* pBytes)
{
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    RegValue v;
    if (!ReadEntry(lpszSection, lpszEntry, v) || v.type != REG_BINARY)
        return FALSE;
    *ppData = new BYTE[v.data.empty() ? 1 : v.data.size()];
    // An empty value still gets an array of one byte, so success gives a pointer the caller must
    // free, while *pBytes tells the real length 0.
    std::memcpy(*ppData, v.data.data(), v.data.size());
    *pBytes = static_cast<UINT>(v.data.size());
    return TRUE;
}

BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    const auto u = static_cast<DWORD>(nValue);
    std::string data{static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
                     static_cast<char>((u >> 24) & 0xFF)};
    return WriteEntry(lpszSection, lpszEntry, REG_DWORD, std::move(data));
}

BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (!lpszEntry)
        return DeleteProfileSection(lpszSection);
    if (!lpszValue)
        return DeleteProfileEntry(lpszSection, lpszEntry);
    std::string data(lpszValue);
    // The NUL is stored as part of the data, so "ab" takes three bytes; it also counts towards the
    // size limit in WriteEntry.
    data += '\0';
    return WriteEntry(lpszSection, lpszEntry, REG_SZ, std::move(data));
}

BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const BYTE* pData, UINT nBytes)
{
    if (!pData && nBytes > 0)
        return FALSE;
    return WriteEntry(lpszSection, lpszEntry, REG_BINARY,
                      std::string(reinterpret_cast<const char*>(pData), pData ? nBytes : 0));
}

BOOL DeleteProfileSection(LPCTSTR lpszSection)
{
    if (!ValidSection(lpszSection))
        return FALSE;
    const RegPath path = SectionPath(lpszSection);
    const LONG rc = RegistryStore::ForFile(UserFile()).Modify([&](RegKey& root, bool& changed) -> LONG {
        // A key is removed through its parent. The path has at least the three parts that
        // SectionPath puts first, so end() - 1 is valid.
        RegPath parentPath(path.begin(), path.end() - 1);
        RegKey* parent = RegistryStore::Find(root, parentPath);
        changed = parent && parent->RemoveSub(path.back());
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    return rc == ERROR_SUCCESS;
}

BOOL DeleteProfileEntry(LPCTSTR lpszSection, LPCTSTR lpszEntry)
{
    if (!ValidSection(lpszSection) || !lpszEntry)
        return FALSE;
    const RegPath path = SectionPath(lpszSection);
    const LONG rc = RegistryStore::ForFile(UserFile()).Modify([&](RegKey& root, bool& changed) -> LONG {
        // Only the value goes; the section's key remains even when this was its last entry. A
        // missing entry gives FALSE.
        RegKey* key = RegistryStore::Find(root, path);
        changed = key && key->RemoveValue(lpszEntry);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    return rc == ERROR_SUCCESS;
}

} // namespace platform
