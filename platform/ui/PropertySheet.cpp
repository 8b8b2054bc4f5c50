/*
 * Builds a sheet window round a list of pages and moves the user between them, as tabs or as
 * wizard steps. DoModal and Create both go through BuildSheet, which makes the tab control and the
 * buttons and then passes the start page to ActivatePage, where a page gets its window on first
 * showing. Button clicks arrive in OnCommand and tab clicks in OnNotify. m_nActive indexes the
 * page list and the tab items alike, so the two must keep the same order. Page handlers may
 * destroy the sheet, so the alive token is read after such calls before members are used.
 */
#include "platform/ui/PropertySheet.h"

#include "platform/core/Modal.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/ModalOwner.h"
#include "platform/ui/WindowRecord.h"

#include <algorithm>

namespace {
// Pixel sizes shared by BuildSheet, which works out the window size from them, and Layout, which
// places the controls; both must use the same values or the page area no longer fits its pages.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
} // namespace

CPropertySheet::CPropertySheet()
{
    platform::RegisterCommonControls();
    // The public constructors delegate to this one, so the help message is routed whichever of
    // them is used.
    MapMessage(WM_COMMANDHELP, &CPropertySheet::OnCommandHelp);
}

LRESULT CPropertySheet::OnCommandHelp(WPARAM wParam, LPARAM lParam)
{
    // The help of the page on show.
    CPropertyPage* page = GetPage(m_nActive);
    return page && page->GetSafeHwnd() ? page->SendMessage(WM_COMMANDHELP, wParam, lParam) : 0;
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet()
{
    Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::~CPropertySheet()
{
    // The window goes while the tab and button members still exist; they are destroyed only after
    // this body has run.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CString caption;
    caption.LoadString(nIDCaption);
    Construct(caption.GetString(), pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    m_strCaption = pszCaption ? pszCaption : "";
    // The header points into m_strCaption's own buffer, so the pointer must be taken again
    // whenever the string changes, as SetTitle does.
    m_psh.pszCaption = m_strCaption.GetString();
    m_pParentWnd = pParentWnd;
    m_psh.nStartPage = iSelectPage;
}

// The sheet keeps the bare pointer and never deletes the page, so the page must outlive its place
// in the list. Before the window exists the page is only stored, and BuildSheet adds its tab
// later.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (!pPage)
        return;
    m_pages.push_back(pPage);
    pPage->m_pSheet = this;
    if (GetSafeHwnd()) {
        if (CTabCtrl* tab = GetTabControl())
            tab->InsertItem(static_cast<int>(m_pages.size()) - 1, pPage->GetCaption());
        // A sheet that was shown empty has no active page, so the first page added is opened at
        // once.
        if (m_nActive < 0)
            ActivatePage(0);
    }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage)
{
    int i = GetPageIndex(pPage);
    if (i >= 0)
        RemovePage(i);
}

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[static_cast<size_t>(nPage)];
    // Noted before the indices move, because m_nActive is compared with the old position. The page
    // is not asked through OnKillActive; removal cannot be refused.
    bool wasActive = nPage == m_nActive;
    if (page->GetSafeHwnd())
        page->DestroyWindow();
    m_pages.erase(m_pages.begin() + nPage);
    if (CTabCtrl* tab = GetTabControl())
        tab->DeleteItem(nPage);
    // Keeps the same page active when one before it goes: with page 2 active, removing page 0
    // makes it page 1.
    if (m_nActive > nPage)
        --m_nActive;
    if (wasActive) {
        // No page is active now, so ActivatePage finds no previous page to hide. The page that
        // moved into the gap is opened, or the new last one: removing page 2 of three gives min(2,
        // 1) = 1.
        m_nActive = -1;
        if (GetSafeHwnd() && !m_pages.empty())
            ActivatePage(std::min(nPage, GetPageCount() - 1));
    }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    if (GetSafeHwnd())
        return GetPage(m_nActive);
    // Without a window nothing is active yet, so the page that would open first is reported.
    return GetPage(static_cast<int>(m_psh.nStartPage));
}

int CPropertySheet::GetActiveIndex() const
{
    return GetSafeHwnd() ? m_nActive : static_cast<int>(m_psh.nStartPage);
}

BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return FALSE;
    // Before creation the choice is only remembered as the start page; no page handler runs.
    if (!GetSafeHwnd()) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    if (nPage == m_nActive)
        return TRUE;
    CPropertyPage* current = GetPage(m_nActive);
    // ActivatePage does not ask the page being left, so each caller has to do so first.
    if (current && current->GetSafeHwnd() && !current->OnKillActive())
        return FALSE;
    return ActivatePage(nPage);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    // A page that is not in the list gives index -1, which the other overload refuses with FALSE.
    return SetActivePage(GetPageIndex(pPage));
}

