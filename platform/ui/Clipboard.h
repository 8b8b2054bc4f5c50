// The clipboard, over the desktop's: text (CF_TEXT, Windows-1252 bytes with
// CR LF line ends) and pictures (CF_BITMAP, CF_DIB). A picture put on it in
// one form can be had in the other, as on the platform.
//
// Data handed to SetClipboardData belongs to the clipboard from then on
// (the block or bitmap is freed). Handles given out by GetClipboardData
// belong to the clipboard too: they stay valid until the clipboard is
// closed or emptied or the same format is asked for again.
#pragma once

#include "platform/core/GlobalMemory.h"
#include "platform/core/Types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;

// A format of the desktop's by its name there ("text/html", "text/rtf"):
// the same number for the same name, from 0xC000 up; 0 for an empty name.
// Its data is a global memory block holding the bytes as they are.
UINT RegisterClipboardFormat(LPCSTR lpszFormat);

// Only one window at a time has the clipboard open; FALSE while another has.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Needs the clipboard open. CF_TEXT and CF_DIB take a global memory block,
// CF_BITMAP a bitmap handle. The result is the handle, or nullptr when the
// format or the data cannot be used (the data is freed all the same).
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// Needs the clipboard open; nullptr when the format is not on it. The
// clipboard keeps no palette: CF_PALETTE is never there.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetOpenClipboardWindow();
