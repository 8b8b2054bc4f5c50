/*
 * Gives question windows a see-through background, a proportional layout and a Tab key that walks
 * through the visible questions under one page. For Tab, PreTranslateMessage climbs to the page,
 * collects its question windows, sorts them by screen position, joins their tab stops into one
 * ring and moves the focus along it. Whenever a step finds nothing to work with, the key goes to
 * the base class instead.
 */
#include "questions/QuestionPropertyPage.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The question windows shown under the window, in child order, depth first.
void CollectQuestionPages(CWnd* pWnd, std::vector<CQuestionPropertyPage*>& pages)
{
    for (CWnd* pChild = pWnd->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
        // A hidden window is skipped with its whole subtree, so questions inside it get no tab
        // stops.
        if (!pChild->IsWindowVisible())
            continue;
        if (auto* pPage = dynamic_cast<CQuestionPropertyPage*>(pChild))
            pages.push_back(pPage);
        else
            CollectQuestionPages(pChild, pages);
    }
}

} // namespace

CQuestionPropertyPage::CQuestionPropertyPage() : CPropertyPage(0u) {}

CQuestionPropertyPage::CQuestionPropertyPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate)
{
    m_Scaler.SetParent(this);
}

BOOL CQuestionPropertyPage::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.dwExStyle |= WS_EX_TRANSPARENT;
    return CPropertyPage::PreCreateWindow(cs);
}

void CQuestionPropertyPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
}

void CQuestionPropertyPage::MoveAndScale(const CRect& rc, BOOL bRepaint)
{
    m_Scaler.OnParentRect(rc);
    MoveWindow(&rc, bRepaint);
}

HBRUSH CQuestionPropertyPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // Only the dialog's own background is left unpainted; controls keep the base class's colours.
    // The brush is a stock object, so nobody has to delete it.
    if (nCtlColor == CTLCOLOR_DLG) {
        pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
}

LRESULT CQuestionPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class runs first so that initialisation is complete; FALSE then tells Windows not
    // to set the default focus.
    const LRESULT result = CPropertyPage::WindowProc(message, wParam, lParam);
    return message == WM_INITDIALOG ? FALSE : result;
}

BOOL CQuestionPropertyPage::PreTranslateMessage(MSG* pMsg)
{
    // A negative key state means the key is down, so Ctrl+Tab and Alt+Tab keep their usual
    // handling.
    if (!pMsg || pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_TAB || !GetSafeHwnd() ||
        GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return CPropertyPage::PreTranslateMessage(pMsg);
    CWnd* pTarget = CWnd::FromHandle(pMsg->hwnd);
    // A control that answers DLGC_WANTTAB uses Tab itself and must still receive it.
    if (!pTarget || pTarget == this || !IsChild(pTarget) ||
        (pTarget->SendMessage(WM_GETDLGCODE, pMsg->wParam, reinterpret_cast<LPARAM>(pMsg)) & DLGC_WANTTAB))
        return CPropertyPage::PreTranslateMessage(pMsg);
    // The page the questions stand on: the parent of this window's holder.
    CWnd* pHolder = GetParent();
    CWnd* pPage = pHolder ? pHolder->GetParent() : nullptr;
    if (!pPage)
        return CPropertyPage::PreTranslateMessage(pMsg);
    std::vector<CQuestionPropertyPage*> questions;
    CollectQuestionPages(pPage, questions);
    // In reading order: top to bottom, then left to right.
    auto place = [](CQuestionPropertyPage* pQuestion) {
        // Screen coordinates make questions with different parents comparable. The pair compares
        // top first: (100, 300) comes before (120, 10).
        CRect rc;
        pQuestion->GetWindowRect(&rc);
        return std::make_pair(rc.top, rc.left);
    };
    std::stable_sort(questions.begin(), questions.end(),
                     [&](CQuestionPropertyPage* a, CQuestionPropertyPage* b) { return place(a) < place(b); });
    // Every tab stop of those questions, each question's in its own order.
    std::vector<std::pair<CQuestionPropertyPage*, CWnd*>> stops;
    for (CQuestionPropertyPage* pQuestion : questions) {
        CWnd* pFirst = pQuestion->GetNextDlgTabItem(nullptr);
        for (CWnd* pStop = pFirst; pStop;) {
            stops.emplace_back(pQuestion, pStop);
            pStop = pQuestion->GetNextDlgTabItem(pStop);
            // GetNextDlgTabItem wraps round, so meeting the first stop again ends the walk.
            if (pStop == pFirst)
                break;
        }
    }
    auto it = std::find_if(stops.begin(), stops.end(), [&](const auto& stop) {
        // The focus may be in a window nested inside a stop, such as the edit box of a combo box.
        return stop.second == pTarget || stop.second->IsChild(pTarget);
    });
    if (it == stops.end())
        return CPropertyPage::PreTranslateMessage(pMsg);
    const size_t n = stops.size();
    const size_t i = static_cast<size_t>(it - stops.begin());
    // Adding n keeps the unsigned index from dropping below zero: with three stops, Shift+Tab from
    // 0 gives (0 + 3 - 1) % 3 = 2, and Tab from 2 gives 0.
    const auto& next = stops[GetKeyState(VK_SHIFT) < 0 ? (i + n - 1) % n : (i + 1) % n];
    next.first->GotoDlgCtrl(next.second);
    return TRUE;
}
