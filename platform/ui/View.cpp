/*
 * Ties a child window to a document and to its frame: creation adds the view to the document named
 * in the create context, and the destructor takes it out again. Painting goes to OnDraw, an update
 * repaints the whole view, and a mouse click makes the view the frame's active one. Commands that
 * the window does not take go on to the document.
 */
#include "platform/ui/View.h"

#include "platform/ui/CreateContext.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WindowRecord.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::CView()
{
    MapMessage(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage);
}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

CFrameWnd* CView::GetParentFrame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            return f;
    return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CWnd::PreCreateWindow(cs);
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd))
        rec->background = RGB(255, 255, 255);
    if (lpcs && lpcs->lpCreateParams) {
        // The pointer is cast unchecked: whoever creates a view passes either null or a
        // CCreateContext here.
        auto* ctx = static_cast<CCreateContext*>(lpcs->lpCreateParams);
        if (ctx->m_pCurrentDoc)
            ctx->m_pCurrentDoc->AddView(this);
    }
    return CWnd::OnCreate(lpcs);
}

void CView::OnDestroy()
{
    // The frame must let go of its active view now, because PostNcDestroy deletes the object soon
    // after.
    if (CFrameWnd* f = GetParentFrame())
        if (f->GetActiveView() == this)
            f->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // The view owns itself: it must come from new, and must not be used once its window is gone.
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    if (CFrameWnd* f = GetParentFrame())
        f->SetActiveView(this);
    return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