CTabCtrl* CPropertySheet::GetTabControl() const
{
    // By its id: a program class may have taken the control over
    // (SubclassWindow), and then m_tab no longer holds it.
    return GetSafeHwnd() ? dynamic_cast<CTabCtrl*>(GetDlgItem(AFX_IDC_TAB_CONTROL)) : nullptr;
}

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle)
{
    m_strCaption = lpszText ? lpszText : "";
    // A caption of "Font" becomes "Properties for Font". In a wizard the next ActivatePage may
    // replace the window text with the page's own caption.
    if (nStyle & PSH_PROPTITLE)
        m_strCaption = "Properties for " + m_strCaption;
    m_psh.pszCaption = m_strCaption.GetString();
    if (GetSafeHwnd())
        SetWindowText(m_strCaption);
}

void CPropertySheet::SetWizardMode()
{
    // Must be set before the window is built, since BuildSheet picks the set of buttons from this
    // flag.
    m_psh.dwFlags |= PSH_WIZARD;
}

void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    // Without a window only the flags are kept; BuildSheet applies them through its closing
    // UpdateButtons.
    m_wizButtons = dwFlags;
    UpdateButtons();
}

void CPropertySheet::SetFinishText(LPCTSTR lpszText)
{
    if (m_btnFinish.GetSafeHwnd())
        m_btnFinish.SetWindowText(lpszText);
    // Adding the finish flag makes UpdateButtons show Finish in place of Next; the Back flag stays
    // as it was.
    m_wizButtons |= PSWIZB_FINISH;
    UpdateButtons();
}

// Called by BuildSheet when the tabs and buttons exist but no page is active yet. BuildSheet
// ignores the result and checks only whether the sheet still lives.
BOOL CPropertySheet::OnInitDialog()
{
    return TRUE;
}

