// Modal user interface (message boxes, modal dialogs, mouse-tracking loops)
// goes through one hook, so that a test can answer every modal step without
// a screen. The user-interface layer installs the real message box; without
// it (tools and tests of lower layers) a message box prints its text to
// standard error and returns the default button's id.
#pragma once

#include "platform/core/String.h"

#include <functional>
#include <optional>

// Message box flags, as the platform numbers them.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Dialog and message box result ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;

namespace platform {

enum class ModalKind {
    MessageBox, // text, caption, type (MB_ flags)
    Dialog,     // a modal dialog after its OnInitDialog: templateId, window
    Tracking,   // a mouse-tracking loop: window
    FileDialog, // a common dialog: caption, text (the proposed path)
};

struct ModalStep {
    ModalKind kind = ModalKind::MessageBox;
    CString text;
    CString caption;
    UINT type = 0;        // MB_ flags for a message box
    UINT templateId = 0;  // dialog template id
    void* window = nullptr; // the dialog's or tracking window's CWnd*
};

// A hook returns the step's answer (a button or dialog id) to end it at once
// without showing anything, or nothing to let it run as usual. A dialog hook
// may also change the dialog through step.window before it answers.
// A FileDialog answer of IDOK takes the path the hook wrote into step.text.
using ModalHook = std::function<std::optional<int>(ModalStep& step)>;

// Installs a hook for the current scope of a test; returns the previous one.
ModalHook SetModalHook(ModalHook hook);
// Asks the installed hook; the user-interface layer calls this before it
// shows any modal step.
std::optional<int> AskModalHook(ModalStep& step);

// The user-interface layer's real message box.
using MessageBoxImpl = int (*)(void* ownerWindow, const CString& text, const CString& caption, UINT type);
void SetMessageBoxImpl(MessageBoxImpl impl);

// Ending the modes of the user-interface layer's windows as a box or dialog
// opens: the window that holds the mouse (a tracker, a drag, a pressed
// button) and the one with the focus hear WM_CANCELMODE, whose default
// handling releases the mouse, so that the box takes the clicks. Every
// modal step that shows a box or dialog calls CancelModes first, whether
// the test hook answers it or not. Without the layer it does nothing.
using CancelModesImpl = void (*)();
void SetCancelModesImpl(CancelModesImpl impl);
void CancelModes();

// The one message box below the user-interface layer's windows: the modes
// end, then the hook, then the installed implementation, else standard
// error.
int ShowMessageBox(void* ownerWindow, const CString& text, const CString& caption, UINT type);

// The application title that message boxes use as their caption when the
// caller gives none ("Brevalincoursia" until the application sets it).
void SetAppTitle(const CString& title);
CString GetAppTitle();

// The id of the button that a box of this type returns by default.
int DefaultMessageBoxAnswer(UINT type);

} // namespace platform

int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
