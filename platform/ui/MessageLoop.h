// The message functions of the platform that take handles: sending and
// posting, and the program's own message loops (tracking loops, pumps that
// keep the interface alive during long work).
//
// SendMessage calls the window's WindowProc at once. PostMessage may be
// called from any thread: the message is delivered on the user-interface
// thread after the running handler returns, in posting order; a message to a
// window destroyed meanwhile is dropped.
//
// GetMessage/PeekMessage: while the program runs a loop of its own, mouse
// and key input is queued for it instead of being dispatched; posted
// messages, timers and painting are still delivered as they come.
// DispatchMessage gives a queued message to its window, and when the window
// passes it on to default processing, the control's widget receives the
// original input. While a window has the capture and no input is queued,
// GetMessage asks the modal hook (ModalKind::Tracking, window = the capture
// window): IDOK ends the tracking as a left-button release at the last
// cursor position, IDCANCEL as an Escape key; no answer waits for input.
// A window that loses the capture while GetMessage waits (a box opened)
// makes it return WM_NULL at once, so that the loop sees the capture gone.
#pragma once

#include "platform/ui/Messages.h"

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessage(const MSG* lpMsg);
// Ends the application's message loop with nExitCode once the running
// handler returns.
void PostQuitMessage(int nExitCode);
// Waits for and processes one batch of events (PreTranslateMessage and
// dispatching as in the main loop). FALSE after a quit was posted.
BOOL AfxPumpMessage();
// Processes whatever events are pending without waiting.
void AfxPumpPendingMessages();

namespace platform {
// True once PostQuitMessage ran (the application loop is ending).
bool QuitPosted();
int QuitCode();
// Forgets an earlier quit (a new application run starts).
void ResetQuit();
// Whether a loop runs inside another on this thread: a modal dialog's, a
// message box's, a common dialog's (the application's own loop, or none,
// is not nested).
bool InNestedLoop();
} // namespace platform
