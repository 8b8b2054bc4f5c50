/*
 * Runs a modal editor for an image's markers on working copies. OnInitDialog copies the source
 * markers into child windows of a preview, and EndDefine adds one more window from the model
 * marker shared by the two pages. While the dialog is open, the windows hold the current positions
 * and the preview's m_markers list only points at them; OnOK reads the positions back, converts
 * them to picture coordinates and refreshes the list. EditImage then moves that list to the image,
 * so a cancelled dialog leaves the image's markers as they were.
 */
#include "images/MarkerDlg.h"

#include "foundation/RunApplication.h"
#include "foundation/ui/AppHelp.h"
#include "images/EditorPreview.h"
#include "images/Image.h"
#include "images/ImageMarkerArray.h"
#include "images/TextMarkerWindow.h"
#include "resources/ids/ImageMenu.h"
#include "resources/ids/MarkerPages.h"

#include "platform/ui/ClientDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <unistd.h>

CMarkerDlg::CMarkerDlg(CWnd* pParent) : CAppDialog(IDD_MARKER, pParent) {}

CMarkerDlg::~CMarkerDlg()
{
    if (m_pPreview)
        m_pPreview->FreeImage();
    // The preview goes first: its marker windows are its children.
    m_pPreview.reset();
    // The shapes page holds a pointer to the text page's m_model (set in OnInitDialog), so it has
    // to go before the text page.
    m_pShapesPage.reset();
    m_pTextPage.reset();
}

void CMarkerDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKER_TAB, m_tab);
}

BOOL CMarkerDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_tab.AddTab("&Text");
    m_pTextPage = std::make_unique<CPageMarkerText>();
    m_pTextPage->Create(IDD_MARKER_TEXT, &m_tab);
    m_pTextPage->RefreshFontDisplay();
    m_pTextPage->SendMessage(WM_NCACTIVATE, TRUE);
    m_pTextPage->UpdateData(FALSE);
    m_pTextPage->ShowWindow(SW_HIDE);
    m_tab.AddTab("Shapes");
    m_pShapesPage = std::make_unique<CPageMarkerGpx>();
    // Both pages edit one marker: the shapes page works on the text page's model through this
    // pointer, which is set before Create so that it is valid while the page's window is being
    // made.
    m_pShapesPage->m_pModel = &m_pTextPage->m_model;
    m_pShapesPage->Create(IDD_MARKER_SHAPES, &m_tab);
    m_pShapesPage->SendMessage(WM_NCACTIVATE, TRUE);
    m_pShapesPage->UpdateData(FALSE);
    m_pShapesPage->ShowWindow(SW_HIDE);
    // ShowTab does nothing until both pages exist, so the first tab is chosen only here.
    ShowTab(0);
    m_pPreview = images::CreateEditorPreview(this, m_rcPreview, m_pStore, m_strFileName);
    if (m_pSourceMarkers) {
        for (int i = 0; i < m_pSourceMarkers->GetSize(); ++i) {
            // The loop works on a copy, so the element's own marker keeps its window pointer and
            // rectangle.
            CImageMarker copy = m_pSourceMarkers->GetAt(i);
            copy.m_rcWindow = m_pPreview->PictureRectToWindow(copy.m_rect.left, copy.m_rect.top, copy.m_rect.right,
                                                              copy.m_rect.bottom);
            copy.m_rcWindow.NormalizeRect();
            // The scaled height is cleared here and worked out again by OnOK from the window's
            // final size.
            copy.m_dScaledFontHeight = 0;
            auto* pWindow = new CTextMarkerWindow;
            pWindow->m_bShowTracker = TRUE;
            // The copied pointer names the marker's window on the page; it must not reach the
            // preview's marker.
            copy.m_pWindow = nullptr;
            pWindow->m_marker = copy;
            pWindow->Create(copy.m_strText.GetString(), WS_CHILD | WS_VISIBLE, copy.m_rcWindow, m_pPreview.get(),
                            8000);
            // The list entry needs this pointer: OnOK skips entries without a window and would
            // leave their rectangles unconverted.
            copy.m_pWindow = pWindow;
            m_pPreview->m_markers.Add(copy);
        }
    }
    m_pPreview->Invalidate(FALSE);
    return TRUE;
}

