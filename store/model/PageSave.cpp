// Writing a page file, putting elements on the page and taking them off,
// and importing media files into the course store.
#include "store/model/Page.h"

#include "foundation/WriteFailure.h"
#include "platform/core/FileStatus.h"
#include "platform/core/MemFile.h"
#include "platform/core/Modal.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "store/Trace.h"
#include "store/model/KeptRecord.h"
#include "store/model/PageBufferHolder.h"
#include "store/model/PageHost.h"

#include <algorithm>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kMemFileGrowth = 1024;

const char* QuestionRecordName(int nKind)
{
    // Record names by holder kind.
    static const char* const names[] = {"MC", "FIB", "EXPLORER", "LIST", "ORDER",
                                        "TF", "MMC", "SCORE",    "MATCH", "WEBMEDIA"};
    // A kind outside 0 to 9 gives an empty record name.
    return nKind >= 0 && nKind < 10 ? names[nKind] : "";
}

// InsertQuestionHolder uses just the size of these rectangles and moves them to the origin; kind
// 1, for example, gives a holder 270 wide and 45 high.
CRect QuestionRect(int nKind)
{
    switch (nKind) {
    case 1:
        return CRect(100, 100, 370, 145);
    case 2:
    case 3:
        return CRect(100, 100, 320, 240);
    case 7:
    case 8:
    case 9:
        return CRect(100, 100, 295, 220);
    default:
        return CRect(100, 100, 300, 200);
    }
}

// Writes the lowest byte first whatever the machine's own byte order: 1000 (0x3E8) becomes E8 03
// 00 00.
void PutLE32(BYTE* p, int n)
{
    auto u = static_cast<uint32_t>(n);
    p[0] = static_cast<BYTE>(u);
    p[1] = static_cast<BYTE>(u >> 8);
    p[2] = static_cast<BYTE>(u >> 16);
    p[3] = static_cast<BYTE>(u >> 24);
}

} // namespace

CString CPage::MediaSubFileName(const CString& strPath)
{
    return MediaFileBaseName(strPath);
}

// ---------------------------------------------------------------------------
// Saving

void CPage::WriteKeptAfter(CFile& file, const void* pAfter, std::vector<bool>& written)
{
    // The anchor may be an element, the page data, null or another kept record, so the recursion
    // follows chains: with B kept after A and C kept after B, a call for A writes B and then C.
    for (size_t i = 0; i < m_Kept.size(); ++i) {
        if (written[i] || m_Kept[i].pAfter != pAfter)
            continue;
        // Marked before the recursion, so that a record is written once even if the anchors led
        // back to it.
        written[i] = true;
        m_Kept[i].pRecord->WriteRecord(file);
        WriteKeptAfter(file, m_Kept[i].pRecord.get(), written);
    }
}

// Writes an object through the given function unless part of its record could not be read when the
// page was loaded. For such an object the new bytes are compared with those it made the first
// time; while they are equal, the original bytes go out instead.
void CPage::WriteKeepingUnread(CFile& file, const void* pObject, const std::function<void(CFile&)>& write)
{
    auto it = std::find_if(m_Unread.begin(), m_Unread.end(),
                           [pObject](const UnreadRecord& u) { return u.pObject == pObject; });
    if (it == m_Unread.end()) {
        write(file);
        return;
    }
    // The record is made in memory first, since it must be compared before anything reaches the
    // real file.
    CMemFile made(kMemFileGrowth);
    write(made);
    const BYTE* pMade = made.GetBufferPtr();
    const size_t nMade = static_cast<size_t>(made.GetLength());
    // The first pass sets what counts as unchanged. It therefore has to run before the author can
    // edit the element, or an edit would be taken for the loaded state and the old bytes written
    // over it.
    if (!it->bAsLoadedKnown) {
        it->asLoaded.assign(pMade, pMade + nMade);
        it->bAsLoadedKnown = TRUE;
    }
    const bool bUnchanged =
        it->asLoaded.size() == nMade && (nMade == 0 || std::memcmp(it->asLoaded.data(), pMade, nMade) == 0);
    if (bUnchanged) {
        // What could not be read is not replaced by what the element would
        // make up for it.
        file.Write(it->bytes.data(), static_cast<UINT>(it->bytes.size()));
        return;
    }
    // The object has been changed since the first pass, so its new record replaces the unread
    // bytes.
    if (nMade > 0)
        file.Write(pMade, static_cast<UINT>(nMade));
}

void CPage::WriteElement(CFile& file, CPageElement* pElement, std::vector<bool>& written)
{
    if (!pElement)
        return;
    // The element's chunk is brought up to date before it is written. Its kept records follow
    // directly, so that they stay behind the same neighbour in the file.
    pElement->UpdateDataChunk(1, 0);
    WriteKeepingUnread(file, pElement, [pElement](CFile& out) { CElementFactory::Write(*pElement, out); });
    WriteKeptAfter(file, pElement, written);
}

// Lists the page's elements in the order their records go to the file. Without a view they come by
// kind, as gathered here; with one they are sorted by stack rank, lowest first. NoteDeleted and
// RestoreDeleted rely on that order too: what comes later in the list is taken to stand above.
std::vector<CPageElement*> CPage::ElementsInWritingOrder() const
{
    std::vector<CPageElement*> elements;
    auto add = [&](CPageElement* pElement) {
        if (pElement)
            elements.push_back(pElement);
    };
    for (int i = 0; i < m_nImages; ++i)
        add(m_pImages[i]);
    add(m_pBackgroundImage);
    add(m_pGradient);
    for (int i = 0; i < m_nVideos; ++i)
        add(m_pVideos[i]);
    for (int i = 0; i < m_nQuestions; ++i)
        add(m_pQuestions[i]);
    for (int i = 0; i < m_nButtons; ++i)
        add(m_pButtons[i]);
    // This table is scanned over its whole capacity and not just up to m_nEditors, so an editor in
    // a later slot is still listed.
    for (int i = 0; i < PAGE_MAX_EDITORS; ++i)
        add(m_pEditors[i]);
    if (!m_pView)
        return elements;
    // The ranks are gathered apart from the list, so that when one element has no rank the order
    // by kind can be returned untouched.
    std::vector<std::pair<int, CPageElement*>> ranked;
    for (CPageElement* pElement : elements) {
        const int nRank = m_pView->GetStackRank(*pElement);
        if (nRank < 0)
            return elements; // an element without its window: by kind
        ranked.emplace_back(nRank, pElement);
    }
    // A stable sort keeps the order by kind among elements of equal rank, so the same page gives
    // the same bytes each time. HasUnsavedChanges depends on that.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < ranked.size(); ++i)
        elements[i] = ranked[i].second;
    return elements;
}

