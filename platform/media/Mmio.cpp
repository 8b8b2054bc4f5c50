/*
 * Keeps one process-wide table of I/O procedures by four-character code and reads file members
 * through them. A name is split into its code, the code is looked up under a mutex, and a reader
 * then drives the procedure by messages: open, a seek to the end for the size, seeks and reads on
 * demand, and a close on destruction. Each message carries the reader's own MMIOINFO, so what a
 * procedure stores there lasts until the close.
 */
#include "platform/media/Mmio.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace {

std::map<FOURCC, LPMMIOPROC>& Procedures()
{
    // Built on first use, so a procedure can be installed even while other globals are still being
    // constructed.
    static std::map<FOURCC, LPMMIOPROC> procedures;
    return procedures;
}

std::mutex& ProcedureMutex()
{
    static std::mutex mutex;
    return mutex;
}

// "file.EXT+member": the code EXT and the name as a whole; false otherwise.
bool SplitName(const std::string& name, FOURCC& code)
{
    const size_t plus = name.find('+');
    if (plus == std::string::npos || plus == 0)
        return false;
    const std::string file = name.substr(0, plus);
    // The last dot before the first plus counts: "a.b.dat+x.wav" gives the code "DAT ".
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot + 1 >= file.size())
        return false;
    code = mmioStringToFOURCC(file.substr(dot + 1).c_str(), 0);
    return true;
}

// The lock ends with the lookup, so the procedure itself runs unlocked and may install or remove
// others.
LPMMIOPROC FindProcedure(FOURCC code)
{
    std::lock_guard<std::mutex> lock(ProcedureMutex());
    auto it = Procedures().find(code);
    return it == Procedures().end() ? nullptr : it->second;
}

class ProcedureReader : public platform::MmioReader {
public:
    ProcedureReader(LPMMIOPROC proc, std::string name) : m_proc(proc), m_name(std::move(name))
    {
        std::memset(&m_info, 0, sizeof m_info);
        m_info.pIOProc = proc;
        m_info.dwFlags = MMIO_READ;
    }
    ~ProcedureReader() override
    {
        if (m_open)
            Call(MMIOM_CLOSE, 0, 0);
    }
    bool Open()
    {
        if (Call(MMIOM_OPEN, LPARAM(m_name.c_str()), 0) != 0)
            return false;
        // Set before the seek, so that the destructor still sends the close when the seek fails.
        m_open = true;
        const LRESULT end = Call(MMIOM_SEEK, 0, 2);
        if (end < 0)
            return false;
        m_size = end;
        // -1 marks the position as unknown and forces a seek before the first read.
        m_pos = -1;
        return true;
    }
    int64_t Size() const override { return m_size; }
    int64_t Read(void* out, int64_t count, int64_t at) override
    {
        if (at < 0 || at > m_size)
            return -1;
        if (m_pos != at) {
            if (Call(MMIOM_SEEK, LPARAM(at), 0) != at)
                return -1;
            m_pos = at;
        }
        // With a size of 100, a read of 20 at 90 asks for 10; a read at 100 gives 0.
        count = std::min<int64_t>(count, m_size - at);
        if (count <= 0)
            return 0;
        const LRESULT n = Call(MMIOM_READ, LPARAM(out), LPARAM(count));
        if (n < 0) {
            // A failed read may have moved the procedure's position, so the next read seeks again.
            m_pos = -1;
            return -1;
        }
        m_pos += n;
        return n;
    }
    std::string MemberName() const override { return m_name.substr(m_name.find('+') + 1); }

private:
    LRESULT Call(UINT message, LPARAM a, LPARAM b)
    {
        return m_proc(reinterpret_cast<LPSTR>(&m_info), message, a, b);
    }

    LPMMIOPROC m_proc;
    std::string m_name;
    MMIOINFO m_info;
    bool m_open = false;
    int64_t m_size = 0;
    int64_t m_pos = -1;
};

} // namespace

// "wav" becomes W, A, V, blank with the first character in the lowest byte: 0x20564157. A null
// text gives four blanks.
FOURCC mmioStringToFOURCC(LPCSTR sz, UINT)
{
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && sz && sz[i]; ++i)
        c[i] = char(std::toupper(static_cast<unsigned char>(sz[i])));
    return FOURCC(uint8_t(c[0])) | FOURCC(uint8_t(c[1])) << 8 | FOURCC(uint8_t(c[2])) << 16 |
           FOURCC(uint8_t(c[3])) << 24;
}

LPMMIOPROC mmioInstallIOProc(FOURCC fccIOProc, LPMMIOPROC pIOProc, DWORD dwFlags)
{
    std::lock_guard<std::mutex> lock(ProcedureMutex());
    auto& procedures = Procedures();
    if (dwFlags & MMIO_INSTALLPROC) {
        if (!pIOProc)
            return nullptr;
        procedures[fccIOProc] = pIOProc;
        return pIOProc;
    }
    auto it = procedures.find(fccIOProc);
    if (it == procedures.end())
        return nullptr;
    LPMMIOPROC found = it->second;
    if (dwFlags & MMIO_REMOVEPROC) {
        // A given procedure must match the installed one; null removes whichever is there.
        if (pIOProc && pIOProc != found)
            return nullptr;
        procedures.erase(it);
    }
    return found;
}

namespace platform {

MmioReader::~MmioReader() = default;

bool IsMmioName(const std::string& name)
{
    FOURCC code = 0;
    return SplitName(name, code) && FindProcedure(code) != nullptr;
}

std::unique_ptr<MmioReader> OpenMmioReader(const std::string& name)
{
    FOURCC code = 0;
    if (!SplitName(name, code))
        return nullptr;
    LPMMIOPROC proc = FindProcedure(code);
    if (!proc)
        return nullptr;
    auto reader = std::make_unique<ProcedureReader>(proc, name);
    if (!reader->Open())
        return nullptr;
    return reader;
}

} // namespace platform
