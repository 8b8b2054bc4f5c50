// Window messages, notification codes, key codes, style bits and the small
// structures that travel with messages, numbered as the platform numbers
// them (stored forms and the program's own arithmetic on them rely on it).
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

// ---- Messages ---------------------------------------------------------
constexpr UINT WM_NULL = 0x0000;
// lParam points to a CREATESTRUCT.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
// wParam is one of the SIZE_ types; lParam packs the client width in the low word and the height
// in the high word, so 640 x 480 is 0x01E00280.
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
// This length leaves out the terminating null, while the buffer size given with WM_GETTEXT
// includes it; a buffer needs one character more than the answer.
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
// Belongs to no window: the message loop returns it with a null hwnd and the exit code in wParam,
// and GetMessage answers FALSE for it.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COMPAREITEM = 0x0039;
// lParam points to a WINDOWPOS that the receiver may still change; with WM_WINDOWPOSCHANGED the
// move is already done.
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_COPYDATA = 0x004A;
// lParam points to an NMHDR, often the head of a larger structure chosen by its code.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The four non-client mouse codes lie 0x0160 below their client counterparts (0x00A1 + 0x0160 =
// WM_LBUTTONDOWN). Their positions are screen coordinates, not client ones.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
// WM_KEYFIRST and WM_KEYLAST are range bounds for a message filter, so WM_KEYFIRST has the same
// value as WM_KEYDOWN and cannot stand beside it in a switch.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
// The system forms, used for keys pressed with Alt, are the plain codes plus 4: 0x0100 becomes
// 0x0104 and WM_CHAR 0x0102 becomes 0x0106.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
// wParam holds the item or control id in its low word and the notification code in its high word:
// BN_DOUBLECLICKED (5) from control 100 is 0x00050064.
constexpr UINT WM_COMMAND = 0x0111;
// The low four bits of wParam are used by the system, so mask it with 0xFFF0 before comparing it
// with an SC_ value.
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
// The low word of wParam is an SB_ scroll code; the high word is a position for the two thumb
// codes.
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
// These seven codes run in the order of the CTLCOLOR_ kinds, so subtracting WM_CTLCOLORMSGBOX
// gives the kind: 0x0138 - 0x0132 = 6, CTLCOLOR_STATIC.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// Lower bound of the mouse filter range, equal to WM_MOUSEMOVE.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// Each button has three codes in the order down, up, double click; the left starts at 0x0201, the
// right at 0x0204 and the middle at 0x0207.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Unlike the other client mouse messages, this one carries a screen position, and the high word of
// wParam is a signed distance.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// Equals WM_MOUSEWHEEL; a filter that stops at WM_MBUTTONDBLCLK would miss the wheel.
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_DROPFILES = 0x0233;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_HOTKEY = 0x0312;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
// This code and WM_CANCELMODE stand outside the numeric order of the list; lParam points to a
// HELPINFO.
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_CANCELMODE = 0x001F;
// Numbers from here to 0x7FFF are private to a window class, so the same number may mean different
// things to two controls. Messages shared across the application start at WM_APP.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Framework-internal messages the program's classes may see.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
// The framework's codes stay below WM_USER (0x0400), so they do not collide with a control's
// private messages.
constexpr UINT WM_INITIALUPDATE = 0x0364;
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
constexpr UINT WM_KICKIDLE = 0x036A;

