#include "media/PageTransitionSettings.h"

#include "media/TransitionPresenter.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Wnd.h"

#include <optional>

CTransitionSettings* CPageTransitionSettings::SettingsOf(CPageTransition* pTransition)
{
    auto* pSettings = dynamic_cast<CPageTransitionSettings*>(pTransition);
    return pSettings ? &pSettings->m_Settings : nullptr;
}

void CPageTransitionSettings::RunOnWindow(CWnd* pWnd, CPageTransition& transition, COLORREF crFill, BOOL bForce)
{
    if (!pWnd || !pWnd->GetSafeHwnd()) {
        transition.CountDown();
        return;
    }
    // The effect draws the whole client area: a paint still pending must not
    // cover it (or show the new picture before the effect).
    pWnd->ValidateRect(nullptr);
    CRect rc;
    pWnd->GetClientRect(&rc);
    CClientDC dc(pWnd);
    CTransitionSettings* pSettings = SettingsOf(&transition);
    if (!pSettings || rc.IsRectEmpty()) {
        dc.FillSolidRect(&rc, crFill);
        transition.CountDown();
        return;
    }
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
    CBitmap* pOld = memory.SelectObject(&picture);
    memory.FillSolidRect(0, 0, rc.Width(), rc.Height(), crFill);
    pSettings->SetPlayCount(static_cast<int>(transition.GetPlayCount()));
    {
        // An effect shows each step on the screen as it is drawn. A plain
        // copy is drawn as any drawing is: it reaches the screen with the
        // rest of the page (its texts come after it), in one picture.
        std::optional<CTransitionPresenter> presenter;
        if (!pSettings->IsPlainCopy(bForce))
            presenter.emplace(pWnd);
        pSettings->Run(&dc, &memory, rc, bForce);
    }
    transition.CountDown();
    memory.SelectObject(pOld);
}
