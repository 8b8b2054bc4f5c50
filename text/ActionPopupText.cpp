#include "text/ActionPopupText.h"

#include "foundation/GlobalHelpers.h"
#include "text/MemoryBuffer.h"
#include "text/Ter.h"

CActionPopupText::CActionPopupText() = default;

CActionPopupText::~CActionPopupText()
{
    Stop();
}

BOOL CActionPopupText::Open(CWnd* pView, const CMemoryBuffer& text)
{
    if (!pView)
        return FALSE;
    m_pTer = std::make_unique<CTer>();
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
    return TRUE;
}

void CActionPopupText::Stop()
{
    if (m_pTer) {
        if (m_pTer->GetSafeHwnd())
            m_pTer->DestroyWindow();
        m_pTer.reset();
    }
}
