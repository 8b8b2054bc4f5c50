// CDialog: a window built from a dialog template of the resource script,
// run modally (DoModal, with its own event loop) or modeless (Create).
//
// Every control of the template becomes a window of its class at the
// template's place converted from dialog units (6 x 13 pixels per 4 x 8
// units), in template order; the program attaches its own classes to them
// with DDX_Control or SubclassDlgItem. Enter presses the default button,
// Escape cancels. A modal dialog asks the modal hook (platform/core/Modal.h,
// ModalKind::Dialog, step.window = this CDialog) after OnInitDialog: an
// answer ends the dialog with that code without running its loop.
#pragma once

#include "platform/gdi/Font.h"
#include "platform/ui/ControlMessages.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Wnd.h"

namespace platform {
struct DialogTemplate;
}

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Modal: returns the EndDialog code, or -1 when the template is missing
    // or the window cannot be made.
    virtual INT_PTR DoModal();
    // Modeless: creates the dialog and its controls; shown when the
    // template's style is visible.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    using CWnd::Create;

    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // TRUE: controls to members (validating); FALSE: members to controls.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;
    void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }

    // The Enter, Escape and Tab keys of the dialog.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A command the dialog does not handle goes on to the frame that owns
    // it and then to the application (Help, say).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void OnClose() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The template this dialog is built from: a number or a name.
    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    // True while DoModal runs.
    BOOL IsModal() const { return m_bModal; }

protected:
    // Makes the window and its controls from a template and sends
    // WM_INITDIALOG; FALSE when the window could not be made.
    BOOL CreateIndirect(const platform::DialogTemplate& dlgTemplate, CWnd* pParentWnd);
    const platform::DialogTemplate* FindTemplate() const;
    // Makes the modeless window from the template chosen; it shows at once
    // when the template says so.
    BOOL CreateModeless(CWnd* pParentWnd);

    CFont m_font;
    CString m_strTemplateName;
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nEndCode = 0;
    UINT m_nDefID = 0;
};

namespace platform {
// The template's font (its face and point size at 96 pixels an inch).
void CreateTemplateFont(CFont& font, const DialogTemplate& t);
// Makes the template's controls as children of parent, in template order,
// each with the font; gives the id of the first default push button, or 0.
UINT CreateTemplateControls(CWnd* parent, const DialogTemplate& t, CFont* font);
} // namespace platform