// The index matches the order of the AddTab calls: 0 is the text page, 1 the shapes page. Each
// page other than nTab is hidden, so at most one is visible.
void CMarkerDlg::ShowTab(int nTab)
{
    if (!m_tab.GetSafeHwnd() || !m_pTextPage || !m_pShapesPage)
        return;
    m_tab.SetCurSel(nTab);
    CRect rcFirst;
    m_tab.GetItemRect(0, &rcFirst);
    CWnd* pages[] = {m_pTextPage.get(), m_pShapesPage.get()};
    for (int i = 0; i < 2; ++i) {
        if (i != nTab) {
            pages[i]->ShowWindow(SW_HIDE);
            continue;
        }
        // Where the tab control itself puts a page it switches to.
        pages[i]->SetWindowPos(nullptr, rcFirst.left + 5, rcFirst.bottom + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        pages[i]->ShowWindow(SW_SHOW);
    }
}

namespace {

// A marker drawn smaller than this either way was a click, not a drag.
constexpr int kSmallestMarker = 8;

} // namespace

// Only starts the placement. The preview is given the command id that OnCommand answers by reading
// m_rcMarker and calling EndDefine, where the marker is really made.
void CMarkerDlg::StartAdd()
{
    if (m_pPreview && m_pTextPage)
        m_pPreview->StartMarkerPlacement(IDC_MARKER_END_DEFINE, m_pTextPage->m_model.m_nShape);
}

CSize CMarkerDlg::ClickedMarkerSize(const CImageMarker& model, const CString& text) const
{
    // The marker's text is drawn 5 pixels in from either side; the room is
    // measured in the font each window draws it in: the preview in the
    // marker's own height, the page in that height at the page's scale.
    // The larger need, in preview pixels, is the marker's size.
    CClientDC dc(m_pPreview.get());
    // Measures the text with the model's font at another height. The old font is selected back
    // before the local CFont is destroyed, as a font must not be deleted while a DC still holds
    // it.
    auto extent = [&](LONG lfHeight) {
        LOGFONT lf = model.m_font.GetLogFont();
        lf.lfHeight = lfHeight;
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOld = dc.SelectObject(&font);
        const CSize size = dc.GetTextExtent(text);
        dc.SelectObject(pOld);
        return size;
    };
    // Adds the margins and applies a floor of 32 by 16 pixels, so even the single space used for
    // empty text gives a marker that can be seen and grabbed. Text of 60 by 16 needs 72 by 24.
    auto room = [](CSize ink) {
        return CSize(std::max<int>(ink.cx + 12, kSmallestMarker * 4), std::max<int>(ink.cy + 8, kSmallestMarker * 2));
    };
    const LOGFONT own = model.m_font.GetLogFont();
    const CSize inPreview = room(extent(own.lfHeight));
    // Both windows' pixels over a stretch of the picture long enough for the
    // rounding not to count.
    constexpr int kStretch = 10000;
    const CRect preview = m_pPreview->PictureRectToWindow(0, 0, kStretch, kStretch);
    const CRect page = m_pPageImage && m_pPageImage->GetSafeHwnd()
                           ? m_pPageImage->PictureRectToWindow(0, 0, kStretch, kStretch)
                           : CRect();
    // Without a page window, or with a scale that cannot be divided by, the preview's own measure
    // is the answer.
    if (preview.Width() <= 0 || preview.Height() <= 0 || page.Width() <= 0 || page.Height() <= 0)
        return inPreview;
    // The page rounds its font height down; one pixel more is never short.
    const LONG pageHeight = static_cast<LONG>(static_cast<double>(std::abs(own.lfHeight)) * page.Height() /
                                              preview.Height()) + 1;
    // With a font height of 20 and the stretch 5000 pixels high in the preview and 10000 on the
    // page, the page height is 20 * 10000 / 5000 + 1 = 41.
    CSize onPage = room(extent(-pageHeight));
    // The marker's place is kept in picture pixels: each edge may lose one
    // of them, more than one page pixel on a picture shown enlarged.
    onPage.cx += 2 * ((page.Width() + kStretch - 1) / kStretch);
    // The division rounds up to whole page pixels per picture pixel, once for each edge: a stretch
    // shown 25000 high gives 3, so 6 pixels are added.
    onPage.cy += 2 * ((page.Height() + kStretch - 1) / kStretch);
    // Rounded up on the way back to preview pixels, so the text does not lose a fraction: 143 page
    // pixels at half scale are 71.5 and become 72.
    const CSize fromPage(static_cast<int>(std::ceil(static_cast<double>(onPage.cx) * preview.Width() / page.Width())),
                         static_cast<int>(std::ceil(static_cast<double>(onPage.cy) * preview.Height() / page.Height())));
    return CSize(std::max(inPreview.cx, fromPage.cx), std::max(inPreview.cy, fromPage.cy));
}

// The corners must arrive in drag order, start first, because the direction of a line is read from
// them. The page controls are read into the model before it is used, so the new marker has what
// the author sees in them.
void CMarkerDlg::EndDefine(int x0, int y0, int x1, int y1)
{
    if (!m_pPreview || !m_pTextPage || !m_pShapesPage)
        return;
    m_pTextPage->UpdateData(TRUE);
    m_pShapesPage->UpdateData(TRUE);
    CImageMarker& model = m_pTextPage->m_model;
    int nDirection = 0;
    // Directions run clockwise from 0, straight up, with y growing downwards: 2 is right, 4 down,
    // 6 left, and the odd numbers are the diagonals. Dragging from (10, 10) to (50, 40) gives 3,
    // down and right. Other shapes keep 0.
    if (model.m_nShape == MARKER_SHAPE_LINE) {
        nDirection = 1;
        if (x0 > x1)
            nDirection = y0 < y1 ? 5 : 7;
        if (x0 < x1)
            nDirection = y0 < y1 ? 3 : 1;
        // An exactly vertical line would have a rectangle of no width, so it is widened by one
        // pixel.
        if (x0 == x1) {
            nDirection = y0 < y1 ? 4 : 0;
            ++x1;
        }
        // This test comes last and replaces the diagonal set above: (50, 10) to (10, 10) is first
        // 7, then 6. A line with equal corners has had x1 raised already, so it ends as 2 in a
        // rectangle of one pixel.
        if (y0 == y1) {
            nDirection = x0 < x1 ? 2 : 6;
            ++y1;
        }
    }
    CRect rc(x0, y0, x1, y1);
    // Normalising loses which corner came first, so it waits until the direction is known.
    rc.NormalizeRect();
    model.m_nDirection = nDirection;
    // The space serves as window text and for measuring only; the marker itself keeps its empty
    // text.
    CString text = model.m_strText.IsEmpty() ? CString(" ") : model.m_strText;
    // A click without a drag places the marker at the click in the size of
    // its text, so that it shows, instead of a marker with no room.
    if (model.m_nShape != MARKER_SHAPE_LINE && rc.Width() < kSmallestMarker && rc.Height() < kSmallestMarker)
        rc = CRect(CPoint(x0, y0), ClickedMarkerSize(model, text));
    auto* pWindow = new CTextMarkerWindow;
    pWindow->m_bShowTracker = TRUE;
    CImageMarker copy = model;
    copy.m_rcWindow = rc;
    copy.m_pWindow = nullptr;
    pWindow->m_marker = copy;
    pWindow->Create(text.GetString(), WS_CHILD | WS_VISIBLE, rc, m_pPreview.get(), 8000);
    pWindow->m_marker.m_pWindow = pWindow;
    // Window pointer and picture are set on the window's marker before it is added, so the list
    // entry receives both.
    pWindow->m_marker.m_nBitmap = m_pShapesPage->m_nBitmap;
    m_pPreview->m_markers.Add(pWindow->m_marker);
    m_pPreview->Invalidate(FALSE);
}

// The windows may have been moved or resized since they were made, so their present rectangles
// count, not the stored ones. This has to happen before the base class ends the dialog.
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
            // The font height is stored in picture pixels, so that it can follow the picture to
            // another scale. A window 100 high over 200 picture pixels gives s = 0.5, and a font
            // of 12 is stored as 24. With a zero height the earlier value stays.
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

void CMarkerDlg::Symbols()
{
    // The desktop's character map, when one is installed.
    std::string program;
    const char* pszPath = std::getenv("PATH");
    std::string path = pszPath ? pszPath : "/usr/bin:/bin";
    // The order is a preference: the whole PATH is searched for one name before the next is tried.
    for (const char* name : {"gucharmap", "gnome-characters", "kcharselect"}) {
        size_t start = 0;
        // The bound includes path.size(), and a last entry without a colon moves start past it,
        // which ends the loop. Empty entries, as in "/bin::/usr/bin", are skipped because end
        // equals start.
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
    case IDC_MARKER_SYMBOLS: Symbols(); return TRUE;
    case IDC_MARKER_TEST: return TRUE;
    case IDC_MARKER_HELP: ShowAppHelp("markers"); return TRUE;
    default: break;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

// The dialog object outlives DoModal, so its preview's marker list can still be read after the
// dialog has closed.
int CMarkerDlg::EditImage(CImage& image)
{
    CMarkerDlg dlg(&image);
    dlg.m_pPageImage = &image;
    dlg.m_strFileName = image.GetFileName();
    dlg.m_pSourceMarkers = &image.m_markers;
    dlg.m_pStore = image.m_pStore;
    const int nResult = static_cast<int>(dlg.DoModal());
    if (nResult == IDOK && dlg.m_pPreview) {
        // The old marker windows go before new ones are made from the edited list.
        image.DeleteMarkerWindows();
        if (image.GetSafeHwnd()) {
            image.CreateMarkerWindows(&dlg.m_pPreview->m_markers, TRUE);
            image.PositionMarkerWindows();
        } else {
            for (int i = 0; i < dlg.m_pPreview->m_markers.GetSize(); ++i) {
                CImageMarker copy = dlg.m_pPreview->m_markers.GetAt(i);
                // The pointer names a window of the preview, which ends with the dialog, so it is
                // not carried into the image.
                copy.m_pWindow = nullptr;
                image.m_markers.Add(copy);
            }
        }
        image.m_Record.SetModified(TRUE);
    }
    return nResult;
}
