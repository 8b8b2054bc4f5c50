// CWnd: painting, device contexts and invalidation.
#include "platform/ui/Wnd.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WndInternal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <set>

using platform::WindowRecord;
using namespace platform::wnd;

namespace {

// Tracks which parts of a window need painting, runs the paint cycle over them, and hands out the
// device contexts used to draw. Invalid areas gather in the record's updateRegion with a single
// eraseNeeded flag; BeginPaintOn takes and clears both, and EndPaintOn closes the cycle. A window
// wrapping a Qt control (rec->inner) leaves its invalidation and repainting to that widget
// instead. Locking or switching redraw off holds back the screen update, while the region still
// grows. DCs made by GetDC and BeginPaint are owned by the set below until ReleaseDC removes and
// deletes them.
std::set<CDC*>& OutstandingDCs()
{
    static std::set<CDC*> dcs;
    return dcs;
}

} // namespace

// ---- Painting ---------------------------------------------------------

void CWnd::Invalidate(BOOL bErase)
{
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    QRect r = lpRect ? QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top)
                     : rec->rect();
    // Clips to the window: in a 100 by 50 window, a rectangle (90, 40, 120, 60) is cut to x 90 to
    // 100 and y 40 to 50.
    r = r.intersected(rec->rect());
    // The inner widget has its own coordinates, so its position is subtracted: with the widget at
    // (2, 2), an area starting at (10, 10) becomes (8, 8). updateRegion is not used on this path.
    if (rec->inner) {
        rec->inner->update(r.translated(-rec->inner->pos()));
        return;
    }
    if (r.isEmpty())
        return;
    // Areas add up over calls, and the erase flag is only raised here, so a later call with bErase
    // FALSE does not cancel an erase already asked for.
    rec->updateRegion += r;
    if (bErase)
        rec->eraseNeeded = true;
    // While locked or with redraw off, the area stays recorded but no paint is scheduled for it.
    if (rec->lockCount == 0 && !rec->redrawOff)
        rec->update(r);
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    if (!lpRect) {
        rec->updateRegion = QRegion();
        rec->eraseNeeded = false;
        return;
    }
    rec->updateRegion -= QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
    // One erase flag serves the whole region, so it must stay set while any part is still invalid.
    if (rec->updateRegion.isEmpty())
        rec->eraseNeeded = false;
}

