// CMarkerDlg: where an author adds markers to an image and sets their text,
// font, colours, shape and picture. Its tab control holds two pages, "&Text"
// (CPageMarkerText, which owns the model marker) and "Shapes"
// (CPageMarkerGpx); Add drags a new marker with the model's settings onto
// the preview. The opener replaces the image's markers with the preview's
// after OK.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTabCtrl.h"
#include "images/ImageMarker.h"
#include "images/PageMarkerGpx.h"
#include "images/PageMarkerText.h"

#include <memory>

class CImage;
class CImageMarkerArray;
class CPmtStore;

// Control ids of the Marker dialog (its pages have their own).
constexpr UINT IDC_MARKER_TAB = 829;
constexpr UINT IDC_MARKER_HELP = 936;
constexpr UINT IDC_MARKER_ADD = 958;
constexpr UINT IDC_MARKER_SYMBOLS = 962;
constexpr UINT IDC_MARKER_TEST = 964;
constexpr UINT IDC_MARKER_END_DEFINE = 971;

class CMarkerDlg : public CAppDialog {
public:
    explicit CMarkerDlg(CWnd* pParent = nullptr);
    ~CMarkerDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    // Selects a tab and shows its page inside the tab control.
    void ShowTab(int nTab);
    void StartAdd();
    // The marker dragged from (x0, y0) to (x1, y1) in the preview.
    void EndDefine(int x0, int y0, int x1, int y1);
    void Symbols();
    // The size of a marker placed with a click: its whole text fits in the
    // preview and on the page.
    CSize ClickedMarkerSize(const CImageMarker& model, const CString& text) const;

    // Opens the dialog on an image element and takes its markers after OK;
    // installed as the element's Markers command.
    static int EditImage(CImage& image);

    CString m_strFileName;
    std::unique_ptr<CImage> m_pPreview;
    CRect m_rcPreview{20, 20, 542, 355};
    CPmtStore* m_pStore = nullptr;
    CImageMarkerArray* m_pSourceMarkers = nullptr;
    // The element whose markers these are, at its size on the page (null:
    // the preview's scale is the page's).
    CImage* m_pPageImage = nullptr;
    CAppTabCtrl m_tab;
    std::unique_ptr<CPageMarkerText> m_pTextPage;
    std::unique_ptr<CPageMarkerGpx> m_pShapesPage;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
