/*
 * Shows a picture in a popup window until a timer fires or the user presses a key or mouse button.
 * ShowSplash creates the single instance, and FilterAppMessage and OnTimer both end it through
 * HideSplash. Destroying the window deletes the object, whose destructor clears the shared
 * pointer, so a later ShowSplash can create a new one. EnableSplash(TRUE) must come before
 * ShowSplash, which otherwise does nothing.
 */
#include "foundation/ui/StartupSplash.h"

#include "platform/core/Position.h" // WinApp.h uses POSITION without including it
#include "platform/gdi/DC.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/WinApp.h"

namespace {

// Non-client right and middle presses; the window layer does not name them.
constexpr UINT kNcRButtonDown = 0x00A4;
constexpr UINT kNcMButtonDown = 0x00A7;

BOOL g_bSplashEnabled = FALSE;
CStartupSplash* g_pCurrentSplash = nullptr;

} // namespace

CStartupSplash::~CStartupSplash()
{
    // Another instance's destruction must not clear the pointer to the current one.
    if (g_pCurrentSplash == this)
        g_pCurrentSplash = nullptr;
}

void CStartupSplash::EnableSplash(BOOL bEnable)
{
    g_bSplashEnabled = bEnable;
}

BOOL CStartupSplash::IsSplashEnabled()
{
    return g_bSplashEnabled;
}

CStartupSplash* CStartupSplash::GetCurrentSplash()
{
    return g_pCurrentSplash;
}

void CStartupSplash::ShowSplash(CWnd* pParentWnd)
{
    if (!g_bSplashEnabled || g_pCurrentSplash != nullptr)
        return;
    g_pCurrentSplash = new CStartupSplash;
    if (!g_pCurrentSplash->CreateSplash(pParentWnd)) {
        // No picture or no window: simply no splash.
        delete g_pCurrentSplash;
        g_pCurrentSplash = nullptr;
        return;
    }
    // Paints at once instead of waiting for the message loop to deliver WM_PAINT.
    g_pCurrentSplash->UpdateWindow();
}

// Meant to see messages before they are dispatched: TRUE reports that the press was used up by
// closing the splash. Other messages give FALSE and leave it open.
BOOL CStartupSplash::FilterAppMessage(const MSG* pMsg)
{
    if (g_pCurrentSplash == nullptr || pMsg == nullptr)
        return FALSE;
    switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case kNcRButtonDown:
    case kNcMButtonDown:
        g_pCurrentSplash->HideSplash();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CStartupSplash::CreateSplash(CWnd* pParentWnd)
{
    // The picture is loaded first because its size becomes the window's size.
    if (!m_bitmap.LoadBitmap(BITMAP_ID))
        return FALSE;
    BITMAP bm{};
    m_bitmap.GetBitmap(&bm);
    m_rectPicture.SetRect(0, 0, bm.bmWidth, bm.bmHeight);

    // A plain popup with no frame, exactly the picture's size.
    if (!CreateEx(0, nullptr, nullptr, WS_POPUP, 0, 0, bm.bmWidth, bm.bmHeight,
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CStartupSplash::HideSplash()
{
    // PostNcDestroy deletes this object; the destructor clears the pointer.
    DestroyWindow();
    // The object no longer exists here, so only globals and locals may be used. The main window
    // repaints the area the splash covered.
    if (CWnd* pMain = AfxGetMainWnd(); pMain != nullptr && pMain->GetSafeHwnd() != nullptr)
        pMain->UpdateWindow();
}

int CStartupSplash::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetTimer(TIMER_ID, TIMER_ELAPSE, nullptr);
    return 0;
}

void CStartupSplash::OnPaint()
{
    CPaintDC dc(this);
    CDC dcMem;
    if (!dcMem.CreateCompatibleDC(&dc))
        return;
    CBitmap* pOld = dcMem.SelectObject(&m_bitmap);
    dc.BitBlt(0, 0, m_rectPicture.Width(), m_rectPicture.Height(), &dcMem, 0, 0, SRCCOPY);
    dcMem.SelectObject(pOld);
}

void CStartupSplash::OnTimer(UINT_PTR)
{
    // Deletes this object, so nothing may follow that touches a member.
    HideSplash();
}

void CStartupSplash::PostNcDestroy()
{
    // Requires an instance made with new, as ShowSplash does.
    delete this;
}
