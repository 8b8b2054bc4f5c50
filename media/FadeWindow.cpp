/*
 * Loads a bitmap resource and copies it to the window unscaled through a memory DC whenever the
 * window is painted.
 */
#include "media/FadeWindow.h"

#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowApi.h"

CFadeWindow::CFadeWindow(UINT nBitmapId)
{
    LoadBitmap(nBitmapId);
}

CFadeWindow::~CFadeWindow()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

void CFadeWindow::LoadBitmap(UINT nBitmapId)
{
    // The former bitmap is dropped even if loading then fails. The new object is left without a
    // handle in that case, and the size methods test for this and return 0.
    m_pBitmap = std::make_unique<CBitmap>();
    if (!m_pBitmap->LoadBitmap(nBitmapId))
        AfxMessageBox("CFadeWindow::LoadBitmap Failed.", MB_OK);
}

int CFadeWindow::GetBitmapWidth() const
{
    BITMAP bm{};
    return m_pBitmap && m_pBitmap->GetSafeHandle() && m_pBitmap->GetBitmap(&bm) ? bm.bmWidth : 0;
}

int CFadeWindow::GetBitmapHeight() const
{
    BITMAP bm{};
    return m_pBitmap && m_pBitmap->GetSafeHandle() && m_pBitmap->GetBitmap(&bm) ? bm.bmHeight : 0;
}

void CFadeWindow::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* pOld = memory.SelectObject(m_pBitmap.get());
    if (!dc.BitBlt(0, 0, GetBitmapWidth(), GetBitmapHeight(), &memory, 0, 0, SRCCOPY))
        MessageBeep(0xFFFFFFFF);
    memory.SelectObject(pOld);
}
