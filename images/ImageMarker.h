// CImageMarker: one annotation drawn over an image's picture: a text in its
// own font and colours, optionally in a line, rectangle or ellipse and with
// an arrow or digit picture, optionally blinking. Its rectangle is held in
// picture pixels; its window (CTextMarkerWindow) is borrowed, not stored.
#pragma once

#include "foundation/ui/FontDescription.h"
#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

class CDataChunk;
class CTextMarkerWindow;

constexpr int MARKER_SHAPE_NONE = 0;
constexpr int MARKER_SHAPE_LINE = 1;
constexpr int MARKER_SHAPE_RECTANGLE = 2;
constexpr int MARKER_SHAPE_ELLIPSE = 3;

class CImageMarker {
public:
    // Defaults from the "Markers" settings, read at each construction.
    CImageMarker();
    virtual ~CImageMarker();
    CImageMarker(const CImageMarker&) = default;
    CImageMarker& operator=(const CImageMarker&) = default;

    // Names the record "MARKER"; 1 writes the fields, 0 reads them (a
    // missing variable leaves its field as it was). Nothing for null.
    void UpdateDataChunk(int nDirection, CDataChunk* pRecord);

    CRect m_rect;
    CString m_strText;
    int m_nShape = MARKER_SHAPE_NONE;
    int m_nDirection = 0; // compass index, 0 up ... 7 up-left
    BOOL m_bBlink = FALSE;
    BOOL m_bTransparent = FALSE;
    BOOL m_bBorder = FALSE;
    COLORREF m_crBackground = 0xC0C0C0;
    COLORREF m_crText = 0;
    CFontDescription m_font;
    int m_nPointSize = -1;
    int m_nBitmap = 0; // 1-8 arrows, 9-18 digits 0-9
    CTextMarkerWindow* m_pWindow = nullptr;
    CRect m_rcWindow;
    double m_dScaledFontHeight = 0.0;
};
