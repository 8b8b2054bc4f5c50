// The page object: construction, its slot tables, its own record and the
// destruction of its elements. Loading, saving, display and the media and
// text services are in the other Page*.cpp files.
#include "store/model/Page.h"

#include "foundation/GlobalHelpers.h"
#include "platform/core/Modal.h"
#include "store/model/NavObjBase.h"
#include "store/model/KeptRecord.h"
#include "store/model/PageHost.h"
#include "store/model/PageTransition.h"

#include <algorithm>

// Builds a page in memory, holds its elements in fixed slot tables and copies its settings to and
// from its own record. Construction runs InitPageData first, because that resets the book id to -1
// and empties the tables, and only then stores the caller's values. TableFor maps a kind to its
// array, count and capacity, and the other table methods work through it. An insertion asks
// TableFull, makes the element with Make and files it with AddToTable; from then on the page owns
// it. The tables stay packed from slot 0, which the destruction loop relies on.
CPage::CPage(CPageHost* pView, CNavObjBase* pBook, const CGuidValue& guid, CString strFileName, CPmtStore* pStore,
             int nBookId)
    : m_pTransition(CElementFactory::MakeTransition()), m_Guid(1)
{
    InitPageData(pView, strFileName);
    m_pStore = pStore;
    m_pBook = pBook;
    m_nBookId = nBookId;
    m_Guid = guid;
}

// The second background is deleted here because DestroyAllElements leaves it alone.
CPage::~CPage()
{
    DestroyAllElements();
    delete m_pSecondBackground;
    m_pSecondBackground = nullptr;
}

// Overwrites the element pointers without deleting anything, so a page that already holds elements
// must go through DestroyAllElements first.
void CPage::InitPageData(CPageHost* pView, const CString& strFileName)
{
    m_pView = pView;
    m_PageData.SetTypeId(PAGE_RECORD_TYPE_ID);
    ResetElementControlIds();
    m_pBackgroundImage = nullptr;
    m_pSecondBackground = nullptr;
    m_pGradient = nullptr;
    m_PageData.SetName("PAGEDATA");
    m_strFileName = strFileName;
    m_strPageName.Empty();
    m_File.SetMode(APPFILE_SUBFILE);
    m_nBookId = -1;
    m_nBackgroundMode = 0;
    // A page made without a view gets colour 0, which is black, until its record supplies another.
    m_crBackground = pView ? pView->GetDefaultPageColour() : 0;
    for (PageSlotTable t : {PageSlotTable::Questions, PageSlotTable::Images, PageSlotTable::Videos,
                            PageSlotTable::AudioClips, PageSlotTable::Buttons, PageSlotTable::Editors}) {
        SlotTable table = TableFor(t);
        std::fill(table.pSlots, table.pSlots + table.nCapacity, nullptr);
        *table.pnCount = 0;
    }
}

void CPage::DestroyAllElements()
{
    // Asked once and remembered, so that the lock and the unlock below stay paired. Pages made
    // without a view skip both.
    BOOL bWindow = m_pView && m_pView->HasWindow();
    if (bWindow)
        m_pView->LockWindowUpdate();
    auto clear = [](CPageElement** pSlots, int& nCount) {
        // Stops at the count or at the first empty slot, whichever comes first, so an element
        // behind a gap would not be reached.
        for (int i = 0; i < nCount && pSlots[i]; ++i) {
            delete pSlots[i];
            pSlots[i] = nullptr;
        }
        nCount = 0;
    };
    clear(m_pImages, m_nImages);
    delete m_pGradient;
    m_pGradient = nullptr;
    clear(m_pVideos, m_nVideos);
    clear(m_pQuestions, m_nQuestions);
    clear(m_pButtons, m_nButtons);
    clear(m_pEditors, m_nEditors);
    if (m_pBackgroundImage) {
        m_pBackgroundImage->FreeMedia();
        delete m_pBackgroundImage;
        m_pBackgroundImage = nullptr;
    }
    if (bWindow) {
        m_pView->UnlockWindowUpdate();
        m_pView->Invalidate(TRUE);
    }
}

CPageElement* CPage::GetFirstEditor() const
{
    return m_pEditors[0];
}

