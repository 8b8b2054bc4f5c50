/*
 * Opens a 64-bit ELF executable, reads its section table and the directory in its ".afile"
 * section, and appends, copies out or removes files stored at the end of the executable. Open must
 * succeed first: it fills m_sections and m_ADirHeader, the copy in memory that lookups read and
 * that AddAFile and RemoveAFile change and hand to WriteDirectory. Appended files lie back to back
 * in directory order; Open checks this and RemoveAFile relies on it when it closes a gap. A failed
 * Open leaves the object closed and empty.
 */
#include "store/ExeHeader.h"

#include "foundation/FileUtils.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "store/AppendedFileReader.h"
#include "store/LittleEndian.h"
#include "store/StoreServices.h"
#include "resources/ids/ExeHeader.h"

#include <cstring>
#include <new>

// The codes are the ids of the strings that describe them.
static_assert(EXEHDR_CANT_OPEN == IDS_EXEHDR_CANT_OPEN && EXEHDR_DAMAGED == IDS_EXEHDR_DAMAGED &&
              EXEHDR_BAD_SIGNATURE == IDS_EXEHDR_BAD_SIGNATURE && EXEHDR_NO_SECTIONS == IDS_EXEHDR_NO_SECTIONS &&
              EXEHDR_NO_MEMORY == IDS_EXEHDR_NO_MEMORY && EXEHDR_NO_AFILE == IDS_EXEHDR_NO_AFILE &&
              EXEHDR_AFILE_FULL == IDS_EXEHDR_AFILE_FULL && EXEHDR_CANT_COPY == IDS_EXEHDR_CANT_COPY);

namespace {

constexpr int kElfHeaderSize = 64;
constexpr int kSectionHeaderSize = 64;
constexpr size_t kBlock = 65536;
// Largest ".afile" section taken into memory.
constexpr ULONGLONG kMaxSectionCopy = 1 << 20;

ULONGLONG GetLE64(const BYTE* p)
{
    return static_cast<ULONGLONG>(GetLEU32(p)) | (static_cast<ULONGLONG>(GetLEU32(p + 4)) << 32);
}

// Paths come in the program's form ('\\' separators); files are opened
// where the platform puts them.
CString DiskPath(LPCTSTR lpszPath)
{
    return platform::ProgramPath(platform::NativePath(lpszPath));
}

// Copies nBytes from the source's position to the target's; false when the
// source ends first. Failures of the files throw.
bool CopyBytes(CFile& source, CFile& target, DWORD nBytes)
{
    std::vector<BYTE> block(kBlock);
    // For 150000 bytes the loop moves 65536, 65536 and 18928. With nBytes 0 it moves nothing and
    // the result is true, so an empty file counts as copied.
    while (nBytes > 0) {
        const UINT n = nBytes > kBlock ? static_cast<UINT>(kBlock) : nBytes;
        if (source.Read(block.data(), n) != n)
            return false;
        target.Write(block.data(), n);
        nBytes -= n;
    }
    return true;
}

} // namespace

CExeHeader::~CExeHeader()
{
    Close();
}

void CExeHeader::Close()
{
    // Abort is used in place of CFile::Close because it does not throw: this also runs from the
    // destructor and from Fail inside a catch.
    if (IsOpen())
        m_file.Abort();
    m_sections.clear();
    m_ADirHeader.clear();
    m_dwBaseLength = 0;
    m_dwDirSection = 0;
}

// Drops what was read so far before giving the code back, so that no partly checked section table
// or directory can be used after a failed Open.
int CExeHeader::Fail(int nCode)
{
    Close();
    return nCode;
}

// The name fills the first 256 bytes of the 264-byte entry; the offset and the size follow at 256
// and 260. A name with no zero byte in that room is cut at 256 characters instead of running on
// into the offset.
CString CExeHeader::EntryName(const BYTE* pEntry)
{
    const void* z = std::memchr(pEntry, 0, 256);
    return CString(reinterpret_cast<const char*>(pEntry), z ? static_cast<int>(static_cast<const BYTE*>(z) - pEntry) : 256);
}

DWORD CExeHeader::EntryOffset(const BYTE* pEntry)
{
    return GetLEU32(pEntry + 256);
}

DWORD CExeHeader::EntrySize(const BYTE* pEntry)
{
    return GetLEU32(pEntry + 260);
}

BOOL CExeHeader::IsFilled() const
{
    // Seven bytes are compared, so the zero after "FILLED" counts too. The size test comes first
    // because the directory is empty while closed.
    return m_ADirHeader.size() >= static_cast<size_t>(AFILE_DIR_SIZE) && std::memcmp(m_ADirHeader.data(), "FILLED", 7) == 0;
}

