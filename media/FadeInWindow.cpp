/*
 * Selects the bitmap into a memory DC as the source of the cross fade, and ends the presenter
 * before the old bitmap goes back.
 */
#include "media/FadeInWindow.h"

#include "media/TransitionEffects.h"
#include "media/TransitionPresenter.h"
#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"

void CFadeInWindow::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* pOld = memory.SelectObject(m_pBitmap.get());
    {
        CTransitionPresenter presenter(this);
        CrossFadeBlt(&dc, &memory, CRect(0, 0, GetBitmapWidth(), GetBitmapHeight()), 2.0);
    }
    memory.SelectObject(pOld);
}