BOOL CPropertySheet::BuildSheet(CWnd* pParentWnd, bool modal)
{
    platform::RegisterCommonControls();
    m_bEnded = false;
    m_nResult = IDCANCEL;
    m_nActive = -1;
    // The page area holds the largest page.
    m_pageSize = SIZE{0, 0};
    // Sizes come from the templates, since no page has a window yet. A page without a template is
    // left out, and if none gives a width the area falls back to 300 by 200.
    for (CPropertyPage* page : m_pages) {
        const platform::DialogTemplate* t = page->FindTemplate();
        if (!t)
            continue;
        m_pageSize.cx = std::max<LONG>(m_pageSize.cx, platform::DialogUnitsToPixelsX(t->cx));
        m_pageSize.cy = std::max<LONG>(m_pageSize.cy, platform::DialogUnitsToPixelsY(t->cy));
    }
    if (m_pageSize.cx <= 0)
        m_pageSize = SIZE{300, 200};
    bool wizard = IsWizard();
    RECT tabRect{kMargin, kMargin, kMargin + m_pageSize.cx, kMargin + m_pageSize.cy};
    int tabExtraTop = wizard ? 0 : 28;
    int width = m_pageSize.cx + 2 * kMargin + (wizard ? 0 : 4);
    // The width must hold four buttons: a 300 pixel page needs 300 + 14 + 4 = 318, which is raised
    // to 4 * 81 + 14 = 338.
    width = std::max(width, 4 * (kButtonWidth + kButtonGap) + 2 * kMargin);
    // For a modal tabbed sheet with a 200 pixel page this is 200 + 28 + 14 + 4 + 30 = 276.
    int height = m_pageSize.cy + tabExtraTop + 2 * kMargin + (wizard ? 0 : 4) + (modal || wizard ? kButtonHeight + kMargin : 0);
    width += 2 * m_nFrameMargin;
    height += 2 * m_nFrameMargin;
    (void)tabRect;
    // Without a given parent the main window serves; a parent that has no window itself counts as
    // none.
    CWnd* parent = pParentWnd ? pParentWnd : platform::CurrentMainWindow();
    if (parent && !parent->GetSafeHwnd())
        parent = nullptr;
    m_pParentWnd = parent;
    if (!CreateEx(WS_EX_CONTROLPARENT, nullptr, m_strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
                  width, height, parent ? parent->GetSafeHwnd() : nullptr, nullptr))
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    // A wizard gets the control too, but hidden, so code that keeps tab items in step with the
    // pages works in both modes.
    if (!m_tab.Create(WS_CHILD | (wizard ? 0 : WS_VISIBLE) | WS_TABSTOP, RECT{0, 0, 10, 10}, this, AFX_IDC_TAB_CONTROL))
        return FALSE;
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->m_pSheet = this;
        m_tab.InsertItem(static_cast<int>(i), m_pages[i]->GetCaption());
    }
    DWORD push = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
    RECT none{0, 0, kButtonWidth, kButtonHeight};
    if (wizard) {
        m_btnBack.Create("< &Back", push | WS_VISIBLE, none, this, ID_WIZBACK);
        m_btnNext.Create("&Next >", push | WS_VISIBLE | BS_DEFPUSHBUTTON, none, this, ID_WIZNEXT);
        // Finish starts hidden; UpdateButtons swaps it with Next according to the wizard flags.
        m_btnFinish.Create("Finish", push, none, this, ID_WIZFINISH);
        m_btnCancel.Create("Cancel", push | WS_VISIBLE, none, this, IDCANCEL);
    } else if (modal) {
        m_btnOK.Create("OK", push | WS_VISIBLE | BS_DEFPUSHBUTTON, none, this, IDOK);
        m_btnCancel.Create("Cancel", push | WS_VISIBLE, none, this, IDCANCEL);
        if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
            m_btnApply.Create("&Apply", push | WS_VISIBLE, none, this, ID_APPLY_NOW);
            m_btnApply.EnableWindow(FALSE);
        }
    }
    if (m_psh.dwFlags & PSH_HASHELP)
        m_btnHelp.Create("Help", push | WS_VISIBLE, none, this, IDHELP);
    Layout();
    if (parent)
        CenterWindow(parent);
    // OnInitDialog may destroy the window or the whole sheet, so the token is taken first and
    // tested before any member is read.
    auto alive = GetAliveToken();
    OnInitDialog();
    if (!*alive || !GetSafeHwnd())
        return FALSE;
    if (!m_pages.empty()) {
        // A start page past the end opens the last one: 5 with three pages becomes 2. The list
        // must not be empty here, or the upper bound would fall below the lower.
        int start = std::clamp(static_cast<int>(m_psh.nStartPage), 0, GetPageCount() - 1);
        ActivatePage(start);
    }
    UpdateButtons();
    return *alive && GetSafeHwnd() != nullptr;
}

void CPropertySheet::SetFrameMargin(int nMargin)
{
    nMargin = std::max(nMargin, 0);
    // The margin counts on both sides, so going from 0 to 8 makes the window 16 pixels wider and
    // higher. Before creation the value is only stored, and BuildSheet adds it to the size.
    const int grow = nMargin - m_nFrameMargin;
    m_nFrameMargin = nMargin;
    if (!GetSafeHwnd() || grow == 0)
        return;
    CRect rc;
    GetWindowRect(&rc);
    SetWindowPos(nullptr, 0, 0, rc.Width() + 2 * grow, rc.Height() + 2 * grow, SWP_NOMOVE | SWP_NOZORDER);
    Layout();
}