// Makes the plain bytes of the whole page file: kept records without a neighbour before them, the
// page record, each element with its kept records, kept records not yet written, and the damaged
// rest. Saving, the check for changes and the baseline all use this one method, so their results
// can be compared byte by byte. On FALSE the buffer may hold part of a page and must not be used.
BOOL CPage::MakePageRecords(CMemFile& records)
{
    // Runs parallel to m_Kept and is shared by all the calls below, so that a record written
    // behind its neighbour is not written again in the sweep for the leftovers.
    std::vector<bool> written(m_Kept.size(), false);
    try {
        WriteKeptAfter(records, nullptr, written);
        // The page's settings must be in the chunk before its buffer is compared with the unread
        // record below.
        UpdatePageDataChunk(1);
        // A page record that could not be read stays the page's record,
        // unless the author has given the page settings of its own.
        const BYTE* pData = m_PageData.GetBuffer();
        const bool bUnreadStands =
            m_bPageDataUnread && m_UnreadPageData.size() == static_cast<size_t>(pData ? m_PageData.GetUsedLength() : 0) &&
            (m_UnreadPageData.empty() || std::memcmp(m_UnreadPageData.data(), pData, m_UnreadPageData.size()) == 0);
        // Unchanged, the record keeps the modified flag it was read with.
        BOOL bChanged = m_PageData.IsModified();
        // The flag is changed just for the writing and set back after it, so the stored flag gets
        // into the record without the page counting as modified.
        if (!bChanged)
            m_PageData.SetModified(m_bPageDataStoredModified);
        // When the unread record stands, no page record is written at this point; the records kept
        // behind the page data still follow.
        if (!bUnreadStands)
            WriteKeepingUnread(records, &m_PageData, [this](CFile& out) { m_PageData.WriteToFile(out); });
        if (!bChanged)
            m_PageData.SetModified(FALSE);
        WriteKeptAfter(records, &m_PageData, written);
        for (CPageElement* pElement : ElementsInWritingOrder())
            WriteElement(records, pElement, written);
        // Kept records whose neighbour was deleted, then a damaged rest.
        for (size_t i = 0; i < m_Kept.size(); ++i)
            if (!written[i]) {
                written[i] = true;
                m_Kept[i].pRecord->WriteRecord(records);
                // Records that hang on this one are written right behind it, before the sweep
                // reaches them by index.
                WriteKeptAfter(records, m_Kept[i].pRecord.get(), written);
            }
        if (m_pRest)
            m_pRest->WriteRecord(records);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// Finds out by making the page's records anew and comparing bytes, not by a modified flag, so a
// change that was taken back counts as none. A page that can't be saved anyway, in reader mode or
// after a refused load, reports no changes. Where the comparison itself fails the answer is TRUE,
// so that the author is not led to drop work.
BOOL CPage::HasUnsavedChanges()
{
    if ((m_pView && m_pView->IsReaderMode()) || m_bLoadedForReading)
        return FALSE;
    if (IsSaveRefused())
        return FALSE;
    CMemFile records(kMemFileGrowth);
    if (!MakePageRecords(records))
        return TRUE;
    // A page without its file yet has changes as soon as it holds anything
    // or has to be written at all.
    if (!m_pStore || !CAppFile::SubFileExists(m_pStore, m_strFileName))
        return TRUE;
    const int nLength = static_cast<int>(records.GetLength());
    // The baseline comes before the file: a page file from another writer can differ in its bytes
    // although the author changed nothing. The lengths are compared first, so memcmp stays within
    // both buffers.
    if (m_bUnchangedKnown)
        return m_Unchanged.size() != static_cast<size_t>(nLength) ||
               (nLength > 0 && std::memcmp(m_Unchanged.data(), records.GetBufferPtr(), m_Unchanged.size()) != 0);
    CPageBufferHolder saved;
    // The comparison reads quietly: a file that cannot be read counts as
    // changed, and the save itself reports it.
    const BOOL bRefused = m_bSaveRefused;
    // While this hook is set, message boxes are answered with OK instead of being shown. The
    // previous hook has to go back right after the read, or later messages of the program would be
    // swallowed too.
    platform::ModalHook previous =
        platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; });
    const BOOL bRead = LoadPageFileToBuffer(saved);
    platform::SetModalHook(std::move(previous));
    // Reading the file may set the refusal flag; a mere check must not keep the page from being
    // saved afterwards.
    m_bSaveRefused = bRefused;
    if (!bRead)
        return TRUE;
    return saved.GetLength() != nLength ||
           (nLength > 0 && std::memcmp(saved.GetData(), records.GetBufferPtr(), static_cast<size_t>(nLength)) != 0);
}