// WM_ACTIVATE
constexpr WORD WA_INACTIVE = 0;
// Only WA_INACTIVE is zero, so a nonzero low word of wParam means the window is being activated,
// by click or otherwise.
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// WM_SIZE types
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND
constexpr UINT SC_SIZE = 0xF000;
// The SC_ values leave their low four bits clear for the system: 0xF012 & 0xFFF0 gives 0xF010,
// SC_MOVE.
constexpr UINT SC_MOVE = 0xF010;
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// ---- Mouse and keys ---------------------------------------------------
constexpr UINT MK_LBUTTON = 0x0001;
// These are bits that combine: a drag with the left button and Ctrl held is 0x0001 | 0x0008 =
// 0x0009.
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// Key codes are plain numbers, not bits: VK_CANCEL (3) is not VK_LBUTTON and VK_RBUTTON together.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
// This is Ctrl+Break; the Esc key is VK_ESCAPE.
constexpr UINT VK_CANCEL = 0x03;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_CLEAR = 0x0C;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
// The Alt key, in spite of the name.
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
// VK_PRIOR and VK_NEXT are Page Up and Page Down.
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
// The arrows run left, up, right, down without a gap, so 0x25 to 0x28 can be tested as a range.
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SELECT = 0x29;
constexpr UINT VK_PRINT = 0x2A;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
// The keypad digits differ from the ASCII codes of the top row; subtracting VK_NUMPAD0 gives the
// digit: 0x67 - 0x60 = 7.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_NUMPAD1 = 0x61;
constexpr UINT VK_NUMPAD2 = 0x62;
constexpr UINT VK_NUMPAD3 = 0x63;
constexpr UINT VK_NUMPAD4 = 0x64;
constexpr UINT VK_NUMPAD5 = 0x65;
constexpr UINT VK_NUMPAD6 = 0x66;
constexpr UINT VK_NUMPAD7 = 0x67;
constexpr UINT VK_NUMPAD8 = 0x68;
constexpr UINT VK_NUMPAD9 = 0x69;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SEPARATOR = 0x6C;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
// The function keys are consecutive, so the key number is code - VK_F1 + 1: 0x7B gives 12.
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F2 = 0x71;
constexpr UINT VK_F3 = 0x72;
constexpr UINT VK_F4 = 0x73;
constexpr UINT VK_F5 = 0x74;
constexpr UINT VK_F6 = 0x75;
constexpr UINT VK_F7 = 0x76;
constexpr UINT VK_F8 = 0x77;
constexpr UINT VK_F9 = 0x78;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_F11 = 0x7A;
constexpr UINT VK_F12 = 0x7B;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
// Key messages normally carry the side-neutral VK_SHIFT, VK_CONTROL or VK_MENU; these codes tell
// left from right in key state queries.
constexpr UINT VK_LSHIFT = 0xA0;
constexpr UINT VK_RSHIFT = 0xA1;
constexpr UINT VK_LCONTROL = 0xA2;
constexpr UINT VK_RCONTROL = 0xA3;
constexpr UINT VK_LMENU = 0xA4;
constexpr UINT VK_RMENU = 0xA5;

// ---- ShowWindow, SetWindowPos, GetWindow -----------------------------
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
// The SW_ values are alternatives and must not be combined. SW_NORMAL and SW_MAXIMIZE are second
// names for 1 and 3.
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
// The no-activate forms (this one, SW_SHOWMINNOACTIVE and SW_SHOWNA) leave the active window as it
// is.
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Most of these bits suppress something, so flags of 0 apply the position, size and order alike. A
// pure move is SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE = 0x0015.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;

// Markers for a place in the window order, not real windows. They are inline const because
// reinterpret_cast is not allowed in a constexpr value. HWND_TOP equals a null handle, so null
// here means the top and not a missing argument.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(static_cast<intptr_t>(0));
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<intptr_t>(1));
// Going through intptr_t widens -1 to pointer size before the cast, so every bit of the handle is
// set.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// RedrawWindow
constexpr UINT RDW_INVALIDATE = 0x0001;
// Many of these bits come in opposing pairs: invalidate and validate, erase and no erase, frame
// and no frame. Zero in both bits of a pair leaves that aspect alone.
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

// ---- Window styles ----------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0x00000000u;
// The highest bit of the 32: the same style held in a signed LONG, as in CREATESTRUCT, is
// negative, so test it with & and not with > 0.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
constexpr DWORD WS_MINIMIZE = 0x20000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_MAXIMIZE = 0x01000000u;
// Two bits, WS_BORDER | WS_DLGFRAME. A window with only a border has one of them, so a caption
// test must compare the masked value with WS_CAPTION itself.
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_DLGFRAME = 0x00400000u;
constexpr DWORD WS_VSCROLL = 0x00200000u;
constexpr DWORD WS_HSCROLL = 0x00100000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// WS_GROUP and WS_TABSTOP share their values with WS_MINIMIZEBOX and WS_MAXIMIZEBOX. They apply to
// controls in a dialog, the box styles to windows with a caption.
constexpr DWORD WS_GROUP = 0x00020000u;
constexpr DWORD WS_TABSTOP = 0x00010000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
// Adds up to 0x00CF0000; WS_OVERLAPPED contributes nothing, being zero.
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended styles are a separate word whose bits overlap the WS_ ones: WS_EX_CONTROLPARENT and
// WS_TABSTOP are both 0x00010000. Never merge the two.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001u;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004u;
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010u;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020u;
constexpr DWORD WS_EX_MDICHILD = 0x00000040u;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080u;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100u;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200u;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400u;
constexpr DWORD WS_EX_RIGHT = 0x00001000u;
// Zero, so it cannot be tested as a bit; it only means that WS_EX_RIGHT is absent.
constexpr DWORD WS_EX_LEFT = 0x00000000u;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000u;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000u;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000u;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

