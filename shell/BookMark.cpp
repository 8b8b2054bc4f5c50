/*
 * Keeps bookmarks in a file as a 16-bit count followed by the records. WriteAll and ReadAll mirror
 * each other and both leave the record layout to Serialize. SaveFile and LoadFile wrap them with
 * opening the file and turn the outcome into a BOOL.
 */
#include "shell/BookMark.h"

#include "foundation/FileUtils.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"

IMPLEMENT_SERIAL(CBookMark, CObject, 0)

CBookMark::CBookMark()
{
    m_PageGuid.Create();
}

CBookMark::CBookMark(const CBookMark& other) : CObject()
{
    *this = other;
}

CBookMark& CBookMark::operator=(const CBookMark& other)
{
    m_strBookName = other.m_strBookName;
    m_strPageName = other.m_strPageName;
    m_nBookId = other.m_nBookId;
    m_PageGuid = other.m_PageGuid;
    return *this;
}

CBookMark::~CBookMark() = default;

// Both branches must keep the same order and types, since the file holds no field names to match
// them by.
void CBookMark::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        DWORD d[4];
        m_PageGuid.GetDWords(d[0], d[1], d[2], d[3]);
        ar << m_strBookName << m_strPageName << m_nBookId << d[0] << d[1] << d[2] << d[3];
    } else {
        DWORD d[4] = {};
        ar >> m_strBookName >> m_strPageName >> m_nBookId >> d[0] >> d[1] >> d[2] >> d[3];
        m_PageGuid.SetDWords(d[0], d[1], d[2], d[3]);
    }
}

BOOL CBookMark::ReadAll(CFile& file, std::vector<std::unique_ptr<CBookMark>>& marks)
{
    try {
        CArchive ar(&file, CArchive::load, 4096);
        WORD nCount = 0;
        ar >> nCount;
        for (WORD i = 0; i < nCount; ++i) {
            auto mark = std::make_unique<CBookMark>();
            mark->Serialize(ar);
            // A mark joins the list after its record is read in full, so a record cut short is
            // dropped and the earlier ones stay.
            marks.push_back(std::move(mark));
        }
        ar.Close();
    } catch (CArchiveException* e) {
        e->Delete();
        return FALSE;
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CBookMark::WriteAll(CFile& file, const std::vector<std::unique_ptr<CBookMark>>& marks)
{
    CArchive ar(&file, CArchive::store, 4096);
    // Without the limit the count would wrap: 70000 marks would be stored as 4464. Here the first
    // 65535 are written.
    const size_t nCount = std::min<size_t>(marks.size(), 0xFFFF);
    ar << static_cast<WORD>(nCount);
    for (size_t i = 0; i < nCount; ++i)
        marks[i]->Serialize(ar);
    // Closing flushes the buffer, so a write that fails this late still throws to the caller.
    ar.Close();
}

BOOL CBookMark::SaveFile(const CString& strPath, const std::vector<std::unique_ptr<CBookMark>>& marks)
{
    if (strPath.IsEmpty())
        return FALSE;
    // The old file stays until the new one is whole.
    CFile file;
    if (!file.Open(strPath.GetString(), CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite))
        return FALSE;
    // The unique create may pick another name than strPath, so the real one is asked for.
    const CString strNew = file.GetFilePath();
    // A failed write leaves WriteAll as an exception, so TRUE is returned after a complete write
    // alone.
    return ReplaceThroughTemp(file, strNew, strPath, [&](CFile& out) {
        WriteAll(out, marks);
        return TRUE;
    });
}

BOOL CBookMark::LoadFile(const CString& strPath, std::vector<std::unique_ptr<CBookMark>>& marks)
{
    CFile file;
    if (strPath.IsEmpty() || !file.Open(strPath.GetString(), CFile::modeRead))
        return FALSE;
    const BOOL bOk = ReadAll(file, marks);
    // Abort closes the file without throwing, so the result of the read stands.
    file.Abort();
    return bOk;
}
