/*
 * Holds a complete set of skin pieces and paints with it. Set checks everything before storing
 * anything, so a set is never half replaced. Only pointers are kept and nothing is freed here, so
 * the bitmaps and the palette must outlive the frame.
 */
#include "foundation/ui/SkinFrame.h"

#include "foundation/ui/SkinBitmaps.h"
#include "platform/gdi/Bitmap.h"

bool CSkinFrame::IsLoaded(const CBitmap* pPiece)
{
    return pPiece && pPiece->GetSafeHandle();
}

BOOL CSkinFrame::Set(CBitmap* pTop, CBitmap* pUpperRight, CBitmap* pRight, CBitmap* pLowerRight, CBitmap* pBottom,
                     CBitmap* pLowerLeft, CBitmap* pLeft, CBitmap* pUpperLeft, CBitmap* pMiddle, CPalette* pPalette)
{
    const CBitmap* pieces[] = {pTop, pUpperRight, pRight, pLowerRight, pBottom, pLowerLeft, pLeft, pUpperLeft, pMiddle};
    // Only the pointer is checked; PaintSkinBackground itself skips a palette that has no handle.
    if (!pPalette)
        return FALSE;
    for (const CBitmap* p : pieces) {
        if (!IsLoaded(p))
            return FALSE;
    }
    m_pTop = pTop;
    m_pUpperRight = pUpperRight;
    m_pRight = pRight;
    m_pLowerRight = pLowerRight;
    m_pBottom = pBottom;
    m_pLowerLeft = pLowerLeft;
    m_pLeft = pLeft;
    m_pUpperLeft = pUpperLeft;
    m_pMiddle = pMiddle;
    m_pPalette = pPalette;
    return TRUE;
}

void CSkinFrame::Paint(CWnd* pWnd, CDC* pDC) const
{
    // Before a successful Set all pieces are null and this draws nothing.
    PaintSkinBackground(pWnd, pDC, m_pTop, m_pUpperRight, m_pRight, m_pLowerRight, m_pBottom, m_pLowerLeft, m_pLeft,
                        m_pUpperLeft, m_pMiddle, m_pPalette);
}
