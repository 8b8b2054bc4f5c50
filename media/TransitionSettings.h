// CTransitionSettings: how a page, an image or a background comes onto the
// screen. The new picture, complete in a memory DC, is copied at once or
// revealed by one of sixteen effects over a set time. A plain record copied
// by value; the play count limits how many runs animate.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <functional>

class CDC;
class CDataChunk;

constexpr int DC_TRANSITION_EFFECT = 200001;
constexpr int DC_TRANSITION_DIRECTION = 200002;
constexpr int DC_TRANSITION_DURATION = 200003;
constexpr int DC_TRANSITION_RANDOM = 200004;

class CTransitionSettings {
public:
    CTransitionSettings() = default;

    void SetPlayCount(int n) { m_nPlayCount = static_cast<unsigned>(n); }
    unsigned GetPlayCount() const { return m_nPlayCount; }
    static int GetEffectCount() { return 16; }
    // The effect's name in the effect list; "No Effect" for 0 and above 16.
    static const CString& GetEffectName(CString& strName, unsigned nId);
    // The line the runner traces before the effect.
    static CString GetEffectTrace(unsigned nId, int nDirection);
    static const char* GetDirectionName(int nDirection);

    // Draws pSrc (the new picture at its origin) onto pDest over rc: with
    // the effect while the play count lasts, effects are on and the program
    // is in Reader mode, or when forced; else as one plain copy. Lowers the
    // play count.
    int Run(CDC* pDest, CDC* pSrc, CRect rc, BOOL bForce);
    // Whether Run would draw the new picture in one plain copy (no effect,
    // or none shown now), with no steps to show.
    BOOL IsPlainCopy(BOOL bForce) const;
    // The Edit Effect dialog on this record; 1 on OK.
    int Edit();
    // 1 saves the fields into the record, 0 loads them (a missing variable
    // leaves its field as it is).
    void UpdateDataChunk(int nDirection, CDataChunk* pChunk);

    // Draws with one effect id and direction (0 and unknown ids: a plain
    // copy), as the runner does after its choice.
    static int RunEffect(CDC* pDest, CDC* pSrc, CRect rc, int nEffect, int nDirection, double dDuration);

    // Where the trace lines go (the diagnostic trace unless replaced);
    // returns the previous sink.
    using TraceSink = std::function<void(const char*)>;
    static TraceSink SetTraceSink(TraceSink sink);

    int m_nMode = 0;
    int m_nEffect = 0;
    int m_nDirection = 0;
    double m_dDuration = 0.7;
    unsigned m_nPlayCount = 1;
};