// Makes the records in memory, packs them if the view asks for it, replaces the page file, flushes
// the store and takes the new baseline, in that order. Each failure is told and returns FALSE
// before the baseline is renewed, so a page with changes still counts as changed. A page open for
// reading returns TRUE without being written.
BOOL CPage::SavePage(BOOL bKeepDeleted)
{
    if ((m_pView && m_pView->IsReaderMode()) || m_bLoadedForReading)
        return TRUE;
    CString text;
    if (IsSaveRefused()) {
        text.Format("Page file %s was not read whole; it is not saved, so that nothing of it is lost.",
                    m_strFileName.GetString());
        ShowStop(text);
        return FALSE;
    }
    BOOL bCompressed = m_pView && m_pView->GetCompressedPages();
    // A failure is told with its cause: the failing write's, else what the
    // store said, else what went wrong here.
    CWriteStep step;
    CString strFailed;
    strFailed.Format("Can't save page file %s", m_strFileName.GetString());
    const CString strNoMemory = "There is not enough memory to make the page's file.";

    // The whole page is made in memory first, so that nothing of the old
    // page file is touched before the new one is complete.
    CMemFile records(kMemFileGrowth);
    if (!MakePageRecords(records)) {
        step.TellFailure(strFailed, strNoMemory);
        return FALSE;
    }

    const BYTE* pPlain = records.GetBufferPtr();
    int nPlain = static_cast<int>(records.GetLength());
    // The page as it was read: the author changed nothing on it, and its
    // file written anew in the program's own form is no change of the
    // course.
    const bool bAsRead = m_bUnchangedKnown && m_Unchanged.size() == static_cast<size_t>(nPlain) &&
                         (nPlain == 0 || std::memcmp(m_Unchanged.data(), pPlain, m_Unchanged.size()) == 0);
    // Holds the store for an unchanged page and nothing for a changed one. It lives until the
    // method returns, so it covers both the writing of the file and the flush.
    const CPmtStore::UntoldChanges untold(bAsRead ? m_pStore : nullptr);
    std::unique_ptr<BYTE[]> image;
    int nImage = nPlain;
    // The packed file starts with nine bytes: '!', the plain length and the packed length, both as
    // 32-bit little-endian numbers. 1000 plain bytes packed to 300 give 309 bytes, with E8 03 00
    // 00 at offset 1 and 2C 01 00 00 at offset 5.
    if (bCompressed) {
        // compressBound sizes the buffer so that any data fits.
        uLongf nPacked = compressBound(static_cast<uLong>(nPlain));
        image.reset(new (std::nothrow) BYTE[nPacked + 9]);
        if (!image) {
            step.TellFailure(strFailed, strNoMemory); // the old page file stays
            return FALSE;
        }
        // nPacked goes in as the room in the buffer and comes back as the length really used, so
        // the header and nImage can be filled in only after this call.
        if (compress(image.get() + 9, &nPacked, pPlain, static_cast<uLong>(nPlain)) != Z_OK) {
            step.TellFailure(strFailed, "The page could not be compressed.");
            return FALSE;
        }
        image[0] = '!';
        PutLE32(image.get() + 1, nPlain);
        PutLE32(image.get() + 5, static_cast<int>(nPacked));
        nImage = static_cast<int>(nPacked) + 9;
        // From here on pPlain points at the packed image, which lives in the buffer declared
        // outside this block; the plain bytes remain in records for the baseline.
        pPlain = image.get();
    }
    if (!WritePageFile(pPlain, nImage)) {
        step.TellFailure(strFailed, m_pStore ? CString("The course's store did not take the file.")
                                             : CString("No course is open to hold it."));
        return FALSE;
    }
    if (m_pStore) {
        // The store can report failure by its result or by an exception; both end in the same
        // message.
        try {
            if (!m_pStore->Flush()) {
                step.TellFailure(strFailed, "The course's store could not be written.");
                return FALSE;
            }
        } catch (CException* e) {
            e->Delete();
            step.TellFailure(strFailed, "The course's store could not be written.");
            return FALSE;
        }
    }
    // The plain records become the baseline, not the packed image, because both comparisons are
    // made on plain bytes. This waits for the flush, so a page that did not reach the disk is not
    // taken for saved.
    NoteUnchanged(records);
    // What was deleted before the save stays deleted.
    if (!bKeepDeleted)
        m_Deleted.clear();
    return TRUE;
}

void CPage::NoteUnchangedAsLoaded()
{
    // Takes the page as it stands now for unchanged, so it belongs after loading and before any
    // edit. The same pass sets the first bytes for elements with unread records. If the records
    // can't be made, the earlier baseline stays.
    CMemFile records(kMemFileGrowth);
    if (MakePageRecords(records))
        NoteUnchanged(records);
}

void CPage::NoteUnchanged(const CMemFile& records)
{
    const BYTE* pBytes = records.GetBufferPtr();
    const size_t nLength = static_cast<size_t>(records.GetLength());
    try {
        m_Unchanged.assign(pBytes, pBytes + nLength);
        // The flag is needed beside the bytes, since an empty baseline is a valid one for a page
        // without records.
        m_bUnchangedKnown = TRUE;
    } catch (const std::bad_alloc&) {
        // Without it the page is compared with its file, as a page of
        // another writer is.
        m_Unchanged.clear();
        m_bUnchangedKnown = FALSE;
    }
}

