// CAppDialog: the base of every dialog built from a template. It paints the
// bitmap skin behind the controls (growing the dialog by a 10-pixel frame on
// each side), draws static texts white on a transparent background, and
// gives every control except static texts a tool tip numbered
// template id x 10000 + control id, whose text lives in the profile and is
// asked from the user the first time it is missing.
#pragma once

#include "foundation/ui/EditToolTipDlg.h"
#include "foundation/ui/SkinFrame.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ToolTipCtrl.h"

#include <vector>

class CBitmap;
class CPalette;
struct TOOLTIPTEXT;

class CAppDialog : public CDialog {

public:
    CAppDialog(UINT nIDTemplate, CWnd* pParent);
    ~CAppDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    BOOL SetSkinBitmaps(CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight, CBitmap* pLowerRight,
                        CBitmap* pBottom, CBitmap* pLowerLeft, CBitmap* pLeft, CBitmap* pUpperLeft,
                        CBitmap* pMiddle, CPalette* pPalette);
    void AddSkinMargin();
    void CreateToolTips();
    // Developer aid: the template's symbol in the resource header, the
    // dialog's class, its files and its base, in a message box.
    void ShowControlInfo();
    CString GetControlInfo() const;
    BOOL OnToolTipNeedText(TOOLTIPTEXT* pTTT, LRESULT* pResult);

    // The controls registered for tool tips, in z-order.
    const std::vector<HWND>& GetToolWindows() const { return m_toolWindows; }
    BOOL HasToolTip(const CWnd* pControl) const;
    CToolTipCtrl& GetToolTipCtrl() { return m_toolTip; }
    UINT GetToolTipNumber(const CWnd* pControl) const;
    UINT GetTemplateId() const { return m_nTemplateId; }
    int AreToolTipsEnabled() const { return m_bToolTipsEnabled; }
    CEditToolTipDlg& GetToolTipEditor() { return m_toolTipEditor; }

protected:
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnPaletteChanged(CWnd* pFocusWnd) override;
    BOOL OnQueryNewPalette() override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;

    CWnd* m_pParent = nullptr;
    UINT m_nTemplateId = 0;
    // Declared in this order so that the tool-tip control goes first.
    CEditToolTipDlg m_toolTipEditor;
    CToolTipCtrl m_toolTip;
    std::vector<HWND> m_toolWindows;
    int m_bToolTipsEnabled = 0;
    int m_bEditingTip = 0;

    CSkinFrame m_skin;
};
