// CMarkerDlg: where an author adds markers to an image and sets their text,
// font, colours, shape and picture. The two tabs ("&Text" and "Shapes") edit
// a model marker; Add drags a new marker with the model's settings onto the
// preview. The opener replaces the image's markers with the preview's
// after OK.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTabCtrl.h"
#include "images/ImageMarker.h"

#include <memory>

class CImage;
class CImageMarkerArray;
class CPmtStore;

// Control ids of the Marker dialog and its two tabs.
constexpr UINT IDC_MARKER_TEXT = 670;
constexpr UINT IDC_MARKER_TAB = 829;
constexpr UINT IDC_MARKER_HELP = 936;
constexpr UINT IDC_MARKER_ADD = 958;
constexpr UINT IDC_MARKER_FONT = 960;
constexpr UINT IDC_MARKER_BACKGROUND = 961;
constexpr UINT IDC_MARKER_SYMBOLS = 962;
constexpr UINT IDC_MARKER_TEST = 964;
constexpr UINT IDC_MARKER_ELLIPSE = 965;
constexpr UINT IDC_MARKER_RECTANGLE = 966;
constexpr UINT IDC_MARKER_LINE = 967;
constexpr UINT IDC_MARKER_NONE = 968;
constexpr UINT IDC_MARKER_TRANSPARENT = 969;
constexpr UINT IDC_MARKER_BLINK = 970;
constexpr UINT IDC_MARKER_END_DEFINE = 971;
constexpr UINT IDC_MARKER_BITMAP_UP = 1118;  // 1118-1125: the eight arrows
constexpr UINT IDC_MARKER_BITMAP_NONE = 1126;

class CMarkerDlg : public CAppDialog {
public:
    explicit CMarkerDlg(CWnd* pParent = nullptr);
    ~CMarkerDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void ShowTab(int nTab);
    void StartAdd();
    // The marker dragged from (x0, y0) to (x1, y1) in the preview.
    void EndDefine(int x0, int y0, int x1, int y1);
    void ChooseFont();
    void ChooseBackground();
    void RefreshFontDisplay();
    void Symbols();

    // Opens the dialog on an image element and takes its markers after OK;
    // installed as the element's Markers command.
    static int EditImage(CImage& image);

    CString m_strFileName;
    std::unique_ptr<CImage> m_pPreview;
    CRect m_rcPreview{20, 20, 542, 355};
    CPmtStore* m_pStore = nullptr;
    CImageMarkerArray* m_pSourceMarkers = nullptr;
    CAppTabCtrl m_tab;
    CImageMarker m_model;
    int m_nBitmap = -1; // checked arrow button, -1 none

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
