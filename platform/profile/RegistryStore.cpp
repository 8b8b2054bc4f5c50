/*
 * Keeps a tree of keys and values in memory and in one text file per store. Callers obtain a store
 * by path and hand it a callback: Read runs it on the tree, reloaded when the file's signature has
 * changed, while Modify takes a lock file, reloads from disk, runs the callback and rewrites the
 * whole file if a change was reported. Parse and Serialize are counterparts over "K" lines, each
 * naming a key by its full path, and "V" lines belonging to the "K" line before them. A mutex
 * guards the tree, the signature and the damage flag shared by these steps.
 */
#include "platform/profile/RegistryStore.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/HexDigits.h"
#include "platform/core/String.h"
#include "platform/profile/Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kHeader = "BREVALINCOURSIA-REGISTRY 1";
// A larger file is not read at all: ReadAll reports it unreadable, and Load then treats it as
// damaged.
constexpr size_t kMaxFileSize = 64u * 1024u * 1024u;
// Limits the names on one "K" line, and so the depth of a parsed tree, which SerializeKey walks by
// recursion.
constexpr size_t kMaxDepth = 512;
constexpr DWORD kLockTimeoutMs = 30000;

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase1252(a, b) == 0;
}

// Blanks, control bytes, '%' and everything from 0x7F up become "%XX", so a name or value can hold
// neither the blank that Tokens splits at nor a newline that ends a line. "A B%" is written as
// "A%20B%25".
void Escape(std::string& out, std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        // Without the cast, a byte above 0x7F could be negative where char is signed, and hex[c >>
        // 4] would index before the table.
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7F && c != '%') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}


// maxLength counts decoded bytes, so "%41" counts as one. Exactly maxLength bytes are accepted; on
// failure, out holds whatever was decoded so far.
bool Unescape(std::string_view in, std::string& out, size_t maxLength)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (out.size() >= maxLength)
            return false;
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must lie inside the input: "%4" at the end is refused rather than read past.
        if (i + 2 >= in.size())
            return false;
        const int hi = platform::HexDigitValue(in[i + 1]);
        const int lo = platform::HexDigitValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return true;
}

// Splits a line at blanks.
std::vector<std::string_view> Tokens(std::string_view line)
{
    // The pieces are views into the caller's text, valid only as long as that text. Runs of blanks
    // give no empty pieces, so the first character of a piece can always be examined.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool ParseUnsigned(std::string_view s, unsigned long long max, unsigned long long& out)
{
    if (s.empty() || s.size() > 20)
        return false;
    out = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so out cannot wrap. With max 4294967295 and out 429496729, the
        // digit 5 passes, since (max - 5) / 10 is 429496729, but 6 gives 429496728 and is refused.
        // max must be at least 9, or max - d itself would wrap.
        if (out > (max - d) / 10)
            return false;
        out = out * 10 + d;
    }
    return true;
}

// path holds the chain from the root down to key, both included. The root's own name is skipped,
// so its line is just "K" and the time, while a key two levels down reads like "K 5 :Software
// :Demo". Values go out before sub-keys because a "V" line belongs to the latest "K" line.
void SerializeKey(std::string& out, const RegKey& key, std::vector<const RegKey*>& path)
{
    out += "K ";
    out += std::to_string(key.lastWrite);
    for (size_t i = 1; i < path.size(); ++i) {
        out += " :";
        Escape(out, path[i]->name);
    }
    out += '\n';
    for (const auto& v : key.values) {
        out += "V ";
        out += std::to_string(v.type);
        // The ':' and '=' prefixes keep the line at four pieces even when the name (the default
        // value) or the data is empty; Parse insists on that count.
        out += " :";
        Escape(out, v.name);
        out += " =";
        Escape(out, v.data);
        out += '\n';
    }
    for (const auto& sub : key.subkeys) {
        path.push_back(sub.get());
        SerializeKey(out, *sub, path);
        path.pop_back();
    }
}

bool ReadAll(const std::string& path, std::string& out, bool& exists)
{
    out.clear();
    exists = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file we cannot read is not an empty one: it counts as damaged,
        // so that the next write keeps it aside instead of dropping it.
        exists = errno != ENOENT;
        return !exists;
    }
    exists = true;
    struct stat st;
    // Opening a folder read-only succeeds, so the file type has to be checked here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) > kMaxFileSize) {
        ::close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // Cuts off the zero bytes left by the first resize if the file became shorter after fstat.
    out.resize(done);
    ::close(fd);
    return true;
}

bool MakeFolders(const std::string& file)
{
    // With no slash, or only the leading one, the parent is the current folder or "/", and there
    // is nothing to create.
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    return MakeDirectories(file.substr(0, slash), 0700);
}

} // namespace

// ---- RegKey ---------------------------------------------------------------

RegKey* RegKey::FindSub(std::string_view n) const
{
    for (const auto& sub : subkeys)
        if (SameName(sub->name, n))
            return sub.get();
    return nullptr;
}

