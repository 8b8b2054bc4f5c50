// The standard control classes of the platform ("BUTTON", "EDIT",
// "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"): each is a Qt widget inside
// the window record, answering the class's messages and sending its
// notifications (WM_COMMAND, WM_HSCROLL/WM_VSCROLL, WM_DRAWITEM) to the
// parent. Common-control class names that are not registered become plain
// windows.
#pragma once

#include "platform/ui/ControlMessages.h"

namespace platform {

// Registers the classes once; every creator of controls calls it first.
void RegisterStandardControls();

} // namespace platform
