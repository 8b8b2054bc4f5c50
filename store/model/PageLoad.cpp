// Reading a page file: the plain and compressed forms, the three record
// walks of LoadPage, and the readers that create no windows.
//
// Every length in the file is checked before it is used. What a walk cannot
// show is kept: records of kinds not registered, unknown names and records
// their slot table has no room for become kept records, and the bytes after
// a damaged record are kept as the page's rest, so SavePage writes them all
// back. A page read only in part (a compressed stream that lies) is never
// saved over its file.
#include "store/model/Page.h"

#include "platform/core/DWordArray.h"
#include "platform/core/FileStatus.h"
#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "store/EntryDamage.h"
#include "store/LittleEndian.h"
#include "store/PmtStore.h"
#include "store/model/NavObjBase.h"
#include "store/Trace.h"
#include "store/model/KeptRecord.h"
#include "store/model/PageBufferHolder.h"
#include "store/model/PageHost.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

constexpr int kZeroPad = 32;
constexpr int kCompressedHeader = 9;
// zlib cannot inflate one byte into more than about 1032.
constexpr long long kMaxInflateRatio = 1032;

struct NameAndKind {
    const char* pszName;
    int nKind;
};
constexpr NameAndKind kQuestionRecords[] = {{"MC", 0},  {"MMC", 6},   {"ORDER", 4}, {"TF", 5},
                                             {"FIB", 1}, {"MATCH", 8}, {"LIST", 3}};

int QuestionKindOf(const CString& strName)
{
    for (const NameAndKind& q : kQuestionRecords)
        if (strName == q.pszName)
            return q.nKind;
    return -1;
}

BOOL IsFirstWalkName(const CString& n)
{
    return n == "PAGEDATA" || n == "IMAGE" || n == "BKGIMG" || n == "GRADIENT" || n == "VIDEO" || n == "FCNBT" ||
           n == "SCORE" || n == "EXPLORER" || n == "WEBMEDIA";
}

// The background image is an image element whose record is named "BKGIMG".
BOOL IsRegistered(const CString& strName)
{
    return CElementFactory::Find(strName == "BKGIMG" ? "IMAGE" : strName.GetString()) != nullptr;
}

BYTE* AllocZeroed(long long nBytes)
{
    if (nBytes < 0 || nBytes > static_cast<long long>(PAGE_MAX_PLAIN_LENGTH) + kZeroPad)
        return nullptr;
    return new (std::nothrow) BYTE[static_cast<size_t>(nBytes)]();
}

CString HeaderName(const BYTE* pRecord, int nAvail)
{
    char name[13] = {};
    if (nAvail >= 16)
        std::memcpy(name, pRecord + 4, 12);
    return CString(name);
}

// What a load has to tell, told once the page stands whole: a message box
// runs the event loop, and nothing of the page is touched after it.
void TellLoadProblems(const CString& strText, std::unique_ptr<CDataChunk> pDamaged)
{
    if (!strText.IsEmpty())
        AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
    if (pDamaged)
        pDamaged->ShowHexDump();
}

} // namespace