// The values are held directly in the container, so don't keep the pointer across an insertion or
// removal.
RegValue* RegKey::FindValue(std::string_view n)
{
    for (auto& v : values)
        if (SameName(v.name, n))
            return &v;
    return nullptr;
}

const RegValue* RegKey::FindValue(std::string_view n) const
{
    for (const auto& v : values)
        if (SameName(v.name, n))
            return &v;
    return nullptr;
}

// Finds or creates one level only. A new key also updates the parent's time; an existing one
// changes nothing. The key is owned through a unique_ptr, so the returned pointer survives later
// additions to subkeys, until the key is removed.
RegKey* RegKey::MakeSub(std::string_view n, bool& created)
{
    if (RegKey* sub = FindSub(n)) {
        created = false;
        return sub;
    }
    auto key = std::make_unique<RegKey>();
    key->name = std::string(n);
    key->lastWrite = RegistryStore::Now();
    subkeys.push_back(std::move(key));
    Touch();
    created = true;
    return subkeys.back().get();
}

bool RegKey::RemoveSub(std::string_view n)
{
    for (auto it = subkeys.begin(); it != subkeys.end(); ++it) {
        if (SameName((*it)->name, n)) {
            // Destroys the whole branch below the key as well; pointers into it become invalid.
            subkeys.erase(it);
            Touch();
            return true;
        }
    }
    return false;
}

bool RegKey::RemoveValue(std::string_view n)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (SameName(it->name, n)) {
            values.erase(it);
            Touch();
            return true;
        }
    }
    return false;
}

void RegKey::Touch()
{
    lastWrite = RegistryStore::Now();
}

// ---- RegistryStore --------------------------------------------------------

RegistryStore& RegistryStore::ForFile(const std::string& path)
{
    static std::mutex lock;
    // Never deleted, so references handed out stay usable even while static objects are destroyed
    // at exit. The map is keyed by the path as spelled: two spellings of one file give two stores.
    static auto* stores = new std::map<std::string, std::unique_ptr<RegistryStore>>;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = (*stores)[path];
    if (!slot)
        slot = std::make_unique<RegistryStore>(path);
    return *slot;
}

RegistryStore::RegistryStore(std::string path) : m_path(std::move(path))
{
}

// The constant is the distance from 1601 to 1970, 11644473600 seconds, in 100 ns units. A clock at
// 1.5 s after 1970 thus gives 15000000 plus that constant.
ULONGLONG RegistryStore::Now()
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // 100 ns units since 1601-01-01.
    return static_cast<ULONGLONG>(ts.tv_sec) * 10000000ull + static_cast<ULONGLONG>(ts.tv_nsec) / 100ull +
           116444736000000000ull;
}

// An empty path yields the root itself; the first missing name ends the walk with null.
RegKey* RegistryStore::Find(RegKey& root, const RegPath& path)
{
    RegKey* key = &root;
    for (const auto& name : path) {
        key = key->FindSub(name);
        if (!key)
            return nullptr;
    }
    return key;
}

const RegKey* RegistryStore::Find(const RegKey& root, const RegPath& path)
{
    return Find(const_cast<RegKey&>(root), path);
}

std::string RegistryStore::Serialize(const RegKey& root)
{
    std::string out(kHeader);
    out += '\n';
    std::vector<const RegKey*> path{&root};
    SerializeKey(out, root, path);
    return out;
}

// Returns false if anything had to be left out, yet root keeps all that could be read. Only a
// wrong first line leaves it empty.
bool RegistryStore::Parse(std::string_view text, RegKey& root)
{
    root = RegKey();
    bool clean = true;
    size_t pos = 0;
    bool first = true;
    RegKey* current = nullptr; // values before any key line are dropped
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            first = false;
            if (line != kHeader)
                return false; // not ours, or damaged from the start
            continue;
        }
        if (line.empty())
            continue;
        const auto tokens = Tokens(line);
        if (tokens[0] == "K" && tokens.size() >= 2) {
            unsigned long long time = 0;
            if (!ParseUnsigned(tokens[1], ~0ull, time) || tokens.size() - 2 > kMaxDepth) {
                clean = false;
                // Forgetting the current key makes the "V" lines that follow be dropped as well,
                // instead of landing in the previous key.
                current = nullptr;
                continue;
            }
            RegKey* key = &root;
            bool ok = true;
            std::string name;
            for (size_t i = 2; i < tokens.size() && ok; ++i) {
                // A backslash separates names in key paths, so a name containing one could not be
                // reached through them.
                ok = tokens[i][0] == ':' && Unescape(tokens[i].substr(1), name, MAX_KEY_NAME_LENGTH) && !name.empty() &&
                     name.find('\\') == std::string::npos;
                if (ok) {
                    // Not MakeSub: reading must keep the stored times.
                    RegKey* sub = key->FindSub(name);
                    if (!sub) {
                        key->subkeys.push_back(std::make_unique<RegKey>());
                        sub = key->subkeys.back().get();
                        sub->name = name;
                    }
                    key = sub;
                }
            }
            if (!ok) {
                clean = false;
                current = nullptr;
                continue;
            }
            // Only the last key named gets this time. Parents created on the way keep their
            // default until a line of their own sets it; Serialize writes parents first.
            key->lastWrite = time;
            current = key;
        } else if (tokens[0] == "V" && tokens.size() == 4) {
            unsigned long long type = 0;
            RegValue v;
            const bool ok = current && ParseUnsigned(tokens[1], 0xFFFFFFFFull, type) &&
                            tokens[2][0] == ':' && tokens[3][0] == '=' &&
                            Unescape(tokens[2].substr(1), v.name, MAX_VALUE_NAME_LENGTH) &&
                            Unescape(tokens[3].substr(1), v.data, MAX_VALUE_DATA_LENGTH);
            if (!ok) {
                clean = false;
                continue;
            }
            v.type = static_cast<DWORD>(type);
            // When a name is repeated, the later line wins but the value keeps its first position,
            // which preserves the enumeration order.
            if (RegValue* existing = current->FindValue(v.name))
                *existing = std::move(v);
            else
                current->values.push_back(std::move(v));
        } else {
            clean = false;
        }
    }
    // Still true only when the loop never ran: an empty file counts as an undamaged, empty
    // registry.
    if (first)
        return text.empty();
    return clean;
}