// Dialog styles
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
// A dialog template with this bit also stores a font size and face name, which a template reader
// has to step over.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
// Marks a dialog meant to be used as a child inside another dialog.
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

// Static control styles
constexpr DWORD SS_LEFT = 0x00000000u;
// Up to SS_ETCHEDFRAME these are numbers in the low five bits, not flags. Mask with SS_TYPEMASK
// and compare: SS_BITMAP | SS_CENTERIMAGE is 0x020E, and 0x020E & 0x1F gives 0x0E.
constexpr DWORD SS_CENTER = 0x00000001u;
constexpr DWORD SS_RIGHT = 0x00000002u;
constexpr DWORD SS_ICON = 0x00000003u;
constexpr DWORD SS_BLACKRECT = 0x00000004u;
constexpr DWORD SS_GRAYRECT = 0x00000005u;
constexpr DWORD SS_WHITERECT = 0x00000006u;
constexpr DWORD SS_BLACKFRAME = 0x00000007u;
constexpr DWORD SS_GRAYFRAME = 0x00000008u;
constexpr DWORD SS_WHITEFRAME = 0x00000009u;
constexpr DWORD SS_SIMPLE = 0x0000000Bu;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0000000Cu;
constexpr DWORD SS_OWNERDRAW = 0x0000000Du;
constexpr DWORD SS_BITMAP = 0x0000000Eu;
constexpr DWORD SS_ENHMETAFILE = 0x0000000Fu;
constexpr DWORD SS_ETCHEDHORZ = 0x00000010u;
constexpr DWORD SS_ETCHEDVERT = 0x00000011u;
constexpr DWORD SS_ETCHEDFRAME = 0x00000012u;
constexpr DWORD SS_TYPEMASK = 0x0000001Fu;
constexpr DWORD SS_NOPREFIX = 0x00000080u;
constexpr DWORD SS_NOTIFY = 0x00000100u;
constexpr DWORD SS_CENTERIMAGE = 0x00000200u;
constexpr DWORD SS_RIGHTJUST = 0x00000400u;
constexpr DWORD SS_REALSIZEIMAGE = 0x00000800u;
constexpr DWORD SS_SUNKEN = 0x00001000u;
// The ellipsis styles form a two-bit field. SS_WORDELLIPSIS has both bits set, so mask with 0xC000
// and compare instead of testing one bit.
constexpr DWORD SS_ENDELLIPSIS = 0x00004000u;
constexpr DWORD SS_PATHELLIPSIS = 0x00008000u;
constexpr DWORD SS_WORDELLIPSIS = 0x0000C000u;

// Button styles
constexpr DWORD BS_PUSHBUTTON = 0x00000000u;
// Button kinds are numbers in the low four bits; BS_AUTOCHECKBOX (3) would pass a bit test for
// both BS_DEFPUSHBUTTON and BS_CHECKBOX. Mask with BS_TYPEMASK first.
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001u;
constexpr DWORD BS_CHECKBOX = 0x00000002u;
// The AUTO kinds change their own check state on a click; the plain kinds leave that to the
// parent.
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003u;
constexpr DWORD BS_RADIOBUTTON = 0x00000004u;
constexpr DWORD BS_3STATE = 0x00000005u;
constexpr DWORD BS_AUTO3STATE = 0x00000006u;
constexpr DWORD BS_GROUPBOX = 0x00000007u;
constexpr DWORD BS_USERBUTTON = 0x00000008u;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009u;
constexpr DWORD BS_OWNERDRAW = 0x0000000Bu;
constexpr DWORD BS_TYPEMASK = 0x0000000Fu;
constexpr DWORD BS_LEFTTEXT = 0x00000020u;
constexpr DWORD BS_TEXT = 0x00000000u;
constexpr DWORD BS_ICON = 0x00000040u;
constexpr DWORD BS_BITMAP = 0x00000080u;
constexpr DWORD BS_LEFT = 0x00000100u;
constexpr DWORD BS_RIGHT = 0x00000200u;
// Both horizontal bits together, as BS_VCENTER is both vertical ones: 0x0100 | 0x0200 = 0x0300.
// Neither bit set leaves the default of the button kind.
constexpr DWORD BS_CENTER = 0x00000300u;
constexpr DWORD BS_TOP = 0x00000400u;
constexpr DWORD BS_BOTTOM = 0x00000800u;
constexpr DWORD BS_VCENTER = 0x00000C00u;
constexpr DWORD BS_PUSHLIKE = 0x00001000u;
constexpr DWORD BS_MULTILINE = 0x00002000u;
constexpr DWORD BS_NOTIFY = 0x00004000u;
constexpr DWORD BS_FLAT = 0x00008000u;

