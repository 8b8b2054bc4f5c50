// Accelerator tables from the resources' ACCELERATORS and their
// translation into WM_COMMAND.
#pragma once

#include "platform/ui/Messages.h"

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName);
HACCEL CreateAcceleratorTable(const ACCEL* paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// For WM_KEYDOWN/WM_SYSKEYDOWN (virtual keys, with the Shift, Ctrl and Alt
// state of the message) and WM_CHAR/WM_SYSCHAR (character entries): sends
// WM_COMMAND (high word 1) to hWnd and returns nonzero when an entry matches.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
// The command of the table's entry that the key message matches, as
// TranslateAccelerator would send it; 0 when none does.
UINT FindAcceleratorCommand(HACCEL hAccTable, const MSG* lpMsg);
