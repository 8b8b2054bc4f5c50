#include "text/FunctionButtonElement.h"

#include "foundation/HtmlHelpers.h"
#include "store/model/HtmlExportLinks.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/core/File.h"
#include "store/model/PageHost.h"
#include "store/ui/ElementWindow.h"
#include "text/FunctionButton.h"

CFunctionButtonElement::CFunctionButtonElement(const PageElementContext& context)
    : CPageElement("FCNBT")
    , m_pButton(std::make_unique<CFunctionButton>(context.pHost, context.nFunctionCode, CString(), context.pStore))
{
    m_pButton->UseRecord(&m_Record);
    m_Record.SetTypeId(100);
    m_pButton->UpdateDataChunk(TRUE);
    CWnd* pParent = context.pHost ? context.pHost->GetViewWindow() : nullptr;
    if (!pParent)
        return;
    // In Writer mode the author moves and resizes buttons with the mouse.
    const BOOL bWriter = !context.pHost->IsReaderMode();
    // The window starts at the place the page asks for, in the button's own
    // size (the size its face page gives), which placing and loading keep.
    const CRect rcWindow(context.rcCreate.TopLeft(), CSize(m_pButton->m_cx, m_pButton->m_cy));
    m_pButton->Create("?", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_OWNERDRAW, rcWindow, pParent,
                      static_cast<UINT>(context.nChildId));
    m_pButton->SetWindowText(m_pButton->m_strFaceText);
    m_pButton->SetNavigationKeyText();
    m_pButton->SetTrackingMode(bWriter);
    m_pButton->StartTimer();
}

CFunctionButtonElement::~CFunctionButtonElement()
{
    if (m_pButton && m_pButton->GetSafeHwnd())
        m_pButton->DestroyWindow();
}

BOOL CFunctionButtonElement::UpdateDataChunk(int nDirection, int nFlag)
{
    m_pButton->UpdateDataChunk(nDirection ? TRUE : FALSE);
    return TRUE;
}

BOOL CFunctionButtonElement::HasWindow() const
{
    return m_pButton->GetSafeHwnd() != nullptr;
}

void CFunctionButtonElement::Show(int nShowCommand)
{
    if (HasWindow())
        m_pButton->ShowWindow(nShowCommand);
}

BOOL CFunctionButtonElement::IsVisible() const
{
    return HasWindow() && m_pButton->IsWindowVisible();
}

CRect CFunctionButtonElement::GetRect() const
{
    if (!HasWindow())
        return CRect(m_pButton->m_x, m_pButton->m_y, m_pButton->m_x + m_pButton->m_cx,
                     m_pButton->m_y + m_pButton->m_cy);
    return WindowRectInParent(*m_pButton);
}

void CFunctionButtonElement::Move(const CRect& rc, BOOL bRepaint)
{
    m_pButton->m_x = rc.left;
    m_pButton->m_y = rc.top;
    m_pButton->m_cx = rc.Width();
    m_pButton->m_cy = rc.Height();
    if (HasWindow())
        m_pButton->MoveWindow(&rc, bRepaint);
}

void CFunctionButtonElement::SetZOrder(ElementZOrder order, const CPoint* pAt)
{
    if (!HasWindow())
        return;
    RestackElementWindow(*m_pButton, order, pAt);
}

void CFunctionButtonElement::Invalidate(BOOL bErase)
{
    if (HasWindow())
        m_pButton->Invalidate(bErase);
}

void CFunctionButtonElement::Enable(BOOL bEnable)
{
    if (HasWindow())
        m_pButton->EnableWindow(bEnable);
}

void CFunctionButtonElement::SetWindowText(const CString& strText)
{
    if (HasWindow())
        m_pButton->SetWindowText(strText);
}

BOOL CFunctionButtonElement::IsSelected() const
{
    return m_pButton->m_bSelected;
}

void CFunctionButtonElement::SetSelected(BOOL bSelected)
{
    if (m_pButton->m_bSelected == bSelected)
        return;
    m_pButton->m_bSelected = bSelected;
    Invalidate(FALSE);
}

