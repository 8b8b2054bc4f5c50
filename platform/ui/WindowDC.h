// CWindowDC: a context on the whole window. Windows here have no drawn
// frame of their own, so it is the client area (or the screen for NULL).
#pragma once

#include "platform/gdi/DC.h"

class CWnd;

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override = default;

    HWND m_hWnd = nullptr;
};
