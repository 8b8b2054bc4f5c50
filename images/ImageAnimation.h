// CImageAnimation: what gives an image element its timed life on the page
// (showing after a delay, hiding, flying in and out on the window's timers).
// The presentation code supplies it through CImage::SetAnimatorFactory;
// without one the element is shown at once and stays where it was put.
#pragma once

#include "platform/core/Types.h"

class CDataChunk;

class CImageAnimation {
public:
    virtual ~CImageAnimation() = default;
    // Reads its settings from the element's record and starts the schedule.
    virtual void Start(CDataChunk& record) = 0;
    virtual void Stop() = 0;
    // Every timer of the element's window comes here; ids that are not the
    // animator's are ignored.
    virtual void OnTimer(UINT_PTR nId) = 0;
    // 0 when the element is to ignore outside shows and hides.
    virtual int IsShownAtStart(int nShowCommand) const = 0;
};
