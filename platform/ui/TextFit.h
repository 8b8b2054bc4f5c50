// Whether a window shows its texts whole: its caption beside the title
// bar's buttons, and each visible control's text inside the control's
// rectangle, in the control's own font (a wrapping static within its
// height, a check box or radio button beside its mark, a push button within
// its frame, a group box's title above its frame).
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"

#include <vector>

namespace platform {

// Room the title bar takes beside the caption: the window menu and the
// minimise, maximise and close buttons of a common window manager.
constexpr int kTitleBarRoom = 100;

// The width a window needs to show this caption whole: the caption in the
// bold font of title bars and the room of the title bar's buttons.
int CaptionWidth(const CString& strCaption);

// A message cut to at most nMaxLines lines (at least 2): the lines it
// begins with, a line that counts those left out ("\x85 and 2961 more",
// the ellipsis in the program's code page) and its last lines, which
// usually say what happened to the list above them. A message of no more
// lines comes back as it is.
CString CutMessageLines(const CString& strText, int nMaxLines);

// How many lines of nLineHeight pixels a message box shows whole on the
// screen's work area, when nOtherHeight pixels of the box go to its frame,
// buttons and margins.
int MessageLinesOnScreen(int nLineHeight, int nOtherHeight);

// Each line of a message cut to nWidth pixels in the font (ending in "\x85",
// the ellipsis in the program's code page); lines that fit come back as
// they are. A line of megabytes costs what its shown part costs.
CString CutMessageLineWidths(const CString& strText, HFONT hFont, int nWidth);

// How wide a line of a message box may be on the screen's work area, when
// nOtherWidth pixels of the box go to its frame, icon and margins.
int MessageWidthOnScreen(int nOtherWidth);

// The room a message box takes beside its text across: frame, icon, margins.
constexpr int kMessageBoxWidthRoom = 160;

// The text every message box shows for a message: the message cut to the
// lines of the box's font (nLineHeight pixels each) that fit the screen
// beside nOtherHeight pixels of the box's own, and each line to the width
// the screen shows beside nOtherWidth pixels, in the font hFont (the
// default font for nullptr).
CString FitMessageToScreen(const CString& strText, int nLineHeight, int nOtherHeight, HFONT hFont = nullptr,
                           int nOtherWidth = kMessageBoxWidthRoom);

// Every text a window and its child windows show for reading, shown now or
// not: the window's caption, labels, buttons, group titles, tab titles, and
// each entry of lists, trees, list views and combo boxes, column by column.
// Boxes that edit a text are left out: they hold it whole.
std::vector<CString> ShownTexts(HWND hWnd);

// One line per text that does not fit ("control 644 \"Do not show this
// message again\": 190 x 13 in 177 x 15"), none when all fit.
std::vector<CString> CutTexts(HWND hWnd);

} // namespace platform
