// CToolTipCtrl: tips for tools (a window, or a rectangle of one, with an
// id). The program relays its mouse messages with RelayEvent; after the
// initial delay over a tool the tip shows (QToolTip) its text, which for
// LPSTR_TEXTCALLBACK tools is asked from the owner with TTN_NEEDTEXT
// (WM_NOTIFY with a TOOLTIPTEXT).
#pragma once

#include "platform/ui/CommonControls.h"
#include "platform/ui/Wnd.h"

#include <memory>

namespace platform {
struct ToolTipData;
}

class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    using CWnd::Create;

    // lpszText may be LPSTR_TEXTCALLBACK. lpRectTool NULL with nIDTool 0
    // makes the whole window the tool.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    int GetToolCount() const;
    // The text the tip would show now (asked from the owner for callback
    // tools).
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;

    void Activate(BOOL bActivate);
    void SetDelayTime(UINT nDelay);
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    int SetMaxTipWidth(int iWidth);
    void Pop();
    void Update();
    void RelayEvent(LPMSG lpMsg);

    // TRUE while a tip is on screen.
    BOOL IsTipShown() const;
    // The text of the tip on screen, whichever control shows it; empty
    // when none is shown.
    static CString GetShownTipText();

private:
    std::unique_ptr<platform::ToolTipData> m_data;
};