void CWnd::UpdateWindow()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    if (rec->inner) {
        // repaint() paints at once, so it is skipped while a paint is already running, where it
        // would recurse.
        if (rec->isVisible() && !WindowRecord::g_paintDepth)
            rec->inner->repaint();
        return;
    }
    if (!rec->updateRegion.isEmpty() && rec->lockCount == 0 && !rec->redrawOff)
        rec->PaintPending();
    // Painting can run handlers that destroy the window, so the handle must still lead to the same
    // record before rec is used again.
    if (WindowRecord::FromHandle(m_hWnd) == rec)
        rec->Flush(true);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        InvalidateRect(lpRectUpdate, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        ValidateRect(lpRectUpdate);
    if ((flags & RDW_ALLCHILDREN) && (flags & (RDW_INVALIDATE | RDW_VALIDATE))) {
        // The list is copied because handlers may change rec->children during the loop. Children
        // get a null rectangle and so are marked whole, whatever part of the parent was named;
        // RDW_UPDATENOW is removed so that it does not make them paint during the marking pass.
        std::vector<WindowRecord*> children = rec->children;
        for (WindowRecord* c : children)
            if (c->alive && c->wnd)
                c->wnd->RedrawWindow(nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow();
        if (flags & RDW_ALLCHILDREN) {
            std::vector<WindowRecord*> children = rec->children;
            for (WindowRecord* c : children)
                if (c->alive && c->wnd)
                    c->wnd->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
    }
    return TRUE;
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    QRect r = rec->updateRegion.boundingRect();
    // QRect::right() is left + width - 1, while a RECT's right edge is exclusive, hence the sums:
    // x 10 with width 30 gives right 40, not 39.
    if (lpRect)
        *lpRect = r.isEmpty() ? CRect() : CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return !r.isEmpty();
}

BOOL CWnd::LockWindowUpdate()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return FALSE;
    // Locks nest: only the first turns Qt updates off, and two locks need two unlocks before the
    // window is drawn again.
    if (rec->lockCount++ == 0)
        rec->setUpdatesEnabled(false);
    return TRUE;
}

void CWnd::UnlockWindowUpdate()
{
    WindowRecord* rec = Rec(this);
    if (!rec || rec->lockCount == 0)
        return;
    if (--rec->lockCount == 0) {
        rec->setUpdatesEnabled(true);
        // Schedules a repaint of the whole window, since invalidations made under the lock
        // scheduled none.
        rec->update();
    }
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    SendMessage(WM_SETREDRAW, bRedraw, 0);
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return;
    if (!rec->inner) {
        platform::Surface& s = rec->GetSurface();
        QRect area = lpRect ? QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top)
                            : rec->rect();
        QRect clip = lpClipRect ? QRect(lpClipRect->left, lpClipRect->top, lpClipRect->right - lpClipRect->left,
                                        lpClipRect->bottom - lpClipRect->top)
                                : rec->rect();
        // Only what the surface holds moves; the rest of the area is
        // painted anew.
        const QRect held = area.intersected(s.Frame());
        // Taken as a separate image because source and target overlap in the same surface. The
        // surface's first pixel lies at Offset() in window coordinates, so the offset is
        // subtracted here and in the painter.
        QImage copy = s.Image().copy(held.translated(-s.Offset()));
        QPainter p(&s.Image());
        p.translate(-s.Offset());
        p.setClipRect(clip.intersected(rec->rect()));
        // Source mode replaces the target pixels, alpha included, instead of blending the copy
        // over the old ones.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(held.topLeft() + QPoint(xAmount, yAmount), copy);
        p.end();
        // What the moved pixels don't cover must be repainted. For a 100 by 100 area held in full
        // and scrolled by yAmount -10, the pixels land on rows -10 to 89, leaving rows 90 to 99.
        QRegion uncovered = QRegion(area) - QRegion(held.translated(xAmount, yAmount));
        rec->updateRegion += uncovered.intersected(clip);
        rec->eraseNeeded = true;
        rec->update();
    }
    // Children move along only when the whole window scrolls, and this also applies when there is
    // an inner widget.
    if (!lpRect) {
        for (WindowRecord* c : rec->children)
            if (c->alive)
                c->move(c->pos() + QPoint(xAmount, yAmount));
    }
}

CDC* CWnd::GetDC()
{
    WindowRecord* rec = Rec(this);
    if (!rec)
        return nullptr;
    if (rec->isDesktop)
        return CDC::FromHandle(platform::CreateScreenDC());
    auto* dc = new CDC;
    if (!platform::AttachDCToSurface(*dc, &rec->GetSurface())) {
        delete dc;
        return nullptr;
    }
    OutstandingDCs().insert(dc);
    return dc;
}

CDC* CWnd::GetWindowDC()
{
    // Shares GetDC's surface and origin, and is released the same way.
    return GetDC();
}

int CWnd::ReleaseDC(CDC* pDC)
{
    auto& dcs = OutstandingDCs();
    // Looks the pointer up before touching it: null or a DC that is not in the set gives 0 and is
    // not deleted.
    auto it = dcs.find(pDC);
    if (it == dcs.end())
        return 0;
    dcs.erase(it);
    delete pDC;
    return 1;
}

