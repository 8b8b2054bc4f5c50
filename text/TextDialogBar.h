// CTextDialogBar: a dockable dialog bar that carries one rich-text window
// 10 pixels inside its edges, with an optional two-tone frame and static
// controls drawn over the bar's own colour or transparently.
#pragma once

#include "platform/core/Rect.h"
#include "platform/gdi/Brush.h"
#include "platform/ui/DialogBar.h"
#include "text/Ter.h"

class CTextDialogBar : public CDialogBar {
public:
    CTextDialogBar();
    ~CTextDialogBar() override;

    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) override;
    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) override;
    using CDialogBar::Create;

    CTer& GetTextWindow() { return m_ter; }
    // The brush colour of the static controls (when not transparent).
    void SetBrushColor(COLORREF cr);

    // The move-and-resize frame the bar is dragged by: its rectangle,
    // handle size and style (dotted line, resized from inside).
    CRect m_rcTracker;
    int m_nTrackerHandleSize = 0;
    UINT m_nTrackerStyle = 0;
    CRect m_rcFrame;
    BOOL m_bFrame = FALSE;
    BOOL m_bTransparent = FALSE;
    COLORREF m_crBrush = 0xFFFFFF;

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) override;

private:
    void OnTextWindowCommand();

    CTer m_ter;
    CBrush m_brush;
};
