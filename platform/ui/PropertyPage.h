// CPropertyPage: one page of a property sheet, made from a dialog template
// as a child of the sheet. The sheet calls OnSetActive/OnKillActive when
// pages change, OnApply (then OnOK) for OK and Apply, OnReset (OnCancel)
// for Cancel, and the wizard handlers for Back, Next and Finish.
#pragma once

#include "platform/ui/Dialog.h"

class CPropertySheet;

// Page flags (m_psp.dwFlags).
constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;

struct PROPSHEETPAGE {
    DWORD dwSize = sizeof(PROPSHEETPAGE);
    DWORD dwFlags = PSP_DEFAULT;
    HINSTANCE hInstance = nullptr;
    LPCTSTR pszTemplate = nullptr;
    LPCTSTR pszTitle = nullptr;
    LPARAM lParam = 0;
};

class CPropertyPage : public CDialog {
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);

    // TRUE lets the page become active.
    virtual BOOL OnSetActive();
    // TRUE lets the page be left (the default validates its data).
    virtual BOOL OnKillActive();
    // TRUE accepts the changes (the default calls OnOK).
    virtual BOOL OnApply();
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnQueryCancel();
    // 0 goes to the neighbouring page, -1 stays, a template id goes to the
    // page made from that template.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // TRUE lets the wizard finish.
    virtual BOOL OnWizardFinish();

    // Marks the page changed: the sheet's Apply button becomes enabled.
    void SetModified(BOOL bChanged = TRUE);
    BOOL IsModified() const { return m_bModified; }
    // After an irreversible change: OK becomes "Close" and Cancel is
    // disabled.
    void CancelToClose();
    CPropertySheet* GetSheet() const { return m_pSheet; }
    CString GetCaption() const;
    BOOL QuerySiblings(WPARAM wParam, LPARAM lParam);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    PROPSHEETPAGE m_psp;

    // Makes the page's window inside the sheet (done by the sheet).
    BOOL CreatePage(CPropertySheet* pSheet);

protected:
    CString m_strCaption;
    BOOL m_bModified = FALSE;
    bool m_bFirstSetActive = true;
    CPropertySheet* m_pSheet = nullptr;
    friend class CPropertySheet;
};
