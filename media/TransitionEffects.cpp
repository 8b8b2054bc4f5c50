// Slides, wipes, line patterns, the block dissolve, the interlace and the
// band wipe.
#include "media/TransitionEffects.h"

#include "media/DissolveSequence.h"
#include "media/TransitionPacing.h"
#include "platform/gdi/DC.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Copies a part of the picture in place: (x, y) relative to the rectangle.
BOOL CopyPart(CDC* pDest, CDC* pSrc, const CRect& rc, int x, int y, int w, int h)
{
    return CopyInStrips(pDest, rc.left + x, rc.top + y, w, h, pSrc, x, y);
}

BOOL CopyWhole(CDC* pDest, CDC* pSrc, const CRect& rc)
{
    return CopyInStrips(pDest, rc.left, rc.top, rc.Width(), rc.Height(), pSrc, 0, 0);
}

// Where the new picture starts for a direction, how it moves, and the slope
// of a diagonal.
struct SlidePath {
    // Offset of the picture from its final place and its movement per step, in pixels; both
    // offsets are 0 once it has arrived.
    int ox = 0, oy = 0, dx = 0, dy = 0;
    // On a diagonal oy = k * ox, so only ox is stepped and oy follows; 0 for the straight
    // directions.
    double k = 0.0;
};

// Directions 0 to 7 go clockwise from the left side. For a 200 x 100 rectangle, direction 3 starts
// at (200, -100) with k = -0.5, so at ox = 100 the picture stands at oy = -50, still on the line
// to its place.
SlidePath MakeSlidePath(int nDirection, const CRect& rc, int s)
{
    const int W = rc.Width(), H = rc.Height();
    const double r = CTransitionPacing::GetAspectRatio(rc);
    switch (nDirection) {
    case 0: return {-W, 0, s, 0, 0.0};
    case 1: return {-W, -H, s, s, r};
    case 2: return {0, -H, 0, s, 0.0};
    case 3: return {W, -H, -s, s, -r};
    case 4: return {W, 0, -s, 0, 0.0};
    case 5: return {W, H, -s, -s, r};
    case 6: return {0, H, 0, -s, 0.0};
    case 7: return {-W, H, s, -s, -r};
    default: return {};
    }
}

// One advance of a slide or wipe; TRUE when the picture is in place.
BOOL AdvanceSlide(SlidePath& p, int nDirection)
{
    // Vertical paths keep ox at 0, so oy cannot be derived from it and is stepped itself.
    if (nDirection == 2 || nDirection == 6) {
        p.oy += p.dy;
    } else {
        p.ox += p.dx;
        // A step may pass the end, more so once steps have doubled: ox = -3 with dx = 8 gives 5,
        // cut back to 0. The clamp comes before the scaling so that oy is worked out from an ox
        // still on the path.
        p.ox = p.dx > 0 ? std::min(p.ox, 0) : std::max(p.ox, 0);
        p.oy = CTransitionPacing::ScaleToInt(p.k, p.ox);
    }
    p.ox = p.dx > 0 ? std::min(p.ox, 0) : std::max(p.ox, 0);
    // Vertical steps are first limited here. A dy of 0 takes the max branch, which leaves an
    // offset of 0 as it is.
    p.oy = p.dy > 0 ? std::min(p.oy, 0) : std::max(p.oy, 0);
    return p.ox == 0 && p.oy == 0;
}

