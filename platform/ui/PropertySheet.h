// CPropertySheet: pages on tabs with OK, Cancel, Apply and Help buttons, or
// a wizard (SetWizardMode) with Back, Next, Finish and Cancel. DoModal runs
// like a dialog's and asks the modal hook (kind Dialog, templateId 0,
// window = this sheet) once the first page is active; the hook may press
// buttons (PressButton) before it answers.
#pragma once

#include "platform/ui/PropertyPage.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/Button.h"

#include <memory>
#include <vector>

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_USEHICON = 0x0002;
constexpr DWORD PSH_WIZARD = 0x0020;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;

constexpr DWORD PSWIZB_BACK = 0x0001;
constexpr DWORD PSWIZB_NEXT = 0x0002;
constexpr DWORD PSWIZB_FINISH = 0x0004;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x0008;

constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr UINT ID_WIZBACK = 0x3023;
constexpr UINT ID_WIZNEXT = 0x3024;
constexpr UINT ID_WIZFINISH = 0x3025;
constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;

struct PROPSHEETHEADER {
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = PSH_DEFAULT;
    HWND hwndParent = nullptr;
    HICON hIcon = nullptr;
    LPCTSTR pszCaption = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
};

class CPropertySheet : public CWnd {
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    virtual INT_PTR DoModal();
    // Modeless: no OK, Cancel and Apply buttons.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    using CWnd::Create;

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    CTabCtrl* GetTabControl() const;
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);

    // Lays the tabs, pages and buttons out this many pixels further inside
    // the window on every side, for a frame painted round them; a sheet
    // already shown grows (or shrinks) by the difference on every side.
    void SetFrameMargin(int nMargin);
    int GetFrameMargin() const { return m_nFrameMargin; }

    void SetWizardMode();
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCTSTR lpszText);
    BOOL PressButton(int nButton);
    void EndDialog(int nEndID);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Help asked of the sheet is the active page's.
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    void OnClose() override;
    virtual BOOL OnInitDialog();

    PROPSHEETHEADER m_psh;

    // Called by pages.
    void PageModified(CPropertyPage* pPage, BOOL bChanged);
    void PageCancelToClose();

protected:
    BOOL BuildSheet(CWnd* pParentWnd, bool modal);
    BOOL ActivatePage(int nPage);
    void Layout();
    void UpdateButtons();
    void DoOK(bool close);
    void DoCancel();
    void DoWizardMove(bool forward);
    void DoFinish();
    int FindPageByTemplate(UINT nID) const;

    std::vector<CPropertyPage*> m_pages;
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;
    int m_nActive = -1;
    CTabCtrl m_tab;
    CButton m_btnOK, m_btnCancel, m_btnApply, m_btnHelp, m_btnBack, m_btnNext, m_btnFinish;
    DWORD m_wizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    SIZE m_pageSize{0, 0};
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
    int m_inTabChange = 0;
    int m_nFrameMargin = 0;
};
