// CBackgroundDlg: the "Background Color" dialog of the page background:
// gradient or solid, the gradient's colour family and direction, the solid
// colour, and "Delete".
#pragma once

#include "foundation/ui/AppDialog.h"

class CBackgroundDlg : public CAppDialog {
public:
    explicit CBackgroundDlg(CWnd* pParent = nullptr);

    int m_nColorIndex = 2;     // 0 Red ... 6 Gray
    int m_nDirectionIndex = 0; // 0 Top to Bottom ... 3 Right to Left
    int m_nTypeIndex = 0;      // 0 gradient, 1 solid, 2 image
    int m_bDelete = 0;
    int m_bSolid = 0;
    COLORREF m_crSolid = 0x808080;

    void OnGradientColor();
    void OnSolidColor();
    void OnImage();
    void OnSelect();
    void OnDelete();
    // Fills the swatch (shrunk by one pixel) with the colour.
    void PaintSwatch(COLORREF crColour, CDC* pDC = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    void EnableGroups(BOOL bColours, BOOL bDirections, BOOL bSelect, BOOL bImage);
};