BOOL CPage::LoadPageFileToBuffer(CPageBufferHolder& buffer)
{
    StoreTrace("CPage::LoadPageFileToBuffer(): Entered");
    buffer.Free();
    buffer.SetComplete(TRUE);
    CString text;
    BOOL bOpened = FALSE;
    if (m_pStore && !m_strFileName.IsEmpty()) {
        try {
            // Read access is all a walk needs, and all a course in a
            // read-only file or appended to the program allows.
            bOpened = m_File.OpenFile(m_pStore, m_strFileName, CFile::modeRead);
        } catch (CException* e) {
            e->Delete();
        }
    }
    if (!bOpened) {
        // A page never saved has no file yet; one that exists but cannot be
        // opened must not be replaced by what this page shows.
        // Nor one a damaged directory entry may hold: a new sub-file of
        // that name would take its place.
        if (m_pStore && !m_strFileName.IsEmpty() &&
            (CAppFile::SubFileExists(m_pStore, m_strFileName) || CAppFile::DamagedEntryMayHold(m_pStore, m_strFileName)))
            m_bSaveRefused = TRUE;
        text.Format("Can't open %s.", Called().GetString());
        Tell(text);
        return FALSE;
    }
    auto fail = [&](const char* pszFormat) {
        m_File.Close();
        m_bSaveRefused = TRUE;
        text.Format(pszFormat, Called().GetString());
        Tell(text);
        return FALSE;
    };
    try {
        CFileStatus status;
        if (!m_File.GetStatus(status))
            return fail("Can't get data file status for %s.");
        long long nSize = m_File.GetLength();
        BYTE first = 0;
        if (nSize > 0 && m_File.Read(&first, 1) != 1)
            return fail("Can't read %s.");
        if (nSize > 0 && first == '!') {
            BYTE lengths[8];
            if (nSize < kCompressedHeader || m_File.Read(lengths, 8) != 8)
                return fail("The %s is damaged: its compressed form is cut short.");
            int nPlain = GetLE32(lengths);
            int nPacked = GetLE32(lengths + 4);
            long long nAvailable = nSize - kCompressedHeader;
            if (nPlain < 0) {
                // Loads as an empty page, which must not replace the file.
                m_File.Close();
                m_bSaveRefused = TRUE;
                buffer.Attach(AllocZeroed(kZeroPad), 0);
                text.Format("The %s is damaged: the length of its compressed form cannot be true. It is shown blank, "
                            "and it will not be saved.",
                            Called().GetString());
                Tell(text);
                return TRUE;
            }
            if (nPlain > PAGE_MAX_PLAIN_LENGTH)
                return fail("The %s is too large to load.");
            BOOL bComplete = TRUE;
            if (nPacked < 0 || nPacked > nAvailable) {
                nPacked = static_cast<int>(std::clamp<long long>(nPacked, 0, nAvailable));
                bComplete = FALSE;
            }
            // A plain length no stream of this size can inflate to is a lie:
            // inflate what the stream gives instead of allocating it.
            long long nDest = std::min<long long>(nPlain, nPacked * kMaxInflateRatio + 1024);
            std::unique_ptr<BYTE[]> packed(new (std::nothrow) BYTE[static_cast<size_t>(nPacked) + 1]);
            if (!packed) {
                m_File.Close();
                m_bSaveRefused = TRUE;
                return FALSE;
            }
            BYTE* pPlain = AllocZeroed(nDest + kZeroPad);
            if (!pPlain)
                return fail("Can't allocate memory for page.");
            if (nPacked > 0 && m_File.Read(packed.get(), static_cast<UINT>(nPacked)) != static_cast<UINT>(nPacked)) {
                delete[] pPlain;
                return fail("Can't read %s.");
            }
            m_File.Close();
            uLongf nOut = static_cast<uLongf>(nDest);
            int rc = uncompress(pPlain, &nOut, packed.get(), static_cast<uLong>(nPacked));
            if (rc != Z_OK || static_cast<long long>(nOut) != nPlain)
                bComplete = FALSE;
            if (nOut > static_cast<uLongf>(nDest))
                nOut = static_cast<uLongf>(nDest);
            buffer.Attach(pPlain, static_cast<int>(nOut));
            if (!bComplete) {
                buffer.SetComplete(FALSE);
                m_bSaveRefused = TRUE;
                text.Format("The %s is damaged: only part of it can be shown, and it will not be saved.",
                            Called().GetString());
                Tell(text);
            }
            return TRUE;
        }
        if (nSize > PAGE_MAX_PLAIN_LENGTH)
            return fail("The %s is too large to load.");
        if (nSize == 0) {
            // The program writes no page without its record: an empty file
            // is what is left of one.
            text.Format("The %s holds nothing: it is shown blank.", Called().GetString());
            Tell(text);
        }
        m_File.Seek(0, CFile::begin);
        BYTE* pPlain = AllocZeroed(nSize + kZeroPad);
        if (!pPlain)
            return fail("Can't allocate memory for page.");
        if (nSize > 0 && m_File.Read(pPlain, static_cast<UINT>(nSize)) != static_cast<UINT>(nSize)) {
            delete[] pPlain;
            return fail("Can't read %s.");
        }
        m_File.Close();
        buffer.Attach(pPlain, static_cast<int>(nSize));
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        if (m_File.IsOpen())
            m_File.Abort();
        m_bSaveRefused = TRUE;
        text.Format("Can't read %s.", Called().GetString());
        Tell(text);
        buffer.Free();
        return FALSE;
    }
}

