// An edit control that turns Enter into a command for its parent, stands
// out with a raised frame while it has the focus and can have its own font
// and colours.
#pragma once

#include "foundation/ui/FontDescription.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/ui/Edit.h"

class CAppEdit : public CEdit {
public:
    CAppEdit();
    ~CAppEdit() override;

    void SetEnterCommand(int nCommand) { m_nEnterCommand = nCommand; }
    int GetEnterCommand() const { return m_nEnterCommand; }
    void SetLogFont(const CFontDescription& font);
    void SetDefaultFont();
    void GetLogFont(CFontDescription& font);
    void SetTextColor(COLORREF color, int nUse);
    void SetBackgroundColor(COLORREF color);
    BOOL HasCustomColors() const { return m_nCustomColors == 1; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) override;

private:
    int m_nEnterCommand = IDOK;
    CFont m_font;
    int m_nCustomColors = 0;
    COLORREF m_crText = 0;
    COLORREF m_crBackground;
    CBrush m_brBackground;
};
