// Input as the desktop would deliver it, for tests that run without a
// screen: each call hands the window's Qt widget the event a real pointer
// would cause, so it takes the same translation path into messages. And
// what such a screen would show.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <vector>

namespace platform {

// The pointer moves to a point in the window's client coordinates.
void SimulateMouseMove(HWND hWnd, POINT client);
// The same, as the desktop delivers it: to the window shown topmost under
// the point, with the buttons held that buttons names (MK_LBUTTON,
// MK_RBUTTON), as while dragging.
void SimulateMouseMoveAt(HWND hWnd, POINT client, UINT buttons = 0);
// The pointer leaves the window.
void SimulateMouseLeave(HWND hWnd);
// The pointer rests on the menu-bar item with command id nID of a
// top-level window (items of open-able sub-menus included); FALSE when
// the menu bar has no such item.
BOOL SimulateMenuHover(HWND hWnd, UINT nID);
// The pointer rests on a menu-bar entry that opens a sub-menu, then the
// sub-menu closes; FALSE when there is no entry at that position.
BOOL SimulateMenuClose(HWND hWnd, int nPos);

// A mouse button goes down, up or double-clicks at a point of the window
// (client coordinates): message is WM_LBUTTONDOWN ... WM_MBUTTONDBLCLK;
// modifiers are MK_SHIFT and MK_CONTROL.
void SimulateMouseButton(HWND hWnd, UINT message, POINT client, UINT modifiers = 0);
// The same, as the desktop delivers it: to the window shown topmost under
// the point (a sibling above the window takes it), or the nearest of its
// parents that takes the mouse.
void SimulateMouseButtonAt(HWND hWnd, UINT message, POINT client, UINT modifiers = 0);
// The mouse wheel turns by delta (120 a notch, away from the user
// positive) with the pointer at a point of the window (client
// coordinates), delivered as the desktop does: to the window shown topmost
// under the point, and on to its parents while none takes it.
void SimulateWheelAt(HWND hWnd, POINT client, int delta);
// A key of the keyboard goes down or up in the window; text is what the
// key types (empty for keys that type nothing). modifiers: MK_SHIFT,
// MK_CONTROL and kSimulatedAlt. VK_RMENU is the AltGr key.
constexpr UINT kSimulatedAlt = 0x1000;
void SimulateKey(HWND hWnd, UINT vk, bool down, const char* text = "", UINT modifiers = 0);
// The same key, given to whatever has the keyboard focus in the top-level
// window of hWnd (an editor the toolkit opened inside a control, say).
void SimulateKeyToFocus(HWND hWnd, UINT vk, bool down, const char* text = "", UINT modifiers = 0);
// The window takes the keyboard focus, as the desktop gives it inside an
// active top-level window (by the Tab key, or as the window before it is
// hidden): the control sees the focus arrive.
void SimulateFocusIn(HWND hWnd);

// Files dragged from the desktop are dropped at a point of the window (its
// client coordinates). The drop goes where the desktop would take it: the
// window under the point, or the nearest of its parents that accepts
// files. FALSE when no window took it.
BOOL SimulateFileDrop(HWND hWnd, const std::vector<CString>& paths, POINT client);

// What the screen shows at a point of the window (its client coordinates),
// children included, as a fresh paint of it draws it.
COLORREF ShownPixel(HWND hWnd, POINT client);

} // namespace platform