// The slide and the wipe differ in placement and in what counts as late.
int RunSlideOrWipe(CDC* pDest, CDC* pSrc, CRect rc, int nDirection, double dDuration, int nStep, BOOL bSlide)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    const int W = rc.Width(), H = rc.Height();
    // The longer side sets the count: 640 x 480 at step 4 plans 160 steps. nStep must be above 0,
    // since it is the divisor and also what moves the picture.
    pacing.m_nStepCount = static_cast<unsigned>(std::max(W, H)) / static_cast<unsigned>(nStep);
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    // Has to follow PrepareSteps: the boost starts the clock, and PrepareSteps would mark it as
    // stopped again.
    if (bSlide)
        pacing.RaiseThreadPriority();

    SlidePath p = MakeSlidePath(nDirection, rc, nStep);
    BOOL bDone = FALSE;
    // The offsets are already 0 when bDone is set, so bDone itself must let the loop in once more
    // to draw the picture in place.
    while (p.ox != 0 || p.oy != 0 || bDone) {
        pacing.StartStep();
        int xd, xs, yd, ys;
        if (bSlide) {
            // A slide moves the picture itself. With W = 100 and ox = -30, coming from the left,
            // source columns 30 to 99 land on destination columns 0 to 69; coming from the right
            // with ox = 30, source columns 0 to 69 land on 30 to 99.
            if (p.dx > 0) { xd = rc.left; xs = std::abs(p.ox); }
            else { xd = rc.left + p.ox; xs = 0; }
            if (p.dy > 0) { yd = rc.top; ys = std::abs(p.oy); }
            else { yd = rc.top + p.oy; ys = 0; }
        } else {
            // A wipe uncovers the picture where it belongs, so the source offset equals the
            // destination offset within the rectangle. With ox = 30, columns 30 to 99 are copied
            // onto themselves.
            if (p.dx < 0) { xd = rc.left + p.ox; xs = p.ox; }
            else { xd = rc.left; xs = 0; }
            if (p.dy < 0) { yd = rc.top + p.oy; ys = p.oy; }
            else { yd = rc.top; ys = 0; }
        }
        CopyInStrips(pDest, xd, yd, W - std::abs(p.ox), H - std::abs(p.oy), pSrc, xs, ys);
        if (bDone) {
            // The final frame is shown without a wait of its own, because the wait before it
            // already left time for drawing it.
            CTransitionPacing::Present();
            break;
        }
        if (AdvanceSlide(p, nDirection))
            bDone = TRUE;
        const DWORD slack = bDone ? pacing.EndStepBeforeLast() : pacing.EndStep();
        if (pacing.m_bOutOfTime) {
            // No time for the steps left: the picture comes into place now.
            p.ox = p.oy = 0;
            bDone = TRUE;
        } else if (bSlide ? slack < 100u : slack == 0u) {
            // Doubling the distance and the step time together keeps the speed: 1 pixel per 5
            // units of time becomes 2 pixels per 10, with half as many copies. On a diagonal only
            // the sign of dy matters.
            p.dx *= 2;
            p.dy *= 2;
            pacing.m_dStepTime *= 2.0;
        }
    }
    if (bSlide)
        pacing.RestoreThreadPriority();
    return 1;
}

// The start of the sweep of odd-numbered bands: the last such band.
int LastOddBand(int nExtent, int b)
{
    const int n = nExtent / b;
    const int r = nExtent % b;
    if (r != 0)
        return (n % 2 == 1) ? n * b : (n - 1) * b;
    return (n % 2 == 0) ? nExtent - b : nExtent - 2 * b;
}

int RunSkip(CDC* pDest, CDC* pSrc, CRect rc, int nBand, double dDuration, BOOL bColumns)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    const int b = nBand > 0 ? nBand : 1;
    const int W = rc.Width(), H = rc.Height();
    const int extent = bColumns ? W : H;
    int p = LastOddBand(extent, b);
    // Each step draws two bands, hence the half: extent 100 with bands of 10 takes 5 steps.
    pacing.m_nStepCount = static_cast<unsigned>(std::max(extent / b / 2, 0));
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    int e = 0;
    BOOL bResult = FALSE;
    // Even bands run forward from 0 while odd bands run back from the far end, so the two sweeps
    // cross and fill each other's gaps. With extent 100 and b = 10 the pairs are 0 and 90, 20 and
    // 70, 40 and 50, 60 and 30, 80 and 10.
    while (p > 0 || e < extent) {
        pacing.StartStep();
        if (bColumns) {
            if (!(bResult = CopyPart(pDest, pSrc, rc, e, 0, b, H)))
                return 0;
            if (!(bResult = CopyPart(pDest, pSrc, rc, p, 0, b, H)))
                return 0;
        } else {
            if (!(bResult = CopyPart(pDest, pSrc, rc, 0, e, W, b)))
                return 0;
            if (!(bResult = CopyPart(pDest, pSrc, rc, 0, p, W, b)))
                return 0;
        }
        e += 2 * b;
        p -= 2 * b;
        pacing.EndStep();
    }
    return bResult;
}

} // namespace

BOOL CopyInStrips(CDC* pDest, int x, int y, int w, int h, CDC* pSrc, int xSrc, int ySrc)
{
    // An empty area counts as success. FXSkipRectangles depends on this, as its innermost rings
    // can have no width or height left and a FALSE would end the effect.
    if (w <= 0 || h <= 0)
        return TRUE;
    BOOL bOk = TRUE;
    for (int row = 0; row < h; row += TRANSITION_STRIP_ROWS) {
        const int n = std::min(TRANSITION_STRIP_ROWS, h - row);
        // A strip that fails does not stop the ones after it; the result only tells that some
        // strip failed.
        if (!pDest->BitBlt(x, y + row, w, n, pSrc, xSrc, ySrc + row, SRCCOPY))
            bOk = FALSE;
    }
    return bOk;
}

