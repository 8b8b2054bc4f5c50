/*
 * Changes an edit control mainly through its messages: WindowProc turns Enter into a posted
 * command and switches the raised frame with the focus. The control owns its font and background
 * brush. CtlColor supplies the colours once SetTextColor has turned them on, and makes the brush
 * when it is first needed.
 */
#include "foundation/ui/AppEdit.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Messages.h"

CAppEdit::CAppEdit() : m_crBackground(::GetSysColor(COLOR_WINDOW))
{
}

CAppEdit::~CAppEdit() = default;

void CAppEdit::PreSubclassWindow()
{
    CEdit::PreSubclassWindow();
    LOGFONT lf{};
    // GetObject returns the number of bytes it copied, so only a completely filled LOGFONT is
    // used.
    if (::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf) == sizeof lf) {
        m_font.DeleteObject();
        if (m_font.CreateFontIndirect(&lf))
            SetFont(&m_font, FALSE);
    }
}

// Call this once the window exists: before that the font is only created, and PreSubclassWindow
// replaces it with the default one.
void CAppEdit::SetLogFont(const CFontDescription& font)
{
    m_font.DeleteObject();
    if (m_font.CreateFontIndirect(font) && GetSafeHwnd())
        SetFont(&m_font, TRUE);
}

void CAppEdit::SetDefaultFont()
{
    m_font.DeleteObject();
    LOGFONT lf{};
    if (::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf) == sizeof lf && m_font.CreateFontIndirect(&lf) &&
        GetSafeHwnd())
        SetFont(&m_font, TRUE);
    m_nCustomColors = 0;
}

void CAppEdit::GetLogFont(CFontDescription& font)
{
    if (CFont* pFont = GetSafeHwnd() ? GetFont() : nullptr)
        pFont->GetLogFont(&font.GetLogFont());
}

// Only nUse 1 turns on the custom colours, background included. Nothing is repainted here, so the
// change shows at the next paint.
void CAppEdit::SetTextColor(COLORREF color, int nUse)
{
    m_crText = color;
    m_nCustomColors = nUse;
}

void CAppEdit::SetBackgroundColor(COLORREF color)
{
    // CtlColor reuses an existing brush, so the old one must go or it would keep filling with the
    // former colour.
    m_brBackground.DeleteObject();
    m_crBackground = color;
}

LRESULT CAppEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
        if (wParam == 13) {
            // Enter never reaches the edit itself.
            CWnd* pParent = GetParent();
            // Posted, not sent, so this handler has returned before the parent acts, which may
            // destroy the edit. The WORD cast keeps the notification code in the high word 0.
            if (pParent && m_nEnterCommand != 0)
                pParent->PostMessage(WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(m_nEnterCommand)), 0);
            return 0;
        }
        break;
    case WM_SETFOCUS: {
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        // A changed frame style shows only after SWP_FRAMECHANGED makes the window recalculate its
        // frame.
        ModifyStyleEx(0, WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME, SWP_FRAMECHANGED);
        return r;
    }
    case WM_KILLFOCUS: {
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        ModifyStyleEx(WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME, 0, SWP_FRAMECHANGED);
        return r;
    }
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

HBRUSH CAppEdit::CtlColor(CDC* pDC, UINT nCtlColor)
{
    if (m_nCustomColors != 1)
        return nullptr;
    if (nCtlColor != CTLCOLOR_EDIT && nCtlColor != CTLCOLOR_MSGBOX)
        return nullptr;
    if (nCtlColor == CTLCOLOR_EDIT) {
        pDC->SetTextColor(m_crText);
        pDC->SetBkColor(m_crBackground);
    }
    if (m_brBackground.GetSafeHandle() == nullptr)
        m_brBackground.CreateSolidBrush(m_crBackground);
    return static_cast<HBRUSH>(m_brBackground.GetSafeHandle());
}
