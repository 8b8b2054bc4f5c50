// The symbols that resource scripts use without defining them: window,
// dialog and control styles, virtual keys, version-information flags and
// the application framework's standard command and string ids. Used by the
// script reader only; window code has its own constants.
#pragma once

#include "platform/core/Types.h"

namespace platform {

// The value of a predefined symbol; false when the name is not one.
bool LookupBuiltinSymbol(const char* name, long long& value);

// Styles the reader itself needs for the default styles of the short
// control statements (named with a trailing underscore so that they never
// meet the window layer's own constants).
constexpr DWORD WS_POPUP_ = 0x80000000u;
constexpr DWORD WS_CHILD_ = 0x40000000u;
constexpr DWORD WS_VISIBLE_ = 0x10000000u;
constexpr DWORD WS_CAPTION_ = 0x00C00000u;
constexpr DWORD WS_BORDER_ = 0x00800000u;
constexpr DWORD WS_SYSMENU_ = 0x00080000u;
constexpr DWORD WS_GROUP_ = 0x00020000u;
constexpr DWORD WS_TABSTOP_ = 0x00010000u;
constexpr DWORD DS_SETFONT_ = 0x40u;
constexpr DWORD SS_LEFT_ = 0x0u;
constexpr DWORD SS_CENTER_ = 0x1u;
constexpr DWORD SS_RIGHT_ = 0x2u;
constexpr DWORD SS_ICON_ = 0x3u;
constexpr DWORD BS_PUSHBUTTON_ = 0x0u;
constexpr DWORD BS_DEFPUSHBUTTON_ = 0x1u;
constexpr DWORD BS_CHECKBOX_ = 0x2u;
constexpr DWORD BS_AUTOCHECKBOX_ = 0x3u;
constexpr DWORD BS_RADIOBUTTON_ = 0x4u;
constexpr DWORD BS_3STATE_ = 0x5u;
constexpr DWORD BS_AUTO3STATE_ = 0x6u;
constexpr DWORD BS_GROUPBOX_ = 0x7u;
constexpr DWORD BS_AUTORADIOBUTTON_ = 0x9u;
constexpr DWORD BS_PUSHBOX_ = 0xAu;
constexpr DWORD ES_LEFT_ = 0x0u;
constexpr DWORD LBS_NOTIFY_ = 0x1u;
constexpr DWORD CBS_SIMPLE_ = 0x1u;
constexpr DWORD SBS_HORZ_ = 0x0u;

} // namespace platform