// Takes the finished bytes, packed or plain, and puts them under the page's file name. The result
// tells only whether the store took the file; SavePage flushes the store afterwards.
BOOL CPage::WritePageFile(const BYTE* pBytes, int nLength)
{
    if (!m_pStore || m_strFileName.IsEmpty())
        return FALSE;
    // The store writes new content beside the old page file and puts it in
    // place only when closed after every write went in; an exception or
    // Abort leaves the old page file as it was.
    try {
        m_File.SetMode(APPFILE_SUBFILE);
        if (!m_File.OpenFile(m_pStore, m_strFileName, CFile::modeCreate | CFile::modeReadWrite))
            return FALSE;
        // With no bytes to write, the file is still created and closed, which leaves an empty page
        // file.
        if (nLength > 0)
            m_File.Write(pBytes, static_cast<UINT>(nLength));
        // Closing belongs inside the try block: it is the step that puts the new content in place,
        // and it can fail like a write.
        m_File.Close();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        // The exception may come from the opening itself, and then there is nothing to abort.
        if (m_File.IsOpen())
            m_File.Abort();
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// Insertion

CSize CPage::PlacedSize(const CPageElement* pElement) const
{
    // Without a view there is no page area, and the element gets an empty size to work with.
    return pElement->GetPlacedSize(m_pView ? m_pView->GetClientRect().Size() : CSize());
}

namespace {

// The rectangle of the size at the point, moved in from an edge of the page
// it would pass (a page of no size takes it as it is).
CRect MovedOntoPage(CPoint at, CSize size, CSize page)
{
    if (page.cx > 0 && page.cy > 0) {
        // On a page of 800 by 600, a size of 200 by 100 at (700, -20) lands at (600, 0). If the
        // size is larger than the page, the inner minimum goes below zero and the outer maximum
        // brings it back to 0, so the upper left corner stays on the page.
        at.x = std::max<LONG>(0, std::min<LONG>(at.x, page.cx - size.cx));
        at.y = std::max<LONG>(0, std::min<LONG>(at.y, page.cy - size.cy));
    }
    return CRect(at, size);
}

} // namespace

CRect CPage::PlacedRect(const CPageElement* pElement, CPoint at) const
{
    return MovedOntoPage(at, PlacedSize(pElement), m_pView ? m_pView->GetClientRect().Size() : CSize());
}

// Moves elements that reach past an edge of the page back onto it and returns how many were moved.
// Only the five slot tables are visited; the background image and the gradient are left alone.
int CPage::KeepElementsOnPage()
{
    const CSize page = m_pView ? m_pView->GetClientRect().Size() : CSize();
    if (page.cx <= 0 || page.cy <= 0)
        return 0;
    int nMoved = 0;
    for (PageSlotTable table : {PageSlotTable::Questions, PageSlotTable::Images, PageSlotTable::Videos,
                                PageSlotTable::Buttons, PageSlotTable::Editors}) {
        for (int i = 0; i < GetCount(table); ++i) {
            CPageElement* pElement = GetSlot(table, i);
            if (!pElement)
                continue;
            const CRect rc = pElement->GetRect();
            // The right and bottom edges of a rectangle lie just outside it, so an element that
            // ends exactly at the page's width still fits.
            if (rc.left >= 0 && rc.top >= 0 && rc.right <= page.cx && rc.bottom <= page.cy)
                continue;
            // The size is fitted to the page before the position is corrected, since shifting
            // alone can't bring in an element larger than the page.
            pElement->Move(MovedOntoPage(rc.TopLeft(), FitWithin(rc.Size(), page), page), TRUE);
            ++nMoved;
        }
    }
    return nMoved;
}

// Lets the author place an element already made. On nullptr the element still exists and may sit
// in its table, so the caller has to withdraw it.
CPageElement* CPage::Place(CPageElement* pElement)
{
    // The author may cancel the placement (Escape or the right button):
    // then nothing is inserted.
    CRect rc;
    if (!m_pView || !m_pView->TrackPlacement(PlacedSize(pElement), rc))
        return nullptr;
    pElement->Move(rc, TRUE);
    return pElement;
}

// To be called only when HandleMediaTooLarge reported a copy. A member shared with another element
// must not get here, or that element would lose its medium.
void CPage::ForgetCopiedMedium(const CString& strMember)
{
    // Copied in for this insertion alone, under a name no other element
    // had: nothing else names it.
    if (m_pStore && !strMember.IsEmpty() && CAppFile::SubFileExists(m_pStore, strMember)) {
        CPmtSubFile sub(m_pStore);
        sub.Delete(strMember);
    }
}

// Takes back an element whose insertion was not finished. It leaves its table if it is in one, and
// is deleted either way, which also covers elements made without being added. Nothing is noted for
// Undo.
void CPage::Withdraw(PageSlotTable table, CPageElement* pElement)
{
    SlotTable t = TableFor(table);
    for (int i = 0; t.pnCount && i < *t.pnCount; ++i)
        if (t.pSlots[i] == pElement) {
            RemoveFromTable(table, i);
            break;
        }
    delete pElement;
}

CPageElement* CPage::InsertQuestionHolder(int nKind, BOOL bInteractive)
{
    if (m_nQuestions >= PAGE_MAX_QUESTIONS) {
        ReportProblem("Too Many Questions.");
        return nullptr;
    }
    CRect rc = QuestionRect(nKind);
    // Only the size of the default rectangle counts: the holder starts at the corner of the page
    // unless the author places it.
    rc = CRect(CPoint(0, 0), rc.Size());
    if (bInteractive && m_pView) {
        CRect placed;
        if (!m_pView->TrackPlacement(rc.Size(), placed))
            return nullptr;
        rc = placed;
    }
    PageElementContext context = MakeContext(rc);
    context.nQuestionKind = nKind;
    CPageElement* pHolder = Make(QuestionRecordName(nKind), context);
    // Up to here nothing on the page has changed, so a failure needs no clearing up.
    if (!pHolder)
        return nullptr;
    CPoint at = rc.TopLeft();
    pHolder->SetZOrder(ElementZOrder::Top, &at);
    AddToTable(PageSlotTable::Questions, pHolder);
    if (bInteractive) {
        pHolder->UpdateDataChunk(1);
        pHolder->UpdateDataChunk(0);
        pHolder->Show(ELEMENT_SW_SHOW);
    }
    return pHolder;
}

// Inserts a picture in steps that can each end the insertion: choosing, copying into the store,
// making the element, loading the picture and placing it. Later failures undo the earlier steps,
// including a copy made for this picture. Without interaction the element is made but gets no
// picture here; with bAdd false it enters no table, and the caller has to keep hold of it.
CPageElement* CPage::InsertImage(BOOL bInteractive, const CString& strFileName, BOOL bAdd, int nChooserKind)
{
    if (bAdd && TableFull(PageSlotTable::Images)) {
        ReportProblem("Too Many Images.");
        return nullptr;
    }
    if (!strFileName.IsEmpty())
        StoreTrace("Insert: %s", strFileName.GetString());
    MediaChooserOptions options;
    options.bMaintainAspectRatio = TRUE;
    options.bStretchToFit = TRUE;
    CString strPath = strFileName;
    BOOL bCopied = FALSE;
    if (bInteractive) {
        if (!m_pView || !m_pView->ChooseMediaFile(nChooserKind, options, strPath))
            return nullptr;
        // A picture too large to show is told before any of it is written
        // into the course, like a film that cannot be shown.
        if (m_pView->RefusePictureTooLarge(strPath, ChooseMediaMember(m_pStore, strPath).strName))
            return nullptr;
        CString strMember;
        // 1 means that the course holds the picture, whether copied now or there before; any other
        // result ends the insertion.
        if (HandleMediaTooLarge(strPath, &strMember, &bCopied) != 1)
            return nullptr;
        // The picture is the course's own now: the element names its copy,
        // so that the course needs no disk file.
        if (m_pStore)
            strPath = strMember;
    }
    PageElementContext context = MakeContext(CRect(100, 100, 300, 300));
    context.pStore = m_pStore;
    // The options live in this call's frame, so the context's pointer to them is good only until
    // the method returns.
    context.pOptions = &options;
    CPageElement* pImage = Make("IMAGE", context);
    if (!pImage) {
        Tell("Can't create image window.");
        return nullptr;
    }
    if (bAdd) {
        AddToTable(PageSlotTable::Images, pImage);
        pImage->SetPaletteBackground(TRUE);
    }
    pImage->FreeMedia();
    if (bInteractive) {
        // A picture too large to show is told and not placed, like a film
        // that cannot be shown; the copy made for it goes again.
        if (!pImage->SetInsertedMediaFile(strPath)) {
            Withdraw(PageSlotTable::Images, pImage);
            // The withdrawn picture was in the table when roles were last due, so they are
            // assigned anew without it.
            AssignPaletteRoles();
            if (bCopied)
                ForgetCopiedMedium(strPath);
            return nullptr;
        }
        AssignPaletteRoles();
        SelectElementPalettes();
        // Raised before placing, so that the picture stands above the other elements when the
        // author has put it down.
        pImage->SetZOrder(ElementZOrder::Top);
        if (!Place(pImage)) {
            Withdraw(PageSlotTable::Images, pImage);
            AssignPaletteRoles();
            if (bCopied)
                ForgetCopiedMedium(strPath);
            return nullptr;
        }
        pImage->Show(ELEMENT_SW_SHOW);
        pImage->SetFocus();
    }
    return pImage;
}

// Makes a new background, or opens the present one for editing when called interactively without a
// file and a record. nullptr therefore doesn't always mean failure: editing gives no new element
// either.
CPageElement* CPage::InsertBackgroundImage(BOOL bInteractive, const CString& strFileName, const CDataChunk* pRecord)
{
    if (m_pBackgroundImage && bInteractive && strFileName.IsEmpty() && !pRecord) {
        m_pBackgroundImage->Edit();
        // If editing left the background without a file, the element has no purpose any more and
        // is removed.
        if (m_pBackgroundImage->GetMediaFileName().IsEmpty()) {
            DeleteElement(m_pBackgroundImage);
        }
        return nullptr;
    }
    MediaChooserOptions options;
    options.bMaintainAspectRatio = TRUE;
    options.bStretchToFit = TRUE;
    CString strPath = strFileName;
    if (bInteractive) {
        if (!m_pView || !m_pView->ChooseMediaFile(MEDIA_CHOOSER_IMAGES, options, strPath))
            return nullptr;
        const MediaMemberChoice member = ChooseMediaMember(m_pStore, strPath);
        // A picture too large to show leaves the page and the course as they
        // were: its background stays, and nothing is written for it.
        if (m_pView->RefusePictureTooLarge(strPath, member.strName))
            return nullptr;
        // A member that already holds the same picture is used as it is; only a new one is copied.
        if (!member.bHeld && m_pView->CopyIntoStore(strPath, member.strName) != IDOK)
            return nullptr;
        strPath = member.strName;
    }
    PageElementContext context = MakeContext(m_pView ? m_pView->GetClientRect() : CRect());
    context.bBackground = TRUE;
    context.pOptions = &options;
    context.pRecord = pRecord;
    CPageElement* pImage = Make("IMAGE", context);
    if (!pImage) {
        Tell("Can't create image window.");
        return nullptr;
    }
    pImage->SetZOrder(ElementZOrder::Bottom);
    pImage->GetRecord().SetName("BKGIMG");
    delete m_pSecondBackground;
    m_pSecondBackground = nullptr;
    // The old background goes only now that the new one exists, so a failed creation leaves the
    // page as it was. DeleteElement also clears the member, and so it must run before the new
    // pointer is stored.
    DeleteElement(m_pBackgroundImage);
    m_pBackgroundImage = pImage;
    // A page has either a background picture or a gradient, so setting one removes the other.
    DeleteElement(m_pGradient);
    AssignPaletteRoles();
    if (bInteractive) {
        pImage->SetMediaFile(strPath);
        pImage->Show(ELEMENT_SW_SHOW);
    }
    pImage->Enable(FALSE);
    return pImage;
}

// Makes the page's gradient, or lets the author edit or delete the one it has. As with the
// background picture, nullptr is also the result of a successful edit; a pointer comes back only
// for a new gradient.
CPageElement* CPage::InsertGradientBackground(BOOL bInteractive)
{
    if (m_pGradient) {
        if (!bInteractive)
            return nullptr;
        if (m_pGradient->Edit() != IDOK)
            return nullptr;
        if (m_pGradient->IsDeleteRequested()) {
            DeleteElement(m_pGradient);
            AssignPaletteRoles();
        } else {
            AssignPaletteRoles();
            m_pGradient->Invalidate(TRUE);
        }
        return nullptr;
    }
    // Asked before the background picture is removed, so that a program without this element kind
    // doesn't cost the page its picture.
    if (!CElementFactory::Find("GRADIENT"))
        return nullptr;
    DeleteElement(m_pBackgroundImage);
    PageElementContext context = MakeContext(m_pView ? m_pView->GetClientRect() : CRect());
    CPageElement* pGradient = Make("GRADIENT", context);
    if (!pGradient)
        return nullptr;
    pGradient->GetRecord().SetName("GRADIENT");
    pGradient->SetZOrder(ElementZOrder::Bottom);
    m_pGradient = pGradient;
    if (bInteractive) {
        if (pGradient->Edit() != IDOK || pGradient->IsDeleteRequested()) {
            // The member was set before the editing, and DeleteElement clears it together with the
            // object, so no stale pointer stays behind.
            DeleteElement(m_pGradient);
            AssignPaletteRoles();
            InvalidateView();
            return nullptr;
        }
        AssignPaletteRoles();
        pGradient->SelectPalette(*m_pView);
        pGradient->Move(m_pView ? m_pView->GetClientRect() : CRect(), TRUE);
        pGradient->Show(ELEMENT_SW_SHOW);
        pGradient->Invalidate(TRUE);
    }
    return pGradient;
}

CPageElement* CPage::InsertVideo(BOOL bInteractive, const CString& strFileName, BOOL bAdd, int nChooserKind)
{
    if (!m_pView || m_pView->GetDocumentPathName().IsEmpty()) {
        AfxMessageBox("Please save this course before adding video.", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (bAdd && TableFull(PageSlotTable::Videos)) {
        ReportProblem("Too Many Videos.");
        return nullptr;
    }
    MediaChooserOptions options;
    CString strPath = strFileName;
    BOOL bCopied = FALSE;
    if (bInteractive) {
        if (!m_pView->ChooseMediaFile(nChooserKind, options, strPath))
            return nullptr;
        // A film that runs externally is not copied: strPath goes on naming the file the author
        // chose.
        if (!options.bRunExternally) {
            CString strMember;
            if (HandleMediaTooLarge(strPath, &strMember, &bCopied) == 2)
                return nullptr;
            // The film is the course's own now: the element names its copy,
            // so that the course needs no disk file.
            if (m_pStore)
                strPath = strMember;
        }
    }
    PageElementContext context = MakeContext(CRect(20, 20, 300, 300));
    context.pOptions = &options;
    CPageElement* pVideo = Make("VIDEO", context);
    if (!pVideo) {
        Tell("Can't create Video window.");
        return nullptr;
    }
    if (bAdd) {
        pVideo->SetPaletteBackground(TRUE);
        AddToTable(PageSlotTable::Videos, pVideo);
        AssignPaletteRoles();
    }
    if (bInteractive) {
        // A film that cannot be shown is told (at each insertion) and not
        // placed; one that can is placed at its size on the page.
        if (!pVideo->SetInsertedMediaFile(strPath) || !Place(pVideo)) {
            // Loading comes before placing in the condition above, because the film's size has to
            // be known to place it. Either failure ends here, and a copy made for the film is
            // removed as well.
            Withdraw(PageSlotTable::Videos, pVideo);
            AssignPaletteRoles();
            if (bCopied)
                ForgetCopiedMedium(strPath);
            return nullptr;
        }
        pVideo->Show(ELEMENT_SW_SHOW);
    }
    pVideo->SetZOrder(ElementZOrder::Top);
    pVideo->UpdateDataChunk(1);
    return pVideo;
}

CPageElement* CPage::InsertFunctionButton(BOOL bInteractive, int nFunctionCode, BOOL bShow)
{
    // The last slot of the table stays free: with room for N buttons, insertion ends once N - 1
    // are there. The check comes before anything is made or asked.
    if (m_nButtons + 1 >= PAGE_MAX_BUTTONS) {
        ReportProblem("Can't add any more function buttons.");
        return nullptr;
    }
    // AddToTable is meant to fill the slot behind the last counted button; if something stands
    // there already, nothing is inserted.
    if (m_pButtons[m_nButtons])
        return nullptr;
    PageElementContext context = MakeContext(CRect(0, 0, 20, 20));
    context.nFunctionCode = nFunctionCode;
    CPageElement* pButton = Make("FCNBT", context);
    if (!pButton)
        return nullptr;
    CRect rc(0, 0, 20, 20);
    if (bInteractive) {
        if (pButton->Edit() != IDOK) {
            // The button is in no table yet, so a plain delete is enough to give up the insertion.
            delete pButton;
            return nullptr;
        }
        CRect placed;
        if (!m_pView || !m_pView->TrackPlacement(pButton->GetNaturalSize(), placed)) {
            delete pButton;
            return nullptr;
        }
        rc = placed;
        pButton->Move(rc, TRUE);
    }
    pButton->SetNavigationKeyText();
    AddToTable(PageSlotTable::Buttons, pButton);
    if (bInteractive) {
        AssignPaletteRoles();
        SelectElementPalettes();
    }
    // Taken from the final rectangle, so the z-order call gets the place the author chose and not
    // the default corner.
    CPoint at = rc.TopLeft();
    pButton->SetZOrder(ElementZOrder::Top, &at);
    if (bShow)
        pButton->ShowButton(ELEMENT_SW_SHOW);
    pButton->UpdateDataChunk(1);
    return pButton;
}

CPageElement* CPage::InsertEditor(BOOL bInteractive, int x, int y, int nWidth, int nHeight, BOOL bTransparent)
{
    StoreTrace("Editor::InsertEditor(): Entered");
    if (m_nEditors + 1 >= PAGE_MAX_EDITORS) {
        ReportProblem("Too Many Text Edit Windows");
        return nullptr;
    }
    if (m_pEditors[m_nEditors])
        return nullptr;
    // Position and size go through their limits before the right and bottom edges are added up, so
    // the rectangle is made only of limited values.
    x = HeldElementCoordinate(x);
    y = HeldElementCoordinate(y);
    nWidth = HeldElementSize(nWidth);
    nHeight = HeldElementSize(nHeight);
    PageElementContext context = MakeContext(CRect(x, y, x + nWidth, y + nHeight));
    context.bTransparent = bTransparent;
    CPageElement* pEditor = Make("TERTEXT", context);
    if (!pEditor) {
        Tell("Editor Creation Failed.");
        return nullptr;
    }
    pEditor->UpdateDataChunk(1, 1);
    if (bInteractive) {
        pEditor->UpdateDataChunk(0, 0);
        pEditor->Show(ELEMENT_SW_SHOW);
    }
    AddToTable(PageSlotTable::Editors, pEditor);
    // The count already includes the new editor here: the first one on a page is marked as
    // selected, while with a later one no caption carries the mark.
    UpdateEditorCaptions(m_nEditors == 1 ? pEditor : nullptr);
    return pEditor;
}

// Brings a media file into the course and says whether the insertion may go on: 1 when the course
// holds it, 2 when it can't be had, else the result of the copying. The member's name is given
// back before the copying, but not when the file can't be examined or the view finds no room.
// pbCopied is TRUE only for a copy made in this call, so that a caller giving up removes no shared
// member.
int CPage::HandleMediaTooLarge(const CString& strPath, CString* pMember, BOOL* pbCopied)
{
    if (pbCopied)
        *pbCopied = FALSE;
    CFileStatus status;
    long long nSize = -1;
    if (CFile::GetStatus(strPath, status))
        nSize = static_cast<long long>(status.m_size);
    if (m_pView && m_pView->HasRoomFor(static_cast<int>(nSize < 0 ? 0 : nSize)) <= 0)
        return 2;
    // -1 is still there when the file's status could not be read, so a missing file ends here,
    // before a member name is chosen for it.
    if (nSize < 0)
        return 2;
    // A member of that name with other bytes keeps them: the file gets a
    // name of its own. A member with the same bytes is shared.
    const MediaMemberChoice member = ChooseMediaMember(m_pStore, strPath);
    if (pMember)
        *pMember = member.strName;
    if (member.bHeld)
        return 1;
    // A course open for editing grows as the copy fills it, as a save, an
    // import or a paste does; only a store that cannot grow (one inside a
    // player, or open read-only) turns away a file larger than its room,
    // and says so.
    if (m_pStore && !m_pStore->GrowsWhenFull() && m_pStore->GetFreeBytes() < nSize + 1024) {
        CString text;
        // The file's size is rounded up and the free room down, so the message doesn't make the
        // file look as if it fitted: 1025 bytes are told as 2 KB, and 2047 free bytes as 1 KB.
        text.Format("%s cannot be put into this course: it takes %lld KB, and the course has room for %d KB and "
                    "cannot grow.",
                    strPath.GetString(), (nSize + 1023) / 1024, m_pStore->GetFreeBytes() / 1024);
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return 2;
    }
    const int nResult = m_pView ? m_pView->CopyIntoStore(strPath, member.strName) : 2;
    if (pbCopied)
        *pbCopied = nResult == IDOK;
    return nResult;
}

void CPage::InsertSlideSeries()
{
    if (m_pView)
        m_pView->RunSlideComposer();
}

// Captions are the slot numbers, so they have to be set again whenever editors move to other
// slots. With nullptr no editor is marked as selected.
void CPage::UpdateEditorCaptions(CPageElement* pSelected)
{
    for (int i = 0; i < m_nEditors; ++i) {
        if (!m_pEditors[i])
            continue;
        CString caption;
        if (m_pEditors[i] == pSelected)
            caption.Format("%u - Selected", static_cast<unsigned>(i));
        else
            caption.Format("%u", static_cast<unsigned>(i));
        m_pEditors[i]->SetCaption(caption);
        m_pEditors[i]->SetWindowText(caption);
    }
}

// ---------------------------------------------------------------------------
// Deletion

void CPage::DeleteElement(CPageElement* pElement)
{
    if (!pElement)
        return;
    // The pointer is passed by value, so callers may hand in the member itself: it is cleared here
    // while pElement still holds the address for the delete below.
    if (pElement == m_pBackgroundImage)
        m_pBackgroundImage = nullptr;
    if (pElement == m_pGradient)
        m_pGradient = nullptr;
    // These entries are found by address. One left behind could be taken for a later element that
    // happens to get the same memory, and the old bytes would be written for it.
    m_Unread.erase(std::remove_if(m_Unread.begin(), m_Unread.end(),
                                  [pElement](const UnreadRecord& u) { return u.pObject == pElement; }),
                   m_Unread.end());
    delete pElement;
}

// Deletes an editor and closes the gap it leaves. FALSE means that the pointer is not among the
// page's editors, and TakeBackInserted uses that to go on to the other tables.
BOOL CPage::DeleteEditor(CPageElement* pEditor, BOOL bNote)
{
    int nSlot = -1;
    for (int i = 0; i < m_nEditors; ++i)
        if (m_pEditors[i] && m_pEditors[i] == pEditor) {
            nSlot = i;
            break;
        }
    if (nSlot < 0 || !pEditor)
        return FALSE;
    // Its slot, text and settings are kept for Undo.
    if (bNote)
        NoteDeleted(pEditor, PageSlotTable::Editors, nSlot);
    delete pEditor;
    m_pEditors[nSlot] = nullptr;
    int i = nSlot;
    // The later editors move down one slot and the last one is emptied: deleting slot 1 of A B C D
    // gives A C D and an empty slot.
    for (; i + 1 < m_nEditors && m_pEditors[i + 1]; ++i)
        m_pEditors[i] = m_pEditors[i + 1];
    m_pEditors[i] = nullptr;
    // The count still includes the emptied slot here; the caption loop skips empty slots, so this
    // does no harm.
    UpdateEditorCaptions(nullptr);
    --m_nEditors;
    return TRUE;
}

void CPage::SelectOnly(CPageElement* pElement)
{
    // Editors are not in this list, since a text box has a caret instead of a selection.
    for (PageSlotTable table :
         {PageSlotTable::Images, PageSlotTable::Videos, PageSlotTable::Buttons, PageSlotTable::Questions}) {
        SlotTable t = TableFor(table);
        for (int i = 0; i < *t.pnCount; ++i)
            if (CPageElement* pOther = t.pSlots[i]; pOther && pOther != pElement && pOther->IsSelected())
                pOther->SetSelected(FALSE);
    }
    // With nullptr the loop above has cleared the selection, and nothing new is selected.
    if (pElement)
        pElement->SelectByPress();
}

// Undoes an insertion. In contrast to DeleteSelectedElement nothing is noted, so RestoreDeleted
// won't bring the element back.
BOOL CPage::TakeBackInserted(CPageElement* pElement)
{
    if (!pElement)
        return FALSE;
    if (DeleteEditor(pElement, FALSE))
        return TRUE;
    for (PageSlotTable table :
         {PageSlotTable::Images, PageSlotTable::Videos, PageSlotTable::Buttons, PageSlotTable::Questions}) {
        SlotTable t = TableFor(table);
        for (int i = 0; i < *t.pnCount; ++i) {
            if (t.pSlots[i] != pElement)
                continue;
            if (table == PageSlotTable::Images)
                pElement->FreeMedia();
            delete pElement;
            // The slot holds a dead pointer after the delete, so it is removed at once by index,
            // and the search ends there instead of going on over the shifted table.
            RemoveFromTable(table, i);
            if (table == PageSlotTable::Images || table == PageSlotTable::Videos) {
                AssignPaletteRoles();
                InvalidateView();
            }
            return TRUE;
        }
    }
    return FALSE;
}

// The objects behind these pointers are already destroyed. They serve only as identities, to be
// matched with the pairs from RestoreDeleted, and must not be followed. The oldest deletion comes
// first.
std::vector<const CPageElement*> CPage::GetDeletedElements() const
{
    std::vector<const CPageElement*> elements;
    for (const DeletedElement& deleted : m_Deleted)
        elements.push_back(deleted.pOld);
    return elements;
}

// Deletes one element per call, the first match in the order images, videos, buttons, questions,
// gradient, background. To remove a whole selection, call it until it returns FALSE. Text boxes go
// through DeleteEditor instead.
BOOL CPage::DeleteSelectedElement()
{
    auto deleteFrom = [this](PageSlotTable table, BOOL bFree) -> BOOL {
        SlotTable t = TableFor(table);
        for (int i = 0; i < *t.pnCount; ++i) {
            CPageElement* pElement = t.pSlots[i];
            // An element deletes itself through its own menu or editor by
            // asking for it; the others go when the author selected them.
            if (!pElement || !(pElement->IsSelected() || pElement->IsDeleteRequested()))
                continue;
            // Has to come first: it writes the element's record and looks up its place in the
            // stack, which needs the element whole, with its media and still in its table.
            NoteDeleted(pElement, table, i);
            if (bFree)
                pElement->FreeMedia();
            delete pElement;
            RemoveFromTable(table, i);
            return TRUE;
        }
        return FALSE;
    };
    if (deleteFrom(PageSlotTable::Images, TRUE) || deleteFrom(PageSlotTable::Videos, FALSE)) {
        AssignPaletteRoles();
        InvalidateView();
        return TRUE;
    }
    if (deleteFrom(PageSlotTable::Buttons, FALSE) || deleteFrom(PageSlotTable::Questions, FALSE))
        return TRUE;
    if (m_pGradient && (m_pGradient->IsSelected() || m_pGradient->IsDeleteRequested())) {
        // The gradient and the background picture have no slot in a table, and -1 says so to
        // RestoreDeleted.
        NoteDeleted(m_pGradient, PageSlotTable::Gradient, -1);
        DeleteElement(m_pGradient);
        InvalidateView();
        return TRUE;
    }
    if (m_pBackgroundImage && (m_pBackgroundImage->IsSelected() || m_pBackgroundImage->IsDeleteRequested())) {
        NoteDeleted(m_pBackgroundImage, PageSlotTable::BackgroundImage, -1);
        DeleteElement(m_pBackgroundImage);
        InvalidateView();
        return TRUE;
    }
    return FALSE;
}

// Keeps what is needed to make an element again: its record, its slot, the elements above it and
// the kept records behind it. If the record can't be written nothing is noted; the deletion still
// goes on, but can't be undone.
void CPage::NoteDeleted(CPageElement* pElement, PageSlotTable table, int nSlot)
{
    DeletedElement deleted;
    deleted.table = table;
    deleted.nSlot = nSlot;
    deleted.pOld = pElement;
    try {
        CMemFile record(kMemFileGrowth);
        pElement->UpdateDataChunk(1, 0);
        if (!CElementFactory::Write(*pElement, record))
            return;
        const BYTE* pBytes = record.GetBufferPtr();
        deleted.record.assign(pBytes, pBytes + record.GetLength());
    } catch (CException* e) {
        e->Delete();
        return;
    }
    const std::vector<CPageElement*> stack = ElementsInWritingOrder();
    // The list runs from bottom to top when the stack is known, so whatever follows the element
    // stood above it.
    if (auto it = std::find(stack.begin(), stack.end(), pElement); it != stack.end())
        deleted.above.assign(it + 1, stack.end());
    // The records are remembered by their index in m_Kept, so its order must stay the same until
    // the element is restored.
    for (size_t i = 0; i < m_Kept.size(); ++i)
        if (m_Kept[i].pAfter == pElement)
            deleted.kept.push_back(i);
    m_Deleted.push_back(std::move(deleted));
}

// Makes the deleted elements again from their noted records and returns TRUE if at least one came
// back. pMade receives pairs of old and new pointers, so that the caller can replace the ones it
// still holds.
BOOL CPage::RestoreDeleted(std::vector<std::pair<const CPageElement*, CPageElement*>>* pMade)
{
    // The list is taken over at once, so a second call finds nothing, and an entry that can't be
    // restored is dropped.
    std::vector<DeletedElement> deleted = std::move(m_Deleted);
    m_Deleted.clear();
    // The newest deletion first, so that each element finds the ones that
    // were there when it went.
    std::vector<std::pair<const CPageElement*, CPageElement*>> made;
    // Turns an old pointer into the element remade for it. If A was deleted and then B, which
    // stood above it, B comes back first under a new address; A's list still names the old B, and
    // this leads to the new one.
    auto now = [&made](const CPageElement* pOld) {
        for (const auto& [pWas, pIs] : made)
            if (pWas == pOld)
                return static_cast<const CPageElement*>(pIs);
        return pOld;
    };
    SelectOnly(nullptr);
    for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) {
        CDataChunk record;
        if (it->record.empty() || !record.LoadFromBlock(it->record.data(), static_cast<int>(it->record.size())))
            continue;
        CPageElement* pElement = MakeFromRecord(record);
        if (!pElement)
            continue;
        made.emplace_back(it->pOld, pElement);
        // Back in its slot: the later ones move up again.
        if (SlotTable t = TableFor(it->table); t.pnCount && it->nSlot >= 0 && it->nSlot < *t.pnCount - 1 &&
                                               t.pSlots[*t.pnCount - 1] == pElement) {
            // The remade element sits in the last slot, and the ones between move up by one: A C D
            // B with slot 1 noted becomes A B C D.
            for (int i = *t.pnCount - 1; i > it->nSlot; --i)
                t.pSlots[i] = t.pSlots[i - 1];
            t.pSlots[it->nSlot] = pElement;
        }
        // Hung on the new element, these records are written behind it again. The check on the old
        // anchor leaves alone those that have another neighbour by now.
        for (size_t i : it->kept)
            if (i < m_Kept.size() && m_Kept[i].pAfter == it->pOld)
                m_Kept[i].pAfter = pElement;
        if (pElement != m_pBackgroundImage && pElement != m_pGradient) {
            // Under the elements that stood above it, over the others.
            pElement->SetZOrder(ElementZOrder::Top);
            // The elements that stood above are raised one by one from the lowest up, so they keep
            // their order among themselves. The loop runs over its own copy of the list, which the
            // raising doesn't disturb.
            for (CPageElement* pOther : ElementsInWritingOrder())
                if (pOther != pElement && std::any_of(it->above.begin(), it->above.end(),
                                                      [&](const CPageElement* p) { return now(p) == pOther; }))
                    pOther->SetZOrder(ElementZOrder::Top);
        }
        if (it->table == PageSlotTable::Images || it->table == PageSlotTable::Videos ||
            it->table == PageSlotTable::Editors || (pElement == m_pBackgroundImage && pElement->HasWindow()) ||
            pElement == m_pGradient)
            pElement->Show(ELEMENT_SW_SHOW);
        // A text box has a caret rather than a selection.
        if (it->table != PageSlotTable::Editors)
            pElement->SetSelected(TRUE);
    }
    if (pMade)
        *pMade = made;
    if (made.empty())
        return FALSE;
    // Editors may have moved to other slots, so their numbers are set anew.
    UpdateEditorCaptions(nullptr);
    AssignPaletteRoles();
    SelectElementPalettes();
    InvalidateView();
    return TRUE;
}
