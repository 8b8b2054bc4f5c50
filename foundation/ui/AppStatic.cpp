/*
 * Lets a static control take its text from the profile and be edited in place. The text is read
 * when the control is attached, and again around the editor that a right click opens. The same
 * member also decides the text colour.
 */
#include "foundation/ui/AppStatic.h"

#include "foundation/ProfileTexts.h"
#include "foundation/ui/EditToolTipDlg.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

namespace {
const char kStaticTextSection[] = "StaticText";
} // namespace

void CAppStatic::ReadCaption()
{
    m_strCaption = GetProfileText(kStaticTextSection, static_cast<UINT>(GetDlgCtrlID()));
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
}

void CAppStatic::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    ReadCaption();
}

void CAppStatic::OnLButtonDown(UINT nFlags, CPoint point)
{
    CStatic::OnLButtonDown(nFlags, point);
}

void CAppStatic::OnRButtonDown(UINT nFlags, CPoint point)
{
    CStatic::OnRButtonDown(nFlags, point);
    const UINT nId = static_cast<UINT>(GetDlgCtrlID());
    // Read afresh, because another control with the same id shares this entry and may have changed
    // it.
    m_strCaption = GetProfileText(kStaticTextSection, nId);
    CEditToolTipDlg dlg(nullptr);
    dlg.m_nNumber = nId;
    dlg.SetCaption("Edit Static Text");
    dlg.SetSection(kStaticTextSection);
    // The editor shows the stored caption (empty when none) and starts empty.
    dlg.SetCurrentText(m_strCaption);
    if (dlg.DoModal() != IDOK)
        return;
    m_strCaption = GetProfileText(kStaticTextSection, nId);
    // Unlike ReadCaption, this also sets an empty text, so clearing the entry clears the label.
    SetWindowText(m_strCaption);
    // The label has no background of its own, so the parent must repaint to remove the old text.
    if (CWnd* pParent = GetParent())
        pParent->Invalidate(TRUE);
}

HBRUSH CAppStatic::CtlColor(CDC* pDC, UINT)
{
    // Without SS_NOTIFY a static control lets mouse clicks through to its parent, and the right
    // click would never arrive.
    if (!(GetStyle() & SS_NOTIFY))
        ModifyStyle(0, SS_NOTIFY);
    // Icons, bitmaps, frames and rectangles keep their own colours.
    if ((GetStyle() & 0xFF) > 2)
        return nullptr;
    pDC->SetTextColor(m_strCaption.IsEmpty() ? RGB(0, 128, 0) : RGB(0, 0, 128));
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