void CFunctionButtonElement::SetMediaFile(const CString& strPath)
{
    CFunctionAction& action = m_pButton->m_Action;
    action.m_nFunction = FA_AUDIO;
    action.m_strMediaFile = strPath;
    action.m_nStartTime = -1;
    action.m_nDuration = -1;
    action.m_nResetTime = -1;
    m_pButton->m_strFaceText = CFunctionButton::DefaultFaceText(FA_AUDIO);
    if (HasWindow())
        m_pButton->SetWindowText(m_pButton->m_strFaceText);
    m_pButton->UpdateDataChunk(TRUE);
}

CString CFunctionButtonElement::GetMediaFileName() const
{
    return m_pButton->m_Action.m_strMediaFile;
}

CSize CFunctionButtonElement::GetNaturalSize() const
{
    return CSize(m_pButton->m_cx, m_pButton->m_cy);
}

int CFunctionButtonElement::Edit()
{
    return m_pButton->EditProperties(TRUE);
}

void CFunctionButtonElement::SetNavigationKeyText()
{
    m_pButton->SetNavigationKeyText();
}

void CFunctionButtonElement::ShowButton(int nShowCommand)
{
    m_pButton->ShowButton(nShowCommand);
}

PageElementKind CFunctionButtonElement::Kind()
{
    PageElementKind kind;
    kind.strRecordName = "FCNBT";
    kind.table = PageSlotTable::Buttons;
    kind.create = [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
        return std::make_unique<CFunctionButtonElement>(context);
    };
    return kind;
}

std::unique_ptr<CElementKindRegistration> RegisterFunctionButtonKind()
{
    return std::make_unique<CElementKindRegistration>(CFunctionButtonElement::Kind());
}

BOOL CFunctionButtonElement::WriteHtml(CFile& body, CFile& script, const CString& strName,
                                       const CHtmlExportLinks& links)
{
    const CFunctionAction& action = m_pButton->m_Action;
    // A button that goes to a page the export did not write is left out:
    // in the page it could only do nothing.
    if (action.IsPageJump() &&
        links.PageLink(action.m_nFunction, action.m_nJumpBookId, action.m_JumpPageGuid).IsEmpty())
        return TRUE;
    const CRect rc = GetRect();
    const CString strDiv = FormatHtmlDiv(0, rc.left, rc.top, rc.Width(), rc.Height(), 2, "", FALSE, "");
    body.Write(strDiv.GetString(), static_cast<UINT>(strDiv.GetLength()));
    m_pButton->WriteHtml(body, strName, rc);
    body.Write("</DIV>\r\n\r\n", 10);
    const CString strPart = action.HtmlPagePart(strName);
    body.Write(strPart.GetString(), static_cast<UINT>(strPart.GetLength()));
    m_pButton->WriteImagePreload(script, strName);
    // The function the button's markup calls: the action as a browser can
    // carry it out; a second click stops a popup text, as in the program.
    const CString strFunction = CFunctionAction::HtmlActionScript() + action.HtmlScriptFunction(strName, links, TRUE);
    script.Write(strFunction.GetString(), static_cast<UINT>(strFunction.GetLength()));
    return TRUE;
}

CString CFunctionButtonElement::HtmlLeavesOut() const
{
    // The actions a browser carries out: popup and extended text, and the
    // jumps to pages the export writes (a button whose page was not written
    // is left out as a whole, by design); a button that does nothing
    // loses nothing.
    const int nFunction = m_pButton->m_Action.m_nFunction;
    if (nFunction == FA_POPUP_TEXT || nFunction == FA_EXTENDED_TEXT || nFunction == FA_DO_NOTHING ||
        nFunction == FA_UNDEFINED || m_pButton->m_Action.IsPageJump())
        return CString();
    // The face as the button shows it, without its accelerator marks.
    const CString strFace = foundation::WithoutAcceleratorMarks(m_pButton->m_strFaceText.GetString());
    return strFace.IsEmpty() ? CString("the action of a button") : "the action of the button \"" + strFace + "\"";
}

CWnd* CFunctionButtonElement::GetElementWindow() const
{
    return HasWindow() ? m_pButton.get() : nullptr;
}
