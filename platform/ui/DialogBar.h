// CDialogBar: a control bar whose controls come from a dialog template
// (a child template, in dialog units), docked along an edge of the frame
// like the other bars. Its controls' commands go to the bar's own handlers
// first, then to the frame; on idle the frame's update handlers enable and
// check them, and buttons without a handler anywhere are disabled.
#pragma once

#include "platform/gdi/Font.h"
#include "platform/ui/ControlBar.h"

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)

public:
    CDialogBar();
    ~CDialogBar() override;

    // nStyle: the edge (CBRS_TOP, CBRS_BOTTOM, CBRS_LEFT, CBRS_RIGHT) and
    // the window styles (WS_VISIBLE ...).
    virtual BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    using CWnd::Create;

    // The template's size: across the frame along a top or bottom edge, the
    // frame's height along a side.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    CSize m_sizeDefault;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CFont m_font;
};