void CPropertySheet::Layout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Everything stands inside the frame's margin; below, the window's
    // edges are those of the area inside it.
    client.DeflateRect(m_nFrameMargin, m_nFrameMargin);
    bool wizard = IsWizard();
    int buttonsTop = client.bottom - kMargin - kButtonHeight;
    // Every wizard and every modal sheet has a Cancel button, so only a modeless tabbed sheet
    // without Help lets the tabs run down to the bottom margin.
    bool hasButtons = m_btnCancel.GetSafeHwnd() || m_btnHelp.GetSafeHwnd();
    RECT tab{client.left + kMargin, client.top + kMargin, client.right - kMargin,
             (hasButtons ? buttonsTop : client.bottom) - kMargin};
    if (wizard)
        tab = RECT{client.left, client.top, client.right, hasButtons ? buttonsTop - kMargin : client.bottom};
    CTabCtrl* tabCtrl = GetTabControl();
    if (tabCtrl)
        tabCtrl->MoveWindow(&tab);
    // Pages fill the tab's display area (the whole area above the buttons
    // in a wizard).
    RECT pageRect = tab;
    if (!wizard) {
        if (tabCtrl)
            tabCtrl->AdjustRect(FALSE, &pageRect);
        pageRect.left = tab.left + (pageRect.left - tab.left);
    }
    for (CPropertyPage* page : m_pages)
        if (page->GetSafeHwnd())
            page->MoveWindow(&pageRect);
    // Buttons from the right edge: Help, Apply/Finish, Cancel, Next/OK, Back.
    int x = client.right - kMargin;
    // Tests the button's own style bit, because the sheet itself is not shown yet when BuildSheet
    // lays it out. A hidden button takes no room. With a right edge of 338 the first button starts
    // at 338 - 7 - 75 = 256 and the next at 175.
    auto place = [&](CButton& b) {
        if (!b.GetSafeHwnd() || !(b.GetStyle() & WS_VISIBLE))
            return;
        x -= kButtonWidth;
        b.MoveWindow(x, buttonsTop, kButtonWidth, kButtonHeight);
        x -= kButtonGap;
    };
    place(m_btnHelp);
    place(m_btnApply);
    place(m_btnCancel);
    // At most one of Finish and Next is visible after UpdateButtons, so they share the place left
    // of Cancel.
    place(m_btnFinish);
    place(m_btnNext);
    place(m_btnBack);
    place(m_btnOK);
}

BOOL CPropertySheet::ActivatePage(int nPage)
{
    CPropertyPage* page = GetPage(nPage);
    if (!page || !GetSafeHwnd())
        return FALSE;
    auto alive = GetAliveToken();
    // Windows are made on first showing, and DoOK and DoCancel later treat a page without a window
    // as never visited.
    if (!page->GetSafeHwnd()) {
        if (!page->CreatePage(this))
            return FALSE;
        if (!*alive)
            return FALSE;
        // The new page window has yet to be fitted to the page area.
        Layout();
    }
    int old = m_nActive;
    // Set before OnSetActive so that a handler asking the sheet for its active page gets this one;
    // a refusal puts the old index back, and the old page is still on show.
    m_nActive = nPage;
    if (!page->OnSetActive()) {
        if (!*alive)
            return FALSE;
        m_nActive = old;
        return FALSE;
    }
    if (!*alive || !GetSafeHwnd())
        return FALSE;
    CPropertyPage* previous = GetPage(old);
    if (previous && previous != page && previous->GetSafeHwnd())
        previous->ShowWindow(SW_HIDE);
    // While the count is above zero OnNotify ignores the tab control, so moving the selection from
    // here cannot ask or activate a page a second time.
    ++m_inTabChange;
    if (CTabCtrl* tab = GetTabControl())
        tab->SetCurSel(nPage);
    --m_inTabChange;
    page->ShowWindow(SW_SHOW);
    if (IsWizard())
        SetWindowText(page->GetCaption().IsEmpty() ? m_strCaption : page->GetCaption());
    UpdateButtons();
    return TRUE;
}

void CPropertySheet::UpdateButtons()
{
    if (!GetSafeHwnd())
        return;
    if (IsWizard()) {
        // Either finish flag replaces Next with Finish, but only PSWIZB_FINISH enables it. Flags
        // 0x0009 show Back enabled and Finish greyed.
        bool finish = (m_wizButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
        if (m_btnBack.GetSafeHwnd())
            m_btnBack.EnableWindow((m_wizButtons & PSWIZB_BACK) != 0);
        if (m_btnNext.GetSafeHwnd()) {
            m_btnNext.ShowWindow(finish ? SW_HIDE : SW_SHOW);
            m_btnNext.EnableWindow((m_wizButtons & PSWIZB_NEXT) != 0);
        }
        if (m_btnFinish.GetSafeHwnd()) {
            m_btnFinish.ShowWindow(finish ? SW_SHOW : SW_HIDE);
            m_btnFinish.EnableWindow((m_wizButtons & PSWIZB_FINISH) != 0);
        }
        // The visible buttons may have changed, and Layout gives places only to those.
        Layout();
    } else if (m_btnApply.GetSafeHwnd()) {
        // Apply stays enabled as long as one page is still modified, so a single page clearing its
        // flag is not enough to turn it off.
        bool modified = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->IsModified(); });
        m_btnApply.EnableWindow(modified);
    }
}

