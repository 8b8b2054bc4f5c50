/*
 * Layers a C stdio stream over the descriptor that CFile opens and translates line ends on the way
 * through. Line reads in either mode and block reads in text mode pass through ReadByte, while
 * WriteString goes through Write. m_nLastOp remembers the last direction so that SwitchTo can
 * reposition the stream between reading and writing. Once Open succeeds the stream owns the
 * descriptor, so Close, Abort and the destructor clear m_pStream and m_hFile together.
 */
#include "platform/core/StdioFile.h"

#include "platform/core/Codepage.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr int kCtrlZ = 0x1A;
}

CStdioFile::CStdioFile() : m_pStream(nullptr)
{
}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_pStream(nullptr)
{
    // The local exception dies with the constructor, so its contents are copied into a heap object
    // that the catcher receives by pointer.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    if (m_pStream != nullptr && m_bCloseOnDelete)
        std::fclose(m_pStream); // closes m_hFile as well
    m_pStream = nullptr;
    m_hFile = hFileNull;
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A stream still open from an earlier call is dropped first, without reporting a failed close.
    if (m_pStream != nullptr)
        Abort();
    m_bText = (nOpenFlags & typeBinary) == 0;
    m_nLastOp = 0;
    // Opening for writing without create, or with create and no-truncate,
    // appends, as the original platform's text files do.
    bool append = false;
    if (nOpenFlags & modeCreate)
        append = (nOpenFlags & modeNoTruncate) != 0;
    else if (nOpenFlags & (modeWrite | modeReadWrite))
        append = (nOpenFlags & modeWrite) != 0;
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError))
        return FALSE;
    // fdopen does not truncate, even with "w", so any emptying of the file has to happen in
    // CFile::Open. Without modeCreate, modeWrite gives "a" and modeReadWrite gives "r+".
    const char* mode = (nOpenFlags & modeReadWrite) ? (append ? "a+" : "r+") : (nOpenFlags & modeWrite) ? (append ? "a" : "w") : "r";
    if (append) {
        // fdopen with "a" does not set O_APPEND on an existing descriptor.
        const int fl = ::fcntl(m_hFile, F_GETFL);
        if (fl >= 0)
            ::fcntl(m_hFile, F_SETFL, fl | O_APPEND);
    }
    m_pStream = ::fdopen(m_hFile, mode);
    if (m_pStream == nullptr) {
        // Saved before Abort, whose own system calls may overwrite errno.
        const int err = errno;
        CFile::Abort();
        if (pError)
            pError->Set(CFileException::ErrnoToException(err), CFileException::OsErrorFromErrno(err), lpszFileName);
        return FALSE;
    }
    return TRUE;
}

void CStdioFile::SwitchTo(int nDirection)
{
    // C stdio requires a positioning call between a read and a write on one stream; a seek by zero
    // meets that without moving. State 0 needs none.
    if (m_nLastOp != 0 && m_nLastOp != nDirection)
        std::fseek(m_pStream, 0, SEEK_CUR);
    m_nLastOp = nDirection;
}

