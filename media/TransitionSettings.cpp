/*
 * Decides whether a picture change is animated and with which effect, then runs it. Run picks
 * between a plain copy, the stored effect and a random one, and hands the last two to RunEffect,
 * which traces the id and calls the matching routine. IsPlainCopy answers the same question
 * without drawing, so its conditions must change together with those in Run. The stored choice is
 * filled from a data chunk or from the dialog in Edit, while the play count limits how many runs
 * may animate.
 */
#include "media/TransitionSettings.h"

#include "foundation/GlobalHelpers.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ZyntraceClient.h"
#include "media/EffectDlg.h"
#include "media/PresentationMode.h"
#include "media/TransitionEffects.h"
#include "media/TransitionPacing.h"
#include "platform/gdi/DC.h"
#include "store/DataChunk.h"

namespace {

// The index is the effect id, so the order must match the switch in RunEffect and the trace table
// below.
const char* const kEffectNames[17] = {"No Effect",
                                      "SlideBlt",
                                      "Wipe",
                                      "FXSkipHorizontal",
                                      "FXSkipVertical",
                                      "FXSkipRectangles",
                                      "Cross-Fade",
                                      "InterlaceEight",
                                      "Explode",
                                      "Implode",
                                      "Clockwise Radar",
                                      "Counter Clockwise Radar",
                                      "Zoom Out",
                                      "Zoom In",
                                      "Band Slide",
                                      "Diagonal Page Peel",
                                      "Twisting Page Peel"};

// Only entries 1 and 2 take an argument, the direction; GetEffectTrace formats just those two and
// copies the others as they are.
const char* const kEffectTraces[17] = {"No Effect",
                                       "SlideBlt %u",
                                       "WipeBlt %u",
                                       "FXSkipHorizontal",
                                       "FXSkipVertical",
                                       "FXSkipRectangles",
                                       "CrossFadeBlt",
                                       "InterlaceEight",
                                       "ExplodeBlt",
                                       "ImplodeBlt",
                                       "Clockwise Radar",
                                       "Counter Clockwise Radar",
                                       "Zoom Out",
                                       "Zoom In",
                                       "Band Slide",
                                       "Page Peel",
                                       "Page Peel 2"};

// The index is the direction used by the slides and wipes, and names the side the picture comes
// from: 0 starts one width to the left, 2 one height above.
const char* const kDirectionNames[8] = {"Left",  "Upper Left",  "Top",    "Upper Right",
                                        "Right", "Lower Right", "Bottom", "Lower Left"};

CTransitionSettings::TraceSink& Sink()
{
    static CTransitionSettings::TraceSink sink;
    return sink;
}

void Trace(const CString& strLine)
{
    // An installed sink replaces the normal trace output; it does not add to it.
    if (Sink())
        Sink()(strLine);
    else
        g_Zyntrace.Printf("%s", static_cast<const char*>(strLine));
}

int PlainCopy(CDC* pDest, CDC* pSrc, const CRect& rc)
{
    pDest->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), pSrc, 0, 0, SRCCOPY);
    // A plain copy has no paced step that would show it, so it is presented here.
    CTransitionPacing::Present();
    return 1;
}

} // namespace

const CString& CTransitionSettings::GetEffectName(CString& strName, unsigned nId)
{
    // Ids above 16 share the name of id 0, in line with RunEffect, which makes a plain copy for
    // both. The returned reference is the caller's own string.
    strName = kEffectNames[nId <= 16 ? nId : 0];
    return strName;
}

CString CTransitionSettings::GetEffectTrace(unsigned nId, int nDirection)
{
    CString s;
    if (nId == 1 || nId == 2)
        s.Format(kEffectTraces[nId], static_cast<unsigned>(nDirection));
    else
        s = kEffectTraces[nId <= 16 ? nId : 0];
    return s;
}

const char* CTransitionSettings::GetDirectionName(int nDirection)
{
    // Out of range gives an empty string, never null, so the result can be used as text without a
    // check.
    return nDirection >= 0 && nDirection < 8 ? kDirectionNames[nDirection] : "";
}

