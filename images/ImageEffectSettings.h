// ImageEffectSettings: how an image comes onto the screen (its transition)
// and when it is shown, hidden and moved (its animation). The image element
// only keeps them with its record; the presentation code runs them through
// the transition runner hook of CImage.
#pragma once

#include "platform/core/Types.h"

class CDataChunk;

struct ImageTransition {
    int nMode = 0;
    int nEffect = 0;
    int nDirection = 0;
    double dDuration = 0.7; // seconds
    int nPlayCount = 1;     // never stored
};

struct ImageAnimation {
    int nStartDelay = -1;  // ms; 0 or less: shown at once
    int nVisibleTime = -1; // ms
    int nRepeatPause = -1; // ms
    int nEntryMotion = 0;
    int nExitMotion = 0;
    int nStep = 5;          // pixels per motion tick
    int nTickInterval = 50; // ms
};

struct ImageEffectSettings {
    ImageTransition transition;
    ImageAnimation animation;

    // Writes 200001-200004 and 205001-205007; reading leaves a member whose
    // variable is missing as it was.
    void Save(CDataChunk& record) const;
    void Load(CDataChunk& record);
    // Without an animator the element is shown at once.
    BOOL IsShownAtStart() const { return animation.nStartDelay <= 0; }
};
