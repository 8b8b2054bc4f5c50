// A group box drawn so that the skin shows through: an etched frame with the
// caption in a gap of the top line and an unpainted inside. The template's
// group box is drawn by the window layer's own widget; this class paints the
// frame itself where it owns the drawing (owner-drawn or self-painting).
#pragma once

#include "platform/gdi/Pen.h"
#include "platform/ui/Button.h"

class CAppButton : public CButton {
public:
    CAppButton();
    ~CAppButton() override;

    // The caption's rectangle in the client rectangle rcClient.
    CRect CalcCaptionRect(CDC* pDC, const CRect& rcClient);
    void PaintGroupBox(CDC* pDC, const CRect& rcClient);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

protected:
    void OnPaint() override;

private:
    CPen m_penHighlight;
    CPen m_penShadow;
};
