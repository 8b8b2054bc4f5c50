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

// One line per text that does not fit ("control 644 \"Do not show this
// message again\": 190 x 13 in 177 x 15"), none when all fit.
std::vector<CString> CutTexts(HWND hWnd);

} // namespace platform