int CPage::WalkRecords(const CPageBufferHolder& buffer, BOOL bSlowMotion, const RecordHandler& handle)
{
    const BYTE* pData = buffer.GetData();
    int nLength = buffer.GetLength();
    int nOffset = 0;
    while (pData && nOffset < nLength) {
        const BYTE* pRecord = pData + nOffset;
        int nAvail = nLength - nOffset;
        // The end of the records: no "CHK" or a header size of 0.
        if (nAvail < 3 || std::memcmp(pRecord, "CHK", 3) != 0)
            break;
        if (nAvail >= 24 && GetLE32(pRecord + 20) == 0)
            break;
        if (bSlowMotion && m_pView) {
            int nDelay = m_pView->GetSlowMotionDelay();
            if (nDelay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(nDelay));
        }
        CDataChunk record;
        CString strProblem;
        int nTotal = 0;
        // Damaged entries are mended below; only a record whose header does
        // not hold ends the walk.
        if (!record.LoadFromBlock(pRecord, nAvail, &nTotal, &strProblem, TRUE)) {
            if (!m_bDamageReported) {
                m_bDamageReported = TRUE;
                CString text;
                text.Format("Page chunk %s of %s is damaged (%s); the rest of the page is not shown.",
                            HeaderName(pRecord, nAvail).GetString(), Called().GetString(),
                            strProblem.GetString());
                Tell(text);
            }
            break;
        }
        if (!record.CheckCRC(FALSE, TRUE)) {
            // Every walk of the page stops here; the author is told once.
            if (!m_bDamageReported) {
                m_bDamageReported = TRUE;
                CString text;
                text.Format("Bad CRC on page chunk: %s.", record.GetName().GetString());
                Tell(text);
            }
            break;
        }
        if (MendRecord(record, nOffset) && m_bLoading &&
            std::none_of(m_Unread.begin(), m_Unread.end(), [nOffset](const UnreadRecord& u) { return u.nOffset == nOffset; })) {
            UnreadRecord unread;
            unread.nOffset = nOffset;
            unread.bytes.assign(pRecord, pRecord + nTotal);
            m_Unread.push_back(std::move(unread));
        }
        handle(record, pRecord, nOffset, nTotal);
        nOffset += nTotal;
    }
    return nOffset;
}

CString CPage::FileDamage(CPmtStore* pStore, const CString& strFile)
{
    CAppFile file;
    file.SetMode(APPFILE_SUBFILE);
    try {
        if (!pStore || !file.OpenFile(pStore, strFile, CFile::modeRead))
            return CString();
        const long long nSize = file.GetLength();
        BYTE head[32] = {};
        const UINT nHead = nSize > 0 ? file.Read(head, static_cast<UINT>(std::min<long long>(nSize, sizeof head))) : 0;
        file.Close();
        if (nSize == 0)
            return "it holds nothing";
        if (head[0] == '!') {
            if (nHead < kCompressedHeader)
                return "its compressed form is cut short";
            const long long nPlain = static_cast<int32_t>(GetLE32(head + 1));
            const long long nPacked = static_cast<int32_t>(GetLE32(head + 5));
            if (nPacked < 0 || nPacked > nSize - kCompressedHeader)
                return "its compressed form is cut short";
            if (nPlain < 0 || nPlain > PAGE_MAX_PLAIN_LENGTH || nPlain > nPacked * kMaxInflateRatio + 1024)
                return "the length of its compressed form cannot be true";
            return CString();
        }
        if (nHead < 32 || std::memcmp(head, "CHK", 3) != 0)
            return "it holds no page records";
        const long long nHeader = static_cast<int32_t>(GetLE32(head + 20));
        const long long nUsed = static_cast<int32_t>(GetLE32(head + 28));
        if (nHeader < 32 || nUsed < 0 || nHeader + nUsed > nSize)
            return "its first record does not fit it";
    } catch (CException* e) {
        e->Delete();
    }
    return CString();
}

