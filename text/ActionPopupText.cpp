#include "text/ActionPopupText.h"

#include "foundation/GlobalHelpers.h"
#include "platform/ui/WindowApi.h"
#include "text/MemoryBuffer.h"
#include "text/Ter.h"

#include <algorithm>
#include <vector>

namespace {

// Sent by the popup to itself: a click is carried out after the mouse
// message has been handled, not inside it.
constexpr UINT WM_POPUP_DISMISS = WM_USER + 0x2C1;

// The popups open now, the latest last.
std::vector<CActionPopupText*>& OpenPopups()
{
    static std::vector<CActionPopupText*> open;
    return open;
}

// The popup's rich-text window: a click anywhere in it closes it.
class CPopupTextWindow : public CTer {
public:
    explicit CPopupTextWindow(std::function<void()> onClick) : m_onClick(std::move(onClick)) {}

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_RBUTTONDOWN) {
            PostDismiss();
            return TRUE;
        }
        return CTer::PreTranslateMessage(pMsg);
    }
    // The close, carried out after the message being handled. It names
    // this window: a window made later in the place of a closed one (with
    // its handle) does not take it.
    void PostDismiss() { PostMessage(WM_POPUP_DISMISS, m_nSerial); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_POPUP_DISMISS) {
            if (wParam != m_nSerial)
                return 0;
            // Closing deletes this window: nothing of it is used afterwards.
            std::function<void()> onClick = m_onClick;
            if (onClick)
                onClick();
            return 0;
        }
        return CTer::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void()> m_onClick;
    const WPARAM m_nSerial = NextSerial();
    static WPARAM NextSerial()
    {
        static WPARAM s_nLast = 0;
        return ++s_nLast;
    }
};

} // namespace

CActionPopupText::CActionPopupText() = default;

CActionPopupText::~CActionPopupText()
{
    Stop();
}

BOOL CActionPopupText::Open(CWnd* pView, const CMemoryBuffer& text, std::function<void()> onDismiss)
{
    if (!pView)
        return FALSE;
    // The popup open before gives way to this one.
    DismissOpen();
    m_onDismiss = std::move(onDismiss);
    m_pTer = std::make_unique<CPopupTextWindow>([this] { Dismiss(); });
    SetTerOptions2(nullptr, FALSE, TEROPT2_TRANSPARENT);
    const RECT rc{POPUP_TEXT_LEFT, POPUP_TEXT_TOP, POPUP_TEXT_LEFT + POPUP_TEXT_WIDTH,
                  POPUP_TEXT_TOP + POPUP_TEXT_HEIGHT};
    if (!m_pTer->Create(WS_CHILD | WS_CLIPSIBLINGS | 0x2601, rc, pView, static_cast<UINT>(NextElementControlId()))) {
        m_pTer.reset();
        return FALSE;
    }
    SetTerViewMode(m_pTer->GetSafeHwnd(), 0);
    SetTerBorderStyle(m_pTer->GetSafeHwnd(), 1);
    m_pTer->SetTextBuffer(&text);
    m_pTer->SetReadOnly(TRUE);
    m_pTer->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    OpenPopups().push_back(this);
    return TRUE;
}

void CActionPopupText::Stop()
{
    auto& open = OpenPopups();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (m_pTer) {
        if (m_pTer->GetSafeHwnd())
            m_pTer->DestroyWindow();
        m_pTer.reset();
    }
}

void CActionPopupText::Dismiss()
{
    // The action stops and deletes this object; a popup without an action
    // closes itself.
    std::function<void()> onDismiss = m_onDismiss;
    if (onDismiss)
        onDismiss();
    else
        Stop();
}

void CActionPopupText::DismissAfterClickOn(HWND hWnd)
{
    // The close is posted to each popup's own window: a popup that the
    // click closed or replaced meanwhile takes the close with it.
    for (CActionPopupText* popup : OpenPopups()) {
        auto* pWindow = static_cast<CPopupTextWindow*>(popup->m_pTer.get());
        const HWND hPopup = pWindow ? pWindow->GetSafeHwnd() : nullptr;
        if (hPopup && hWnd != hPopup && !::IsChild(hPopup, hWnd))
            pWindow->PostDismiss();
    }
}

BOOL CActionPopupText::DismissOpen()
{
    BOOL bAny = FALSE;
    while (!OpenPopups().empty()) {
        CActionPopupText* popup = OpenPopups().back();
        popup->Dismiss();
        // A popup whose action did not let it go leaves the list all the same.
        auto& open = OpenPopups();
        open.erase(std::remove(open.begin(), open.end(), popup), open.end());
        bAny = TRUE;
    }
    return bAny;
}
