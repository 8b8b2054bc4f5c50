// The window device contexts: CPaintDC, CClientDC and CWindowDC.
#include "platform/ui/ClientDC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowRecord.h"

namespace {
// A null window, a handle with no live record and the desktop all get a screen context; any other
// window's drawing goes to its surface, which GetSurface first makes or fits to the current size.
void AttachClient(CDC& dc, CWnd* pWnd)
{
    platform::WindowRecord* rec = pWnd ? platform::WindowRecord::FromHandle(pWnd->GetSafeHwnd()) : nullptr;
    if (rec && !rec->isDesktop)
        platform::AttachDCToSurface(dc, &rec->GetSurface());
    else
        dc.Attach(platform::CreateScreenDC());
}
} // namespace

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    m_hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    platform::BeginPaintOn(pWnd, *this, &m_ps);
}

CPaintDC::~CPaintDC()
{
    // The handle kept at construction must still map to the same object, so a window destroyed
    // while painting is not touched through m_pWnd.
    if (CWnd::FromHandle(m_hWnd) == m_pWnd && m_pWnd)
        platform::EndPaintOn(m_pWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* pWnd)
{
    m_hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    AttachClient(*this, pWnd);
}

CWindowDC::CWindowDC(CWnd* pWnd)
{
    m_hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    AttachClient(*this, pWnd);
}
