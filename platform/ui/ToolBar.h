// CToolBar: a row of command buttons with images from the resources'
// TOOLBAR and BITMAP of one id. A button sends WM_COMMAND with its id to
// the frame; update handlers enable and check buttons on idle.
#pragma once

#include "platform/ui/ControlBar.h"
#include "platform/ui/ToolTipCtrl.h"

#include <vector>

constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_INDETERMINATE = 0x0200;
constexpr UINT TBBS_DISABLED = 0x0400;
constexpr UINT TBBS_PRESSED = 0x0800;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = 0xE800);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = 0xE800);
    BOOL LoadToolBar(UINT nIDResource);
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    // The tips of the buttons (with CBRS_TOOLTIPS): each button's tip is the
    // part after the newline of its command's string, asked from the frame.
    CToolTipCtrl* GetToolTips() { return m_toolTip.GetSafeHwnd() ? &m_toolTip : nullptr; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    int HitTest(CPoint point) const;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // One tool per button, at the button's place.
    void UpdateTools();
    // The pointer is over button nIndex (-1: over none, or gone).
    void SetHot(int nIndex);

    struct Button {
        UINT id = 0;
        UINT style = 0;
        int image = -1;
    };
    std::vector<Button> m_buttons;
    CSize m_sizeButton{24, 22};
    CSize m_sizeImage{16, 15};
    HBITMAP m_hBitmap = nullptr;
    int m_nPressed = -1;
    int m_nHot = -1;
    CToolTipCtrl m_toolTip;
    std::vector<UINT> m_toolIds;
};
