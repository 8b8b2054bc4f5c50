/*
 * Finds files by name in a table carried inside the running program and serves each as a read-only
 * window of the executable on disk. The free functions query the table without opening anything. A
 * reader must first succeed in Open, which records the window and places the file position at its
 * start; Read, Seek and CopyOut then share that single position. Close returns the object to its
 * unopened state, after which it can be opened again.
 */
#include "store/AppendedFileReader.h"

#include "foundation/FileUtils.h"
#include "platform/core/Path.h"
#include "store/LittleEndian.h"

#include <cstring>
#include <vector>

// The directory itself, in a section of its own so that the builder can
// find and rewrite it in a copy of the executable. Every program that links
// the store carries it.
extern "C" {
// As linked, the state word fails IsFilled, so a program that was never filled reports no files.
// The used attribute keeps the array in the object file even where nothing refers to it.
__attribute__((section(".afile"), used, aligned(16))) unsigned char g_AFileDirectory[AFILE_SECTION_SIZE] = "EMPTY";
}

namespace {

// The section as loaded. The compiler must not assume the initial contents:
// the builder changes them in the file after the program was linked.
const BYTE* Directory()
{
    const unsigned char* p = g_AFileDirectory;
    // The empty asm claims to modify the pointer, so the compiler can't trace it back to the array
    // and fold reads into the initial bytes.
    asm volatile("" : "+r"(p));
    return p;
}

bool IsFilled(const BYTE* d)
{
    // The second test alone decides: byte 6 must be zero, while byte 7 may hold anything.
    return std::memcmp(d, "FILLED\0\0", 8) == 0 || (std::memcmp(d, "FILLED", 6) == 0 && d[6] == 0);
}

// Number of recorded entries, 0 when the directory is not filled or claims
// more entries than it has room for.
UINT RecordedCount()
{
    const BYTE* d = Directory();
    if (!IsFilled(d))
        return 0;
    UINT n = GetLEU32(d + 8);
    // This bound keeps every entry index below the count inside the section, since the last
    // possible entry ends at byte 12 + 20 * 264 = 5292 of 5296.
    if (n > static_cast<UINT>(AFILE_MAX_ENTRIES))
        return 0;
    return n;
}

CString EntryName(const BYTE* e)
{
    // A name that fills all 256 bytes has no terminator and is taken whole.
    const void* z = std::memchr(e, 0, 256);
    return CString(reinterpret_cast<const char*>(e), z ? static_cast<int>(static_cast<const BYTE*>(z) - e) : 256);
}

} // namespace

void GetOwnExePath(CString& strPath)
{
    char path[4096];
    DWORD n = GetModuleFileName(nullptr, path, sizeof path);
    // A result equal to the buffer size means the path was cut off, so it yields an empty string
    // just as a failure does.
    strPath = n > 0 && n < sizeof path ? CString(path, static_cast<int>(n)) : CString();
}

UINT GetAppendedFileCount()
{
    return RecordedCount();
}

const char* GetAppendedCourseName()
{
    if (RecordedCount() == 0)
        return nullptr;
    // The caller gets a pointer to this shared buffer, which each successful call rewrites; it
    // must not be freed. The extra byte terminates a full-length name.
    static char s_name[257];
    std::memcpy(s_name, Directory() + AFILE_HEAD_SIZE, 256);
    s_name[256] = 0;
    return s_name;
}

CString GetAppendedFileName(UINT n)
{
    if (n >= RecordedCount())
        return CString();
    return EntryName(Directory() + AFILE_HEAD_SIZE + n * AFILE_ENTRY_SIZE);
}

// ---------------------------------------------------------------------------

CAppendedFileReader::CAppendedFileReader() = default;

CAppendedFileReader::~CAppendedFileReader()
{
    Close();
}

// Refuses while a file is already open. Names must match exactly, and the first of several equal
// names wins. Failures after that first check go through Close, so no partial state remains.
BOOL CAppendedFileReader::Open(const CString& strName)
{
    if (m_file.m_hFile != CFile::hFileNull)
        return FALSE;
    UINT nCount = RecordedCount();
    if (nCount == 0)
        return FALSE;
    CString strExe;
    GetOwnExePath(strExe);
    if (strExe.IsEmpty() || !m_file.Open(strExe, CFile::modeRead | CFile::shareDenyNone)) {
        Close();
        return FALSE;
    }
    const BYTE* d = Directory();
    for (UINT i = 0; i < nCount; ++i) {
        const BYTE* e = d + AFILE_HEAD_SIZE + i * AFILE_ENTRY_SIZE;
        if (EntryName(e) != strName)
            continue;
        DWORD dwOffset = GetLEU32(e + 256);
        DWORD dwSize = GetLEU32(e + 260);
        // The recorded window must lie inside the executable file.
        unsigned long long nEnd = static_cast<unsigned long long>(dwOffset) + dwSize;
        // The end is summed in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32
        // bits and pass. The offset limit exists because Seek takes a signed 32-bit value.
        if (nEnd > m_file.GetLength() || dwOffset > 0x7FFFFFFFu) {
            Close();
            return FALSE;
        }
        try {
            m_file.Seek(static_cast<LONG>(dwOffset), CFile::begin);
        } catch (CFileException* ex) {
            ex->Delete();
            Close();
            return FALSE;
        }
        m_strName = strName;
        // A non-negative entry number marks the reader as open for the other methods, so it is set
        // only once the seek has succeeded.
        m_nEntry = static_cast<int>(i);
        m_dwOffset = dwOffset;
        m_dwSize = dwSize;
        return TRUE;
    }
    Close();
    return FALSE;
}

