/*
 * Edits one marker model through the page's controls, writing changes into it as they are made
 * instead of when the dialog closes. Text, blinking and transparency are read by DoDataExchange,
 * which OnCommand runs through UpdateData. Font and colours come from the common dialogs, and the
 * chosen face, weight, height, italic flag and background are stored as settings too.
 */
#include "images/PageMarkerText.h"

#include "foundation/RegistrySettings.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FontDialog.h"
#include "resources/ids/MarkerPages.h"

// The nearest base with run-time class information is the window.
IMPLEMENT_DYNCREATE(CPageMarkerText, CWnd)

CPageMarkerText::CPageMarkerText() : CAppPropertyPage(IDD_MARKER_TEXT) {}

CPageMarkerText::~CPageMarkerText() = default;

void CPageMarkerText::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKER_BACKGROUND, m_btnBackground);
    DDX_Control(pDX, IDC_MARKER_TRANSPARENT, m_btnTransparent);
    DDX_Control(pDX, IDC_MARKER_FONT, m_btnFont);
    DDX_Control(pDX, IDC_MARKER_TEXT, m_editText);
    DDX_Text(pDX, IDC_MARKER_TEXT, m_model.m_strText);
    // Has to follow the DDX_Text of the same edit directly, since it works on the control
    // exchanged last. Text longer than 255 characters fails the exchange.
    DDV_MaxChars(pDX, m_model.m_strText, 255);
    DDX_Check(pDX, IDC_MARKER_TRANSPARENT, m_bTransparent);
    DDX_Check(pDX, IDC_MARKER_BLINK, m_model.m_bBlink);
}

BOOL CPageMarkerText::OnInitDialog()
{
    // The check box works on a copy of the model's flag, so the copy is loaded before the base
    // call fills the controls.
    m_bTransparent = m_model.m_bTransparent;
    CAppPropertyPage::OnInitDialog();
    return TRUE;
}

void CPageMarkerText::RefreshFontDisplay()
{
    const LOGFONT& lf = m_model.m_font.GetLogFont();
    CString style;
    if (lf.lfWeight >= 700)
        style += "Bold ";
    if (lf.lfItalic)
        style += "Italic ";
    CString face = CString(lf.lfFaceName) + " ";
    CString caption;
    // The size is in tenths of a point: 120 shows as "12 pt.". With -1 the caption carries no
    // size.
    if (m_model.m_nPointSize == -1)
        caption.Format("%s%s", face.GetString(), style.GetString());
    else
        caption.Format("%s%s%i pt.", face.GetString(), style.GetString(), m_model.m_nPointSize / 10);
    SetDlgItemText(IDC_MARKER_FONT, caption.GetString());
    // The text shows in the model's font.
    if (m_editText.GetSafeHwnd()) {
        // The edit lets go of the old font first, as a window must not be left with a deleted
        // font.
        m_editText.SetFont(nullptr, FALSE);
        m_textFont.DeleteObject();
        if (m_textFont.CreateFontIndirect(&m_model.m_font.GetLogFont()))
            m_editText.SetFont(&m_textFont);
    }
}

void CPageMarkerText::ChooseFont()
{
    // A copy, so that cancelling the dialog leaves the model's font as it was.
    LOGFONT lf = m_model.m_font.GetLogFont();
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_NOVECTORFONTS, nullptr, this);
    dlg.m_cf.rgbColors = m_model.m_crText;
    if (dlg.DoModal() != IDOK)
        return;
    m_model.m_font.GetLogFont() = dlg.m_lf;
    m_model.m_crText = dlg.GetColor();
    m_model.m_nPointSize = dlg.GetSize();
    g_regMarkersDefaultFont.SetValue(dlg.m_lf.lfFaceName);
    g_regMarkersWeight.SetValue(dlg.m_lf.lfWeight);
    g_regMarkersHeight.SetValue(dlg.m_lf.lfHeight);
    g_regMarkersItalic.SetValue(dlg.m_lf.lfItalic);
    RefreshFontDisplay();
}

void CPageMarkerText::ChooseBackground()
{
    CColorDialog dlg(m_model.m_crBackground, CC_RGBINIT | CC_PREVENTFULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_model.m_crBackground = dlg.GetColor();
    g_regMarkersBkgColor.SetValue(static_cast<int>(m_model.m_crBackground));
}

BOOL CPageMarkerText::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_MARKER_FONT: ChooseFont(); return TRUE;
    case IDC_MARKER_BACKGROUND: ChooseBackground(); return TRUE;
    case IDC_MARKER_TRANSPARENT:
        // The exchange only fills m_bTransparent; the model gets the flag from the copy after it.
        UpdateData(TRUE);
        m_model.m_bTransparent = m_bTransparent;
        return TRUE;
    case IDC_MARKER_BLINK: UpdateData(TRUE); return TRUE;
    case IDC_MARKER_TEXT:
        // Other notifications of the edit, such as focus changes, go on to the base class.
        if (HIWORD(wParam) == EN_CHANGE) {
            UpdateData(TRUE);
            return TRUE;
        }
        break;
    default: break;
    }
    return CAppPropertyPage::OnCommand(wParam, lParam);
}