ModelServices CPage::MakeBookServices()
{
    // Starts from the services already set and replaces just the three below; the others carry
    // over.
    ModelServices services = GetModelServices();
    services.collectQuestions = [](CNavObjBase& book, int nIndex) {
        const NavPageEntry& entry = book.GetEntry(nIndex);
        // A temporary page with no view, destroyed when the lambda returns. The null buffer makes
        // CollectQuestions read the page file itself.
        CPage page(nullptr, &book, entry.PageGuid, book.GetPageFileName(nIndex), book.GetStore(), entry.nPageId);
        return page.CollectQuestions(nullptr);
    };
    services.getReferencedFiles = [](CNavObjBase& book, int nIndex) {
        const NavPageEntry& entry = book.GetEntry(nIndex);
        CPage page(nullptr, &book, entry.PageGuid, book.GetPageFileName(nIndex), book.GetStore(), entry.nPageId);
        return page.GetReferencedFiles();
    };
    services.dumpPage = [](CNavObjBase& book, int nIndex, CFile& out, unsigned nIndent, BOOL bRecurse) {
        const NavPageEntry& entry = book.GetEntry(nIndex);
        CPage page(nullptr, &book, entry.PageGuid, book.GetPageFileName(nIndex), book.GetStore(), entry.nPageId);
        return page.DumpText(out, nIndent, bRecurse);
    };
    return services;
}

void CPage::SetBookEntryTag()
{
    if (m_pBook)
        m_pBook->SetCurrentPageTag(m_nHardId);
}

// Direction 1 copies the members into the record; any other value copies the record into the
// members. When reading, a missing number leaves its member as it was, and the GUID is not read
// back, so the one given at construction stays.
void CPage::UpdatePageDataChunk(int nDirection)
{
    m_PageData.SetName("PAGEDATA");
    if (nDirection == 1) {
        m_PageData.SetInt(DC_PG_BACKGROUND_COLOUR, static_cast<int>(m_crBackground));
        m_PageData.SetInt(DC_PG_BACKGROUND_MODE, m_nBackgroundMode);
        m_PageData.SetString(DC_PG_NAME, m_strPageName);
        m_PageData.SetInt(DC_PG_BOOK_ID, m_nBookId);
        DWORD d[4];
        m_Guid.GetDWords(d[0], d[1], d[2], d[3]);
        // The four parts go to consecutive variables: d[0] to 207, d[3] to 210.
        for (int i = 0; i < 4; ++i)
            m_PageData.SetInt(DC_PG_GUID + i, static_cast<int>(d[i]));
        m_PageData.SetInt(PAGE_HARD_ID, m_nHardId);
        return;
    }
    int n = 0;
    if (m_PageData.GetInt(DC_PG_BACKGROUND_COLOUR, n))
        m_crBackground = static_cast<COLORREF>(n);
    // Any non-zero stored mode becomes 1, the same rule SetBackgroundMode applies.
    if (m_PageData.GetInt(DC_PG_BACKGROUND_MODE, n))
        m_nBackgroundMode = n != 0 ? 1 : 0;
    // Unlike the numbers, a missing name clears the member, so no earlier name survives.
    if (!m_PageData.LookupString(DC_PG_NAME, m_strPageName))
        m_strPageName.Empty();
    if (m_PageData.GetInt(DC_PG_BOOK_ID, n))
        m_nBookId = n;
    if (m_PageData.GetInt(PAGE_HARD_ID, n))
        m_nHardId = n;
}

// ---------------------------------------------------------------------------
// Slot tables

CPage::SlotTable CPage::TableFor(PageSlotTable table) const
{
    // The table hands out writable pointers, yet const queries such as GetCount use it too, hence
    // the cast.
    auto* self = const_cast<CPage*>(this);
    switch (table) {
    case PageSlotTable::Questions:
        return {self->m_pQuestions, &self->m_nQuestions, PAGE_MAX_QUESTIONS};
    case PageSlotTable::Images:
        return {self->m_pImages, &self->m_nImages, PAGE_MAX_IMAGES};
    case PageSlotTable::Videos:
        return {self->m_pVideos, &self->m_nVideos, PAGE_MAX_VIDEOS};
    case PageSlotTable::AudioClips:
        return {self->m_pAudioClips, &self->m_nAudioClips, PAGE_MAX_AUDIO_CLIPS};
    case PageSlotTable::Buttons:
        return {self->m_pButtons, &self->m_nButtons, PAGE_MAX_BUTTONS};
    case PageSlotTable::Editors:
        return {self->m_pEditors, &self->m_nEditors, PAGE_MAX_EDITORS};
    // Backgrounds, the gradient and kept records have no slot array. Callers must test for the
    // null pointers before using the result.
    default:
        return {nullptr, nullptr, 0};
    }
}

