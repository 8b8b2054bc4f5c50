// CPaintDC: the context of WM_PAINT. Construction begins painting (the clip
// is the update region, WM_ERASEBKGND is sent when an erase is pending and
// the area is validated); destruction ends it and shows the result.
#pragma once

#include "platform/gdi/DC.h"
#include "platform/ui/Messages.h"

class CWnd;

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};
    HWND m_hWnd = nullptr;

private:
    CWnd* m_pWnd;
};
