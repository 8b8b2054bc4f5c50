#include "questions/ListQuestionDlg.h"

#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/ListQuestion.h"

CListQuestionDlg::CListQuestionDlg(CWnd* pParent) : CAppDialog(IDD_LIST_QUESTION, pParent) {}

CListQuestionDlg::~CListQuestionDlg() = default;

void CListQuestionDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LISTQ_ANSWERS, m_Answers);
    DDX_Control(pDX, IDC_LISTQ_TABS, m_Tabs);
}

BOOL CListQuestionDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_Answers.InsertColumn(0, "Included Answer", LVCFMT_LEFT, 125);
    m_Answers.InsertColumn(1, "Points", LVCFMT_LEFT, 100);
    int nRow = m_Answers.InsertItem(0, "Answer Number One");
    m_Answers.SetItemText(nRow, 1, "100");
    nRow = m_Answers.InsertItem(1, "Answer Number Two");
    m_Answers.SetItemText(nRow, 1, "200");

    for (const char* pszText : {"&Scoring", "&Feedback", "&Jump", "&Report"}) {
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = const_cast<LPSTR>(pszText);
        item.iImage = -1;
        item.lParam = m_Tabs.GetItemCount();
        m_Tabs.InsertItem(m_Tabs.GetItemCount(), &item);
        m_Pages.emplace_back();
    }
    m_Tabs.SetCurSel(0);
    ShowTabPage(m_Tabs.GetCurSel());
    return TRUE;
}

CWnd* CListQuestionDlg::GetTabPage(int nTab) const
{
    return nTab >= 0 && nTab < static_cast<int>(m_Pages.size()) ? m_Pages[static_cast<size_t>(nTab)].get() : nullptr;
}

void CListQuestionDlg::HideTabPage(int nTab)
{
    if (CWnd* pPage = GetTabPage(nTab); pPage != nullptr && pPage->GetSafeHwnd() != nullptr)
        pPage->ShowWindow(SW_HIDE);
}

void CListQuestionDlg::ShowTabPage(int nTab)
{
    CWnd* pPage = GetTabPage(nTab);
    if (pPage == nullptr || pPage->GetSafeHwnd() == nullptr)
        return;
    CRect rcItem;
    m_Tabs.GetItemRect(0, &rcItem);
    pPage->SetWindowPos(nullptr, rcItem.left + 5, rcItem.bottom + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pPage->ShowWindow(SW_SHOW);
}

void CListQuestionDlg::SelectTab(int nTab)
{
    if (nTab < 0 || nTab >= m_Tabs.GetItemCount() || nTab == m_Tabs.GetCurSel())
        return;
    HideTabPage(m_Tabs.GetCurSel());
    m_Tabs.SetCurSel(nTab);
    ShowTabPage(nTab);
}

void CListQuestionDlg::StepTab(BOOL bBack)
{
    const int nCount = m_Tabs.GetItemCount();
    if (nCount == 0)
        return;
    const int nTab = (m_Tabs.GetCurSel() + (bBack ? nCount - 1 : 1)) % nCount;
    SelectTab(nTab);
}

BOOL CListQuestionDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
            StepTab(GetKeyState(VK_SHIFT) < 0);
            return TRUE;
        }
        // The editor ends with its buttons only.
        if (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)
            return TRUE;
    }
    return CAppDialog::PreTranslateMessage(pMsg);
}

BOOL CListQuestionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (pHeader != nullptr && pHeader->idFrom == IDC_LISTQ_TABS) {
        if (pHeader->code == TCN_SELCHANGING) {
            HideTabPage(m_Tabs.GetCurSel());
            *pResult = 0;
            return TRUE;
        }
        if (pHeader->code == TCN_SELCHANGE) {
            ShowTabPage(m_Tabs.GetCurSel());
            *pResult = 0;
            return TRUE;
        }
        if (pHeader->code == TCN_KEYDOWN) {
            *pResult = 0;
            return TRUE;
        }
    }
    return CAppDialog::OnNotify(wParam, lParam, pResult);
}

void CListQuestionDlg::OnOK()
{
    CAppDialog::OnOK();
}
