// CTXWnd: the window that hosts a control of the outside text-control
// library (see CTxLibrary). The control draws itself: the window erases
// nothing and adds nothing of its own.
#pragma once

#include "platform/ui/Wnd.h"

class CTXWnd : public CWnd {
    DECLARE_DYNCREATE(CTXWnd)

public:
    CTXWnd() = default;
    ~CTXWnd() override;

protected:
    BOOL OnEraseBkgnd(CDC* pDC) override;
};
