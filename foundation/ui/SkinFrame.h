// CSkinFrame: the pieces a dialog or sheet paints its framed skin with (four
// edges, four corners, the middle tile) and the skin palette.
#pragma once

#include "platform/core/Types.h"

class CBitmap;
class CDC;
class CPalette;
class CWnd;

class CSkinFrame {
public:
    // Keeps the pieces when the palette is given and every piece is
    // loaded; otherwise FALSE, and the pieces kept before stay.
    BOOL Set(CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight, CBitmap* pLowerRight, CBitmap* pBottom,
             CBitmap* pLowerLeft, CBitmap* pLeft, CBitmap* pUpperLeft, CBitmap* pMiddle, CPalette* pPalette);
    // Null until the pieces are set.
    CPalette* GetPalette() const { return m_pPalette; }
    // Paints the pieces over the window's client area.
    void Paint(CWnd* pWnd, CDC* pDC) const;

    // The piece is there and loaded.
    static bool IsLoaded(const CBitmap* pPiece);

private:
    CBitmap* m_pTop = nullptr;
    CBitmap* m_pUpperRight = nullptr;
    CBitmap* m_pRight = nullptr;
    CBitmap* m_pLowerRight = nullptr;
    CBitmap* m_pBottom = nullptr;
    CBitmap* m_pLowerLeft = nullptr;
    CBitmap* m_pLeft = nullptr;
    CBitmap* m_pUpperLeft = nullptr;
    CBitmap* m_pMiddle = nullptr;
    CPalette* m_pPalette = nullptr;
};