CTransitionSettings::TraceSink CTransitionSettings::SetTraceSink(TraceSink sink)
{
    TraceSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

int CTransitionSettings::RunEffect(CDC* pDest, CDC* pSrc, CRect rc, int nEffect, int nDirection, double dDuration)
{
    // As unsigned, a negative id becomes a very large one, so the single test against 16 catches
    // both ends: -1 turns into 4294967295. Such an id is traced by number, then as "No Effect",
    // and ends in the default branch.
    const unsigned id = static_cast<unsigned>(nEffect);
    if (id > 16) {
        CString s;
        s.Format("Transition #%u", id);
        Trace(s);
    }
    Trace(GetEffectTrace(id, nDirection));
    switch (id) {
    // SlideBlt and WipeBlt turn the -1 into a step of one pixel.
    case 1: return SlideBlt(pDest, pSrc, rc, nDirection, dDuration, -1);
    case 2: return WipeBlt(pDest, pSrc, rc, nDirection, dDuration, -1);
    // Bands one pixel wide: single rows here, single columns for id 4.
    case 3: return FXSkipHorizontal(pDest, pSrc, rc, 1, dDuration);
    case 4: return FXSkipVertical(pDest, pSrc, rc, 1, dDuration);
    case 5: return FXSkipRectangles(pDest, pSrc, rc, dDuration);
    case 6: return CrossFadeBlt(pDest, pSrc, rc, dDuration);
    case 7: return InterlaceEight(pDest, pSrc, rc, dDuration);
    case 8: return ExplodeBlt(pDest, pSrc, rc, dDuration, 1);
    case 9: return ImplodeBlt(pDest, pSrc, rc, dDuration, 1);
    // Ids 10 and 11 differ only in the clockwise flag.
    case 10: return RadarBlt(pDest, pSrc, rc, dDuration, 72, TRUE);
    case 11: return RadarBlt(pDest, pSrc, rc, dDuration, 72, FALSE);
    case 12: return ZoomOutBlt(pDest, pSrc, rc, dDuration, 1);
    case 13: return ZoomInBlt(pDest, pSrc, rc, dDuration, 1);
    case 14: return BandSlideBlt(pDest, pSrc, rc, dDuration, 1);
    case 15: return PagePeelBlt(pDest, pSrc, rc, dDuration, 1);
    case 16: return TwistingPagePeelBlt(pDest, pSrc, rc, dDuration, 1);
    default: return PlainCopy(pDest, pSrc, rc);
    }
}

BOOL CTransitionSettings::IsPlainCopy(BOOL bForce) const
{
    // Animation needs all three: plays left, the setting switched on and no presentation writer
    // mode. bForce overrides them together.
    const BOOL bAnimate = m_nPlayCount != 0 && g_regViewEffects.GetValue() != 0 && !IsPresentationWriterMode();
    if (!bAnimate && !bForce)
        return TRUE;
    // A random choice is always an effect; ids 0 and above 16 are plain.
    const unsigned id = static_cast<unsigned>(m_nEffect);
    return m_nMode != 1 && (id == 0 || id > 16);
}

int CTransitionSettings::Run(CDC* pDest, CDC* pSrc, CRect rc, BOOL bForce)
{
    // With either context null nothing is drawn, yet the result is still 1 and the run still uses
    // up a play.
    int nResult = 1;
    if (pDest && pSrc) {
        const BOOL bAnimate = m_nPlayCount != 0 && g_regViewEffects.GetValue() != 0 && !IsPresentationWriterMode();
        if (!bAnimate && !bForce) {
            PlainCopy(pDest, pSrc, rc);
        } else {
            // Worked on as local copies, so a random draw does not overwrite the stored effect and
            // direction.
            int nEffect = m_nEffect;
            int nDirection = m_nDirection;
            if (m_nMode == 1) {
                // The + 1 moves the draw past id 0, which is the plain copy.
                nEffect = RandomNumber(GetEffectCount()) + 1;
                nDirection = RandomNumber(8);
            }
            nResult = RunEffect(pDest, pSrc, rc, nEffect, nDirection, m_dDuration);
        }
    }
    // Plain copies count as well. A count of 2 lets two runs animate, and from the third on the
    // picture is just copied unless forced. A negative count is left alone and stays nonzero, so
    // it never runs out.
    if (m_nPlayCount > 0)
        --m_nPlayCount;
    return nResult;
}

void CTransitionSettings::UpdateDataChunk(int nDirection, CDataChunk* pChunk)
{
    if (!pChunk)
        return;
    // nDirection is the way the data goes, not the direction of an effect: 1 writes the members to
    // the chunk, any other value reads them from it. Both branches must use the same keys and
    // types, or a stored setting would not come back. The play count is not part of the chunk.
    if (nDirection == 1) {
        pChunk->SetInt(DC_TRANSITION_EFFECT, m_nEffect);
        pChunk->SetInt(DC_TRANSITION_DIRECTION, m_nDirection);
        pChunk->SetDouble(DC_TRANSITION_DURATION, m_dDuration);
        pChunk->SetInt(DC_TRANSITION_RANDOM, m_nMode);
    } else {
        pChunk->GetInt(DC_TRANSITION_EFFECT, m_nEffect);
        pChunk->GetInt(DC_TRANSITION_DIRECTION, m_nDirection);
        pChunk->GetDouble(DC_TRANSITION_DURATION, m_dDuration);
        pChunk->GetInt(DC_TRANSITION_RANDOM, m_nMode);
    }
}

int CTransitionSettings::Edit()
{
    CEffectDlg dlg;
    // m_nMode and the dialog's randomize flag stand for each other; Run treats the value 1 as
    // random.
    dlg.m_bRandomize = m_nMode;
    dlg.m_nEffect = m_nEffect;
    dlg.m_nDirection = m_nDirection;
    // Leaving the dialog any way but OK returns 0 before the members are touched, so the old
    // choice stays. The duration is not passed to the dialog and keeps its value in both cases.
    if (dlg.DoModal() != IDOK)
        return 0;
    m_nMode = dlg.m_bRandomize;
    m_nEffect = dlg.m_nEffect;
    m_nDirection = dlg.m_nDirection;
    return 1;
}
