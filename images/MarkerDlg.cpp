#include "images/MarkerDlg.h"

#include "foundation/RegistrySettings.h"
#include "foundation/RunApplication.h"
#include "images/Image.h"
#include "images/ImageMarkerArray.h"
#include "images/TextMarkerWindow.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FontDialog.h"
#include "resources/ids/ImageMenu.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const UINT kTextControls[] = {IDC_MARKER_FONT, IDC_MARKER_BACKGROUND, IDC_MARKER_TRANSPARENT, IDC_MARKER_BLINK,
                              IDC_MARKER_TEXT, 1201, 1202};
const UINT kShapeControls[] = {IDC_MARKER_NONE, IDC_MARKER_LINE, IDC_MARKER_RECTANGLE, IDC_MARKER_ELLIPSE,
                               1132, 1133, 1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125, IDC_MARKER_BITMAP_NONE};

} // namespace

CMarkerDlg::CMarkerDlg(CWnd* pParent) : CAppDialog(IDD_MARKER, pParent) {}

CMarkerDlg::~CMarkerDlg()
{
    if (m_pPreview)
        m_pPreview->FreeImage();
}

void CMarkerDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKER_TAB, m_tab);
    DDX_Text(pDX, IDC_MARKER_TEXT, m_model.m_strText);
    DDV_MaxChars(pDX, m_model.m_strText, 255);
    DDX_Check(pDX, IDC_MARKER_TRANSPARENT, m_model.m_bTransparent);
    DDX_Check(pDX, IDC_MARKER_BLINK, m_model.m_bBlink);
    int nShape = m_model.m_nShape;
    DDX_Radio(pDX, IDC_MARKER_NONE, nShape);
    // Radio order in the template: None, Line, Rectangle, Ellipse.
    if (pDX->m_bSaveAndValidate)
        m_model.m_nShape = nShape;
    DDX_Radio(pDX, IDC_MARKER_BITMAP_NONE, m_nBitmap);
}

BOOL CMarkerDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_tab.AddTab("&Text");
    m_tab.AddTab("Shapes");
    RefreshFontDisplay();
    ShowTab(0);
    m_pPreview = std::make_unique<CImage>(this);
    m_pPreview->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, m_rcPreview, this, 5000);
    m_pPreview->m_pStore = m_pStore;
    m_pPreview->m_nPaletteMode = 0;
    m_pPreview->m_bSelected = FALSE;
    m_pPreview->m_bMaintainAspect = TRUE;
    m_pPreview->m_bStretchToFit = TRUE;
    m_pPreview->m_bCenter = FALSE;
    m_pPreview->m_bTile = FALSE;
    m_pPreview->m_bEraseBackground = TRUE;
    m_pPreview->m_bContextMenu = FALSE;
    m_pPreview->ShowWindow(SW_SHOW);
    m_pPreview->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pPreview->FreeImage();
    if (!m_strFileName.IsEmpty())
        m_pPreview->SetImageFile(m_strFileName.GetString());
    if (m_pSourceMarkers) {
        for (int i = 0; i < m_pSourceMarkers->GetSize(); ++i) {
            CImageMarker copy = m_pSourceMarkers->GetAt(i);
            copy.m_rcWindow = m_pPreview->PictureRectToWindow(copy.m_rect.left, copy.m_rect.top, copy.m_rect.right,
                                                              copy.m_rect.bottom);
            copy.m_rcWindow.NormalizeRect();
            copy.m_dScaledFontHeight = 0;
            auto* pWindow = new CTextMarkerWindow;
            pWindow->m_bShowTracker = TRUE;
            copy.m_pWindow = nullptr;
            pWindow->m_marker = copy;
            pWindow->Create(copy.m_strText.GetString(), WS_CHILD | WS_VISIBLE, copy.m_rcWindow, m_pPreview.get(),
                            8000);
            copy.m_pWindow = pWindow;
            m_pPreview->m_markers.Add(copy);
        }
    }
    m_pPreview->Invalidate(FALSE);
    return TRUE;
}

