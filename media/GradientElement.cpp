/*
 * Places a gradient window on a page as an element and passes the element's calls on to it. The
 * window is created only if the host has a live view window, so showing, moving and repainting
 * check HasWindow first, while the palette is made either way. DrawBackground brings the finished
 * gradient in through a transition and keeps the page's play count up to date.
 */
#include "media/GradientElement.h"

#include "foundation/ui/WindowHelpers.h"
#include "media/PageTransitionSettings.h"
#include "media/TransitionPresenter.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Messages.h"
#include "store/model/PageHost.h"

#include <algorithm>

CGradientElement::CGradientElement(const PageElementContext& context) : CPageElement("GRADIENT")
{
    // The window gets its record before it is created. It is created without WS_VISIBLE, so it
    // stays hidden until Show.
    m_Window.SetRecord(&m_Record);
    CWnd* pView = context.pHost ? context.pHost->GetViewWindow() : nullptr;
    if (pView && pView->GetSafeHwnd())
        m_Window.Create(nullptr, "Gradient Palette Window", WS_CHILD | WS_CLIPSIBLINGS, context.rcCreate, pView,
                        static_cast<UINT>(context.nChildId));
    m_Window.CreateGradientPalette(0);
}

CGradientElement::~CGradientElement() = default;

PageElementKind CGradientElement::Kind()
{
    PageElementKind kind;
    kind.strRecordName = "GRADIENT";
    kind.table = PageSlotTable::Gradient;
    kind.create = [](const PageElementContext& context) -> std::unique_ptr<CPageElement> {
        return std::make_unique<CGradientElement>(context);
    };
    return kind;
}

BOOL CGradientElement::UpdateDataChunk(int nDirection, int nFlag)
{
    m_Window.UpdateDataChunk(nDirection);
    return TRUE;
}

BOOL CGradientElement::HasWindow() const
{
    return m_Window.GetSafeHwnd() != nullptr;
}

void CGradientElement::Show(int nShowCommand)
{
    if (HasWindow())
        m_Window.ShowWindow(nShowCommand);
}

BOOL CGradientElement::IsVisible() const
{
    return HasWindow() && m_Window.IsWindowVisible();
}

CRect CGradientElement::GetRect() const
{
    return WindowRectInParent(m_Window);
}

void CGradientElement::Move(const CRect& rc, BOOL bRepaint)
{
    if (HasWindow())
        m_Window.MoveWindow(&rc, bRepaint);
}

void CGradientElement::SetZOrder(ElementZOrder order, const CPoint* pAt)
{
    if (!HasWindow())
        return;
    const CWnd* pAfter = order == ElementZOrder::Bottom ? &CWnd::wndBottom : &CWnd::wndTop;
    // Without a point SWP_NOMOVE makes the zero coordinates below count for nothing, and
    // SWP_NOSIZE does the same for the zero size.
    const UINT nFlags = SWP_NOSIZE | SWP_NOACTIVATE | (pAt ? 0 : SWP_NOMOVE);
    m_Window.SetWindowPos(pAfter, pAt ? pAt->x : 0, pAt ? pAt->y : 0, 0, 0, nFlags);
}

void CGradientElement::Invalidate(BOOL bErase)
{
    if (HasWindow())
        m_Window.Invalidate(bErase);
}

void CGradientElement::SetPaletteBackground(BOOL bBackground)
{
    CPageElement::SetPaletteBackground(bBackground);
    m_Window.m_nPaletteMode = bBackground;
}

void CGradientElement::SelectPalette(CPageHost& host)
{
    // The palette is made even without a view. Only realizing it needs the view's DC.
    m_Window.CreateGradientPalette(1);
    CWnd* pView = host.GetViewWindow();
    if (pView && pView->GetSafeHwnd()) {
        CClientDC dc(pView);
        m_Window.RealizePalette(&dc, 2);
    }
}

void CGradientElement::QueryNewPalette()
{
    if (HasWindow())
        m_Window.SendMessage(WM_QUERYNEWPALETTE, 0, 0);
}

void CGradientElement::PaletteChanged()
{
    if (HasWindow())
        m_Window.SendMessage(WM_PALETTECHANGED, 0, 0);
}

int CGradientElement::Edit()
{
    return m_Window.Edit();
}

void CGradientElement::DrawBackground(CPageHost& host, CPageTransition* pTransition)
{
    // The page's settings, when there are any, replace the window's own transition before it runs.
    if (CTransitionSettings* pPage = CPageTransitionSettings::SettingsOf(pTransition))
        m_Window.m_Transition = *pPage;
    if (!HasWindow()) {
        // An element without a window still counts down, so the page's transition gets one count
        // from this call on either path.
        if (pTransition)
            pTransition->CountDown();
        return;
    }
    // The gradient is drawn complete off the screen, then brought onto the
    // window through the page's transition.
    m_Window.ValidateRect(nullptr); // the effect draws the whole window
    CRect rc;
    m_Window.GetClientRect(&rc);
    CClientDC dc(&m_Window);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap picture;
    // An empty client area still gets a bitmap of at least 1 x 1 to draw into.
    picture.CreateCompatibleBitmap(&dc, std::max(rc.Width(), 1), std::max(rc.Height(), 1));
    CBitmap* pOld = memory.SelectObject(&picture);
    m_Window.Draw(&memory);
    {
        CTransitionPresenter presenter(&m_Window);
        m_Window.m_Transition.Run(&dc, &memory, rc, FALSE);
    }
    // Puts the old bitmap back before picture is destroyed, as a selected bitmap cannot be
    // deleted.
    memory.SelectObject(pOld);
    if (pTransition)
        pTransition->CountDown();
    // Runs after CountDown, so that the settings receive the lowered count.
    if (CTransitionSettings* pPage = CPageTransitionSettings::SettingsOf(pTransition))
        pPage->SetPlayCount(static_cast<int>(pTransition->GetPlayCount()));
}

CWnd* CGradientElement::GetElementWindow() const
{
    // The cast lets a const method hand out a window that can be changed. Callers get null when
    // there is none.
    return HasWindow() ? const_cast<CGradientWindow*>(&m_Window) : nullptr;
}
