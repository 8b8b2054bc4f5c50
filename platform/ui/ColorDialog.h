// CColorDialog: choosing a colour. DoModal asks the modal hook first (kind
// Dialog, templateId 0, window = this dialog); a hook may call
// SetCurrentColor before answering IDOK.
//
// With CC_ENABLEHOOK and CC_ENABLETEMPLATE the dialog is the program's
// template (lpTemplateName) with the colour chooser above its controls, and
// every message of that window goes to lpfnHook first (a non-zero answer
// means handled); the hook gets WM_INITDIALOG once the window is set up, and
// WM_COMMAND IDOK takes the chooser's colour and ends the dialog. Such a
// dialog is a modal dialog of its template for the modal hook (templateId
// the template's id, window = the dialog window, a CDialog).
#pragma once

#include "platform/ui/Wnd.h"

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SHOWHELP = 0x00000008;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_ENABLETEMPLATE = 0x00000020;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCTSTR lpTemplateName;
};

class CColorDialog : public CCmdTarget {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    // The custom colours shared by every colour dialog of the program.
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLOR m_cc;

protected:
    CWnd* m_pParentWnd;
};
