#include "foundation/ui/ConfirmMessageBox.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/profile/Profile.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/ConfirmMessageBox.h"

#include <algorithm>

namespace {
constexpr int BUTTON_WIDTH = 40;
constexpr int BUTTON_HEIGHT = 25;
// The check box's mark and the room between it and its text.
constexpr int CHECK_MARK = 24;
// Room between the texts and the edges of the box.
constexpr int MARGIN = 11;
// The height of the box beside its text: the title bar and frame, the
// room above the text, the buttons, the check box and the margins.
constexpr int kBoxRoom = 160;

struct ButtonSet {
    int nCount;
    const char* pszLabels[3];
    int nIds[3];
    int nLeftOffsets[3];
};

const ButtonSet* ButtonsFor(UINT nType)
{
    static const ButtonSet ok{1, {"OK"}, {IDOK}, {-20}};
    static const ButtonSet okCancel{2, {"OK", "Cancel"}, {IDOK, IDCANCEL}, {-44, 4}};
    static const ButtonSet yesNoCancel{3, {"Yes", "No", "Cancel"}, {IDYES, IDNO, IDCANCEL}, {-68, -20, 28}};
    static const ButtonSet yesNo{2, {"Yes", "No"}, {IDYES, IDNO}, {-44, 4}};
    switch (nType & MB_TYPEMASK) {
    case MB_OK:
        return &ok;
    case MB_OKCANCEL:
        return &okCancel;
    case MB_YESNOCANCEL:
        return &yesNoCancel;
    case MB_YESNO:
        return &yesNo;
    default:
        return nullptr;
    }
}

CRect ChildRect(CWnd* pParent, CWnd* pChild)
{
    CRect rc;
    pChild->GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
    return rc;
}
} // namespace

CConfirmMessageBox::CConfirmMessageBox(CWnd* pParent, LPCTSTR lpszName)
    : CDialog(IDD_CONFIRM_MESSAGE_BOX, pParent), m_strName(lpszName ? lpszName : "")
{
}

int CConfirmMessageBox::ReadConfirmation()
{
    m_nStoredValue = static_cast<int>(platform::GetProfileInt(CONFIRMATIONS_SECTION, m_strName, 0));
    return m_nStoredValue;
}

void CConfirmMessageBox::WriteConfirmation(int nValue)
{
    if (m_strName.IsEmpty())
        return;
    platform::WriteProfileInt(CONFIRMATIONS_SECTION, m_strName, nValue);
}

void CConfirmMessageBox::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFIRM_DONTSHOW, m_checkDontShow);
    DDX_Control(pDX, IDC_CONFIRM_TEXT, m_staticText);
    DDX_Control(pDX, IDC_CONFIRM_ICON, m_staticIcon);
}

CSize CConfirmMessageBox::MeasureText(CDC* pDC, const CString& strText)
{
    CSize total(0, 0);
    int nStart = 0;
    for (;;) {
        int nEnd = strText.Find('\n', nStart);
        CString strLine = nEnd < 0 ? strText.Mid(nStart) : strText.Mid(nStart, nEnd - nStart);
        CSize line = pDC->GetTextExtent(strLine.IsEmpty() ? CString(" ") : strLine);
        if (strLine.IsEmpty())
            line.cx = 0;
        total.cy += line.cy;
        if (nStart == 0)
            total.cx = line.cx;
        else
            total.cx = line.cx > total.cx + 14 ? line.cx : total.cx + 14;
        if (nEnd < 0)
            break;
        nStart = nEnd + 1;
    }
    return total;
}

