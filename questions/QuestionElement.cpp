/*
 * Presents a question holder window to the page as one of its elements. RegisterKinds gives the
 * page's factory a creator for each record name, and the constructor fills in the holder from the
 * page's context before its window is made. The page's calls for loading, moving, showing and
 * editing are passed on to the holder, which works on this element's own record. HTML export asks
 * the holder which inner page it has and lets that page or its settings write the output.
 */
#include "questions/QuestionElement.h"

#include "foundation/ui/WindowHelpers.h"
#include "questions/StreamingMedia.h"

#include "platform/core/File.h"
#include "platform/ui/Messages.h"
#include "questions/FibQuestionPage.h"
#include "questions/McQuestionPage.h"
#include "questions/QuestionHtmlExport.h"
#include "store/model/Page.h"
#include "store/model/PageHost.h"

#include <algorithm>

namespace {

// These names must match those in RegisterKinds: a name found there but not here would give an
// element of no kind, unless the context names the kind.
int KindOfRecord(const CString& strName)
{
    static const struct {
        const char* pszName;
        int nKind;
    } kinds[] = {{"MC", QUESTION_TYPE_MC},       {"FIB", QUESTION_TYPE_FIB},      {"EXPLORER", QUESTION_TYPE_BROWSER},
                 {"ORDER", QUESTION_TYPE_ORDERED}, {"TF", QUESTION_TYPE_TRUE_FALSE}, {"MMC", QUESTION_TYPE_MMC},
                 {"SCORE", QUESTION_TYPE_SCORE},  {"WEBMEDIA", QUESTION_TYPE_STREAMING}, {"MATCH", QUESTION_TYPE_MATCH},
                 {"LIST", QUESTION_TYPE_LIST}};
    for (const auto& k : kinds)
        if (strName == k.pszName)
            return k.nKind;
    return QUESTION_TYPE_NONE;
}

} // namespace

CQuestionElement::CQuestionElement(const char* pszRecordName, const PageElementContext& context)
    : CPageElement(pszRecordName), m_Holder(m_Record)
{
    // A kind of 0 or more in the context wins over the record name; a negative one means that the
    // name decides.
    m_Holder.m_nKind = context.nQuestionKind >= 0 ? context.nQuestionKind : KindOfRecord(pszRecordName);
    m_Holder.m_pHost = context.pHost;
    m_Holder.m_pBook = context.pPage != nullptr ? context.pPage->GetBook() : nullptr;
    m_Holder.m_nBookId = context.nBookId;
    m_Holder.m_PageGuid = context.PageGuid;
    // The holder's fields are set by now because CreateHolder picks and fills the inner page from
    // them. Without a view window no inner page is made either; the element then carries just its
    // record and frame values, and IsCreated gives FALSE.
    CWnd* pParent = context.pHost != nullptr ? context.pHost->GetViewWindow() : nullptr;
    if (pParent != nullptr && pParent->GetSafeHwnd() != nullptr)
        m_bCreated = m_Holder.CreateHolder(context.rcCreate, pParent, static_cast<UINT>(context.nChildId));
}

CQuestionElement::~CQuestionElement() = default;

BOOL CQuestionElement::UpdateDataChunk(int nDirection, int nFlag)
{
    // Direction 1 saves and any other value loads, but just 0 goes on to the jump links.
    m_Holder.LoadSaveData(nDirection == 1);
    // Questions read from the text interchange form name their jump targets
    // by page tag; they point at the pages once their book is known.
    if (nDirection == 0)
        m_Holder.FixJumpLinks();
    return TRUE;
}

void CQuestionElement::Show(int nShowCommand)
{
    if (m_Holder.GetSafeHwnd() != nullptr)
        m_Holder.ShowWindow(nShowCommand);
}

BOOL CQuestionElement::IsVisible() const
{
    return m_Holder.GetSafeHwnd() != nullptr && m_Holder.IsWindowVisible();
}

CRect CQuestionElement::GetRect() const
{
    // Without a window the stored frame has to serve; otherwise the window's real place in its
    // parent counts.
    if (m_Holder.GetSafeHwnd() == nullptr)
        return m_Holder.GetFrame();
    return WindowRectInParent(m_Holder);
}

void CQuestionElement::Move(const CRect& rc, BOOL bRepaint)
{
    m_Holder.MoveFrame(rc, bRepaint);
}

void CQuestionElement::SetZOrder(ElementZOrder order, const CPoint* pAt)
{
    if (m_Holder.GetSafeHwnd() == nullptr)
        return;
    // Any order but Bottom puts the holder on top. With a point the window also moves there;
    // without one SWP_NOMOVE makes the zero position count for nothing. Size and activation stay
    // as they are.
    const CWnd* pAfter = order == ElementZOrder::Bottom ? &CWnd::wndBottom : &CWnd::wndTop;
    UINT nFlags = SWP_NOSIZE | SWP_NOACTIVATE;
    int x = 0;
    int y = 0;
    if (pAt != nullptr) {
        x = pAt->x;
        y = pAt->y;
    } else {
        nFlags |= SWP_NOMOVE;
    }
    m_Holder.SetWindowPos(pAfter, x, y, 0, 0, nFlags);
}

