// Helpers over the child windows of a window, list views and sounds.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CWnd;
class CListCtrl;

// Enables or disables every direct child; nothing when there is no window.
void EnableAllChildren(CWnd* pWnd, BOOL bEnable);
// Shows every direct child when bShow is 1, hides them otherwise.
void ShowAllChildren(CWnd* pWnd, int bShow);
void SendMessageToChildren(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The control and the siblings after it, up to the next one that starts a
// group (WS_GROUP).
void EnableControlGroup(CWnd* pFirst, BOOL bEnable);
void ShowControlGroup(CWnd* pFirst, int nCmdShow);
// Where the window stands in its parent's client area (on the screen for a
// window without parent); an empty rectangle when there is no window.
CRect WindowRectInParent(const CWnd& wnd);

// Columns 0 to nLastColumn as wide as the larger of their contents and
// their header, at least 25 pixels.
void AutoSizeListColumns(CListCtrl* pList, int nLastColumn);
// Position of the first selected item (its index + 1), 0 when none.
int GetFirstSelectedListItem(CListCtrl* pList);
// The item at the position; the position moves to the next selected item.
int GetNextSelectedListItem(CListCtrl* pList, int& nPosition);
// Sets the list's extended style bits; the previous style (0 without list).
DWORD SetListViewExtendedStyle(CListCtrl* pList, DWORD dwStyle);

// The colour dialog starting at crInitial, without help button; unless
// bAllowCustom the custom-colour part cannot be opened. The chosen colour on
// OK, crInitial otherwise.
COLORREF ChooseColorValue(COLORREF crInitial, BOOL bAllowCustom);

// The platform's message beep.
void SystemBeep(UINT nType);
// TRUE when the program can play wave sounds.
BOOL HasWaveOutDevice();
// Plays the wave resource "BEEP"; 0 when nothing was played.
BOOL PlayBeep();
// Plays a wave resource of the program by name and waits for its end;
// without a wave device nothing is played and nothing said.
BOOL PlayWaveResource(LPCTSTR lpszName);