// Edit styles
constexpr DWORD ES_LEFT = 0x0000u;
// Alignment is a number in the low two bits, with ES_LEFT as zero; the styles from ES_MULTILINE on
// are single bits.
constexpr DWORD ES_CENTER = 0x0001u;
constexpr DWORD ES_RIGHT = 0x0002u;
constexpr DWORD ES_MULTILINE = 0x0004u;
constexpr DWORD ES_UPPERCASE = 0x0008u;
constexpr DWORD ES_LOWERCASE = 0x0010u;
constexpr DWORD ES_PASSWORD = 0x0020u;
constexpr DWORD ES_AUTOVSCROLL = 0x0040u;
constexpr DWORD ES_AUTOHSCROLL = 0x0080u;
constexpr DWORD ES_NOHIDESEL = 0x0100u;
constexpr DWORD ES_OEMCONVERT = 0x0400u;
constexpr DWORD ES_READONLY = 0x0800u;
// Matters only with ES_MULTILINE: Enter then starts a new line instead of pressing the dialog's
// default button.
constexpr DWORD ES_WANTRETURN = 0x1000u;
constexpr DWORD ES_NUMBER = 0x2000u;

// List box styles
constexpr DWORD LBS_NOTIFY = 0x0001u;
constexpr DWORD LBS_SORT = 0x0002u;
constexpr DWORD LBS_NOREDRAW = 0x0004u;
constexpr DWORD LBS_MULTIPLESEL = 0x0008u;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010u;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020u;
// An owner-drawn list without this bit keeps only a data value for each item, no text.
constexpr DWORD LBS_HASSTRINGS = 0x0040u;
constexpr DWORD LBS_USETABSTOPS = 0x0080u;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100u;
constexpr DWORD LBS_MULTICOLUMN = 0x0200u;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400u;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800u;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000u;
constexpr DWORD LBS_NODATA = 0x2000u;
constexpr DWORD LBS_NOSEL = 0x4000u;
// Mixes list box bits with general window bits and adds up to 0x00A00003.
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

// Combo box styles
constexpr DWORD CBS_SIMPLE = 0x0001u;
// The combo kind is a number in the low two bits: CBS_DROPDOWNLIST (3) contains the bits of both
// other kinds, so compare style & 3.
constexpr DWORD CBS_DROPDOWN = 0x0002u;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003u;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010u;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020u;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040u;
constexpr DWORD CBS_OEMCONVERT = 0x0080u;
constexpr DWORD CBS_SORT = 0x0100u;
constexpr DWORD CBS_HASSTRINGS = 0x0200u;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400u;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800u;
constexpr DWORD CBS_UPPERCASE = 0x2000u;
constexpr DWORD CBS_LOWERCASE = 0x4000u;

// Scroll bar styles and scroll codes
constexpr DWORD SBS_HORZ = 0x0000u;
constexpr DWORD SBS_VERT = 0x0001u;
// SB_HORZ to SB_BOTH choose a bar, while the UINT values below say what the user did. The numbers
// overlap: SB_VERT and SB_LINEDOWN are both 1.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SB_LINEUP = 0;
// Horizontal names repeat the vertical values; whether the message is WM_HSCROLL or WM_VSCROLL
// tells them apart.
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
// Sent repeatedly during a drag, with SB_THUMBPOSITION when the thumb is released. The position in
// the message has 16 bits, so longer ranges must be read from the scroll bar.
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

// ---- Button state messages (used by the check-box helpers of CWnd) -----
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
// The check state is a number in the low two bits, with pushed and focus as flags above it. A
// BM_GETSTATE answer of 0x0009 is checked with the focus; 0x0009 & 3 gives BST_CHECKED.
constexpr UINT BST_UNCHECKED = 0x0000;
constexpr UINT BST_CHECKED = 0x0001;
constexpr UINT BST_INDETERMINATE = 0x0002;
constexpr UINT BST_PUSHED = 0x0004;
constexpr UINT BST_FOCUS = 0x0008;

