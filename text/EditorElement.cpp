/*
 * Passes the page's calls to a CEditor and keeps two copies of the element's record in step: the
 * page's m_Record and the editor's own m_DataChunk. The constructor fills the editor from the
 * creation context and writes a first record; Create then makes the window if the page has a view
 * to hold it. After that UpdateDataChunk carries data either way. An element may have no window,
 * so calls that act on the window itself, such as Show or Move, test HasWindow first. MakeKind
 * supplies the factory that runs the constructor and Create in that order.
 */
#include "text/EditorElement.h"

#include "foundation/HtmlHelpers.h"
#include "foundation/ui/WindowHelpers.h"
#include "platform/core/File.h"
#include "platform/ui/Wnd.h"
#include "store/model/PageHost.h"
#include "store/ui/ElementWindow.h"
#include "text/Editor.h"

CEditorElement::CEditorElement(const PageElementContext& context)
    : CPageElement("TERTEXT"), m_pEditor(std::make_unique<CEditor>())
{
    m_pEditor->m_pHost = context.pHost;
    m_pEditor->m_pPmtStore = context.pStore;
    m_pEditor->m_bTransparent = context.bTransparent;
    m_pEditor->m_bPlaced = TRUE;
    m_pEditor->m_x = context.rcCreate.left;
    m_pEditor->m_y = context.rcCreate.top;
    // Both sides must be positive, or the editor keeps its default size: a context 200 wide and 0
    // high gives 320 by 240, not 200 by 240. The position is taken in either case.
    if (context.rcCreate.Width() > 0 && context.rcCreate.Height() > 0) {
        m_pEditor->m_cx = context.rcCreate.Width();
        m_pEditor->m_cy = context.rcCreate.Height();
    }
    // TRUE leaves the document out, since no window holds one yet. This must come before the copy
    // below, so that m_Record starts with the values just set.
    m_pEditor->UpdateDataChunk(1, TRUE);
    m_Record = m_pEditor->m_DataChunk;
}

CEditorElement::~CEditorElement() = default;

BOOL CEditorElement::Create(const PageElementContext& context)
{
    CWnd* pParent = context.pHost ? context.pHost->GetViewWindow() : nullptr;
    if (!pParent)
        return TRUE; // a page without windows keeps the record only
    CRect rc(m_pEditor->m_x, m_pEditor->m_y, m_pEditor->m_x + m_pEditor->m_cx,
             m_pEditor->m_y + m_pEditor->m_cy);
    // The style is 0 because the editor ignores it. A FALSE from here makes the factory in
    // MakeKind drop the element.
    return m_pEditor->Create(0, rc, pParent, static_cast<UINT>(context.nChildId));
}

CEditor* CEditorElement::EditorOf(CPageElement* pElement)
{
    // The cast gives null for a null pointer as well as for an element of another kind, so callers
    // need no test of their own.
    auto* pText = dynamic_cast<CEditorElement*>(pElement);
    return pText ? pText->GetEditor() : nullptr;
}

BOOL CEditorElement::UpdateDataChunk(int nDirection, int nFlag)
{
    // The editor works on its own copy of the record; the copy's modified
    // flag tells whether anything changed since the two were last in step.
    if (nDirection == 1) {
        m_pEditor->UpdateDataChunk(1, nFlag);
        // Both flags are read before the assignment below replaces m_Record. A change already
        // noted on the page's record thus survives a save in which the editor itself changed
        // nothing.
        const BOOL bModified = m_Record.IsModified() || m_pEditor->m_DataChunk.IsModified();
        m_Record = m_pEditor->m_DataChunk;
        m_Record.SetModified(bModified);
        m_pEditor->m_DataChunk.SetModified(FALSE);
        return TRUE;
    }
    // The editor reads from its own copy, so the record has to be handed over before the call with
    // direction 0.
    m_pEditor->m_DataChunk = m_Record;
    m_pEditor->m_DataChunk.SetModified(FALSE);
    m_pEditor->UpdateDataChunk(0, nFlag);
    return TRUE;
}

BOOL CEditorElement::HasWindow() const
{
    return m_pEditor->GetSafeHwnd() != nullptr;
}

void CEditorElement::Show(int nShowCommand)
{
    if (HasWindow())
        m_pEditor->ShowWindow(nShowCommand);
}

BOOL CEditorElement::IsVisible() const
{
    return HasWindow() && m_pEditor->IsWindowVisible();
}

CRect CEditorElement::GetRect() const
{
    if (!HasWindow())
        return CRect(m_pEditor->m_x, m_pEditor->m_y, m_pEditor->m_x + m_pEditor->m_cx,
                     m_pEditor->m_y + m_pEditor->m_cy);
    return WindowRectInParent(*m_pEditor);
}

void CEditorElement::Move(const CRect& rc, BOOL bRepaint)
{
    // The members are set even without a window, because GetRect and a later Create take the
    // rectangle from them.
    m_pEditor->m_x = rc.left;
    m_pEditor->m_y = rc.top;
    m_pEditor->m_cx = rc.Width();
    m_pEditor->m_cy = rc.Height();
    if (HasWindow())
        m_pEditor->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), bRepaint);
}