int SlideBlt(CDC* pDest, CDC* pSrc, CRect rc, int nDirection, double dDuration, int nStep)
{
    // A step of 0 would also divide by zero when the steps are counted.
    return RunSlideOrWipe(pDest, pSrc, rc, nDirection, dDuration, nStep <= 0 ? 1 : nStep, TRUE);
}

int WipeBlt(CDC* pDest, CDC* pSrc, CRect rc, int nDirection, double dDuration, int nStep)
{
    // Only -1 is documented as "1"; any other step below 1 would never end.
    return RunSlideOrWipe(pDest, pSrc, rc, nDirection, dDuration, nStep <= 0 ? 1 : nStep, FALSE);
}

int FXSkipVertical(CDC* pDest, CDC* pSrc, CRect rc, int nBand, double dDuration)
{
    // The bands are columns here, and the sweep runs across the width.
    return RunSkip(pDest, pSrc, rc, nBand, dDuration, TRUE);
}

int FXSkipHorizontal(CDC* pDest, CDC* pSrc, CRect rc, int nBand, double dDuration)
{
    return RunSkip(pDest, pSrc, rc, nBand, dDuration, FALSE);
}

int FXSkipRectangles(CDC* pDest, CDC* pSrc, CRect rc, double dDuration)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    const int W = rc.Width(), H = rc.Height();
    const int m = std::min(W, H);
    int c = (m >> 1) + 1;
    // c has to be odd: outer rings take the even numbers going in and inner rings the odd ones
    // going out. A shorter side of 100 gives c = 51, so the outer rings are 0 to 50 and the inner
    // ones 51 to 1, in 26 steps.
    if (c % 2 == 0)
        ++c;
    // One step per outer ring 0, 2, ..., c: m / 4 is one short.
    pacing.m_nStepCount = static_cast<unsigned>(std::max(c / 2 + 1, 0));
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();

    BOOL bResult = FALSE;
    // Draws the four edges, one pixel thick, of the rectangle inset by j. The first copy that
    // fails skips the rest and leaves bResult at 0.
    auto ring = [&](int j) -> BOOL {
        const int w = W - 2 * j, h = H - 2 * j;
        return (bResult = CopyPart(pDest, pSrc, rc, j, j, w, 1)) && (bResult = CopyPart(pDest, pSrc, rc, j, j, 1, h)) &&
               (bResult = CopyPart(pDest, pSrc, rc, j, j + h, w + 1, 1)) &&
               (bResult = CopyPart(pDest, pSrc, rc, j + w, j, 1, h + 1));
    };
    for (int o = 0, i = c; o <= c; o += 2, i -= 2) {
        pacing.StartStep();
        if (!ring(o))
            return 0;
        if (i >= 0 && !ring(i))
            return 0;
        pacing.EndStep();
    }
    return bResult;
}

int CrossFadeBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    const int W = rc.Width(), H = rc.Height();
    int s = 1;
    for (;;) {
        // The picture is cut into square cells of z pixels, grouped in blocks of 16 x 16 cells,
        // rounded up. At s = 1 a 640 x 480 picture has 320 x 240 cells in 20 x 15 blocks, which
        // makes 300 * 256 = 76800 steps.
        const int z = 1 << s;
        const int cx = W >> s, cy = H >> s;
        const int bx = (cx + 15) / 16, by = (cy + 15) / 16;
        // Cells that outgrew the rectangle leave no block to dissolve.
        if (bx <= 0 || by <= 0 || s > 16)
            break;
        std::vector<CDissolveSequence> sequences(static_cast<size_t>(bx) * static_cast<size_t>(by));
        pacing.m_nStepCount = static_cast<unsigned>(bx * by * 256);
        pacing.m_dDuration = dDuration;
        // Runs again for each cell size, so a restart gets a new clock and the full duration.
        pacing.PrepareSteps();
        int drawn = 0;
        BOOL bRestart = FALSE;
        // Each pass draws one cell in every block, so the whole area fills in evenly; 256 passes
        // match the 256 cells of a block.
        for (int pass = 0; pass < 256 && !bRestart; ++pass) {
            for (int brow = 0; brow < by && !bRestart; ++brow) {
                for (int bcol = 0; bcol < bx; ++bcol) {
                    pacing.StartStep();
                    const unsigned v = sequences[static_cast<size_t>(brow) * bx + bcol].Next();
                    // The low four bits pick the column in the block and the bits above them the
                    // row: v = 53 is column 5, row 3.
                    const int col = static_cast<int>(v & 15u) + 16 * bcol;
                    const int row = static_cast<int>(v >> 4) + 16 * brow;
                    CopyPart(pDest, pSrc, rc, col * z, row * z, z, z);
                    ++drawn;
                    if (pass == 255 && brow == by - 1 && bcol == bx - 1) {
                        // Cells cover whole multiples of their size only:
                        // an odd last row or column comes in with the last
                        // cell (a copy of the whole picture would cost more
                        // than a step, after the effect's time is up).
                        const int cw = cx * z, ch = cy * z;
                        CopyPart(pDest, pSrc, rc, cw, 0, W - cw, H);
                        CopyPart(pDest, pSrc, rc, 0, ch, cw, H - ch);
                        pacing.EndLastStep();
                        return 1;
                    }
                    // Only the first four cells can trigger a restart. Later on, a late step is
                    // simply accepted, since starting over would throw away the progress made.
                    if (pacing.EndStep() == 0 && drawn < 5) {
                        bRestart = TRUE;
                        break;
                    }
                }
            }
        }
        if (!bRestart)
            break;
        ++s; // late from the start: twice the cell size, cells drawn stay
    }
    // Cells larger than the picture: it comes in whole.
    CopyWhole(pDest, pSrc, rc);
    CTransitionPacing::Present();
    return 1;
}

