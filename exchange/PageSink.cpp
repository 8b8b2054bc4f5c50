/*
 * Builds one page file in memory and writes it in a single pass. Values arrive through WriteData
 * and gather in m_PageRecord, element records arrive through TakeRecord and are serialised at once
 * into m_records, and Finish joins the two and writes them to the store reached through the book's
 * parent. A PAGEDATA object taken by TakeRecord replaces m_PageRecord in the file. SetIdentity has
 * to come first, since GiveIdentity changes nothing until it has run.
 */
#include "exchange/PageSink.h"

#include "exchange/BookSink.h"
#include "exchange/CourseSink.h"
#include "platform/core/FileException.h"
#include "store/AppFile.h"
#include "store/model/Page.h"

#include <cstring>

namespace {

// The stored form of a record (header and used bytes) appended to a buffer.
BOOL AppendRecord(CDataChunk record, std::vector<BYTE>& out)
{
    if (record.GetName() == "UNDEF")
        return FALSE;
    record.UpdateCRC(TRUE);
    BYTE header[DC_HEADER_SIZE];
    record.GetHeaderBytes(header);
    size_t nNeeded = out.size() + DC_HEADER_SIZE + static_cast<size_t>(record.GetUsedLength());
    // The limit counts what the buffer already holds, and it is tested before the first insert, so
    // a refused record leaves the buffer unchanged.
    if (nNeeded > CPageSink::kMaxPageBytes)
        return FALSE;
    out.insert(out.end(), header, header + DC_HEADER_SIZE);
    if (record.GetUsedLength() > 0)
        out.insert(out.end(), record.GetBuffer(), record.GetBuffer() + record.GetUsedLength());
    return TRUE;
}

} // namespace

// When the parent is not a CBookSink, or that book has no parent, m_pStore stays null and Finish
// writes nothing.
CPageSink::CPageSink(CCourseBuildSink* pBook, const CString& strPageFile)
    : m_pParent(dynamic_cast<CBookSink*>(pBook)), m_strPageFile(strPageFile)
{
    Log("\t\tCreate Page");
    if (m_pParent && m_pParent->GetParent())
        m_pStore = m_pParent->GetParent()->GetTarget();
    m_PageRecord.SetName("PAGEDATA");
    m_PageRecord.SetTypeId(PAGE_RECORD_TYPE_ID);
}

CPageSink::~CPageSink()
{
    Log("\t\tClose Page");
}

BOOL CPageSink::WriteData(int nId, CString, const BYTE* pBytes, int nCount)
{
    m_bPageRecordUsed = TRUE;
    return m_PageRecord.SetCharArray(nId, nCount, pBytes);
}

BOOL CPageSink::WriteData(int nId, CString, double dValue)
{
    m_bPageRecordUsed = TRUE;
    return m_PageRecord.SetDouble(nId, dValue);
}

BOOL CPageSink::WriteData(int nId, CString, int nValue)
{
    m_bPageRecordUsed = TRUE;
    return m_PageRecord.SetInt(nId, nValue);
}

BOOL CPageSink::WriteData(int nId, CString, CString strValue)
{
    m_bPageRecordUsed = TRUE;
    // Once a PAGEDATA object has come, its name stands and later values no longer change it.
    if (nId == DC_PG_NAME && !m_bHasPageDataObject)
        m_strPageName = strValue;
    return m_PageRecord.SetString(nId, strValue);
}

void CPageSink::SetIdentity(int nBookId, const CGuidValue& pageGuid)
{
    m_bHasIdentity = TRUE;
    m_nIdentityBook = nBookId;
    m_IdentityGuid = pageGuid;
}

void CPageSink::GiveIdentity(CDataChunk& page) const
{
    if (!m_bHasIdentity)
        return;
    page.SetInt(DC_PG_BOOK_ID, m_nIdentityBook);
    DWORD d[4];
    m_IdentityGuid.GetDWords(d[0], d[1], d[2], d[3]);
    for (int i = 0; i < 4; ++i)
        page.SetInt(DC_PG_GUID + i, static_cast<int>(d[i]));
}

BOOL CPageSink::TakeRecord(const CDataChunk& record)
{
    if (record.GetName() == "PAGEDATA") {
        // The page's own record wins over its values, as when it is stored.
        m_bHasPageDataObject = TRUE;
        CDataChunk page(record);
        CString strName;
        // A PAGEDATA object without a name clears a name set earlier by a value.
        m_strPageName = page.LookupString(DC_PG_NAME, strName) ? strName : CString();
        GiveIdentity(page);
        return AppendRecord(page, m_records);
    }
    return AppendRecord(record, m_records);
}

BOOL CPageSink::Finish(BOOL bStore)
{
    // TRUE here means there was nothing to do, not that a file was written.
    if (!bStore || m_strPageFile.IsEmpty() || !m_pStore)
        return TRUE;
    std::vector<BYTE> image;
    if (m_bPageRecordUsed && !m_bHasPageDataObject) {
        CDataChunk page(m_PageRecord);
        GiveIdentity(page);
        // A refusal at this point leaves m_bWriteFailed FALSE, which is how WriteFailed tells it
        // from a store that refused the write.
        if (!AppendRecord(page, image))
            return FALSE;
    }
    image.insert(image.end(), m_records.begin(), m_records.end());

    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    // Whatever stops the write leaves no page file behind: a new one is
    // dropped, an old one keeps its content.
    m_bWriteFailed = TRUE;
    if (!file.OpenFile(m_pStore, m_strPageFile.GetString(), CFile::modeCreate | CFile::modeReadWrite))
        return FALSE;
    try {
        if (!image.empty())
            file.Write(image.data(), static_cast<UINT>(image.size()));
        // Closing stays inside the try block, so an exception thrown by it also counts as a failed
        // write.
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        return FALSE;
    }
    m_bWriteFailed = FALSE;
    return TRUE;
}