RegistryStore::Signature RegistryStore::Stat() const
{
    Signature s;
    struct stat st;
    if (::stat(m_path.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = static_cast<unsigned long long>(st.st_size);
        s.mtimeSec = st.st_mtim.tv_sec;
        s.mtimeNsec = st.st_mtim.tv_nsec;
        s.ctimeSec = st.st_ctim.tv_sec;
        s.ctimeNsec = st.st_ctim.tv_nsec;
    }
    return s;
}

bool RegistryStore::Load(bool force)
{
    // Taken before reading: if the file is replaced meanwhile, the stored signature is the older
    // one, and the next Load reads again.
    const Signature now = Stat();
    if (m_loaded && !force && now == m_signature)
        return true;
    std::string text;
    bool exists = false;
    const bool readable = ReadAll(m_path, text, exists);
    m_signature = now;
    m_loaded = true;
    if (!exists) {
        m_root = RegKey();
        m_damaged = false;
        return true;
    }
    m_damaged = !readable || !Parse(text, m_root);
    // Parse did not run in this case, so the tree from an earlier load would otherwise remain.
    if (!readable)
        m_root = RegKey();
    return true;
}

bool RegistryStore::Write()
{
    if (!MakeFolders(m_path))
        return false;
    if (m_damaged) {
        // Keep what could not be read, once, before it is replaced.
        const std::string aside = m_path + ".damaged";
        // The hard link gives the old contents a second name, which remains when the commit below
        // replaces the file under its own name. An earlier ".damaged" file gives way to the new
        // one.
        if (::link(m_path.c_str(), aside.c_str()) != 0 && errno == EEXIST) {
            ::unlink(aside.c_str());
            if (::link(m_path.c_str(), aside.c_str()) != 0) {
            }
        }
        m_damaged = false;
    }
    const std::string text = Serialize(m_root);
    CAtomicFile file;
    // The folder is not flushed: after a crash the rename may be lost, which
    // leaves the previous complete file, never a half-written one.
    if (!file.Open(m_path, 0600) || !file.Write(text) || !file.Commit(CAtomicFile::Replace::Always, false))
        return false;
    // Records our own write, so that the next Read does not parse the file again.
    m_signature = Stat();
    return true;
}

// Takes no file lock: files are replaced whole, so a reader sees either the old or the new one. fn
// runs with m_lock held and must not call Read or Modify on the same store, nor keep pointers into
// the tree.
LONG RegistryStore::Read(const std::function<LONG(const RegKey& root)>& fn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Load(false);
    return fn(m_root);
}

// fn must set changed whenever it alters the tree; otherwise nothing is written and the next
// reload discards the alteration.
LONG RegistryStore::Modify(const std::function<LONG(RegKey& root, bool& changed)>& fn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!MakeFolders(m_path))
        return ERROR_CANTWRITE;
    // The lock file: opened for each change, so that a forked child and its
    // parent hold separate open files and exclude each other.
    const std::string lockPath = m_path + ".lock";
    // A file of its own, because Write replaces the data file: a lock on the replaced file would
    // not exclude someone opening the new one.
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return ERROR_CANTWRITE;
    if (!LockFileRange(lockFd, 0, 1, kLockTimeoutMs)) {
        ::close(lockFd);
        return ERROR_CANTWRITE;
    }
    // Always from disk: another instance may have written a moment ago in a
    // way the file's times cannot tell apart.
    Load(true);
    bool changed = false;
    LONG result = fn(m_root, changed);
    if (changed && !Write()) {
        // The next Read then loads the file again even if its signature is unchanged.
        m_loaded = false; // drop the change held only in memory
        result = ERROR_CANTWRITE;
    }
    UnlockFileRange(lockFd, 0, 1);
    ::close(lockFd);
    return result;
}

} // namespace platform
