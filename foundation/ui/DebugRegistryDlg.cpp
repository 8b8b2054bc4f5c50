/*
 * Lists the integer settings and then the text settings of g_regSettingsSection, giving each line
 * a number that leads back to its setting. Selecting a line and modifying it both go through
 * FindSelectedSetting, which walks the linked list again to that number. The numbers are
 * positions, so they hold only while the linked lists keep their order.
 */
#include "foundation/ui/DebugRegistryDlg.h"

#include "foundation/RegistrySettings.h"
#include "resources/ids/DebugRegistryDlg.h"

#include <cctype>
#include <climits>

namespace {

// Room the value gets before it is assigned; longer input is cut.
constexpr int kIntValueChars = 95;
constexpr int kTextValueChars = 259;

// One fixed mask for every secret, so the line does not give away the length of the value.
const char kHiddenPassword[] = "********";

// Like the C library's decimal conversion: leading blanks, an optional sign,
// digits; 0 without digits. Out-of-range values stop at the int limits.
int DecimalValue(const CString& strText)
{
    const char* p = strText.GetString();
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Once the value is past the limit, further digits are read but not added, so the 64-bit
        // number cannot overflow. For 99999999999 it stops growing at 9999999999 and ends as
        // INT_MAX. The extra 1 leaves room for the magnitude of INT_MIN.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

CDebugRegistryDlg::CDebugRegistryDlg(CWnd* pParent) : CAppDialog(IDD_DEBUG_REGISTRY, pParent) {}

void CDebugRegistryDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REGISTRY_VALUE, m_editValue);
    DDX_Control(pDX, IDC_DEV_LIST, m_listSettings);
}

BOOL CDebugRegistryDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    FillList();
    return TRUE;
}

BOOL CDebugRegistryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    if (nId == IDC_DEV_LIST && nCode == LBN_SELCHANGE) {
        OnSelChangeList();
        return TRUE;
    }
    if (nId == IDC_REGISTRY_MODIFY && nCode == BN_CLICKED) {
        OnModify();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

void CDebugRegistryDlg::FillList()
{
    m_listSettings.ResetContent();
    int k = 0;
    for (CRegIntSetting* p = g_regSettingsSection.GetFirstIntSetting(); p; p = p->m_pNext, ++k) {
        CString line;
        line.Format("[%s] %s = %i", p->GetSection().GetString(), p->GetEntry().GetString(), p->GetValue());
        // The setting's number is stored with the line because the row index need not match it: a
        // sorted list box puts a line where it belongs alphabetically. k also advances when adding
        // a line fails, so later numbers still match the linked list.
        int nIndex = m_listSettings.AddString(line);
        if (nIndex >= 0)
            m_listSettings.SetItemData(nIndex, static_cast<DWORD_PTR>(k));
    }
    k = 0;
    for (CRegStringSetting* p = g_regSettingsSection.GetFirstStringSetting(); p; p = p->m_pNext, ++k) {
        CString line;
        line.Format("[%s] %s = %s", p->GetSection().GetString(), p->GetEntry().GetString(),
                    p->IsSecret() ? kHiddenPassword : p->GetValue().GetString());
        int nIndex = m_listSettings.AddString(line);
        if (nIndex >= 0)
            m_listSettings.SetItemData(nIndex, static_cast<DWORD_PTR>(kTextSettingBase + k));
    }
}

void CDebugRegistryDlg::FindSelectedSetting(CRegIntSetting*& pInt, CRegStringSetting*& pText) const
{
    pInt = nullptr;
    pText = nullptr;
    int nSel = m_listSettings.GetCurSel();
    if (nSel < 0)
        return;
    int nNumber = static_cast<int>(m_listSettings.GetItemData(nSel));
    // The number tells the kind of setting as well as its position: 5 is the integer setting at
    // position 5, and 32770 is the text setting at position 2, both counted from 0. If the linked
    // list is shorter than that, the walk ends at null and both results stay null.
    if (nNumber < kTextSettingBase) {
        CRegIntSetting* p = g_regSettingsSection.GetFirstIntSetting();
        for (int k = 0; p && k < nNumber; ++k)
            p = p->m_pNext;
        pInt = p;
    } else {
        CRegStringSetting* p = g_regSettingsSection.GetFirstStringSetting();
        for (int k = 0; p && k < nNumber - kTextSettingBase; ++k)
            p = p->m_pNext;
        pText = p;
    }
}

void CDebugRegistryDlg::OnSelChangeList()
{
    CRegIntSetting* pInt = nullptr;
    CRegStringSetting* pText = nullptr;
    FindSelectedSetting(pInt, pText);
    // Stays empty for a secret, so the field is cleared and does not go on showing the value of
    // the line selected before.
    CString value;
    if (pInt) {
        value.Format("%i", pInt->GetValue());
        m_editValue.SetWindowText(value);
    } else if (pText) {
        // A password is never shown.
        if (!pText->IsSecret())
            value = pText->GetValue();
        m_editValue.SetWindowText(value);
    }
}

void CDebugRegistryDlg::OnModify()
{
    CString text;
    m_editValue.GetWindowText(text);
    if (m_listSettings.GetCurSel() < 0)
        return;
    CRegIntSetting* pInt = nullptr;
    CRegStringSetting* pText = nullptr;
    FindSelectedSetting(pInt, pText);
    // Input that does not start with a number still changes an integer setting: "12abc" stores 12
    // and "abc" stores 0.
    if (pInt)
        *pInt = DecimalValue(text.Left(kIntValueChars));
    else if (pText)
        *pText = text.Left(kTextValueChars);
    // Rebuilding the list shows the new value but also drops the selection, so a line must be
    // selected again before the next change.
    FillList();
    m_editValue.SetWindowText("");
}
