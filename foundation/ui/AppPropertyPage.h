// CAppPropertyPage: the base of every property page of the program. Pages
// have profile tool tips as dialogs do (static texts included), a tiled
// skin background, and labels drawn white (black when disabled) on it.
#pragma once

#include "foundation/ui/EditToolTipDlg.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/ToolTipCtrl.h"

#include <vector>

class CBitmap;
class CPalette;
struct TOOLTIPTEXT;

class CAppPropertyPage : public CPropertyPage {
public:
    explicit CAppPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CAppPropertyPage() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    BOOL SetSkinBitmaps(CBitmap* pTile, CPalette* pPalette);
    void CreateToolTips();
    BOOL OnToolTipNeedText(TOOLTIPTEXT* pTTT, LRESULT* pResult);

    CToolTipCtrl& GetToolTipCtrl() { return m_toolTip; }
    const std::vector<HWND>& GetToolWindows() const { return m_toolWindows; }
    UINT GetTemplateId() const { return m_nTemplateId; }

    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Help for the page: the application's help file at its contents.
    // FALSE when the application has none, so the sheet's own help applies.
    BOOL OnCommandHelp();
    void OnPaletteChanged(CWnd* pFocusWnd) override;
    BOOL OnQueryNewPalette() override;

    // Declared in this order so that the editor goes first.
    CToolTipCtrl m_toolTip;
    int m_bToolTipsEnabled = 0;
    int m_bEditingTip = 0;
    CEditToolTipDlg m_toolTipEditor;
    UINT m_nTemplateId = 0;
    CBitmap* m_pTile = nullptr;
    CPalette* m_pPalette = nullptr;
    std::vector<HWND> m_toolWindows;
};