int CStdioFile::ReadByte()
{
    SwitchTo(1);
    int c = std::getc(m_pStream);
    // EOF stands for both the end and a failure, so ferror tells them apart. The flag is cleared
    // before throwing so that one failure does not taint later calls.
    if (c == EOF) {
        if (std::ferror(m_pStream)) {
            const int err = errno;
            std::clearerr(m_pStream);
            CFileException::ThrowErrno(err ? err : EIO, m_strFileName);
        }
        return EOF;
    }
    if (!m_bText)
        return c;
    if (c == kCtrlZ) {
        // Ctrl-Z ends a text file; leave it unread so the end stays there.
        std::ungetc(c, m_pStream);
        return EOF;
    }
    if (c == '\r') {
        // A CR is dropped only when an LF follows. In "a\rb" the 'b' is pushed back and the CR is
        // returned as data.
        const int next = std::getc(m_pStream);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            std::ungetc(next, m_pStream);
    }
    return c;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    RequireOpen(m_pStream != nullptr);
    std::string line;
    bool any = false;
    int c;
    // An empty line sets any but adds nothing to line, so the caller gets TRUE with an empty
    // string and can tell it from the end of the file.
    while ((c = ReadByte()) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    // In binary mode ReadByte leaves the CR of a CR LF pair in place, so it is removed here.
    if (!line.empty() && line.back() == '\r' && c == '\n')
        line.pop_back();
    rString = CString(std::move(line));
    return any;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    RequireOpen(m_pStream != nullptr);
    if (lpsz == nullptr || nMax == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    int c;
    // Room is checked before reading, so no byte is taken from the stream and then lost. With nMax
    // 4, "abcdef" yields "abc" and the next call starts at 'd'.
    while (n + 1 < nMax && (c = ReadByte()) != EOF) {
        any = true;
        lpsz[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    lpsz[n] = '\0';
    return any ? lpsz : nullptr;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz != nullptr)
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    RequireOpen(m_pStream != nullptr);
    auto* p = static_cast<char*>(lpBuf);
    if (!m_bText) {
        SwitchTo(1);
        const size_t n = std::fread(p, 1, nCount, m_pStream);
        // A short count without an error is just the end of the file and is returned as it is.
        if (n < nCount && std::ferror(m_pStream)) {
            const int err = errno;
            std::clearerr(m_pStream);
            CFileException::ThrowErrno(err ? err : EIO, m_strFileName);
        }
        return static_cast<UINT>(n);
    }
    // nCount limits the translated bytes: each CR LF uses two bytes of the file but one of the
    // buffer.
    UINT n = 0;
    int c;
    while (n < nCount && (c = ReadByte()) != EOF)
        p[n++] = static_cast<char>(c);
    return n;
}

UINT CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    RequireOpen(m_pStream != nullptr);
    const auto* p = static_cast<const char*>(lpBuf);
    SwitchTo(2);
    bool ok = true;
    if (!m_bText) {
        ok = std::fwrite(p, 1, nCount, m_pStream) == nCount;
    } else {
        // Runs between line feeds are written whole, with start marking the first unwritten byte.
        // For "a\nb" the file gets "a", CR LF and "b": four bytes, though the result is still
        // nCount, 3.
        UINT start = 0;
        for (UINT i = 0; i < nCount && ok; ++i) {
            if (p[i] != '\n')
                continue;
            if (i > start)
                ok = std::fwrite(p + start, 1, i - start, m_pStream) == i - start;
            if (ok)
                ok = std::fwrite("\r\n", 1, 2, m_pStream) == 2;
            start = i + 1;
        }
        if (ok && start < nCount)
            ok = std::fwrite(p + start, 1, nCount - start, m_pStream) == nCount - start;
    }
    if (!ok) {
        const int err = errno;
        std::clearerr(m_pStream);
        CFileException::ThrowErrno(err ? err : ENOSPC, m_strFileName);
    }
    return nCount;
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom)
{
    RequireOpen(m_pStream != nullptr);
    const int whence = SeekOrigin(nFrom);
    // fseek itself allows either direction next, so SwitchTo need not reposition again. Offsets
    // count bytes in the file, where a text line end takes two.
    m_nLastOp = 0;
    if (std::fseek(m_pStream, lOff, whence) != 0) {
        if (errno == EINVAL)
            CFileException::ThrowOsError(ERROR_NEGATIVE_SEEK, m_strFileName);
        CFileException::ThrowErrno(errno, m_strFileName);
    }
    const long pos = std::ftell(m_pStream);
    if (pos < 0 || pos > LONG_MAX)
        CFileException::ThrowOsError(ERROR_SEEK, m_strFileName);
    return static_cast<LONG>(pos);
}

DWORD CStdioFile::GetPosition() const
{
    RequireOpen(m_pStream != nullptr);
    const long pos = std::ftell(m_pStream);
    if (pos < 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return static_cast<DWORD>(pos);
}

DWORD CStdioFile::GetLength() const
{
    RequireOpen(m_pStream != nullptr);
    std::fflush(m_pStream); // written bytes may still sit in the buffer
    struct stat st;
    if (::fstat(m_hFile, &st) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return static_cast<DWORD>(st.st_size);
}

void CStdioFile::Flush()
{
    if (m_pStream != nullptr && std::fflush(m_pStream) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    // After a flushed write the stream may be read without a seek. A flush gives no such
    // permission after a read, so state 1 stays.
    if (m_nLastOp == 2)
        m_nLastOp = 0;
}

void CStdioFile::Close()
{
    // The members are cleared before fclose, so the object is already closed if the failure
    // throws, and the destructor cannot close the stream twice.
    FILE* stream = m_pStream;
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (stream != nullptr && std::fclose(stream) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CStdioFile::Abort()
{
    if (m_pStream != nullptr && m_bCloseOnDelete)
        std::fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
}