// A kind without a slot array counts as full. With capacity 25, questions are full at 25; buttons,
// with capacity 50, are full at 49.
BOOL CPage::TableFull(PageSlotTable table) const
{
    SlotTable t = TableFor(table);
    if (!t.pSlots)
        return TRUE;
    int nCount = *t.pnCount;
    // Buttons and editors keep their last slot free.
    if (table == PageSlotTable::Buttons || table == PageSlotTable::Editors)
        return nCount + 1 >= t.nCapacity || t.pSlots[nCount] != nullptr;
    // The count is compared first, which keeps the slot index inside the array. An occupied slot
    // at the count also means full, since AddToTable would overwrite it.
    return nCount >= t.nCapacity || t.pSlots[nCount] != nullptr;
}

// Checks nothing itself: the caller must have seen TableFull return FALSE for this table.
void CPage::AddToTable(PageSlotTable table, CPageElement* pElement)
{
    SlotTable t = TableFor(table);
    t.pSlots[*t.pnCount] = pElement;
    ++*t.pnCount;
}

// Closes the gap but does not delete the element, which the caller must still hold. Removing slot
// 1 from A, B, C leaves A, C and a count of 2. The slot must be an occupied one, as the count
// drops regardless.
void CPage::RemoveFromTable(PageSlotTable table, int nSlot)
{
    SlotTable t = TableFor(table);
    for (int i = nSlot; i + 1 < t.nCapacity; ++i)
        t.pSlots[i] = t.pSlots[i + 1];
    t.pSlots[t.nCapacity - 1] = nullptr;
    --*t.pnCount;
}

int CPage::GetCount(PageSlotTable table) const
{
    SlotTable t = TableFor(table);
    if (t.pnCount)
        return *t.pnCount;
    if (table == PageSlotTable::BackgroundImage)
        return m_pBackgroundImage ? 1 : 0;
    if (table == PageSlotTable::Gradient)
        return m_pGradient ? 1 : 0;
    // Counts m_Kept alone; GetKeptRecords can return one more, because it appends m_pRest.
    return static_cast<int>(m_Kept.size());
}

CPageElement* CPage::GetSlot(PageSlotTable table, int nSlot) const
{
    SlotTable t = TableFor(table);
    // Bounded by the capacity, not the count, so a free slot inside the array simply gives null.
    if (t.pSlots)
        return nSlot >= 0 && nSlot < t.nCapacity ? t.pSlots[nSlot] : nullptr;
    if (table == PageSlotTable::BackgroundImage)
        return nSlot == 0 ? m_pBackgroundImage : nullptr;
    if (table == PageSlotTable::Gradient)
        return nSlot == 0 ? m_pGradient : nullptr;
    return nSlot >= 0 && nSlot < static_cast<int>(m_Kept.size()) ? m_Kept[nSlot].pRecord.get() : nullptr;
}

std::vector<const CKeptRecord*> CPage::GetKeptRecords() const
{
    std::vector<const CKeptRecord*> kept;
    for (const KeptEntry& e : m_Kept)
        kept.push_back(e.pRecord.get());
    if (m_pRest)
        kept.push_back(m_pRest.get());
    return kept;
}

void CPage::ShowStop(const CString& strText) const
{
    AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
}

void CPage::ReportProblem(const CString& strText)
{
    if (!m_bLoading) {
        ShowStop(strText);
        return;
    }
    for (const CString& known : m_LoadProblems)
        if (known == strText)
            return;
    m_LoadProblems.push_back(strText);
}

// Leaves nChildId for Make to fill in.
PageElementContext CPage::MakeContext(const CRect& rc) const
{
    PageElementContext context;
    context.pPage = const_cast<CPage*>(this);
    context.pHost = m_pView;
    context.pStore = m_pStore;
    context.rcCreate = rc;
    context.nBookId = m_nBookId;
    context.PageGuid = m_Guid;
    return context;
}

// The caller receives a bare pointer that is in no table yet and must file or delete it. Null
// means the factory made nothing.
CPageElement* CPage::Make(const char* pszName, PageElementContext& context)
{
    context.nChildId = NextElementControlId();
    CPageElement* pElement = CElementFactory::Create(pszName, context).release();
    // The platform puts a new window below its siblings, which would hide
    // it under a full-page background made before it.
    if (pElement)
        LowerBackgrounds();
    return pElement;
}

// The gradient is lowered last, so it ends up beneath the background image when both exist.
void CPage::LowerBackgrounds()
{
    if (m_pBackgroundImage)
        m_pBackgroundImage->SetZOrder(ElementZOrder::Bottom);
    if (m_pGradient)
        m_pGradient->SetZOrder(ElementZOrder::Bottom);
}