CString CPage::Called(bool bCapital) const
{
    CString text;
    if (m_pBook) {
        for (int k = 0; k < m_pBook->GetPageCount() && text.IsEmpty(); ++k)
            if (m_pBook->GetPageFileName(k).CompareNoCase(m_strFileName) == 0)
                text.Format("page \"%s\" of book \"%s\"", m_pBook->GetPageName(k).GetString(),
                            m_pBook->GetName().GetString());
    }
    if (text.IsEmpty())
        text = "page file " + m_strFileName;
    if (bCapital)
        text = "P" + text.Mid(1);
    return text;
}

void CPage::Tell(const CString& strText)
{
    if (m_bLoading)
        ReportProblem(strText);
    else
        ShowStop(strText);
}

BOOL CPage::MendRecord(CDataChunk& record, int nOffset)
{
    // A damaged entry (of another version, or of a size no walk can take)
    // would end every look-up, each with its own message, and a save would
    // append the element's values again beside it, their defaults ahead of
    // what the entries behind it hold: it is mended or taken out, and the
    // entries behind it read. The author is told once for the course,
    // however often the page is read.
    if (!record.HasDamagedEntries()) {
        // Entries that a walk passes but that the program never writes so
        // are read as they are and kept: the author is told once.
        const CString strOdd = DescribeOddEntries(record);
        if (!strOdd.IsEmpty()) {
            CString strWhat;
            // Saved again, the record may lie elsewhere on the page.
            strWhat.Format("%s:%s:%08X odd", m_strFileName.GetString(), record.GetName().GetString(),
                           static_cast<unsigned>(record.GetCRC()));
            if (m_pStore ? m_pStore->FirstTelling(strWhat) : !m_bEntryDamageTold) {
                m_bEntryDamageTold = TRUE;
                Tell("The " + Called() + " holds an entry the program does not write: " + strOdd);
            }
        }
        return FALSE;
    }
    // The same damage: the same record, at the same place of the page.
    CString strWhat;
    strWhat.Format("%s@%d:%08X", m_strFileName.GetString(), nOffset, static_cast<unsigned>(record.GetCRC()));
    BOOL bTell = FALSE;
    if (m_pStore) {
        bTell = m_pStore->FirstTelling(strWhat);
    } else if (!m_bEntryDamageTold) {
        m_bEntryDamageTold = TRUE;
        bTell = TRUE;
    }
    if (bTell && m_bLoading) {
        ReportProblem(DescribeEntryDamage(record));
        if (!m_pDamagedToShow)
            m_pDamagedToShow = std::make_unique<CDataChunk>(record);
    } else if (bTell) {
        record.ReportBadVersion();
    }
    // The record keeps the modified flag it was stored with.
    const BOOL bStoredModified = record.IsModified();
    int nUnread = 0;
    record.DropDamagedEntries(FALSE, &nUnread);
    record.SetModified(bStoredModified);
    return nUnread > 0;
}

void CPage::Keep(const BYTE* pBytes, int nTotal, int nOffset)
{
    if (!m_bLoading)
        return;
    KeptEntry entry{std::make_unique<CKeptRecord>(pBytes, nTotal), nullptr};
    m_Met.push_back({nOffset, nTotal, entry.pRecord.get()});
    m_Kept.push_back(std::move(entry));
}

void CPage::Remember(int nOffset, int nTotal, const void* pObject)
{
    if (m_bLoading)
        m_Met.push_back({nOffset, nTotal, pObject});
}

void CPage::KeepReplacedBackground(const CPageBufferHolder& buffer, const CPageElement* pOld)
{
    // A background replaced by a later one while loading keeps its record.
    for (Met& met : m_Met) {
        if (met.pObject != pOld || !pOld)
            continue;
        auto entry = KeptEntry{std::make_unique<CKeptRecord>(buffer.GetData() + met.nOffset, met.nTotal), nullptr};
        met.pObject = entry.pRecord.get();
        m_Kept.push_back(std::move(entry));
        return;
    }
}