void CEditorElement::SetZOrder(ElementZOrder order, const CPoint* pAt)
{
    if (!HasWindow())
        return;
    RestackElementWindow(*m_pEditor, order, pAt);
}

void CEditorElement::Invalidate(BOOL bErase)
{
    if (HasWindow())
        m_pEditor->Invalidate(bErase);
}

void CEditorElement::Enable(BOOL bEnable)
{
    if (HasWindow())
        m_pEditor->EnableWindow(bEnable);
}

void CEditorElement::SetFocus()
{
    if (HasWindow())
        m_pEditor->SetFocus();
}

void CEditorElement::SetWindowText(const CString& strText)
{
    if (HasWindow())
        m_pEditor->SetWindowText(strText);
}

void CEditorElement::SetCaption(const CString& strCaption)
{
    m_strCaption = strCaption;
}

// With a window the text comes from the live document, which may be ahead of the record. Without
// one it is converted from the bytes in variable 1401; a missing or empty variable gives an empty
// string.
CString CEditorElement::GetText() const
{
    CString text;
    if (HasWindow())
        m_pEditor->GetText(text);
    else {
        int length = 0;
        const void* bytes = nullptr;
        // Reading a variable does not change the record.
        if (const_cast<CDataChunk&>(m_Record).GetCharArray(1401, &length, &bytes) && bytes && length > 0)
            text = TerBufferToText(bytes, static_cast<DWORD>(length));
    }
    return text;
}

void CEditorElement::MarkIndexBookmarks(const CString& strWord, COLORREF crText, COLORREF crBackground)
{
    m_pEditor->MarkIndexBookmarks(strWord, crText, crBackground);
}

int CEditorElement::SpellCheck()
{
    return m_pEditor->SpellCheck();
}

BOOL CEditorElement::ImportFile(const CString& strPath, BOOL bRtf)
{
    // Without a name the author chooses the file (Text > Import).
    if (strPath.IsEmpty())
        return m_pEditor->ImportFile(strPath);
    return bRtf ? m_pEditor->ImportRtfFile(strPath, -1, -1, TRUE) : m_pEditor->ImportTextFile(strPath, TRUE);
}

int CEditorElement::ExecuteCommand(int nCode)
{
    return m_pEditor->ExecuteCommand(nCode);
}

void CEditorElement::UpdateCommandState(int nCode, TextCommandState& state)
{
    state.bEnabled = m_pEditor->IsTextCommandEnabled(nCode);
    // Three states come out: -1 for a command that carries no check mark, 0 for unchecked and 1
    // for checked.
    state.nCheck = m_pEditor->HasCheckState(nCode) ? (m_pEditor->IsTextCommandChecked(nCode) ? 1 : 0) : -1;
}

void CEditorElement::InsertHypertext()
{
    m_pEditor->InsertHypertext();
}

BOOL CEditorElement::HasTextFocus() const
{
    if (!HasWindow())
        return FALSE;
    // The walk goes up through the parents because the focus may sit in a child window of the
    // editor, which counts as the editor having it.
    for (CWnd* pFocus = CWnd::GetFocus(); pFocus; pFocus = pFocus->GetParent())
        if (pFocus == m_pEditor.get())
            return TRUE;
    return FALSE;
}

PageElementKind CEditorElement::MakeKind()
{
    PageElementKind kind;
    kind.strRecordName = "TERTEXT";
    kind.table = PageSlotTable::Editors;
    // If the window can't be made, the element is destroyed on return and the caller gets null. A
    // page without a view is no failure: Create answers TRUE there and the element is kept.
    kind.create = [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
        auto element = std::make_unique<CEditorElement>(context);
        if (!element->Create(context))
            return nullptr;
        return element;
    };
    return kind;
}

CWnd* CEditorElement::GetElementWindow() const
{
    return HasWindow() ? m_pEditor.get() : nullptr;
}

BOOL CEditorElement::WriteHtml(CFile& body, CFile& /*script*/, const CString& strName,
                               const CHtmlExportLinks& /*links*/)
{
    if (!HasWindow())
        return FALSE;
    const CString strText = GetTerHtml(m_pEditor->GetSafeHwnd());
    // Both FALSE exits come before the first write, so the page can put its plain text in the body
    // instead.
    if (strText.IsEmpty())
        return FALSE;
    const CRect rc = GetRect();
    CString strDiv = FormatHtmlDiv(0, rc.left, rc.top, rc.Width(), rc.Height(), 1, strName.GetString(), FALSE,
                                   "overflow:hidden");
    // The line breaks after the opening tag are cut so that the text follows it directly; the
    // closing tag is added by hand below.
    strDiv.TrimRight("\r\n");
    strDiv += strText + "</DIV>\r\n\r\n";
    body.Write(strDiv.GetString(), static_cast<UINT>(strDiv.GetLength()));
    return TRUE;
}