int InterlaceEight(CDC* pDest, CDC* pSrc, CRect rc, double dDuration)
{
    // Row offsets within each group of eight, one pair per pass. Together the two tables hold 0 to
    // 7 once each, so the four passes cover all rows; a changed entry must keep that.
    static const int kDown[4] = {0, 3, 6, 1};
    static const int kUp[4] = {4, 7, 2, 5};
    CTransitionPacing& pacing = CTransitionPacing::Get();
    const int W = rc.Width(), H = rc.Height();
    // Hr is the first multiple of 8 above H, and R is enough rows for the upward sweep to end
    // exactly on its offset. H = 100 gives Hr = 104 and R = 14, so with offset 4 it runs 108, 100,
    // ..., 4, and rows at or past H are skipped.
    const int Hr = ((H + 8) / 8) * 8;
    const int R = (H + 16) / 8;
    // One step per row of each pass: H / 2 would leave the effect some
    // eight steps (a third at small heights) longer than its duration.
    pacing.m_nStepCount = static_cast<unsigned>(std::max(4 * R, 0));
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    BOOL bResult = FALSE;
    for (int p = 0; p < 4; ++p) {
        for (int r = 0; r < R; ++r) {
            pacing.StartStep();
            const int y = kDown[p] + 8 * r;
            if (y < H && !(bResult = CopyPart(pDest, pSrc, rc, 0, y, W, 1)))
                return 0;
            const int y2 = Hr + kUp[p] - 8 * r;
            if (y2 < H) {
                pacing.StartStep();
                if (!(bResult = CopyPart(pDest, pSrc, rc, 0, y2, W, 1)))
                    return 0;
            }
            pacing.EndStep();
        }
    }
    return bResult;
}

int BandSlideBlt(CDC* pDest, CDC* pSrc, CRect rc, double dDuration, int nStep)
{
    CTransitionPacing& pacing = CTransitionPacing::Get();
    int step = nStep <= 0 ? 1 : nStep;
    const int W = rc.Width(), H = rc.Height();
    pacing.m_nStepCount = static_cast<unsigned>(std::max(W, 0) / step + 1);
    pacing.m_dDuration = dDuration;
    pacing.PrepareSteps();
    // The seventh band takes what the division leaves: H = 100 gives six bands of 14 rows and a
    // last one of 16.
    const int t = H / 7;
    int e = 0;
    for (;;) {
        pacing.StartStep();
        const int next = e + step;
        // The last step is cut to what remains: W = 100, e = 96 and a step of 8 leave q = 4.
        // Without the cut, odd bands would start left of the rectangle.
        const int q = next > W ? W - e : step;
        for (int band = 0; band < 7; ++band) {
            const int top = band * t;
            const int h = band < 6 ? t : H - 6 * t;
            if (band % 2 == 0)
                CopyPart(pDest, pSrc, rc, e, top, q, h);
            else
                CopyPart(pDest, pSrc, rc, W - e - q, top, q, h);
        }
        if (pacing.EndStep() == 0) {
            // Takes effect from the next step; next was computed with the old step, so no columns
            // are skipped.
            step *= 2;
            pacing.m_dStepTime *= 2.0;
        }
        if (next >= W)
            return 1;
        e = next;
    }
}
