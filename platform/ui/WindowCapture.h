// A picture of part of the screen made from the program's own windows: each
// visible top-level window is rendered where it stands, over the desktop
// colour. Desktops may refuse to let a program read the screen, and the
// pictures the program captures are of its own windows anyway.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CDC;
class CWnd;

// A bitmap of the rectangle (screen pixels, clipped to the screen); null for
// an empty rectangle. The caller deletes it.
HBITMAP CaptureOwnWindows(const RECT& rcScreen);

// Draws the window's client area and its visible child windows, as they
// look now, into pDC with the client area's top-left corner at (x, y),
// one logical unit a pixel. The windows draw themselves, so covered or
// off-screen parts come out too. FALSE when the window has no area or the
// drawing could not be made.
BOOL RenderWindowInto(CWnd* pWnd, CDC* pDC, int x, int y);

// Draws into pDC, as RenderWindowInto does, what the window's client area
// and its children show now: the picture its top-level window last put on
// the screen, copied without painting anything again. A window not painted
// yet is rendered as RenderWindowInto renders it.
BOOL CopyShownWindowInto(CWnd* pWnd, CDC* pDC, int x, int y);