namespace platform {

QRegion CoveringChildren(const WindowRecord* rec)
{
    QRegion covered;
    for (const WindowRecord* child : rec->children) {
        if (!child->alive || (child->exStyle & WS_EX_TRANSPARENT) || child->isHidden())
            continue;
        // A scroll bar draws its whole track.
        const bool opaque = child->inner ? qobject_cast<const QScrollBar*>(child->inner) != nullptr
                                         : child->testAttribute(Qt::WA_OpaquePaintEvent);
        if (opaque)
            covered += child->geometry();
    }
    return covered;
}

// Sets dc up as the paint context of wnd (BeginPaint): clips to the update
// region, sends WM_ERASEBKGND when an erase is pending and validates.
bool BeginPaintOn(CWnd* wnd, CDC& dc, PAINTSTRUCT* ps)
{
    WindowRecord* rec = Rec(wnd);
    if (ps)
        *ps = PAINTSTRUCT{};
    if (!rec)
        return false;
    // Only what can be seen is painted: the rest is painted when it comes
    // into sight.
    QRegion region = rec->updateRegion.intersected(rec->PaintedFrame());
    bool erase = rec->eraseNeeded;
    // Cleared before WM_ERASEBKGND is sent, so anything a handler invalidates while painting is
    // kept for the next cycle.
    rec->updateRegion = QRegion();
    rec->eraseNeeded = false;
    // A window that has drawn nothing yet leaves what its children hide
    // for when it comes into view: a frame its bars and panes cover never
    // needs pixels of its own.
    if (rec->surface.Image().isNull()) {
        const QRegion covered = region.intersected(CoveringChildren(rec));
        // Remembers the area left out here, as updateRegion no longer holds it.
        rec->coveredRegion += covered;
        region -= covered;
    }
    // Nothing to paint: a clip outside the surface keeps all drawing out.
    QRegion clip = region.isEmpty() ? QRegion(QRect(-16, -16, 1, 1)) : region;
    static Surface nowhere(QSize(1, 1));
    // With nothing to paint and no image yet, the DC gets the shared 1 by 1 surface, so GetSurface
    // is not called for a window that draws nothing.
    Surface* surface = region.isEmpty() && rec->surface.Image().isNull() ? &nowhere : &rec->GetSurface();
    if (!AttachDCToSurface(dc, surface, QPoint(), clip))
        return false;
    rec->paintRegion = clip;
    BOOL erased = FALSE;
    if (erase && !region.isEmpty())
        erased = static_cast<BOOL>(wnd->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0));
    if (ps) {
        QRect b = region.boundingRect();
        ps->hdc = dc.m_hDC;
        // Tells the painter to erase the background itself: TRUE when an erase was pending and
        // WM_ERASEBKGND returned 0 or was not sent.
        ps->fErase = erase && !erased;
        ps->rcPaint = b.isEmpty() ? CRect() : CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
    }
    return true;
}

void EndPaintOn(CWnd* wnd, const PAINTSTRUCT* ps)
{
    WindowRecord* rec = Rec(wnd);
    if (!rec)
        return;
    rec->paintRegion = QRegion();
    // Inside a paint the painted area goes to the screen with that paint
    // (a program window's own or a Qt control's the class draws): asking
    // for another would paint it again, for ever.
    if (rec->inPaint || rec->paintingInner)
        return;
    // Outside a paint the drawing has only reached the surface, so an update is needed to show it.
    if (ps && !CRect(ps->rcPaint).IsRectEmpty() && rec->lockCount == 0 && !rec->redrawOff)
        rec->update(QRect(ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right - ps->rcPaint.left,
                          ps->rcPaint.bottom - ps->rcPaint.top));
}

} // namespace platform

CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    auto* dc = new CDC;
    // On failure the DC never enters the set, so it is deleted here.
    if (!platform::BeginPaintOn(this, *dc, lpPaint)) {
        delete dc;
        return nullptr;
    }
    OutstandingDCs().insert(dc);
    return dc;
}

void CWnd::EndPaint(LPPAINTSTRUCT lpPaint)
{
    // Must come first, as it reads rcPaint to decide on the screen update. Clearing hdc afterwards
    // keeps a second EndPaint on the same structure from releasing the DC again.
    platform::EndPaintOn(this, lpPaint);
    if (lpPaint && lpPaint->hdc) {
        CDC* dc = CDC::FromHandle(lpPaint->hdc);
        ReleaseDC(dc);
        lpPaint->hdc = nullptr;
    }
}
