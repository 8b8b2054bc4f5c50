/*
 * Answers resource requests in the platform's API shape from one parsed resource script and a
 * table of embedded files. The first request parses the script under a lock, keeps it in a shared
 * state and registers the string loader; later requests reuse it. Template finders return pointers
 * into that script, while FindResource wraps its result in a cached record that LoadResource,
 * LockResource and SizeofResource then read. Version information is turned into a byte block that
 * VerQueryValue walks by offset, so the builder and that reader must agree on the layout.
 */
#include "platform/resources/Resources.h"

#include "platform/resources/EmbeddedFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

// The record behind an HRSRC: what FindResource found.
struct HRSRC__ {
    // Stays null, with size 0, for dialogs, menus, accelerators, toolbars and string blocks: for
    // those the record only says that the resource exists.
    const unsigned char* data = nullptr;
    size_t size = 0;
};

namespace platform {

namespace {

const char kScriptName[] = "brevalincoursia.rc";

// Backslashes are turned first so that the prefix loop also catches the script's own form:
// ".\res\a.bmp" becomes "./res/a.bmp" and then "res/a.bmp". A leading "../" is left alone.
std::string Normalize(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    while (name.rfind("./", 0) == 0)
        name.erase(0, 2);
    return name;
}

// Tries the name as written, then under "res/", and only then scans the whole table ignoring case,
// so an exact match wins over one that differs in case.
const EmbeddedFile* FindEmbedded(const std::string& rawName)
{
    std::string name = Normalize(rawName);
    if (const EmbeddedFile* f = FindEmbeddedFile(name.c_str()))
        return f;
    std::string inRes = "res/" + name;
    if (const EmbeddedFile* f = FindEmbeddedFile(inRes.c_str()))
        return f;
    // Resource scripts are written on a platform whose file names ignore case.
    for (size_t i = 0; i < EmbeddedFileCount(); ++i) {
        const EmbeddedFile* f = EmbeddedFileAt(i);
        if (CompareNoCase1252(f->name, name) == 0 || CompareNoCase1252(f->name, inRes) == 0)
            return f;
    }
    return nullptr;
}

bool ReadEmbedded(const std::string& name, std::string& content)
{
    const EmbeddedFile* f = FindEmbedded(name);
    if (!f)
        return false;
    content.assign(reinterpret_cast<const char*>(f->data), f->size);
    return true;
}

// The mutex guards the other fields. It is not recursive, so code that holds it must not call
// Script() or anything that leads there.
struct State {
    std::mutex mutex;
    const ResourceScript* script = nullptr;
    std::deque<std::unique_ptr<ResourceScript>> scripts; // kept: callers hold pointers into them
    // Keyed by type, then id. Records are held by pointer, so an HRSRC stays put while the map
    // grows.
    std::map<std::pair<ResourceId, ResourceId>, std::unique_ptr<HRSRC__>> found;
    std::map<ResourceId, std::unique_ptr<std::vector<unsigned char>>> versionBlocks;
};

State& S()
{
    static State s;
    return s;
}

// The callback given to SetStringLoader. It goes through Script() and takes the state's lock, so
// it must not run while that lock is held.
bool LoadScriptString(UINT id, std::string& out)
{
    const CString* s = GetResourceScript().FindString(id);
    if (!s)
        return false;
    out = s->str();
    return true;
}

// A null text means the program's own script. Given text is parsed with deferDialogs off, so
// errors inside its dialogs are thrown here and not at the first FindDialog.
std::unique_ptr<ResourceScript> ParseEmbedded(const std::string* text)
{
    auto script = std::make_unique<ResourceScript>();
    if (text) {
        script->ParseText("test.rc", *text, ReadEmbedded);
    } else {
        // The program's own script (checked whole when it is built): its
        // dialogs are read when first shown.
        script->deferDialogs = true;
        script->Parse(kScriptName, ReadEmbedded);
    }
    return script;
}

// Parses on the first call and aborts the program if that fails. The reference may be used after
// the lock is released because scripts are never removed from the state.
const ResourceScript& Script()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.script) {
        try {
            s.scripts.push_back(ParseEmbedded(nullptr));
        } catch (const ResourceScriptError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            std::abort();
        }
        s.script = s.scripts.back().get();
        SetStringLoader(LoadScriptString);
    }
    return *s.script;
}

// A dialog of the script, read now if it was kept; a damaged one stops the
// program as a damaged script does at start-up.
const DialogTemplate* DialogOf(const ResourceScript& script, const ResourceId& id)
{
    try {
        return script.FindDialog(id);
    } catch (const ResourceScriptError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::abort();
    }
}

