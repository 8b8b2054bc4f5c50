#include "foundation/Log.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Path.h"

#include <cstdio>
#include <ctime>
#include <vector>

CLog* g_pAppLog = nullptr;

CLog::CLog(const char* pszPath, DWORD nKeptSize, DWORD nMaxSize)
    : m_strPath(pszPath), m_nMaxSize(nMaxSize), m_nKeptSize(nKeptSize)
{
    if (m_nMaxSize < m_nKeptSize)
        m_nKeptSize = m_nMaxSize / 2;
}

CLog::~CLog() = default;

namespace {

// Opens for reading and writing, creating the file when it is missing and
// keeping what it holds.
FILE* OpenKeeping(const char* path)
{
    FILE* f = std::fopen(path, "r+b");
    if (!f)
        f = std::fopen(path, "w+b");
    return f;
}

} // namespace

bool CLog::CutIfTooLong()
{
    long length = 0;
    {
        FILE* f = OpenKeeping(platform::NativePath(m_strPath.str()).c_str());
        if (!f)
            return false;
        if (std::fseek(f, 0, SEEK_END) == 0)
            length = std::ftell(f);
        std::fclose(f);
        if (length < 0)
            return false;
    }
    if (static_cast<unsigned long>(length) <= m_nMaxSize)
        return true;

    FILE* log = std::fopen(platform::NativePath(m_strPath.str()).c_str(), "rb");
    if (!log)
        return false;
    platform::CAtomicFile tmp;
    if (!tmp.Open(platform::NativePath(m_strPath.str()), 0644)) {
        std::fclose(log);
        return false;
    }

    // Keep the tail from just after the first line feed at or after the cut
    // point, or from the cut point itself when no line feed follows it.
    long cut = static_cast<long>(m_nMaxSize - m_nKeptSize);
    long start = cut;
    bool ok = std::fseek(log, cut, SEEK_SET) == 0;
    if (ok) {
        long pos = cut;
        int ch;
        while ((ch = std::fgetc(log)) != EOF) {
            ++pos;
            if (ch == '\n') {
                start = pos;
                break;
            }
        }
    }
    ok = ok && std::fseek(log, start, SEEK_SET) == 0;
    std::vector<char> block(65536);
    long remaining = length - start;
    while (ok && remaining > 0) {
        size_t want = remaining > 65536 ? 65536u : static_cast<size_t>(remaining);
        size_t got = std::fread(block.data(), 1, want, log);
        if (got == 0 || !tmp.Write(block.data(), got))
            ok = false;
        remaining -= static_cast<long>(got);
    }
    std::fclose(log);
    if (!ok)
        return false; // the unfinished copy is removed with tmp
    // Renaming over the log replaces it in one step.
    return tmp.Commit(platform::CAtomicFile::Replace::Always, false);
}

void CLog::Message(const char* pszText)
{
    if (!CutIfTooLong())
        return;
    FILE* f = OpenKeeping(platform::NativePath(m_strPath.str()).c_str());
    if (!f)
        return;
    char stamp[128];
    std::time_t now = std::time(nullptr);
    size_t n = 0;
    if (const std::tm* local = std::localtime(&now))
        n = std::strftime(stamp, sizeof(stamp), "%c ", local);
    stamp[n] = 0;
    // Text mode of the platform: every line ends with CR LF on disk.
    std::fseek(f, 0, SEEK_END);
    std::fputs(stamp, f);
    if (pszText) {
        for (const char* p = pszText; *p; ++p) {
            if (*p == '\n')
                std::fputc('\r', f);
            std::fputc(*p, f);
        }
    }
    std::fputs("\r\n", f);
    std::fclose(f);
}