void CPage::LoadPage()
{
    if (m_pView && m_pView->GetDisplayPaletteSize() == 256)
        WipeViewForLoad();
    m_Deleted.clear();
    m_Kept.clear();
    m_pRest.reset();
    m_Met.clear();
    m_bDamageReported = FALSE;
    m_bPageDataUnread = FALSE;
    m_UnreadPageData.clear();
    m_bSaveRefused = FALSE;
    m_bUnchangedKnown = FALSE;
    m_Unchanged.clear();
    m_bLoadedForReading = m_pView && m_pView->IsReaderMode();
    m_pDamagedToShow.reset();
    m_Unread.clear();
    // What the load meets is told when the page stands whole, never while
    // it is half made.
    m_LoadProblems.clear();
    m_bLoading = TRUE;
    CPageBufferHolder buffer;
    if (!LoadPageFileToBuffer(buffer)) {
        FinishLoadTelling();
        return;
    }
    // The windows of the page's elements go to the screen together, before
    // the page's transition brings the page in.
    if (m_pView)
        m_pView->BeginShowingElements();
    int nEnd = LoadFirstWalk(buffer);
    // The walk stopped at a page record before the page's own was read.
    if (nEnd < buffer.GetLength() && HeaderName(buffer.GetData() + nEnd, buffer.GetLength() - nEnd) == "PAGEDATA" &&
        std::none_of(m_Met.begin(), m_Met.end(), [this](const Met& met) { return met.pObject == &m_PageData; })) {
        m_bPageDataUnread = TRUE;
        UpdatePageDataChunk(1);
        const BYTE* p = m_PageData.GetBuffer();
        m_UnreadPageData.assign(p, p + (p ? m_PageData.GetUsedLength() : 0));
    }
    LoadQuestions(&buffer);
    AssignPaletteRoles();
    SelectElementPalettes();
    // The pictures are drawn as they are shown, still off the screen: they
    // reach it with the rest of the page, in one picture of the window.
    ShowElementWindows(ELEMENT_SW_SHOW, FALSE);
    if (m_pView) {
        m_pView->EndShowingElements();
        m_pView->UnlockWindowUpdate();
    }
    // A film's window, whose pictures the media player puts on it, comes on
    // its own after the others.
    ShowFilmWindows(ELEMENT_SW_SHOW);
    RunPageTransition();
    // The texts come after the transition, together as well.
    if (m_pView)
        m_pView->BeginShowingElements();
    LoadEditorsOnly(&buffer);
    for (int i = 0; i < PAGE_MAX_EDITORS && m_pEditors[i]; ++i)
        m_pEditors[i]->Show(ELEMENT_SW_SHOW);
    if (m_pView)
        m_pView->EndShowingElements();
    StackAsRecorded();
    FinishKeeping(buffer, nEnd);
    m_bLoading = FALSE;
    // Only an author's page can change.
    if (!m_bLoadedForReading)
        NoteUnchangedAsLoaded();
    buffer.Free();
    FinishLoadTelling();
}

void CPage::FinishLoadTelling()
{
    m_bLoading = FALSE;
    // However many records met a limit, the page says so once.
    CString text;
    for (const CString& problem : m_LoadProblems)
        text += (text.IsEmpty() ? "" : "\n") + problem;
    m_LoadProblems.clear();
    // Told last: the page may be gone once the message's loop has run.
    TellLoadProblems(text, std::move(m_pDamagedToShow));
}