// ---- Notification codes -----------------------------------------------
constexpr UINT BN_CLICKED = 0;
// Codes are unique only within one kind of control: 1 is also LBN_SELCHANGE, CBN_SELCHANGE and
// STN_DBLCLK. A handler must know which control sent it.
constexpr UINT BN_PAINT = 1;
constexpr UINT BN_HILITE = 2;
constexpr UINT BN_UNHILITE = 3;
constexpr UINT BN_DISABLE = 4;
constexpr UINT BN_DOUBLECLICKED = 5;
constexpr UINT BN_DBLCLK = BN_DOUBLECLICKED;
constexpr UINT BN_SETFOCUS = 6;
constexpr UINT BN_KILLFOCUS = 7;

// Edit codes start at 0x0100, clear of the small numbers used by buttons, lists and combo boxes.
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
// Comes before the changed text is drawn; EN_CHANGE comes after.
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_ERRSPACE = 0x0500;
constexpr UINT EN_MAXTEXT = 0x0501;
constexpr UINT EN_HSCROLL = 0x0601;
constexpr UINT EN_VSCROLL = 0x0602;

// Negative, but it arrives in an unsigned high word as 0xFFFE (65534), so the word must be turned
// into a signed 16-bit value before comparing.
constexpr int LBN_ERRSPACE = -2;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SELCANCEL = 3;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

constexpr int CBN_ERRSPACE = -1;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
// List and combo codes part here: 3 is CBN_SETFOCUS but LBN_SELCANCEL, so handlers cannot share
// them.
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
// Reports that a choice in the drop-down list was accepted; CBN_SELENDCANCEL reports that it was
// given up.
constexpr UINT CBN_SELENDOK = 9;
constexpr UINT CBN_SELENDCANCEL = 10;

constexpr UINT STN_CLICKED = 0;
constexpr UINT STN_DBLCLK = 1;
constexpr UINT STN_ENABLE = 2;
constexpr UINT STN_DISABLE = 3;

// WM_NOTIFY codes of general use (the common controls add their own).
constexpr UINT NM_FIRST = 0u;
// These codes count down from zero and are stored unsigned to match NMHDR::code: NM_CLICK is
// 0xFFFFFFFE. A test such as code < 0 would never hold.
constexpr UINT NM_OUTOFMEMORY = static_cast<UINT>(-1);
constexpr UINT NM_CLICK = static_cast<UINT>(-2);
constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
constexpr UINT NM_RETURN = static_cast<UINT>(-4);
constexpr UINT NM_RCLICK = static_cast<UINT>(-5);
constexpr UINT NM_RDBLCLK = static_cast<UINT>(-6);
constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);
constexpr UINT NM_CUSTOMDRAW = static_cast<UINT>(-12);
constexpr UINT TTN_FIRST = static_cast<UINT>(-520);
constexpr UINT TTN_GETDISPINFOA = static_cast<UINT>(-520);
// TTN_NEEDTEXT, TTN_NEEDTEXTA, TTN_GETDISPINFOA and TTN_FIRST all have one value, so a switch can
// name only one of them.
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_NEEDTEXT = TTN_NEEDTEXTA;
constexpr UINT TTN_SHOW = static_cast<UINT>(-521);
constexpr UINT TTN_POP = static_cast<UINT>(-522);

// WM_CTLCOLOR kinds (OnCtlColor's nCtlColor)
constexpr UINT CTLCOLOR_MSGBOX = 0;
// The kind is the message number less WM_CTLCOLORMSGBOX: for WM_CTLCOLOREDIT, 0x0133 - 0x0132 = 1.
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// WM_GETDLGCODE answers
constexpr UINT DLGC_WANTARROWS = 0x0001;
// Answers are bits to be combined; DLGC_WANTARROWS | DLGC_WANTCHARS is 0x0081.
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so an answer cannot distinguish the two.
constexpr UINT DLGC_WANTMESSAGE = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// WM_SETCURSOR / WM_NCHITTEST hit codes
constexpr int HTERROR = -2;
// Negative hit codes need a signed read when taken from the low word of WM_SETCURSOR's lParam: -1
// travels there as 0xFFFF.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;

// WM_MOUSEACTIVATE answers
constexpr int MA_ACTIVATE = 1;
// The EAT answers discard the click after the activation decision, so the window gets no button
// message for it.
constexpr int MA_ACTIVATEANDEAT = 2;
constexpr int MA_NOACTIVATE = 3;
constexpr int MA_NOACTIVATEANDEAT = 4;