void CQuestionElement::Invalidate(BOOL bErase)
{
    if (m_Holder.GetSafeHwnd() != nullptr)
        m_Holder.Invalidate(bErase);
}

void CQuestionElement::Enable(BOOL bEnable)
{
    if (m_Holder.GetSafeHwnd() != nullptr)
        m_Holder.EnableWindow(bEnable);
}

void CQuestionElement::SetSelected(BOOL bSelected)
{
    CPageElement::SetSelected(bSelected);
    // The holder's OnPaint draws the handles from this flag, and the repaint with erase removes
    // them again on deselection.
    m_Holder.m_bSelected = bSelected;
    if (m_Holder.GetSafeHwnd() != nullptr)
        m_Holder.Invalidate(TRUE);
}

void CQuestionElement::ShowChildren(BOOL bShow)
{
    if (m_Holder.GetSafeHwnd() == nullptr)
        return;
    // Goes through the direct children; the holder's own frame keeps its state.
    for (CWnd* pChild = m_Holder.GetWindow(GW_CHILD); pChild != nullptr; pChild = pChild->GetWindow(GW_HWNDNEXT))
        pChild->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

std::vector<std::unique_ptr<CElementKindRegistration>> CQuestionElement::RegisterKinds()
{
    std::vector<std::unique_ptr<CElementKindRegistration>> registrations;
    for (const char* pszName : {"MC", "TF", "ORDER", "MMC", "FIB", "MATCH", "SCORE", "EXPLORER", "WEBMEDIA", "LIST"}) {
        PageElementKind kind;
        kind.strRecordName = pszName;
        kind.table = PageSlotTable::Questions;
        // The creator runs long after this loop, so it captures its own copy of the name.
        const CString strName = pszName;
        kind.create = [strName](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
            return std::make_unique<CQuestionElement>(strName, context);
        };
        registrations.push_back(std::make_unique<CElementKindRegistration>(kind));
    }
    return registrations;
}

BOOL CQuestionElement::WriteHtml(CFile& body, CFile& script, const CString& strName,
                                 const CHtmlExportLinks& links)
{
    // The exported elements are placed where the holder stands on the page. One branch at most
    // applies, because a holder has a single inner page; matching, list, score and browser
    // elements give FALSE.
    const CRect rc = GetRect();
    if (CMcQuestionPage* pMc = m_Holder.GetMcPage()) {
        pMc->ExportHtmlButtons(body, strName, rc.left, rc.top);
        pMc->ExportHtmlScript(script, strName, links);
        return TRUE;
    }
    if (const CStreamingMedia* pMedia = m_Holder.GetStreamingMedia()) {
        const CStreamingMediaExport media = StreamingExportOf(*pMedia);
        media.ExportHtml(body, rc.left, rc.top, rc.Width(), rc.Height());
        CStreamingMediaExport::ExportPluginScript(script);
        return TRUE;
    }
    if (CFibQuestionPage* pFib = m_Holder.GetFibPage()) {
        pFib->ExportHtmlForm(body, strName, rc.left, rc.top);
        pFib->ExportHtmlScript(script, strName, links);
        const CString strCrc = CQuestionHtmlExport::Crc16Script();
        script.Write(strCrc.GetString(), static_cast<UINT>(strCrc.GetLength()));
        return TRUE;
    }
    return FALSE;
}

CString CQuestionElement::HtmlLeavesOut() const
{
    if (CMcQuestionPage* pMc = m_Holder.GetMcPage()) {
        // The clamp keeps a damaged count from reading past the answer array: -1 becomes 0, and a
        // count above MC_MAX_ANSWERS becomes that maximum.
        const CMcQuestionData& data = pMc->GetData();
        return CQuestionHtmlExport::ActionsLeftOut(data.m_Answers, std::clamp(data.m_nAnswerCount, 0, MC_MAX_ANSWERS),
                                                   CString());
    }
    if (CFibQuestionPage* pFib = m_Holder.GetFibPage()) {
        const CFibQuestionData& data = pFib->GetData();
        return CQuestionHtmlExport::ActionsLeftOut(data.m_Answers, FIB_ANSWER_COUNT, data.m_Header.m_strName);
    }
    return CString();
}

CStreamingMediaExport CQuestionElement::StreamingExportOf(const CStreamingMedia& media)
{
    CStreamingMediaExport exported;
    exported.m_strMediaFile = media.m_strFileName;
    exported.m_bUseServer = media.m_bUseServer ? 1 : 0;
    exported.m_strServerFile = media.m_strServer;
    exported.m_nControls = static_cast<UINT>(media.m_nControls);
    return exported;
}

CWnd* CQuestionElement::GetElementWindow() const
{
    // The interface is const but hands out a window that callers may change, hence the cast.
    return HasWindow() ? const_cast<CQuestionHolder*>(&m_Holder) : nullptr;
}