int CPage::LoadFirstWalk(const CPageBufferHolder& buffer)
{
    BOOL bPageData = FALSE;
    return WalkRecords(buffer, TRUE, [&](CDataChunk& record, const BYTE* pBytes, int nOffset, int nTotal) {
        CString name = record.GetName();
        if (name == "PAGEDATA" && !bPageData) {
            // The first one is the page's own; any later one is kept as read.
            bPageData = TRUE;
            m_PageData = record;
            // Older files (and imported pages) left the type id unset.
            if (m_PageData.GetTypeId() == -1)
                m_PageData.SetTypeId(PAGE_RECORD_TYPE_ID);
            m_bPageDataStoredModified = record.IsModified();
            m_PageData.SetModified(FALSE);
            UpdatePageDataChunk(0);
            Remember(nOffset, nTotal, &m_PageData);
            return;
        }
        if (!IsFirstWalkName(name) || name == "PAGEDATA" || !IsRegistered(name)) {
            // Question and rich-text records are made by the later walks.
            if (name == "PAGEDATA" || !((QuestionKindOf(name) >= 0 || name == "TERTEXT") && IsRegistered(name)))
                Keep(pBytes, nTotal, nOffset);
            return;
        }
        // A background replaced by a later one keeps its record.
        const CPageElement* pOld = name == "BKGIMG"     ? (m_pBackgroundImage ? m_pBackgroundImage : m_pGradient)
                                   : name == "GRADIENT" ? (m_pGradient ? nullptr : m_pBackgroundImage)
                                                        : nullptr;
        CPageElement* pElement = MakeFromRecord(record);
        if (pElement && pOld)
            KeepReplacedBackground(buffer, pOld);
        if (pElement)
            Remember(nOffset, nTotal, pElement);
        else
            Keep(pBytes, nTotal, nOffset);
    });
}

CPageElement* CPage::MakeFromRecord(CDataChunk& record)
{
    const CString name = record.GetName();
    if (!IsRegistered(name))
        return nullptr;
    // The file's position and size are held to their ranges before any
    // kind reads them (the rich-text element makes its window from them).
    HoldElementGeometry(record);
    CPageElement* pElement = nullptr;
    if (name == "IMAGE") {
        pElement = InsertImage(FALSE, record.GetString(DC_APP_MEDIA), TRUE, MEDIA_CHOOSER_IMAGES);
        if (pElement)
            pElement->TakeRecord(record);
    } else if (name == "BKGIMG") {
        pElement = InsertBackgroundImage(FALSE, record.GetString(DC_APP_MEDIA), &record);
        if (pElement) {
            pElement->TakeRecord(record);
            CRect rc = m_pView ? m_pView->GetClientRect() : CRect();
            pElement->Move(CRect(0, 0, rc.Width(), rc.Height()), TRUE);
            pElement->Invalidate(TRUE);
        }
    } else if (name == "GRADIENT") {
        pElement = InsertGradientBackground(FALSE);
        if (pElement) {
            pElement->TakeRecord(record);
            pElement->Move(m_pView ? m_pView->GetClientRect() : CRect(), FALSE);
        }
    } else if (name == "VIDEO") {
        pElement = InsertVideo(FALSE, record.GetString(DC_APP_MEDIA), TRUE, MEDIA_CHOOSER_VIDEO);
        if (pElement)
            pElement->TakeRecord(record);
    } else if (name == "FCNBT") {
        pElement = InsertFunctionButton(FALSE, -1, FALSE);
        if (pElement)
            pElement->TakeRecord(record);
    } else if (name == "SCORE" || name == "EXPLORER" || name == "WEBMEDIA") {
        pElement = InsertQuestionHolder(name == "SCORE" ? 7 : name == "EXPLORER" ? 2 : 9, FALSE);
        if (pElement) {
            pElement->TakeRecord(record);
            pElement->InvalidateWithParent(TRUE);
            pElement->Show(ELEMENT_SW_SHOW);
        }
    } else if (const int nKind = QuestionKindOf(name); nKind >= 0) {
        pElement = InsertQuestionHolder(nKind, FALSE);
        if (!pElement)
            return nullptr;
        pElement->TakeRecord(record);
        if (nKind == 0) {
            pElement->ShowChildren(FALSE);
            if (pElement->IsElementHidden()) {
                pElement->Show(ELEMENT_SW_HIDE);
            } else {
                pElement->ShowChildren(TRUE);
                pElement->Show(ELEMENT_SW_SHOW);
                pElement->InvalidateWithParent(TRUE);
            }
        } else {
            pElement->InvalidateWithParent(TRUE);
            pElement->Show(pElement->IsElementHidden() ? ELEMENT_SW_HIDE : ELEMENT_SW_SHOW);
        }
    } else if (name == "TERTEXT") {
        int x = 0, y = 0, cx = 0, cy = 0, bTransparent = 0;
        record.GetInt(0, x);
        record.GetInt(1, y);
        record.GetInt(2, cx);
        record.GetInt(3, cy);
        record.GetInt(DC_EDITOR_TRANSPARENT, bTransparent);
        pElement = InsertEditor(FALSE, x, y, cx, cy, bTransparent);
        if (pElement)
            pElement->TakeRecord(record);
    }
    return pElement;
}

