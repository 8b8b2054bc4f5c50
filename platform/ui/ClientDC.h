// CClientDC: a context on a window's client area outside painting. What it
// draws stays on the window's surface and shows on the next screen update
// (UpdateWindow shows it at once). With a null window: the screen.
#pragma once

#include "platform/gdi/DC.h"

class CWnd;

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override = default;

    HWND m_hWnd = nullptr;
};