BOOL CAppendedFileReader::Close()
{
    m_strName.Empty();
    m_nEntry = -1;
    m_dwOffset = 0;
    m_dwSize = 0;
    if (m_file.m_hFile != CFile::hFileNull)
        m_file.Abort();
    return TRUE;
}

LONG CAppendedFileReader::GetLength() const
{
    return m_nEntry < 0 ? -1 : static_cast<LONG>(m_dwSize);
}

// Cuts the request at the window's end. With offset 1000, size 50 and position 1040, asking for
// 100 bytes reads 10; at position 1050 it returns 0, and outside the window -1.
LONG CAppendedFileReader::Read(void* pBuffer, UINT nCount)
{
    if (m_nEntry < 0 || !pBuffer)
        return -1;
    unsigned long long nPos = m_file.GetPosition();
    unsigned long long nEnd = static_cast<unsigned long long>(m_dwOffset) + m_dwSize;
    if (nPos < m_dwOffset || nPos > nEnd)
        return -1;
    unsigned long long n = nEnd - nPos;
    if (n > nCount)
        n = nCount;
    if (n > 0x7FFFFFFFu)
        n = 0x7FFFFFFFu;
    return static_cast<LONG>(m_file.Read(pBuffer, static_cast<UINT>(n)));
}

LONG CAppendedFileReader::Seek(LONG lOffset, UINT nOrigin)
{
    if (m_nEntry < 0)
        return 0;
    try {
        LONG lPos;
        switch (nOrigin) {
        case CFile::begin: {
            long long nTarget = static_cast<long long>(m_dwOffset) + lOffset;
            if (nTarget < 0 || nTarget > 0x7FFFFFFFLL)
                return -1;
            lPos = m_file.Seek(static_cast<LONG>(nTarget), CFile::begin);
            break;
        }
        case CFile::current:
            lPos = m_file.Seek(lOffset, CFile::current);
            break;
        case CFile::end:
            lPos = m_file.Seek(lOffset, CFile::end);
            break;
        default:
            return -1;
        }
        // Converts the executable's position to one relative to the window: 1040 with offset 1000
        // gives 40.
        return static_cast<LONG>(static_cast<long long>(static_cast<DWORD>(lPos)) - m_dwOffset);
    } catch (CFileException* ex) {
        ex->Delete();
        return -1;
    }
}

BOOL CAppendedFileReader::GetStatus(CFileStatus& status)
{
    if (m_nEntry < 0)
        return FALSE;
    if (!m_file.GetStatus(status))
        return FALSE;
    // Size and name are replaced by the entry's own; the other fields stay those of the
    // executable.
    status.m_size = m_dwSize;
    std::memset(status.m_szFullName, 0, sizeof status.m_szFullName);
    std::strncpy(status.m_szFullName, m_strName.GetString(), sizeof status.m_szFullName - 1);
    return TRUE;
}

// Leaves the shared position at the window's end on success, so seek before reading again. An
// empty entry is refused.
BOOL CAppendedFileReader::CopyOut(const CString& strDiskPath)
{
    if (m_nEntry < 0 || strDiskPath.IsEmpty())
        return FALSE;
    if (m_dwSize == 0)
        return FALSE;
    // Written beside the target and renamed over it when complete, so a
    // failure never leaves a half-written or emptied file behind.
    CFile out;
    if (!out.Open(strDiskPath, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return FALSE;
    const CString strTemp = out.GetFilePath();
    std::vector<BYTE> block(65536);
    return ReplaceThroughTemp(out, strTemp, strDiskPath, [&](CFile& file) {
        Seek(0, CFile::begin);
        DWORD nLeft = m_dwSize;
        while (nLeft > 0) {
            // A size of 150000 is copied as 65536, 65536 and 18928 bytes; a short read ends the
            // copy as failed.
            UINT n = nLeft > block.size() ? static_cast<UINT>(block.size()) : nLeft;
            if (Read(block.data(), n) != static_cast<LONG>(n))
                return FALSE;
            file.Write(block.data(), n);
            nLeft -= n;
        }
        return TRUE;
    });
}
