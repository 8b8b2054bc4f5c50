/*
 * Edits how a question's window looks and shows the answers' font in a sample field.
 * TakeFromHeader and GiveToHeader copy the options from and to the question's header, and
 * DoDataExchange moves the plain ones between members and controls. Font and colour have no such
 * exchange: OnBrowse takes them from the font dialog, and ShowSampleFont passes them to the
 * sample. The caller sets the members before the window is made, since OnInitDialog decides from
 * them what is enabled.
 */
#include "questions/PageQuestWindow.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/Messages.h"
#include "questions/QuestionRecord.h"
#include "resources/ids/PageQuestWindow.h"

#include <cstring>

// Both memcpy calls below copy this many bytes to or from a LOGFONT; another size would overrun it
// or leave part of it unset.
static_assert(sizeof(LOGFONT) == QUESTION_LOGFONT_SIZE, "the stored font is a whole LOGFONT");

CPageQuestWindow::CPageQuestWindow() : CAppPropertyPage(IDD_PAGE_QUEST_WINDOW) {}

void CPageQuestWindow::TakeFromHeader(const CQuestionRecord& header)
{
    m_bTransparent = header.m_bTransparent;
    m_nBorder = header.m_nBorder;
    m_bUseFont = header.m_bUseFont;
    m_crFont = header.m_crFont;
    std::memcpy(&m_Font.GetLogFont(), header.m_LogFont, QUESTION_LOGFONT_SIZE);
    m_bHidden = header.m_bHidden;
}

void CPageQuestWindow::GiveToHeader(CQuestionRecord& header) const
{
    header.m_nBorder = m_nBorder;
    header.m_bTransparent = m_bTransparent;
    header.m_bUseFont = m_bUseFont;
    header.m_crFont = m_crFont;
    std::memcpy(header.m_LogFont, &m_Font.GetLogFont(), QUESTION_LOGFONT_SIZE);
    header.m_bHidden = m_bHidden;
}

void CPageQuestWindow::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    // Ties m_Sample to its control on the first pass, so an exchange must have run before
    // OnInitDialog uses the sample.
    DDX_Control(pDX, IDC_QWIN_SAMPLE, m_Sample);
    DDX_Check(pDX, IDC_QWIN_DOCKABLE, m_bDockable);
    DDX_Check(pDX, IDC_QWIN_TITLE_BAR, m_bTitleBar);
    DDX_Check(pDX, IDC_QWIN_TRANSPARENT, m_bTransparent);
    DDX_Text(pDX, IDC_QWIN_CAPTION, m_strCaption);
    // The filling pass limits the edit box to 32 characters, and the saving pass rejects a longer
    // caption. It applies to the control exchanged last, hence its place directly after DDX_Text.
    DDV_MaxChars(pDX, m_strCaption, MAX_CAPTION);
    int nBorder = m_nBorder;
    DDX_Radio(pDX, IDC_QWIN_BORDER_NONE, nBorder);
    // No checked radio reads as -1, which must not replace the stored border; the parsing choice
    // below is guarded alike.
    if (pDX->m_bSaveAndValidate && nBorder >= 0)
        m_nBorder = nBorder;
    DDX_Check(pDX, IDC_QWIN_PASSWORD, m_bPassword);
    DDX_Check(pDX, IDC_QWIN_USE_FONT, m_bUseFont);
    DDX_Check(pDX, IDC_QWIN_HIDDEN, m_bHidden);
    int nParsing = m_nParsing;
    DDX_Radio(pDX, IDC_QWIN_PARSE_NORMAL, nParsing);
    if (pDX->m_bSaveAndValidate && nParsing >= 0)
        m_nParsing = nParsing;
}

void CPageQuestWindow::ShowSampleFont()
{
    m_Sample.SetLogFont(m_Font);
    m_Sample.SetTextColor(m_crFont, 1);
    m_Sample.Invalidate(TRUE);
}

BOOL CPageQuestWindow::OnInitDialog()
{
    CAppPropertyPage::OnInitDialog();
    UpdateData(FALSE);
    m_Sample.SetEnterCommand(0);
    m_Sample.SetWindowText("Sample Text");
    // Without a custom font the colour goes back to 0, black, so GiveToHeader does not hand on an
    // earlier colour.
    if (m_bUseFont == 1)
        ShowSampleFont();
    else
        m_crFont = 0;
    // The password and hidden boxes exclude each other: with passwords allowed the hidden box is
    // greyed, otherwise the password box is. With neither passwords nor hiding allowed, both are
    // grey.
    if (m_bPasswordAllowed == 0) {
        if (CWnd* p = GetDlgItem(IDC_QWIN_PASSWORD))
            p->EnableWindow(FALSE);
    } else if (CWnd* p = GetDlgItem(IDC_QWIN_HIDDEN)) {
        p->EnableWindow(FALSE);
    }
    if (m_bHideAllowed == 0)
        if (CWnd* p = GetDlgItem(IDC_QWIN_HIDDEN))
            p->EnableWindow(FALSE);
    if (CWnd* p = GetDlgItem(IDC_QWIN_BROWSE))
        p->EnableWindow(m_bUseFont == 1);
    m_Sample.EnableWindow(m_bUseFont == 1);
    return TRUE;
}

void CPageQuestWindow::OnUseCustomFont()
{
    // Reads the new state of the check box first. Clearing it resets just the sample; m_Font and
    // m_crFont stay, so ticking it again brings them back.
    UpdateData(TRUE);
    if (CWnd* p = GetDlgItem(IDC_QWIN_BROWSE))
        p->EnableWindow(m_bUseFont == 1);
    m_Sample.EnableWindow(m_bUseFont == 1);
    if (m_bUseFont == 1)
        ShowSampleFont();
    else
        m_Sample.SetDefaultFont();
}

void CPageQuestWindow::OnBrowse()
{
    // The dialog works on a copy and the members are set after OK, so Cancel leaves font and
    // colour as they were.
    LOGFONT lf = m_Font.GetLogFont();
    CFontDialog dlg(&lf, 0x101, nullptr, this);
    dlg.m_cf.rgbColors = m_crFont;
    if (dlg.DoModal() != IDOK)
        return;
    m_crFont = dlg.GetColor();
    LOGFONT chosen;
    dlg.GetCurrentFont(&chosen);
    m_Font = CFontDescription(chosen);
    ShowSampleFont();
}

BOOL CPageQuestWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDC_QWIN_USE_FONT) {
            OnUseCustomFont();
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_QWIN_BROWSE) {
            OnBrowse();
            return TRUE;
        }
    }
    return CAppPropertyPage::OnCommand(wParam, lParam);
}
