// One registry file: a tree of keys, each with typed values, kept in memory
// and written back whole after every change. The registry calls
// (Registry.h) and the profile calls (Profile.h) are built on it.
//
// File format, text, one record per line, bytes outside printable ASCII,
// blanks and '%' written as %XX:
//     BREVALINCOURSIA-REGISTRY 1
//     K <last write time> :<name> :<name> ...     a key, by its path
//     V <type> :<name> =<data>                    a value of the key above
// The root key is "K <time>" with no names. Names keep the case they were
// first written in; look-ups ignore case (Windows-1252 letters).
//
// Writes: an in-process lock, then an exclusive lock on "<file>.lock" that
// holds between processes; under it the file is read again, the change is
// applied to what is on disk now, and the result is written beside the file,
// flushed and renamed over it. Two instances writing different entries
// therefore never lose each other's. Reads re-read the file when it changed
// on disk since it was last read.
//
// Reading is defensive: the file is outside input. Lines that do not parse,
// names or values over the platform's limits and keys nested too deep are
// dropped; the first write after reading such a file keeps the original as
// "<file>.damaged".
#pragma once

#include "platform/core/Types.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegValue {
    std::string name;
    DWORD type = 0;
    std::string data;
};

struct RegKey {
    std::string name;
    std::vector<std::unique_ptr<RegKey>> subkeys; // creation order
    std::vector<RegValue> values;                 // creation order
    ULONGLONG lastWrite = 0;                      // FILETIME units

    RegKey* FindSub(std::string_view n) const;
    RegValue* FindValue(std::string_view n);
    const RegValue* FindValue(std::string_view n) const;
    // The sub-key, made (and stamped) when missing; created says which.
    RegKey* MakeSub(std::string_view n, bool& created);
    bool RemoveSub(std::string_view n);
    bool RemoveValue(std::string_view n);
    void Touch();
};

using RegPath = std::vector<std::string>;

class RegistryStore {
public:
    // The store of a file, shared by every caller in this process.
    static RegistryStore& ForFile(const std::string& path);

    explicit RegistryStore(std::string path);
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // fn sees the current tree; its result is returned.
    LONG Read(const std::function<LONG(const RegKey& root)>& fn);
    // fn changes the tree and sets changed; the file is written when it did.
    // ERROR_CANTWRITE (or the fn's own error) on failure, with nothing
    // changed on disk.
    LONG Modify(const std::function<LONG(RegKey& root, bool& changed)>& fn);

    const std::string& FilePath() const { return m_path; }

    // The file format, for tests and tools.
    static std::string Serialize(const RegKey& root);
    // False when the text had damage (the tree holds what could be read).
    static bool Parse(std::string_view text, RegKey& root);

    // Walks a path from root without regard to case; null when missing.
    static RegKey* Find(RegKey& root, const RegPath& path);
    static const RegKey* Find(const RegKey& root, const RegPath& path);

    static ULONGLONG Now();

private:
    bool Load(bool force);
    bool Write();

    std::mutex m_lock;
    std::string m_path;
    RegKey m_root;
    bool m_loaded = false;
    bool m_damaged = false;
    struct Signature {
        unsigned long long dev = 0, ino = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool exists = false;
        bool operator==(const Signature&) const = default;
    } m_signature;
    Signature Stat() const;
};

} // namespace platform