BOOL CConfirmMessageBox::OnInitDialog()
{
    CDialog::OnInitDialog();

    if (m_strName.IsEmpty()) {
        m_checkDontShow.ShowWindow(SW_HIDE);
    } else if (ReadConfirmation() != 0) {
        // Silenced: answer at once with the box's positive button.
        UINT nButtons = m_nType & MB_TYPEMASK;
        if (nButtons == MB_YESNO || nButtons == MB_YESNOCANCEL)
            EndDialog(IDYES);
        else
            OnOK();
        return FALSE;
    }

    SetWindowText(m_strCaption);

    switch (m_nType & MB_ICONMASK) {
    case MB_ICONHAND:
        m_lpszIcon = IDI_HAND;
        break;
    case MB_ICONQUESTION:
        m_lpszIcon = IDI_QUESTION;
        break;
    case MB_ICONEXCLAMATION:
        m_lpszIcon = IDI_EXCLAMATION;
        break;
    case MB_ICONASTERISK:
        m_lpszIcon = IDI_ASTERISK;
        break;
    default:
        m_lpszIcon = nullptr;
        break;
    }
    if (m_lpszIcon)
        m_staticIcon.SetIcon(::LoadIcon(nullptr, m_lpszIcon));

    // Text: sized to its lines in the font the text control draws with
    // (the default GUI font when it has none of its own); a long list is
    // cut to what the screen shows, with a count of the rest, so the box
    // and its buttons stay on the screen.
    CSize text;
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont font;
        font.CreateStockObject(DEFAULT_GUI_FONT);
        CFont* pTextFont = m_staticText.GetFont();
        CFont* pOld = dc.SelectObject(pTextFont ? pTextFont : &font);
        const int nLineHeight = dc.GetTextExtent(CString(" ")).cy + 1;
        CFont* pShownFont = pTextFont ? pTextFont : &font;
        m_strText = platform::FitMessageToScreen(m_strText, nLineHeight, kBoxRoom,
                                                 static_cast<HFONT>(pShownFont->GetSafeHandle()));
        text = MeasureText(&dc, m_strText);
        // No wider than the screen, however many lines it has.
        text.cx = std::min<int>(text.cx, platform::MessageWidthOnScreen(platform::kMessageBoxWidthRoom));
        dc.SelectObject(pOld);
    }
    m_staticText.SetWindowText(m_strText);
    // A pixel more per line than the device context's extent: the control
    // lays its lines out at the font's full line height.
    int nLines = 1;
    for (int i = 0; i < m_strText.GetLength(); ++i)
        nLines += m_strText[i] == '\n' ? 1 : 0;
    text.cx += 2;
    text.cy += nLines;
    m_staticText.SetWindowPos(nullptr, 0, 0, text.cx, text.cy, SWP_NOMOVE | SWP_NOZORDER);
    m_staticText.ShowWindow(SW_SHOW);

    // The check box as wide as its text beside its mark.
    CSize check;
    {
        CClientDC dc(&m_checkDontShow);
        CFont* pOld = dc.SelectObject(m_checkDontShow.GetFont());
        CString strCheck;
        m_checkDontShow.GetWindowText(strCheck);
        check = dc.GetTextExtent(strCheck);
        dc.SelectObject(pOld);
    }
    CRect rcCheck = ChildRect(this, &m_checkDontShow);
    m_checkDontShow.SetWindowPos(nullptr, 0, 0, check.cx + CHECK_MARK, std::max<int>(rcCheck.Height(), check.cy + 2),
                                 SWP_NOMOVE | SWP_NOZORDER);
    rcCheck = ChildRect(this, &m_checkDontShow);

    // The frame around the client area, as the platform draws it.
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CRect rcClient;
    GetClientRect(&rcClient);
    const CSize frame(rcWindow.Width() - rcClient.Width(), rcWindow.Height() - rcClient.Height());

    // Width: the template's, else the text's or the check box's with a
    // margin, else what the caption needs beside the title bar's buttons.
    CRect rcText = ChildRect(this, &m_staticText);
    int nWidth = std::max<int>(rcClient.Width(), rcText.right + MARGIN);
    if (!m_strName.IsEmpty())
        nWidth = std::max<int>(nWidth, rcCheck.right + MARGIN);
    nWidth = std::max<int>(nWidth, platform::CaptionWidth(m_strCaption) - frame.cx);

    CRect rcIcon = ChildRect(this, &m_staticIcon);
    const int y = (rcIcon.bottom > rcText.bottom ? rcIcon.bottom : rcText.bottom) + 4;
    const int c = nWidth / 2;

    CFont* pGuiFont = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
    int nFirstBottom = y + 10 + BUTTON_HEIGHT;
    if (const ButtonSet* pSet = ButtonsFor(m_nType)) {
        m_nButtons = pSet->nCount;
        for (int i = 0; i < pSet->nCount; ++i) {
            CRect rc(c + pSet->nLeftOffsets[i], y + 10, c + pSet->nLeftOffsets[i] + BUTTON_WIDTH,
                     y + 10 + BUTTON_HEIGHT);
            m_btn[i].Create(pSet->pszLabels[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rc, this,
                            static_cast<UINT>(pSet->nIds[i]));
            if (pGuiFont)
                m_btn[i].SetFont(pGuiFont);
        }
        nFirstBottom = ChildRect(this, &m_btn[0]).bottom;
    }

    m_checkDontShow.SetWindowPos(nullptr, rcCheck.left, nFirstBottom + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    rcCheck = ChildRect(this, &m_checkDontShow);

    // The check box's place is kept also when it is hidden, with the
    // margin below it.
    SetWindowPos(nullptr, 0, 0, nWidth + frame.cx, rcCheck.bottom + MARGIN + frame.cy, SWP_NOMOVE | SWP_NOZORDER);

    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CConfirmMessageBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDYES:
        if (UpdateData(TRUE))
            EndDialog(IDYES);
        return TRUE;
    case IDNO:
        EndDialog(IDNO);
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

void CConfirmMessageBox::OnDestroy()
{
    if (m_nStoredValue == 0 && !m_strName.IsEmpty() && m_checkDontShow.GetSafeHwnd())
        WriteConfirmation(m_checkDontShow.GetCheck() == BST_CHECKED ? 1 : 0);
    CDialog::OnDestroy();
}