void CMarkerDlg::ShowTab(int nTab)
{
    if (m_tab.GetSafeHwnd() && m_tab.GetCurSel() != nTab)
        m_tab.SetCurSel(nTab);
    for (UINT id : kTextControls)
        if (CWnd* p = GetDlgItem(static_cast<int>(id)))
            p->ShowWindow(nTab == 0 ? SW_SHOW : SW_HIDE);
    for (UINT id : kShapeControls)
        if (CWnd* p = GetDlgItem(static_cast<int>(id)))
            p->ShowWindow(nTab == 1 ? SW_SHOW : SW_HIDE);
}

void CMarkerDlg::RefreshFontDisplay()
{
    const LOGFONT& lf = m_model.m_font.GetLogFont();
    CString style;
    if (lf.lfWeight >= 700)
        style += "Bold ";
    if (lf.lfItalic)
        style += "Italic ";
    CString face = CString(lf.lfFaceName) + " ";
    CString caption;
    if (m_model.m_nPointSize == -1)
        caption.Format("%s%s", face.GetString(), style.GetString());
    else
        caption.Format("%s%s%i pt.", face.GetString(), style.GetString(), m_model.m_nPointSize / 10);
    SetDlgItemText(IDC_MARKER_FONT, caption.GetString());
}

void CMarkerDlg::StartAdd()
{
    UpdateData(TRUE);
    if (m_pPreview)
        m_pPreview->StartMarkerPlacement(IDC_MARKER_END_DEFINE, m_model.m_nShape);
}

void CMarkerDlg::EndDefine(int x0, int y0, int x1, int y1)
{
    UpdateData(TRUE);
    int nDirection = 0;
    if (m_model.m_nShape == MARKER_SHAPE_LINE) {
        nDirection = 1;
        if (x0 > x1)
            nDirection = y0 < y1 ? 5 : 7;
        if (x0 < x1)
            nDirection = y0 < y1 ? 3 : 1;
        if (x0 == x1) {
            nDirection = y0 < y1 ? 4 : 0;
            ++x1;
        }
        if (y0 == y1) {
            nDirection = x0 < x1 ? 2 : 6;
            ++y1;
        }
    }
    CRect rc(x0, y0, x1, y1);
    rc.NormalizeRect();
    m_model.m_nDirection = nDirection;
    CString text = m_model.m_strText.IsEmpty() ? CString(" ") : m_model.m_strText;
    auto* pWindow = new CTextMarkerWindow;
    pWindow->m_bShowTracker = TRUE;
    CImageMarker copy = m_model;
    copy.m_rcWindow = rc;
    copy.m_pWindow = nullptr;
    pWindow->m_marker = copy;
    pWindow->Create(text.GetString(), WS_CHILD | WS_VISIBLE, rc, m_pPreview.get(), 8000);
    pWindow->m_marker.m_pWindow = pWindow;
    pWindow->m_marker.m_nBitmap = m_nBitmap;
    m_pPreview->m_markers.Add(pWindow->m_marker);
    m_pPreview->Invalidate(FALSE);
}

void CMarkerDlg::OnOK()
{
    if (m_pPreview) {
        for (int i = 0; i < m_pPreview->m_markers.GetSize(); ++i) {
            CImageMarker& marker = m_pPreview->m_markers.ElementAt(i);
            CTextMarkerWindow* pWindow = marker.m_pWindow;
            if (!pWindow || !pWindow->GetSafeHwnd())
                continue;
            CRect rc;
            pWindow->GetWindowRect(&rc);
            m_pPreview->ScreenToClient(&rc);
            pWindow->m_marker.m_rcWindow = rc;
            CRect picture = m_pPreview->WindowRectToPicture(rc.left, rc.top, rc.right, rc.bottom);
            pWindow->m_marker.m_rect = picture;
            if (rc.Height() != 0 && picture.Height() != 0) {
                const double s = static_cast<double>(rc.Height()) / picture.Height();
                pWindow->m_marker.m_dScaledFontHeight = std::abs(pWindow->m_marker.m_font.GetLogFont().lfHeight) / s;
            }
            pWindow->m_marker.m_pWindow = pWindow;
            marker = pWindow->m_marker;
        }
    }
    CAppDialog::OnOK();
}

