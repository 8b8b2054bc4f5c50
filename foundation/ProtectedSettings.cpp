/*
 * Loads and saves secret texts so that the profile entry holds a mark and the text itself lies in
 * the secret service or in a private file. Saving tries the service first and falls back to the
 * file; loading follows the mark, and turns to the file too when the service gives no answer. Both
 * record the text in the shared map Known, which lets a later save of the same text skip the
 * service. The text is put away before the mark is written, so a failed file write leaves the
 * profile entry as it was.
 */
#include "foundation/ProtectedSettings.h"

#include "foundation/SecretService.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Codepage.h"
#include "platform/core/FileSystem.h"
#include "platform/profile/Profile.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>

namespace foundation {

// Load compares these exactly and takes an entry with other content as the text itself, so
// changing a mark would turn entries already written into wrong passwords.
const char* const kProtectedMarkSecretService = "<protected:secret-service>";
const char* const kProtectedMarkPrivateFile = "<protected:private-file>";

namespace {

// Texts already in protection, so that the writes at exit do not go to the
// secret store again for a value that did not change.
std::map<std::string, std::pair<CString, bool>>& Known()
{
    // The bool is true when the text is in the secret service, false when it is in the private
    // file.
    static auto* known = new std::map<std::string, std::pair<CString, bool>>; // outlives the settings' destructors
    return *known;
}

std::string KeyOf(const CString& section, const CString& entry)
{
    CString key = section + "\\" + entry;
    key.MakeUpper(); // profile names ignore case
    return key.str();
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so that a byte above 127 does not become a negative index: 0xE4 gives "e4".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses Hex and takes digits in either case: "41" becomes 4 * 16 + 1 = 65, "A". On failure out
// may hold the bytes read so far.
bool Unhex(const std::string& hex, std::string& out)
{
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// The private file: one line per text, "<hex key> <hex value>". A damaged
// line is skipped.
std::map<std::string, std::string> ReadPrivateFile()
{
    std::map<std::string, std::string> items;
    const std::string path = GetPrivateSettingsPath();
    std::string content;
    if (!platform::ReadOwnPrivateFile(path, 1024 * 1024, content))
        return items;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        const std::string line = content.substr(pos, end - pos);
        pos = end + 1;
        // Hex contains no blank or line feed, so the first blank divides key from value, and an
        // empty value is still a valid line.
        const size_t blank = line.find(' ');
        std::string key, value;
        if (blank == std::string::npos || !Unhex(line.substr(0, blank), key) || !Unhex(line.substr(blank + 1), value))
            continue;
        items[key] = value;
    }
    return items;
}

// Rewrites the whole file, so callers pass what ReadPrivateFile returned plus their change.
bool WritePrivateFile(const std::map<std::string, std::string>& items)
{
    const std::string path = GetPrivateSettingsPath();
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!platform::MakeDirectories(folder, 0700))
        return false;
    std::string content;
    for (const auto& [key, value] : items)
        content += Hex(key) + " " + Hex(value) + "\n";
    return platform::WriteFileAtomically(path, content, 0600);
}

std::string Utf8(const CString& s)
{
    return platform::ToUtf8(s.str());
}

} // namespace

std::string GetPrivateSettingsPath()
{
    return platform::GetProfileFolder() + "/private-settings";
}

void EnableSecretService(BOOL bEnable)
{
    secretservice::SetEnabled(bEnable != FALSE);
    // Forgets what was saved where, so the next save goes through the full path again.
    Known().clear();
}

BOOL IsInSecretStore(const CString& strSection, const CString& strEntry)
{
    return platform::GetProfileString(strSection, strEntry, "") == kProtectedMarkSecretService;
}

CString LoadProtectedSetting(const CString& strSection, const CString& strEntry, const CString& strDefault)
{
    const std::string key = KeyOf(strSection, strEntry);
    const std::string app = Utf8(platform::GetProfileAppName());
    // Tells an absent entry, which yields the default, from one stored empty.
    static const char* const kMissing = "\x01<missing>";
    const CString stored = platform::GetProfileString(strSection, strEntry, kMissing);
    if (stored == kMissing)
        return strDefault;

    if (stored == kProtectedMarkSecretService) {
        if (auto value = secretservice::Lookup(app, Utf8(strSection), Utf8(strEntry))) {
            const CString text = platform::FromUtf8(*value);
            Known()[key] = {text, true};
            return text;
        }
    }
    if (stored == kProtectedMarkSecretService || stored == kProtectedMarkPrivateFile) {
        const auto items = ReadPrivateFile();
        const auto it = items.find(key);
        if (it == items.end())
            return strDefault;
        const CString text(it->second);
        Known()[key] = {text, false};
        return text;
    }
    // Written in the clear by an earlier installation: take it and move it
    // into protection now.
    SaveProtectedSetting(strSection, strEntry, stored);
    return stored;
}

BOOL SaveProtectedSetting(const CString& strSection, const CString& strEntry, const CString& strValue)
{
    const std::string key = KeyOf(strSection, strEntry);
    const auto known = Known().find(key);
    // A text known only from the private file does not take this shortcut, so it moves to the
    // service once that accepts it.
    if (known != Known().end() && known->second.second && known->second.first == strValue &&
        secretservice::IsAvailable()) {
        // Already in the secret store with this text: only make sure the
        // mark is there.
        if (platform::GetProfileString(strSection, strEntry, "") != kProtectedMarkSecretService)
            return platform::WriteProfileString(strSection, strEntry, kProtectedMarkSecretService);
        return TRUE;
    }

    const std::string app = Utf8(platform::GetProfileAppName());
    if (secretservice::Store(app, Utf8(strSection), Utf8(strEntry), Utf8(strValue))) {
        // The service now holds the text; an older copy in the private file must go.
        auto items = ReadPrivateFile();
        if (items.erase(key) != 0)
            WritePrivateFile(items);
        Known()[key] = {strValue, true};
        return platform::WriteProfileString(strSection, strEntry, kProtectedMarkSecretService);
    }
    auto items = ReadPrivateFile();
    // Stored as raw bytes, without the UTF-8 step used for the service; Load reads them back the
    // same way.
    items[key] = strValue.str();
    if (!WritePrivateFile(items)) {
        // Never fall back to the clear text in the shared profile.
        return FALSE;
    }
    Known()[key] = {strValue, false};
    return platform::WriteProfileString(strSection, strEntry, kProtectedMarkPrivateFile);
}

} // namespace foundation