// ---- Structures -------------------------------------------------------
struct MSG {
    // Null for a message that belongs to no window, such as WM_QUIT. The message loop fills MSG by
    // position, so the order of these members must not change.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The message loop sets this to 0 in every MSG it builds itself.
    DWORD time;
    // Screen coordinates, unlike the client position that client mouse messages carry in lParam.
    POINT pt;
};
typedef MSG* LPMSG;

// Larger notification structures begin with this one, which is what lets a receiver cast lParam to
// NMHDR first and to the full type once the code is known.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    // Valid only while WM_COPYDATA is being handled; a receiver that needs the bytes later must
    // copy cbData of them.
    LPVOID lpData;
};
typedef COPYDATASTRUCT* PCOPYDATASTRUCT;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    // The two track sizes limit resizing by the border; ptMaxSize and ptMaxPosition apply to the
    // maximized window.
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPOS {
    HWND hwnd;
    // Either a window to be placed behind or one of the HWND_TOP family of markers.
    HWND hwndInsertAfter;
    int x;
    int y;
    // Width and height, not the right and bottom edges.
    int cx;
    int cy;
    // SWP_ bits decide which members count: with SWP_NOMOVE x and y are ignored, with SWP_NOSIZE
    // cx and cy.
    UINT flags;
};

struct WINDOWPLACEMENT {
    // Holds the size of the structure in bytes and is to be set before the structure is passed on.
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    // The place the window returns to when restored, kept even while it is minimized or maximized.
    RECT rcNormalPosition;
};
constexpr UINT WPF_SETMINPOSITION = 0x0001;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

struct STYLESTRUCT {
    DWORD styleOld;
    // During WM_STYLECHANGING the receiver may edit this value before it takes effect; with
    // WM_STYLECHANGED it is a report.
    DWORD styleNew;
};

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    // For a child window this carries the control id instead of a menu.
    HMENU hMenu;
    HWND hwndParent;
    // Size and position run backwards here (cy, cx, y, x), so filling the structure by position in
    // the usual order would swap them without a compile error.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct PAINTSTRUCT {
    HDC hdc;
    // Nonzero when the painting code still has to erase the background itself.
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// Owner-draw structures (WM_DRAWITEM / WM_MEASUREITEM).
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
// ODA_ bits say why a drawing is asked for and ODS_ bits what state the item is in. The numbers
// overlap (ODA_SELECT and ODS_GRAYED are both 2), so test each only against its own member.
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // For a list this is the item's index, and 0xFFFFFFFF when the list is empty and only the
    // focus is to be drawn; check it before using it as an index.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    // In the coordinates of hDC, so it need not start at 0, 0.
    RECT rcItem;
    ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    // An output: the receiver of WM_MEASUREITEM writes the size here, and for menu items in
    // itemWidth as well.
    UINT itemHeight;
    ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

// Sent up from the window with the focus when help is asked for; TRUE
// when the window showed its own help.
constexpr UINT WM_COMMANDHELP = 0x0365;

// WinHelp commands.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
// The same value as HELP_INDEX. The commands are numbers, not bits: 3 is not HELP_CONTEXT with
// HELP_QUIT.
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_FINDER = 0x000B;

// WM_HELP
struct HELPINFO {
    UINT cbSize;
    int iContextType;
    // A control id or a menu item id, depending on iContextType.
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    // Screen coordinates.
    POINT MousePos;
};
typedef HELPINFO* LPHELPINFO;

// Dropped files (WM_DROPFILES carries an HDROP).
struct HDROP__;
// The structure is only declared, which gives dropped files a pointer type of their own; the
// compiler then refuses another kind of handle in its place.
typedef HDROP__* HDROP;

// ---- System metrics and colours ---------------------------------------
constexpr int SM_CXSCREEN = 0;
// Metrics are looked up by index; CX names are widths and CY names heights, and the numbering has
// gaps, so it cannot be walked as a range.
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
// The client area of a full-screen window on the primary monitor, so smaller than SM_CXSCREEN by
// SM_CYSCREEN.
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
// The length of the arrow button on a vertical bar; the thickness of that bar is SM_CXVSCROLL.
// SM_CXHSCROLL and SM_CYHSCROLL divide the same way.
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
// With SM_CYDOUBLECLK, the area around a first click in which the second must fall to count as a
// double click.
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
// How far the mouse may move with the button down before the movement counts as a drag.
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
// Spans all monitors together, while SM_CXSCREEN covers only the primary one.
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

// System colours (COLOR_...) and GetSysColor are in platform/gdi/Gdi.h.

// Message boxes and modal results are in platform/core/Modal.h.