void CPage::LoadQuestions(const CPageBufferHolder* pBuffer)
{
    CPageBufferHolder own;
    if (!pBuffer) {
        m_bPartlyLoaded = TRUE;
        if (!LoadPageFileToBuffer(own))
            return;
        pBuffer = &own;
    }
    WalkRecords(*pBuffer, TRUE, [&](CDataChunk& record, const BYTE* pBytes, int nOffset, int nTotal) {
        CString name = record.GetName();
        int nKind = QuestionKindOf(name);
        if (nKind < 0 || !IsRegistered(name))
            return;
        CPageElement* pHolder = MakeFromRecord(record);
        if (!pHolder) {
            Keep(pBytes, nTotal, nOffset);
            return;
        }
        Remember(nOffset, nTotal, pHolder);
    });
}

void CPage::LoadEditorsOnly(const CPageBufferHolder* pBuffer)
{
    StoreTrace("CPage::LoadEditorsOnly(): Entered");
    CPageBufferHolder own;
    if (!pBuffer) {
        m_bPartlyLoaded = TRUE;
        if (!LoadPageFileToBuffer(own))
            return;
        pBuffer = &own;
    }
    WalkRecords(*pBuffer, FALSE, [&](CDataChunk& record, const BYTE* pBytes, int nOffset, int nTotal) {
        if (record.GetName() != "TERTEXT" || !IsRegistered("TERTEXT"))
            return;
        CPageElement* pEditor = MakeFromRecord(record);
        if (!pEditor) {
            Keep(pBytes, nTotal, nOffset);
            return;
        }
        Remember(nOffset, nTotal, pEditor);
    });
    StoreTrace("CPage::LoadEditorsOnly(): Exited");
}

void CPage::FinishKeeping(const CPageBufferHolder& buffer, int nEnd)
{
    // Each kept record follows, when written back, the record it followed.
    std::stable_sort(m_Met.begin(), m_Met.end(), [](const Met& a, const Met& b) { return a.nOffset < b.nOffset; });
    // A record with bytes that could not be read stays with what was made of
    // it; a kept record keeps its bytes anyway.
    for (UnreadRecord& unread : m_Unread)
        for (const Met& met : m_Met)
            if (met.nOffset == unread.nOffset &&
                std::none_of(m_Kept.begin(), m_Kept.end(), [&](const KeptEntry& k) { return k.pRecord.get() == met.pObject; }))
                unread.pObject = met.pObject;
    m_Unread.erase(std::remove_if(m_Unread.begin(), m_Unread.end(), [](const UnreadRecord& u) { return !u.pObject; }),
                   m_Unread.end());
    const void* pPrevious = nullptr;
    for (const Met& met : m_Met) {
        for (KeptEntry& entry : m_Kept)
            if (entry.pRecord.get() == met.pObject)
                entry.pAfter = pPrevious;
        pPrevious = met.pObject;
    }
    m_Met.clear();
    if (nEnd < buffer.GetLength())
        m_pRest = std::make_unique<CKeptRecord>(buffer.GetData() + nEnd, buffer.GetLength() - nEnd, TRUE);
}