void CPropertySheet::PageModified(CPropertyPage*, BOOL)
{
    UpdateButtons();
}

void CPropertySheet::PageCancelToClose()
{
    if (m_btnOK.GetSafeHwnd())
        m_btnOK.SetWindowText("Close");
    if (m_btnCancel.GetSafeHwnd())
        m_btnCancel.EnableWindow(FALSE);
}

// Returns the first page with this template id, or -1, which DoWizardMove treats as no move.
int CPropertySheet::FindPageByTemplate(UINT nID) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->m_nIDTemplate == nID)
            return static_cast<int>(i);
    return -1;
}

// Serves OK (close) and Apply. The active page must first agree through OnKillActive, even when
// Apply leaves it on show.
void CPropertySheet::DoOK(bool close)
{
    auto alive = GetAliveToken();
    CPropertyPage* current = GetPage(m_nActive);
    if (current && current->GetSafeHwnd() && !current->OnKillActive())
        return;
    if (!*alive)
        return;
    // Every page that was shown applies its changes; a refusal keeps the
    // sheet open on that page.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CPropertyPage* page = m_pages[i];
        if (!page->GetSafeHwnd())
            continue;
        // Pages before the refusing one have already applied and are no longer marked modified;
        // later ones are not asked. With page 1 of three refusing, page 0 is done and page 2
        // untouched.
        if (!page->OnApply()) {
            if (*alive && GetSafeHwnd())
                ActivatePage(static_cast<int>(i));
            return;
        }
        if (!*alive)
            return;
        page->m_bModified = FALSE;
    }
    UpdateButtons();
    if (close)
        EndDialog(IDOK);
}

void CPropertySheet::DoCancel()
{
    auto alive = GetAliveToken();
    CPropertyPage* current = GetPage(m_nActive);
    // Only the active page can veto the cancel; after that each page that has a window is reset.
    if (current && current->GetSafeHwnd() && !current->OnQueryCancel())
        return;
    if (!*alive)
        return;
    for (CPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd())
            page->OnReset();
        if (!*alive)
            return;
    }
    EndDialog(IDCANCEL);
}

void CPropertySheet::DoWizardMove(bool forward)
{
    auto alive = GetAliveToken();
    CPropertyPage* current = GetPage(m_nActive);
    if (!current)
        return;
    // The wizard handler runs before OnKillActive, so OnWizardNext sees the page before its data
    // has been validated by the default handler.
    LRESULT r = forward ? current->OnWizardNext() : current->OnWizardBack();
    if (!*alive || r == -1)
        return;
    // Going back skips this check, so unfinished input does not hold the user on the page.
    if (forward && !current->OnKillActive())
        return;
    if (!*alive)
        return;
    // From page 1 a result of 0 leads to page 2 or 0. From the last page forward the target equals
    // the page count and the wizard stays put.
    int target = r == 0 ? m_nActive + (forward ? 1 : -1) : FindPageByTemplate(static_cast<UINT>(r));
    if (target < 0 || target >= GetPageCount())
        return;
    ActivatePage(target);
}

void CPropertySheet::DoFinish()
{
    auto alive = GetAliveToken();
    CPropertyPage* current = GetPage(m_nActive);
    // The page on show hands over its values first, as Next would have; a
    // refused value keeps the wizard open.
    if (current && current->GetSafeHwnd() && !current->OnKillActive())
        return;
    if (!*alive)
        return;
    if (current && !current->OnWizardFinish())
        return;
    // Finish does not call OnApply; the pages' work has to be done in OnKillActive or
    // OnWizardFinish.
    if (*alive)
        EndDialog(ID_WIZFINISH);
}

