// CGradientWindow: the page background behind all elements: a colour
// gradient of one colour family in one of four directions, or a solid
// colour. It keeps its settings in the page's "GRADIENT" record, builds a
// palette of its bands, paints itself and offers a context menu; the author
// edits it in the "Background Color" dialog.
#pragma once

#include "media/TransitionSettings.h"
#include "platform/gdi/Palette.h"
#include "platform/ui/Wnd.h"
#include "store/DataChunk.h"

#include <memory>
#include <vector>

constexpr int DC_GRADIENT_COLOR = 17001;
constexpr int DC_GRADIENT_DIRECTION = 17002;
constexpr int DC_GRADIENT_STEPS = 17003;
constexpr int DC_GRADIENT_SOLID = 17004;
constexpr int DC_GRADIENT_SOLID_COLOR = 17005;
constexpr int DC_GRADIENT_TYPE = 17006;

class CGradientWindow : public CWnd {
public:
    CGradientWindow();
    ~CGradientWindow() override;

    // 1 saves the settings into the record, 0 loads them and rebuilds the
    // palette.
    void UpdateDataChunk(int nDirection);
    // Builds the palette of the bands (or of the solid colour); with force,
    // an existing one is replaced. The creation's result, 0 when kept.
    int CreateGradientPalette(int nForce);
    // Paints the background over the client area.
    void Draw(CDC* pDC);
    // Selects and realises the palette; mode 0 foreground, 1 background, 2
    // the stored palette mode.
    int RealizePalette(CDC* pDC, int nMode);
    // The Background Color dialog; IDOK or IDCANCEL.
    int Edit();

    // The colour of band i as the palette gives it.
    COLORREF GetBandColour(int i) const;
    // The record the settings live in (the window's own unless redirected).
    CDataChunk& GetRecord() { return m_pRecord ? *m_pRecord : m_Record; }
    void SetRecord(CDataChunk* pRecord) { m_pRecord = pRecord; }

    CTransitionSettings m_Transition;
    int m_nPaletteMode = 0;
    int m_bGrid = 0;
    int m_bDelete = 0;
    int m_bSolid = 0;
    COLORREF m_crSolid = 0x808080;
    int m_nType = 0;
    std::vector<PALETTEENTRY> m_Entries;
    int m_nSteps = 220;
    int m_nDirection = 1;
    int m_nColorMask = 4;
    int m_nPaintCount = 0;
    std::unique_ptr<CPalette> m_pPalette;
    CDataChunk m_Record;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    BOOL OnQueryNewPalette() override;
    void OnPaletteChanged(CWnd* pFocusWnd) override;
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;

private:
    CDataChunk* m_pRecord = nullptr;
};
