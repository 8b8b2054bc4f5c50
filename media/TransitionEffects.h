// The transition effect routines. Each copies the new picture (complete in
// pSrc, its top-left corner at the source's origin) onto pDest over rc step
// by step, so that destination pixel (x, y) receives source pixel
// (x - rc.left, y - rc.top); it paces its steps through CTransitionPacing,
// draws only plain copies (never reading the destination nor changing the
// source) and returns nonzero when done. Region-based routines leave the
// destination without a clip region.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CDC;
class CRgn;

// A plain copy (BitBlt, SRCCOPY) made in strips of rows. A copy reads the
// whole area it is given into a picture of its own, and a fresh picture of
// a few megabytes has to be paged in before it is filled: in strips the
// memory stays small and warm, so a large step costs what it draws.
BOOL CopyInStrips(CDC* pDest, int x, int y, int w, int h, CDC* pSrc, int xSrc, int ySrc);
constexpr int TRANSITION_STRIP_ROWS = 16;

// Slides, wipes, line patterns and dissolve.
int SlideBlt(CDC* pDest, CDC* pSrc, CRect rc, int nDirection, double dDuration, int nStep);
int WipeBlt(CDC* pDest, CDC* pSrc, CRect rc, int nDirection, double dDuration, int nStep);
int FXSkipVertical(CDC* pDest, CDC* pSrc, CRect rc, int nBand, double dDuration);
int FXSkipHorizontal(CDC* pDest, CDC* pSrc, CRect rc, int nBand, double dDuration);
int FXSkipRectangles(CDC* pDest, CDC* pSrc, CRect rc, double dDuration);
int CrossFadeBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration);
int InterlaceEight(CDC* pDest, CDC* pSrc, CRect rc, double dDuration);
int BandSlideBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep);

// Explode, implode, radar, zooms and page peels.
int ExplodeBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep);
int ImplodeBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep);
int RadarBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nSectors, BOOL bClockwise);
void MakeRadarWedge(CRgn& rgn, const CRect& rc, int i, int nSectors, BOOL bClockwise);
double DegreesToRadians(int nDegrees);
int ZoomOutBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep);
int ZoomFromCenterBlt(CDC* pDest, CDC* pSrc, CRect rcDest, CRect rcSrcEnd, CSize startSize, double dDuration,
                      int nStep);
int ZoomRectBlt(CDC* pDest, CDC* pSrc, CRect rcDest, CRect rcSrcStart, CRect rcSrcEnd, double dDuration, int nStep);
int ZoomInBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep);
int PagePeelBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep);
int TwistingPagePeelBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep);