// Tells whether the button could be pressed, not whether the pages agreed: TRUE also comes back
// when a page refused. The wizard buttons are judged by m_wizButtons, not by the state of their
// windows.
BOOL CPropertySheet::PressButton(int nButton)
{
    switch (nButton) {
    case PSBTN_BACK:
        if (!IsWizard() || !(m_wizButtons & PSWIZB_BACK))
            return FALSE;
        DoWizardMove(false);
        return TRUE;
    case PSBTN_NEXT:
        if (!IsWizard() || !(m_wizButtons & PSWIZB_NEXT))
            return FALSE;
        DoWizardMove(true);
        return TRUE;
    case PSBTN_FINISH:
        if (!IsWizard() || !(m_wizButtons & PSWIZB_FINISH))
            return FALSE;
        DoFinish();
        return TRUE;
    case PSBTN_OK:
        DoOK(true);
        return TRUE;
    case PSBTN_APPLYNOW:
        DoOK(false);
        return TRUE;
    case PSBTN_CANCEL:
        DoCancel();
        return TRUE;
    case PSBTN_HELP:
        // The page's Help command; unhandled it reaches the application,
        // whose help asks the sheet, and so the page, with WM_COMMANDHELP.
        if (CPropertyPage* page = GetPage(m_nActive))
            page->SendMessage(WM_COMMAND, ID_HELP, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void CPropertySheet::EndDialog(int nEndID)
{
    // The end and its result are recorded first, because destroying a modeless window may lead to
    // the end of the object.
    m_bEnded = true;
    m_nResult = nEndID;
    if (m_bModal)
        EndModalLoop(nEndID);
    else if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    // BN_CLICKED is 0, as is the high word of a menu command, so menu commands go on to the switch
    // as well.
    if (code != BN_CLICKED)
        return CWnd::OnCommand(wParam, lParam);
    switch (id) {
    case IDOK:
        // Enter in a wizard goes to the default button.
        if (IsWizard())
            PressButton((m_wizButtons & PSWIZB_FINISH) ? PSBTN_FINISH : PSBTN_NEXT);
        else
            DoOK(true);
        return TRUE;
    case IDCANCEL:
        DoCancel();
        return TRUE;
    case ID_APPLY_NOW:
        DoOK(false);
        return TRUE;
    case ID_WIZBACK:
        PressButton(PSBTN_BACK);
        return TRUE;
    case ID_WIZNEXT:
        PressButton(PSBTN_NEXT);
        return TRUE;
    case ID_WIZFINISH:
        PressButton(PSBTN_FINISH);
        return TRUE;
    case IDHELP:
        PressButton(PSBTN_HELP);
        return TRUE;
    default:
        break;
    }
    // Other commands go to the active page.
    if (CPropertyPage* page = GetPage(m_nActive))
        if (page->GetSafeHwnd() && page->SendMessage(WM_COMMAND, wParam, lParam))
            return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    CTabCtrl* tab = GetTabControl();
    if (hdr && tab && hdr->hwndFrom == tab->GetSafeHwnd() && !m_inTabChange) {
        if (hdr->code == TCN_SELCHANGING) {
            CPropertyPage* current = GetPage(m_nActive);
            // The answer TRUE stops the tab from changing; the page is activated only later, on
            // TCN_SELCHANGE.
            bool refuse = current && current->GetSafeHwnd() && !current->OnKillActive();
            if (pResult)
                *pResult = refuse ? TRUE : FALSE;
            return TRUE;
        }
        if (hdr->code == TCN_SELCHANGE) {
            int sel = tab->GetCurSel();
            // The control has already moved its selection by now, so a refused page means setting
            // it back to the one still active, with the count raised to keep that change out of
            // this handler.
            if (!ActivatePage(sel)) {
                ++m_inTabChange;
                tab->SetCurSel(m_nActive);
                --m_inTabChange;
            }
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CPropertySheet::OnClose()
{
    // The close box counts as Cancel, so the active page may refuse it.
    DoCancel();
}

INT_PTR CPropertySheet::DoModal()
{
    platform::ModalOwner owner(m_pParentWnd);
    m_bModal = true;
    auto alive = GetAliveToken();
    if (!BuildSheet(owner.Parent(), true)) {
        // BuildSheet can fail because a handler destroyed the sheet, so members are touched only
        // while it lives.
        if (*alive) {
            m_bModal = false;
            if (GetSafeHwnd())
                DestroyWindow();
        }
        owner.Release();
        return -1;
    }
    // A page may call EndDialog while BuildSheet activates it; m_bEnded and m_nResult hold that
    // until they are passed on here.
    return owner.Run(*this, 0, m_bModal, m_bEnded, m_nResult, [this](int nEndID) { EndDialog(nEndID); });
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD)
{
    m_bModal = false;
    if (!BuildSheet(pParentWnd, false))
        return FALSE;
    // Of a given style only the WS_VISIBLE bit is used; the default of -1 shows the sheet.
    if (dwStyle == static_cast<DWORD>(-1) || (dwStyle & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return TRUE;
}