// Low byte first, written byte by byte, so values may stand at odd offsets, as the length after a
// key of odd size does.
void PutU16(std::vector<unsigned char>& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void PutU32(std::vector<unsigned char>& b, DWORD v)
{
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
unsigned GetU16(const unsigned char* p) { return p[0] | (p[1] << 8); }
DWORD GetU32(const unsigned char* p) { return GetU16(p) | (static_cast<DWORD>(GetU16(p + 2)) << 16); }

// Lets VerQueryValue refuse a block that was not built here. There is no terminating zero, so it
// must be compared by length.
const char kVersionMagic[4] = {'B', 'R', 'V', 'I'};

// The version block: magic, total size, VS_FIXEDFILEINFO (13 words), the
// translation words, then the string values as key/value pairs. Keys are
// "StringFileInfo\<block>\<name>". Copyable as bytes, like the platform's.
std::vector<unsigned char> BuildVersionBlock(const VersionTemplate& v)
{
    std::vector<unsigned char> b(kVersionMagic, kVersionMagic + 4);
    PutU32(b, 0); // size, patched below
    const FixedFileInfo& f = v.fixed;
    for (DWORD w : {f.signature, f.strucVersion, f.fileVersionMS, f.fileVersionLS, f.productVersionMS,
                    f.productVersionLS, f.fileFlagsMask, f.fileFlags, f.fileOS, f.fileType, f.fileSubtype,
                    f.fileDateMS, f.fileDateLS})
        PutU32(b, w);
    // The fixed part ends at 8 + 13 * 4 = 60, where this count stands. With one translation its
    // word is at 64, the string count at 68 and the first string record at 72.
    PutU32(b, static_cast<DWORD>(v.translations.size()));
    for (auto& t : v.translations)
        PutU32(b, t.first | (static_cast<DWORD>(t.second) << 16));
    DWORD count = 0;
    for (auto& table : v.stringTables)
        count += static_cast<DWORD>(table.second.size());
    PutU32(b, count);
    for (auto& table : v.stringTables) {
        for (auto& kv : table.second) {
            std::string key = "StringFileInfo\\" + table.first + "\\" + kv.first;
            PutU16(b, static_cast<unsigned>(key.size()));
            b.insert(b.end(), key.begin(), key.end());
            PutU16(b, static_cast<unsigned>(kv.second.GetLength()));
            b.insert(b.end(), kv.second.str().begin(), kv.second.str().end());
            b.push_back(0);
            // Pads each record to a multiple of 4, which VerQueryValue repeats to find the next
            // one. A record at 72 with a 35-byte key and a 3-byte value takes 2 + 35 + 2 + 3 + 1 =
            // 43 bytes, ends at 115 and is padded to 116.
            while (b.size() % 4)
                b.push_back(0);
        }
    }
    DWORD size = static_cast<DWORD>(b.size());
    for (int i = 0; i < 4; ++i)
        b[4 + i] = static_cast<unsigned char>((size >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

// Registers the loader without parsing anything; the first string asked for then parses the script
// through Script().
void InstallResourceStringLoader()
{
    SetStringLoader(LoadScriptString);
}

void InitResources()
{
    Script();
}

const ResourceScript& GetResourceScript()
{
    return Script();
}

void SetResourceScriptForTesting(const std::string& text)
{
    // Parsed before the lock is taken, so a script that throws leaves the current one in place.
    // Empty text brings back the program's own script.
    auto script = text.empty() ? ParseEmbedded(nullptr) : ParseEmbedded(&text);
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.scripts.push_back(std::move(script));
    s.script = s.scripts.back().get();
    // Both caches hold answers from the previous script. Clearing them destroys the HRSRC records
    // and version blocks handed out so far, while template pointers stay valid because the old
    // script is kept.
    s.found.clear();
    s.versionBlocks.clear();
    SetStringLoader(LoadScriptString);
}

bool FindResourceFile(const std::string& scriptName, const unsigned char*& data, size_t& size)
{
    const EmbeddedFile* f = FindEmbedded(scriptName);
    if (!f)
        return false;
    data = f->data;
    size = f->size;
    return true;
}

bool FindResourceBytes(const ResourceId& id, const ResourceId& type, const unsigned char*& data, size_t& size)
{
    const ResourceScript& script = Script();
    ResourceId t = type;
    // Single icon and cursor types are looked up under their group types, so a caller may ask with
    // either number.
    if (t == ResourceId(kRtIcon))
        t = ResourceId(kRtGroupIcon);
    if (t == ResourceId(kRtCursor))
        t = ResourceId(kRtGroupCursor);
    const FileResource* r = script.FindFile(t, id);
    if (!r)
        return false;
    if (r->hasInlineData) {
        data = r->inlineData.data();
        size = r->inlineData.size();
        return true;
    }
    if (!FindResourceFile(r->file, data, size))
        return false;
    // Only file data that starts with "BM" is shortened; inline data has already been returned as
    // it stands.
    if (t == ResourceId(kRtBitmap) && size >= 14 && data[0] == 'B' && data[1] == 'M') {
        // The platform hands out a bitmap without its file header.
        data += 14;
        size -= 14;
    }
    return true;
}

// Goes through DialogOf because a dialog kept as lines is parsed on first use and can throw then.
const DialogTemplate* FindDialogTemplate(const ResourceId& id) { return DialogOf(Script(), id); }
const MenuTemplate* FindMenuTemplate(const ResourceId& id) { return Script().FindMenu(id); }
const AcceleratorTable* FindAcceleratorTable(const ResourceId& id) { return Script().FindAccelerators(id); }
const ToolbarTemplate* FindToolbarTemplate(const ResourceId& id) { return Script().FindToolbar(id); }
const VersionTemplate* FindVersionTemplate(const ResourceId& id) { return Script().FindVersion(id); }

bool LoadResourceString(UINT id, CString& out)
{
    const CString* s = Script().FindString(id);
    if (!s)
        return false;
    out = *s;
    return true;
}

// Multiplies in 64 bits and rounds halves away from zero: 7 * 6 / 4 is 10.5 and gives (42 + 2) / 4
// = 11, and -7 gives -11. A zero divisor or a result outside int gives -1, which can also be a
// genuine result.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    long long num = static_cast<long long>(a) * b;
    long long den = c;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    long long q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}

// Fixed base units of 6 by 13 pixels: 4 horizontal units make 6 pixels and 8 vertical units make
// 13, whatever font the dialog names.
int DialogUnitsToPixelsX(int x) { return MulDiv(x, 6, 4); }
int DialogUnitsToPixelsY(int y) { return MulDiv(y, 13, 8); }

void MapDialogRect(RECT& rc)
{
    rc.left = DialogUnitsToPixelsX(rc.left);
    rc.right = DialogUnitsToPixelsX(rc.right);
    rc.top = DialogUnitsToPixelsY(rc.top);
    rc.bottom = DialogUnitsToPixelsY(rc.bottom);
}

} // namespace platform

using namespace platform;

// The address of a static serves as a unique handle that is not null. The resource functions here
// ignore their module argument.
HINSTANCE BrevalResourceModule()
{
    static int module;
    return reinterpret_cast<HINSTANCE>(&module);
}

HRSRC FindResource(HMODULE, LPCTSTR lpName, LPCTSTR lpType)
{
    if (!lpName || !lpType)
        return nullptr;
    ResourceId id = ResourceId::FromPointer(lpName);
    ResourceId type = ResourceId::FromPointer(lpType);
    // Must come before the lock below, since Script() takes the same mutex.
    const ResourceScript& script = Script();
    State& s = S();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.found.find({type, id});
        if (it != s.found.end())
            return it->second.get();
    }
    auto rec = std::make_unique<HRSRC__>();
    bool ok = false;
    // Named types and numbers without a table of their own are looked up as files or inline data.
    if (type.IsName() || (type.number != kRtDialog && type.number != kRtMenu && type.number != kRtAccelerator &&
                          type.number != kRtToolbar && type.number != kRtString && type.number != kRtVersion)) {
        ok = FindResourceBytes(id, type, rec->data, rec->size);
    } else if (type.number == kRtDialog) {
        ok = DialogOf(script, id) != nullptr;
    } else if (type.number == kRtMenu) {
        ok = script.FindMenu(id) != nullptr;
    } else if (type.number == kRtAccelerator) {
        ok = script.FindAccelerators(id) != nullptr;
    } else if (type.number == kRtToolbar) {
        ok = script.FindToolbar(id) != nullptr;
    } else if (type.number == kRtString) {
        // A string block holds ids (block - 1) * 16 to block * 16 - 1.
        if (!id.IsName() && id.number > 0) {
            UINT first = (id.number - 1) * 16;
            for (UINT k = first; k < first + 16 && !ok; ++k)
                ok = script.FindString(k) != nullptr;
        }
    } else if (type.number == kRtVersion) {
        if (const VersionTemplate* v = script.FindVersion(id)) {
            std::lock_guard<std::mutex> lock(s.mutex);
            auto& block = s.versionBlocks[id];
            if (!block)
                block = std::make_unique<std::vector<unsigned char>>(BuildVersionBlock(*v));
            rec->data = block->data();
            rec->size = block->size();
            ok = true;
        }
    }
    // Misses are not cached, so asking again searches again.
    if (!ok)
        return nullptr;
    std::lock_guard<std::mutex> lock(s.mutex);
    auto& slot = s.found[{type, id}];
    // The lock was released during the search, so another thread may have stored a record
    // meanwhile. The first one is kept and this one dropped, giving both callers the same handle.
    if (!slot)
        slot = std::move(rec);
    return slot.get();
}

// Type and name come in the opposite order to FindResource, and the language is ignored.
HRSRC FindResourceEx(HMODULE hModule, LPCTSTR lpType, LPCTSTR lpName, WORD)
{
    return FindResource(hModule, lpName, lpType);
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    // The handle of loaded data is the find record itself.
    return reinterpret_cast<HGLOBAL>(hResInfo);
}

LPVOID LockResource(HGLOBAL hResData)
{
    if (!hResData)
        return nullptr;
    auto* rec = reinterpret_cast<HRSRC__*>(hResData);
    // The const is dropped only to fit the return type. The bytes are shared with other holders of
    // the resource and are to be read, not written.
    return const_cast<unsigned char*>(rec->data);
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    return hResInfo ? static_cast<DWORD>(hResInfo->size) : 0;
}

BOOL FreeResource(HGLOBAL)
{
    return FALSE; // nothing to free: resources live as long as the program
}

int LoadString(HINSTANCE, UINT uID, LPTSTR lpBuffer, int cchBufferMax)
{
    CString s;
    if (!lpBuffer || cchBufferMax <= 0 || !LoadResourceString(uID, s))
        return 0;
    // Leaves room for the terminator: "Hello" into a buffer of 4 copies "Hel" and returns 3. When
    // the string is missing, the buffer is left untouched and the result is 0.
    int n = std::min(s.GetLength(), cchBufferMax - 1);
    std::memcpy(lpBuffer, s.GetString(), static_cast<size_t>(n));
    lpBuffer[n] = 0;
    return n;
}

// Returned pointers lead into pBlock itself, so they last only as long as the caller's block. The
// path may use either slash and its case does not matter.
BOOL VerQueryValue(LPCVOID pBlock, LPCTSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen)
{
    if (!pBlock || !lpSubBlock || !lplpBuffer)
        return FALSE;
    const auto* b = static_cast<const unsigned char*>(pBlock);
    if (std::memcmp(b, kVersionMagic, 4) != 0)
        return FALSE;
    DWORD total = GetU32(b + 4);
    std::string sub = lpSubBlock;
    for (char& c : sub)
        if (c == '/')
            c = '\\';
    while (!sub.empty() && sub[0] == '\\')
        sub.erase(0, 1);
    size_t pos = 8;
    // A path of only slashes, such as "\", asks for the fixed information just after the magic and
    // size.
    if (sub.empty()) {
        *lplpBuffer = const_cast<unsigned char*>(b + pos);
        if (puLen)
            *puLen = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    pos += 13 * 4;
    DWORD nTrans = GetU32(b + pos);
    pos += 4;
    if (CompareNoCase1252(sub, "VarFileInfo\\Translation") == 0) {
        if (nTrans == 0)
            return FALSE;
        *lplpBuffer = const_cast<unsigned char*>(b + pos);
        if (puLen)
            *puLen = nTrans * 4;
        return TRUE;
    }
    pos += nTrans * 4;
    DWORD count = GetU32(b + pos);
    pos += 4;
    for (DWORD i = 0; i < count && pos + 2 <= total; ++i) {
        unsigned klen = GetU16(b + pos);
        std::string key(reinterpret_cast<const char*>(b + pos + 2), klen);
        pos += 2 + klen;
        unsigned vlen = GetU16(b + pos);
        const unsigned char* value = b + pos + 2;
        pos += 2 + vlen + 1;
        while (pos % 4)
            ++pos;
        if (CompareNoCase1252(key, sub) == 0) {
            *lplpBuffer = const_cast<unsigned char*>(value);
            if (puLen)
                *puLen = vlen + 1;
            return TRUE;
        }
    }
    return FALSE;
}