int CPage::CollectQuestions(const CPageBufferHolder* pBuffer)
{
    CPageBufferHolder own;
    if (!pBuffer) {
        if (!LoadPageFileToBuffer(own)) {
            ShowStop("Error: Can't load page to count questions.");
            return 0;
        }
        pBuffer = &own;
    }
    int nQuestions = 0;
    WalkRecords(*pBuffer, FALSE, [&](CDataChunk& record, const BYTE*, int, int) {
        if (QuestionKindOf(record.GetName()) < 0)
            return;
        ++nQuestions;
        int nId = -1, nEdition = 1, nCategory = 0;
        record.GetIntOrDefault(DC_QUEST_ID, -1, nId);
        record.GetIntOrDefault(DC_QUEST_EDITION, 1, nEdition);
        record.GetIntOrDefault(DC_QUEST_CATEGORY, 0, nCategory);
        CString strName;
        if (!record.LookupString(DC_QUEST_NAME, strName))
            strName.Empty();
        int d[4] = {};
        for (int i = 0; i < 4; ++i)
            record.GetIntOrDefault(DC_QUEST_GUID + i, 0, d[i]);
        CGuidValue questionGuid;
        questionGuid.SetDWords(static_cast<DWORD>(d[0]), static_cast<DWORD>(d[1]), static_cast<DWORD>(d[2]),
                               static_cast<DWORD>(d[3]));
        if (m_pBook)
            m_pBook->AddQuestionScore(m_nBookId, m_Guid, nId, questionGuid, strName, nEdition, nCategory);
    });
    return nQuestions;
}

CStringArray* CPage::GetReferencedFiles()
{
    auto* pFiles = new CStringArray;
    CPageBufferHolder buffer;
    if (!LoadPageFileToBuffer(buffer))
        return pFiles;
    auto addNamed = [pFiles](CDataChunk& record) {
        for (int nId : {DC_APP_MEDIA, DC_FB_FACE_IMAGE, DC_FB_ROLLOVER_IMAGE}) {
            CString s;
            if (record.LookupString(nId, s) && !s.IsEmpty())
                pFiles->Add(s);
        }
    };
    WalkRecords(buffer, FALSE, [&](CDataChunk& record, const BYTE*, int, int) {
        std::unique_ptr<CDWordArray> ids(record.GetVariableIds());
        if (!ids)
            return;
        for (INT_PTR i = 0; i < ids->GetSize(); ++i) {
            int nId = static_cast<int>(ids->GetAt(i));
            DC_VARIABLE* pVar = record.FindVariable(nId);
            if (!pVar)
                continue;
            if (nId == DC_IMAGE_HOTSPOTS) {
                int nLength = 0;
                const void* pBlock = nullptr;
                const auto& reader = CElementFactory::GetHotspotNameReader();
                if (reader && record.GetCharArray(nId, &nLength, &pBlock) && pBlock)
                    reader(static_cast<const BYTE*>(pBlock), nLength, *pFiles);
            } else if (nId == DC_APP_MEDIA || nId == DC_FB_FACE_IMAGE || nId == DC_FB_ROLLOVER_IMAGE) {
                CString s;
                if (record.LookupString(nId, s) && !s.IsEmpty())
                    pFiles->Add(s);
            } else if (pVar->GetType() == DC_DATA_SUBCHUNK) {
                std::unique_ptr<CDataChunk> nested(record.GetSubChunk(nId));
                if (nested)
                    addNamed(*nested);
            }
        }
    });
    return pFiles;
}

void CPage::StackAsRecorded()
{
    // The walks make the elements kind by kind; the records stand in the
    // order the elements stacked when the page was saved. The background
    // stays at the bottom.
    std::vector<CPageElement*> elements = ElementsInWritingOrder();
    std::vector<Met> inFile = m_Met;
    std::stable_sort(inFile.begin(), inFile.end(), [](const Met& a, const Met& b) { return a.nOffset < b.nOffset; });
    std::vector<CPageElement*> recorded;
    for (const Met& met : inFile)
        for (CPageElement* pElement : elements)
            if (pElement == met.pObject && pElement != m_pBackgroundImage && pElement != m_pGradient)
                recorded.push_back(pElement);
    for (CPageElement* pElement : recorded)
        pElement->SetZOrder(ElementZOrder::Top);
}