int CExeHeader::GetState() const
{
    if (!IsOpen() || m_ADirHeader.empty())
        return 0;
    return IsFilled() ? 1 : 2;
}

DWORD CExeHeader::GetFileCount() const
{
    if (!IsOpen() || !IsFilled())
        return 0;
    return GetLEU32(m_ADirHeader.data() + 8);
}

const BYTE* CExeHeader::GetEntries() const
{
    if (GetFileCount() == 0)
        return nullptr;
    return m_ADirHeader.data() + AFILE_HEAD_SIZE;
}

const ExeSection* CExeHeader::FindSection(LPCTSTR lpszName) const
{
    if (!IsOpen() || !lpszName)
        return nullptr;
    for (const ExeSection& s : m_sections)
        if (s.name == lpszName)
            return &s;
    return nullptr;
}

// Walks the entries in directory order and gives the first whose name matches, so of two files
// added under one name the earlier is found. The pointer goes into m_ADirHeader, where RemoveAFile
// may shift another entry into the same place.
const BYTE* CExeHeader::FindEntry(LPCTSTR lpszName) const
{
    DWORD n = GetFileCount();
    if (n == 0 || !lpszName)
        return nullptr;
    for (DWORD i = 0; i < n; ++i) {
        const BYTE* e = m_ADirHeader.data() + AFILE_HEAD_SIZE + i * AFILE_ENTRY_SIZE;
        if (EntryName(e) == lpszName)
            return e;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Opening

int CExeHeader::Open(LPCTSTR lpszPath)
{
    Close();
    if (!lpszPath || !*lpszPath || !m_file.Open(DiskPath(lpszPath), CFile::modeReadWrite | CFile::shareExclusive))
        return EXEHDR_CANT_OPEN;
    try {
        ULONGLONG nFileLength = m_file.GetLength();
        BYTE elf[kElfHeaderSize];
        if (m_file.Read(elf, kElfHeaderSize) != kElfHeaderSize)
            return Fail(EXEHDR_DAMAGED);
        if (elf[0] != 0x7F || elf[1] != 'E' || elf[2] != 'L' || elf[3] != 'F')
            return Fail(EXEHDR_BAD_SIGNATURE);
        // A 64-bit little-endian executable with section headers of the
        // usual size.
        ULONGLONG nShOff = GetLE64(elf + 0x28);
        WORD nShEntSize = GetLE16(elf + 0x3A);
        WORD nShNum = GetLE16(elf + 0x3C);
        WORD nShStrNdx = GetLE16(elf + 0x3E);
        // The table's size is compared with what is left after nShOff, and only once nShOff is
        // known to lie within the file, so the subtraction cannot wrap. With 30 sections the table
        // takes 1920 bytes, and in a file of 10000 bytes nShOff may be 8080 at most.
        if (elf[4] != 2 || elf[5] != 1 || nShEntSize != kSectionHeaderSize || nShNum == 0 || nShStrNdx >= nShNum ||
            nShOff > nFileLength || static_cast<ULONGLONG>(nShNum) * kSectionHeaderSize > nFileLength - nShOff)
            return Fail(EXEHDR_NO_SECTIONS);

        std::vector<BYTE> raw;
        try {
            raw.resize(static_cast<size_t>(nShNum) * kSectionHeaderSize);
        } catch (const std::bad_alloc&) {
            return Fail(EXEHDR_NO_MEMORY);
        }
        m_file.Seek(static_cast<LONG>(nShOff), CFile::begin);
        if (m_file.Read(raw.data(), static_cast<UINT>(raw.size())) != raw.size())
            return Fail(EXEHDR_NO_SECTIONS);
        std::vector<ExeSection> sections(nShNum);
        std::vector<DWORD> nameIndex(nShNum);
        for (WORD i = 0; i < nShNum; ++i) {
            const BYTE* h = raw.data() + static_cast<size_t>(i) * kSectionHeaderSize;
            // The name is only an index into the string table, whose own header may come later in
            // this loop, so it is kept aside until all headers are read.
            nameIndex[i] = GetLEU32(h);
            sections[i].type = GetLEU32(h + 4);
            sections[i].flags = GetLE64(h + 8);
            sections[i].address = GetLE64(h + 16);
            sections[i].offset = GetLE64(h + 24);
            sections[i].size = GetLE64(h + 32);
        }
        // Section names from the string table, each checked to end inside it.
        const ExeSection& strtab = sections[nShStrNdx];
        if (strtab.offset > nFileLength || strtab.size > nFileLength - strtab.offset || strtab.size > (64u << 20))
            return Fail(EXEHDR_NO_SECTIONS);
        // One zero byte more than the table holds, so a name that runs to the table's end without
        // a terminator still stops there.
        std::vector<char> names(static_cast<size_t>(strtab.size) + 1, 0);
        m_file.Seek(static_cast<LONG>(strtab.offset), CFile::begin);
        if (m_file.Read(names.data(), static_cast<UINT>(strtab.size)) != strtab.size)
            return Fail(EXEHDR_NO_SECTIONS);
        // An index past the table leaves that section's name empty instead of failing the whole
        // open.
        for (WORD i = 0; i < nShNum; ++i)
            if (nameIndex[i] < strtab.size)
                sections[i].name = CString(names.data() + nameIndex[i]);
        m_sections = std::move(sections);

        int nDir = -1;
        for (size_t i = 0; i < m_sections.size(); ++i) {
            if (m_sections[i].name == ".afile") {
                nDir = static_cast<int>(i);
                break;
            }
        }
        if (nDir < 0)
            return Fail(EXEHDR_NO_AFILE);
        const ExeSection& dir = m_sections[static_cast<size_t>(nDir)];
        // At least AFILE_DIR_SIZE bytes must be there, since the count and the entries are later
        // reached by offset without another look at the size.
        if (dir.size < static_cast<ULONGLONG>(AFILE_DIR_SIZE) || dir.size > kMaxSectionCopy || dir.offset > nFileLength ||
            dir.size > nFileLength - dir.offset)
            return Fail(EXEHDR_NO_AFILE);
        try {
            m_ADirHeader.assign(static_cast<size_t>(dir.size), 0);
        } catch (const std::bad_alloc&) {
            return Fail(EXEHDR_NO_AFILE);
        }
        m_file.Seek(static_cast<LONG>(dir.offset), CFile::begin);
        if (m_file.Read(m_ADirHeader.data(), static_cast<UINT>(dir.size)) != dir.size)
            return Fail(EXEHDR_NO_AFILE);
        m_dwDirSection = static_cast<DWORD>(nDir);
        bool bEmpty = std::memcmp(m_ADirHeader.data(), "EMPTY", 6) == 0;
        if (!bEmpty && !IsFilled())
            return Fail(EXEHDR_NO_AFILE);

        // The recorded files must fit the room of the directory and lie one
        // after another inside the file.
        DWORD nCount = IsFilled() ? GetLEU32(m_ADirHeader.data() + 8) : 0;
        if (nCount > static_cast<DWORD>(AFILE_MAX_ENTRIES))
            return Fail(EXEHDR_NO_AFILE);
        for (DWORD i = 0; i < nCount; ++i) {
            const BYTE* e = m_ADirHeader.data() + AFILE_HEAD_SIZE + i * AFILE_ENTRY_SIZE;
            ULONGLONG nEnd = static_cast<ULONGLONG>(EntryOffset(e)) + EntrySize(e);
            if (nEnd > nFileLength)
                return Fail(EXEHDR_NO_AFILE);
            if (i > 0) {
                const BYTE* prev = e - AFILE_ENTRY_SIZE;
                // If entry 0 starts at 1000 and holds 200 bytes, entry 1 must start at 1200. The
                // sum is done in 64 bits so that it cannot wrap round to a match.
                if (EntryOffset(e) != static_cast<ULONGLONG>(EntryOffset(prev)) + EntrySize(prev))
                    return Fail(EXEHDR_NO_AFILE);
            }
        }
        if (nFileLength > 0xFFFFFFFFull)
            return Fail(EXEHDR_DAMAGED);
        // The base length is where the appended data starts: the whole file when nothing is
        // recorded, else the offset of the first entry.
        m_dwBaseLength = nCount == 0 ? static_cast<DWORD>(nFileLength) : EntryOffset(m_ADirHeader.data() + AFILE_HEAD_SIZE);
    } catch (CFileException* e) {
        e->Delete();
        return Fail(EXEHDR_DAMAGED);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Changing the directory

BOOL CExeHeader::WriteDirectory()
{
    const ExeSection& dir = m_sections[m_dwDirSection];
    m_file.Seek(static_cast<LONG>(dir.offset), CFile::begin);
    m_file.Write(m_ADirHeader.data(), static_cast<UINT>(m_ADirHeader.size()));
    m_file.Flush();
    return TRUE;
}

int CExeHeader::AddAFile(LPCTSTR lpszPath)
{
    if (m_ADirHeader.empty() || !IsOpen()) {
        AfxMessageBox("CExeHeader::AddAFile() m_ADirHeader is NULL.", MB_OK | MB_ICONSTOP);
        return 1;
    }
    DWORD nCount = IsFilled() ? GetLEU32(m_ADirHeader.data() + 8) : 0;
    // nCount + 1 is the count after the add: the head and that many entries must fit
    // AFILE_DIR_SIZE. This is tested before anything is appended.
    if (AFILE_HEAD_SIZE + AFILE_ENTRY_SIZE * (nCount + 1) > static_cast<DWORD>(AFILE_DIR_SIZE))
        return EXEHDR_AFILE_FULL;
    if (!lpszPath)
        return EXEHDR_CANT_COPY;
    CString strPath(lpszPath);
    // The later of the two separators wins. With neither, both searches give -1 and Mid(0) is the
    // whole string; "C:\in/a.txt" gives "a.txt".
    int nCut = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
    CString strName = strPath.Mid(nCut + 1);
    // At most 255 bytes, so the 256-byte field keeps a closing zero.
    if (strName.IsEmpty() || strName.GetLength() > 255)
        return EXEHDR_CANT_COPY;

    CFile source;
    if (!source.Open(DiskPath(lpszPath), CFile::modeRead | CFile::shareDenyNone))
        return EXEHDR_CANT_COPY;
    // Stays 0 until the end of the executable is known; the handler below takes 0 to mean that
    // nothing was appended.
    DWORD dwOffset = 0;
    DWORD dwSize = 0;
    // Kept so that a failed add leaves the directory as it was, in memory
    // and in the file.
    const std::vector<BYTE> oldDirectory = m_ADirHeader;
    const DWORD dwOldBaseLength = m_dwBaseLength;
    try {
        ULONGLONG nEnd = m_file.SeekToEnd();
        ULONGLONG nSize = source.GetLength();
        if (nEnd + nSize > 0x7FFFFFFFull)
            return EXEHDR_CANT_COPY;
        dwOffset = static_cast<DWORD>(nEnd);
        dwSize = static_cast<DWORD>(nSize);
        if (!CopyBytes(source, m_file, dwSize)) {
            // Nothing half appended stays behind.
            m_file.SetLength(dwOffset);
            return EXEHDR_CANT_COPY;
        }
        // The entry is filled only after all the data is in, and the directory is written last, so
        // the directory in the file does not name data that is not there yet.
        BYTE* e = m_ADirHeader.data() + AFILE_HEAD_SIZE + nCount * AFILE_ENTRY_SIZE;
        std::memset(e, 0, AFILE_ENTRY_SIZE);
        std::memcpy(e, strName.GetString(), static_cast<size_t>(strName.GetLength()));
        PutLE32(e + 256, dwOffset);
        PutLE32(e + 260, dwSize);
        PutLE32(m_ADirHeader.data() + 8, nCount + 1);
        // All eight bytes are cleared first because "FILLED" is copied without its zero, and
        // IsFilled compares that zero too.
        std::memset(m_ADirHeader.data(), 0, 8);
        std::memcpy(m_ADirHeader.data(), "FILLED", 6);
        if (nCount == 0)
            m_dwBaseLength = dwOffset;
        WriteDirectory();
    } catch (CFileException* ex) {
        ex->Delete();
        // Tells a failure during the copy, which needs no more than the cut to the old length,
        // from one after the directory was changed, which must also be written back.
        const bool bDirectoryChanged = m_ADirHeader != oldDirectory;
        m_ADirHeader = oldDirectory;
        m_dwBaseLength = dwOldBaseLength;
        try {
            if (dwOffset > 0)
                m_file.SetLength(dwOffset);
            if (bDirectoryChanged)
                WriteDirectory();
        } catch (CFileException* ex2) {
            ex2->Delete();
        }
        return EXEHDR_CANT_COPY;
    }
    return 0;
}

BOOL CExeHeader::CopyOut(LPCTSTR lpszName, LPCTSTR lpszDestination)
{
    const BYTE* e = FindEntry(lpszName);
    if (!e || !lpszDestination || !*lpszDestination)
        return FALSE;
    DWORD dwSize = EntrySize(e);
    if (dwSize == 0)
        return FALSE;
    const CString strDestination = DiskPath(lpszDestination);
    CFile dest;
    if (!dest.Open(strDestination, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return FALSE;
    const CString strTemp = dest.GetFilePath();
    // The bytes go to a file under a fresh name first. FALSE from the copy, when the executable
    // ends early, tells ReplaceThroughTemp that the contents are not complete.
    return ReplaceThroughTemp(dest, strTemp, strDestination, [&](CFile& out) {
        m_file.Seek(static_cast<LONG>(EntryOffset(e)), CFile::begin);
        return CopyBytes(m_file, out, dwSize) ? TRUE : FALSE;
    });
}

int CExeHeader::ExtractFile(LPCTSTR lpszName)
{
    if (GetFileCount() == 0)
        return EXEHDR_CANT_OPEN;
    const BYTE* e = FindEntry(lpszName);
    if (!e)
        return EXEHDR_CANT_OPEN;
    const CString strName = EntryName(e);
    // Where to write is asked above the store; without a prompt nothing is
    // written, as when the user cancels.
    const auto& askSavePath = GetStoreServices().askSavePath;
    CString strPath;
    if (!askSavePath || !askSavePath(strName, strPath))
        return 0;
    return CopyOut(strName, strPath) ? 0 : EXEHDR_CANT_COPY;
}

// Takes out the first entry of that name; an unknown name is no failure and gives 0. Three steps
// follow in order: later data moves down, the directory is rewritten, the file is cut. Say A lies
// at 1000 with 300 bytes and B at 1300 with 500: for A's removal B's data moves to 1000, its entry
// gets offset 1000, and the file ends at 1500.
int CExeHeader::RemoveAFile(LPCTSTR lpszName)
{
    const BYTE* pFound = FindEntry(lpszName);
    if (!pFound)
        return 0;
    DWORD nCount = GetFileCount();
    DWORD nIndex = static_cast<DWORD>((pFound - (m_ADirHeader.data() + AFILE_HEAD_SIZE)) / AFILE_ENTRY_SIZE);
    BYTE* entries = m_ADirHeader.data() + AFILE_HEAD_SIZE;
    DWORD dwRemovedOffset = EntryOffset(pFound);
    DWORD dwRemovedSize = EntrySize(pFound);

    if (nIndex + 1 < nCount && dwRemovedSize > 0) {
        // The data of the following files moves down over the removed file,
        // front to back: each block is read before the place it lands on is
        // written, and lands below where it came from.
        const BYTE* last = entries + (nCount - 1) * AFILE_ENTRY_SIZE;
        ULONGLONG nFrom = EntryOffset(entries + (nIndex + 1) * AFILE_ENTRY_SIZE);
        ULONGLONG nEnd = static_cast<ULONGLONG>(EntryOffset(last)) + EntrySize(last);
        ULONGLONG nTo = dwRemovedOffset;
        std::vector<BYTE> block(kBlock);
        while (nFrom < nEnd) {
            UINT n = static_cast<UINT>(std::min<ULONGLONG>(kBlock, nEnd - nFrom));
            m_file.Seek(static_cast<LONG>(nFrom), CFile::begin);
            if (m_file.Read(block.data(), n) != n)
                AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF, m_file.GetFilePath());
            m_file.Seek(static_cast<LONG>(nTo), CFile::begin);
            m_file.Write(block.data(), n);
            nFrom += n;
            nTo += n;
        }
    }
    // Goes upward, so each next entry is still unchanged when it is read. Offsets drop by the
    // removed size, which keeps the entries back to back as Open demands.
    for (DWORD i = nIndex; i + 1 < nCount; ++i) {
        BYTE* e = entries + i * AFILE_ENTRY_SIZE;
        const BYTE* next = e + AFILE_ENTRY_SIZE;
        std::memcpy(e, next, 256);
        PutLE32(e + 256, EntryOffset(next) - dwRemovedSize);
        PutLE32(e + 260, EntrySize(next));
    }
    std::memset(entries + (nCount - 1) * AFILE_ENTRY_SIZE, 0, 256);
    PutLE32(m_ADirHeader.data() + 8, nCount - 1);
    WriteDirectory();
    // The file is cut only after the directory has been written, so the recorded entries no longer
    // reach into the part that goes away.
    DWORD nNewCount = nCount - 1;
    if (nNewCount == 0) {
        m_file.SetLength(m_dwBaseLength);
    } else {
        const BYTE* last = entries + (nNewCount - 1) * AFILE_ENTRY_SIZE;
        m_file.SetLength(EntryOffset(last) + EntrySize(last));
        m_dwBaseLength = EntryOffset(entries);
    }
    return 0;
}