void CMarkerDlg::ChooseFont()
{
    LOGFONT lf = m_model.m_font.GetLogFont();
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_NOVECTORFONTS, nullptr,
                    this);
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

void CMarkerDlg::ChooseBackground()
{
    CColorDialog dlg(m_model.m_crBackground, CC_RGBINIT | CC_PREVENTFULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_model.m_crBackground = dlg.GetColor();
    g_regMarkersBkgColor.SetValue(static_cast<int>(m_model.m_crBackground));
}

void CMarkerDlg::Symbols()
{
    // The desktop's character map, when one is installed.
    std::string program;
    const char* pszPath = std::getenv("PATH");
    std::string path = pszPath ? pszPath : "/usr/bin:/bin";
    for (const char* name : {"gucharmap", "gnome-characters", "kcharselect"}) {
        size_t start = 0;
        while (program.empty() && start <= path.size()) {
            size_t end = path.find(':', start);
            if (end == std::string::npos)
                end = path.size();
            std::string candidate = path.substr(start, end - start) + "/" + name;
            if (end > start && access(candidate.c_str(), X_OK) == 0)
                program = candidate;
            start = end + 1;
        }
        if (!program.empty())
            break;
    }
    if (program.empty()) {
        AfxMessageBox("No character map program is installed.", MB_ICONINFORMATION);
        return;
    }
    // The installed launcher (tests put their own in its place).
    foundation::ProcessLauncher launcher = foundation::SetProcessLauncher(nullptr);
    foundation::SetProcessLauncher(launcher);
    if (launcher)
        launcher({program});
}

BOOL CMarkerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_MARKER_ADD: StartAdd(); return TRUE;
    case IDC_MARKER_END_DEFINE:
        if (m_pPreview) {
            const CRect& r = m_pPreview->m_rcMarker;
            EndDefine(r.left, r.top, r.right, r.bottom);
        }
        return TRUE;
    case IDC_MARKER_FONT: ChooseFont(); return TRUE;
    case IDC_MARKER_BACKGROUND: ChooseBackground(); return TRUE;
    case IDC_MARKER_SYMBOLS: Symbols(); return TRUE;
    case IDC_MARKER_TEST:
    case IDC_MARKER_HELP: return TRUE;
    case IDC_MARKER_TRANSPARENT:
    case IDC_MARKER_BLINK:
    case IDC_MARKER_NONE:
    case IDC_MARKER_LINE:
    case IDC_MARKER_RECTANGLE:
    case IDC_MARKER_ELLIPSE: UpdateData(TRUE); return TRUE;
    default: break;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

BOOL CMarkerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader && pHeader->idFrom == IDC_MARKER_TAB && pHeader->code == TCN_SELCHANGE) {
        ShowTab(m_tab.GetCurSel());
        return TRUE;
    }
    return CAppDialog::OnNotify(wParam, lParam, pResult);
}

int CMarkerDlg::EditImage(CImage& image)
{
    CMarkerDlg dlg(&image);
    dlg.m_strFileName = image.GetFileName();
    dlg.m_pSourceMarkers = &image.m_markers;
    dlg.m_pStore = image.m_pStore;
    const int nResult = static_cast<int>(dlg.DoModal());
    if (nResult == IDOK && dlg.m_pPreview) {
        image.DeleteMarkerWindows();
        if (image.GetSafeHwnd()) {
            image.CreateMarkerWindows(&dlg.m_pPreview->m_markers, TRUE);
            image.PositionMarkerWindows();
        } else {
            for (int i = 0; i < dlg.m_pPreview->m_markers.GetSize(); ++i) {
                CImageMarker copy = dlg.m_pPreview->m_markers.GetAt(i);
                copy.m_pWindow = nullptr;
                image.m_markers.Add(copy);
            }
        }
        image.m_Record.SetModified(TRUE);
    }
    return nResult;
}
