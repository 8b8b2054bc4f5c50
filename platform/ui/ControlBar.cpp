/*
 * Gives a bar its default behaviour: its present window size serves as its layout size, and it
 * frees itself after its window goes only if m_bAutoDelete is set.
 */
#include "platform/ui/ControlBar.h"

#include "platform/ui/FrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    if (CFrameWnd* frame = GetDockingFrame())
        frame->RemoveControlBar(this);
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    CRect rc;
    GetWindowRect(&rc);
    return rc.Size();
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    // Null without a parent or when the parent is no frame.
    return dynamic_cast<CFrameWnd*>(GetParent());
}

void CControlBar::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}
