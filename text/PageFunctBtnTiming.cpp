/*
 * Edits the start, duration and reset times of a function and greys out the fields that do not fit
 * it.
 */
#include "text/PageFunctBtnTiming.h"

#include "platform/ui/DataExchange.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "text/FunctionAction.h"

CPageFunctBtnTiming::CPageFunctBtnTiming()
    : CFunctBtnPage(IDD_FUNCTBTN_TIMING)
{
}

BOOL CPageFunctBtnTiming::AppliesTo(int nCode) const
{
    // Codes between the ranges, such as 7, 9 or 260, get no timing page.
    return (nCode >= 0 && nCode <= 6) || nCode == 8 || nCode == 10 || nCode == 12 || nCode == 16 ||
           (nCode >= 256 && nCode <= 259) || nCode == 512 || nCode == 514;
}

void CPageFunctBtnTiming::DoDataExchange(CDataExchange* pDX)
{
    CFunctBtnPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FUNCTBTN_START, m_nStartTime);
    // All three times accept -1 to 7200, both ends included.
    DDV_MinMaxInt(pDX, m_nStartTime, -1, 7200);
    DDX_Text(pDX, IDC_FUNCTBTN_DURATION, m_nDuration);
    DDV_MinMaxInt(pDX, m_nDuration, -1, 7200);
    DDX_Text(pDX, IDC_FUNCTBTN_RESET, m_nResetTime);
    DDV_MinMaxInt(pDX, m_nResetTime, -1, 7200);
}

BOOL CPageFunctBtnTiming::OnSetActive()
{
    const BOOL bResult = CFunctBtnPage::OnSetActive();
    if (!Applies())
        return bResult;
    // Asked again at each activation, as the function may have been changed on another page
    // meanwhile.
    const int nCaps = CFunctionAction::TimingCapsOf(GetFunctionCode());
    auto enable = [this](int nId, BOOL bOn) {
        if (CWnd* pEdit = GetDlgItem(nId))
            pEdit->EnableWindow(bOn);
    };
    enable(IDC_FUNCTBTN_DURATION, (nCaps & FA_TIMING_DURATION) != 0);
    // A fixed start time also locks the reset field, even for a function that supports resetting.
    if (m_bStartTimeFixed) {
        enable(IDC_FUNCTBTN_START, FALSE);
        enable(IDC_FUNCTBTN_RESET, FALSE);
    } else {
        enable(IDC_FUNCTBTN_RESET, (nCaps & FA_TIMING_RESET) != 0);
    }
    return bResult;
}
