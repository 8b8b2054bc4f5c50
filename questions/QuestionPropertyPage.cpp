#include "questions/QuestionPropertyPage.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"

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
    if (nCtlColor == CTLCOLOR_DLG) {
        pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    return CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
}

LRESULT CQuestionPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CPropertyPage::WindowProc(message, wParam, lParam);
    return message == WM_INITDIALOG ? FALSE : result;
}
