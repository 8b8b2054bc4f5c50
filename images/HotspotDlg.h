// CHotspotDlg: where an author draws an image's hot-spot regions, gives
// each its trigger (buttons, keys, double click) and its action. It works
// on a copy held by its own preview element; the opener copies the
// preview's regions back after OK.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"
#include "text/FunctionAction.h"

#include <functional>
#include <memory>

class CHotspotArray;
class CImage;
class CPageHost;
class CPmtStore;

// Control ids of the Hotspot dialog.
constexpr UINT IDC_HOTSPOT_ADD_REGION = 930;
constexpr UINT IDC_HOTSPOT_ADD_RECTANGLE = 931;
constexpr UINT IDC_HOTSPOT_LIST = 932;
constexpr UINT IDC_HOTSPOT_DELETE = 933;
constexpr UINT IDC_HOTSPOT_FUNCTION = 934;
constexpr UINT IDC_HOTSPOT_HELP = 936;
constexpr UINT IDC_HOTSPOT_END_DEFINE = 937;
constexpr UINT IDC_HOTSPOT_LEFT = 1085;
constexpr UINT IDC_HOTSPOT_RIGHT = 1086;
constexpr UINT IDC_HOTSPOT_MIDDLE = 1088;
constexpr UINT IDC_HOTSPOT_CTRL = 1089;
constexpr UINT IDC_HOTSPOT_SHIFT = 1090;
constexpr UINT IDC_HOTSPOT_DOUBLE = 1092;

class CHotspotDlg : public CAppDialog {
public:
    explicit CHotspotDlg(CWnd* pParent = nullptr);
    ~CHotspotDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The region editing steps (the buttons call them).
    void AddRegion(BOOL bRectangle);
    void EndDefine();
    void SelectionChanged();
    void TriggerChanged();
    void DeleteSelected();
    void EditFunction();
    void FillList();

    // Edits a region's action in place of its property sheet (tests);
    // IDOK on OK. None: the action's own property sheet.
    using ActionEditor = std::function<int(CFunctionAction& action, CHotspotDlg& dialog)>;
    static ActionEditor SetActionEditor(ActionEditor editor);
    // Opens the dialog on an image element and copies the result back on
    // OK; installed as the element's Hot Spots command.
    static int EditImage(CImage& image);

    BOOL m_bCtrl = FALSE, m_bDouble = FALSE, m_bLeft = FALSE, m_bMiddle = FALSE, m_bRight = FALSE, m_bShift = FALSE;
    std::unique_ptr<CImage> m_pPreview;
    CString m_strFileName;
    CRect m_rcPreview{20, 20, 415, 360};
    CHotspotArray* m_pSourceRegions = nullptr;
    CPageHost* m_pHost = nullptr;
    CPmtStore* m_pStore = nullptr;
    CListBox m_list;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override {}

private:
    void EnableSelectionControls(BOOL bEnable);
    void EnableDrawingControls(BOOL bEnable);
    int SelectedRegion() const;
};
