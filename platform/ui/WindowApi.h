// The handle-level window functions of the platform that the program calls
// directly (besides the message functions in MessageLoop.h), and the
// dropped-file, cursor, keyboard-state and system-metric queries.
#pragma once

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Wnd.h"

#include <functional>

BOOL IsWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
int GetDlgCtrlID(HWND hWnd);
HWND GetWindow(HWND hWnd, UINT uCmd);
HWND GetDesktopWindow();
HWND GetFocus();
HWND SetFocus(HWND hWnd);
HWND GetCapture();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
HWND FindWindow(LPCTSTR lpClassName, LPCTSTR lpWindowName);
HWND WindowFromPoint(POINT point);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsWindowEnabled(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL DestroyWindow(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL UpdateWindow(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCTSTR lpString);
int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);
int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount);
BOOL IsChild(HWND hWndParent, HWND hWnd);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// GetWindowLong indices (styles only; other slots are not kept).
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_ID = -12;
LONG GetWindowLong(HWND hWnd, int nIndex);
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong);

// Cursors. LoadCursor(NULL, IDC_...) gives a standard cursor; a program
// cursor comes from CWinApp::LoadCursor (resources).
HCURSOR LoadCursor(HINSTANCE hInstance, LPCTSTR lpCursorName);
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT lpPoint);
BOOL SetCursorPos(int X, int Y);
int ShowCursor(BOOL bShow);
// Class cursor of one window (SetClassLong(GCL_HCURSOR) in the original).
void SetWindowCursor(HWND hWnd, HCURSOR hCursor);

// Keyboard state: the high bit set while the key is down.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);

int GetSystemMetrics(int nIndex);
// SPI_GETWORKAREA: the primary screen without the desktop's panels, in
// pvParam (a RECT*).
constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, void* pvParam, UINT fWinIni);
// Grows a client rectangle to the window rectangle of a window with this
// style (frame, caption and menu bar from the system metrics).
BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
UINT GetDoubleClickTime();
// The beeps play the program's "BEEP" sound (platform/media/Sound.cpp).
BOOL MessageBeep(UINT uType);
BOOL Beep(DWORD dwFreq, DWORD dwDuration);
int MessageBox(HWND hWnd, LPCTSTR lpText, LPCTSTR lpCaption, UINT uType);

// The help file opens in the help window (platform/ui/HelpEngine.h): at its
// contents, or at the page of a keyword (HELP_KEY); HELP_QUIT closes the
// window. FALSE when the file cannot be read.
BOOL WinHelp(HWND hWndMain, LPCTSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
namespace platform {
// Tests see the help requests instead of a viewer: (file, command, data)
// → whether it "opened". An empty function restores the viewer.
using HelpViewer = std::function<bool(const CString& file, UINT command, ULONG_PTR data)>;
HelpViewer SetHelpViewerForTesting(HelpViewer viewer);
} // namespace platform

// Dropped files.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch);
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
void DragFinish(HDROP hDrop);
void DragAcceptFiles(HWND hWnd, BOOL fAccept);

namespace platform {
// A standard cursor for the Qt shape, or a cursor made from an image.
HCURSOR CursorFromImageHandle(HICON hIcon);
} // namespace platform

// ---- Mouse leave ----
// TrackMouseEvent with TME_LEAVE posts one WM_MOUSELEAVE when the pointer
// leaves the window (at once when it is not over the window now); call it
// again after each leave. TME_CANCEL with TME_LEAVE stops the tracking.
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);

// ---- System icons ----
// With no instance and one of the IDI_ ids, the desktop's standard icon of
// that meaning (32 x 32, shared: never destroyed); otherwise an ICON
// resource of the program by name or MAKEINTRESOURCE id. nullptr when there
// is none.
HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName);
