#include "media/TransitionPresenter.h"

#include "media/MonotonicStopwatch.h"
#include "platform/ui/Wnd.h"
#include "platform/web/WebBrowser.h"

namespace {
// A little faster than 60 frames per second.
constexpr ULONGLONG kFrameNanoseconds = 15000000ull;
} // namespace

CTransitionPresenter::CTransitionPresenter(CWnd* pWnd) : m_pWnd(pWnd)
{
    m_previous = CTransitionPacing::SetPresenter([this] {
        const ULONGLONG now = CMonotonicStopwatch::Now();
        if (!m_pWnd || now - m_qwLast < kFrameNanoseconds)
            return;
        m_qwLast = now;
        // A web page on its way keeps coming while the effect runs.
        CWebBrowser::LetEngineWork();
        m_pWnd->UpdateWindow();
    });
}

CTransitionPresenter::~CTransitionPresenter()
{
    CTransitionPacing::SetPresenter(std::move(m_previous));
    if (m_pWnd && m_pWnd->GetSafeHwnd())
        m_pWnd->UpdateWindow();
}
