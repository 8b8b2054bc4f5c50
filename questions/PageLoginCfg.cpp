#include "questions/PageLoginCfg.h"

#include "questions/LoginDlg.h"
#include "resources/ids/LoginConfigPages.h"

const int CPageLoginCfg::s_RequiredIds[LOGIN_FIELD_COUNT] = {696, 702, 707, 713, 718, 722, 727, 733};
const int CPageLoginCfg::s_ShowIds[LOGIN_FIELD_COUNT] = {700, 704, 710, 715, 720, 724, 730, 736};
const int CPageLoginCfg::s_PasswordIds[LOGIN_FIELD_COUNT] = {740, 744, 749, 754, 758, 763, 766, 770};

namespace {

// One field of a configuration as the page shows it.
struct FieldValues {
    CString name;
    BOOL bRequired, bShow, bPassword;
};

FieldValues ValuesOf(const CLoginRecordFile& config, int nField)
{
    const unsigned u = static_cast<unsigned>(nField);
    return {config.GetField(LOGIN_LINE_NAMES, u), !config.GetField(LOGIN_LINE_REQUIRED, u).IsEmpty(),
            !config.GetField(LOGIN_LINE_SHOW, u).IsEmpty(), config.GetField(LOGIN_LINE_PASSWORD, u) == "1"};
}

} // namespace

CPageLoginCfg::CPageLoginCfg() : CAppPropertyPage(IDD_LOGIN_CFG) {}

void CPageLoginCfg::DoDataExchange(CDataExchange* pDX)
{
    CAppPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i) {
        DDX_Text(pDX, CLoginDlg::s_EditIds[i], m_strNames[i]);
        DDV_MaxChars(pDX, m_strNames[i], 80);
        DDX_Check(pDX, s_RequiredIds[i], m_bRequired[i]);
        DDX_Check(pDX, s_ShowIds[i], m_bShow[i]);
        DDX_Check(pDX, s_PasswordIds[i], m_bPassword[i]);
    }
}

BOOL CPageLoginCfg::OnInitDialog()
{
    // A course without a configuration shows the default and keeps none
    // until the author changes it and presses OK.
    CLoginRecordFile config;
    config.LoadConfig(m_pStore, FALSE);
    for (int i = 0; i < LOGIN_FIELD_COUNT; ++i) {
        const FieldValues v = ValuesOf(config, i);
        m_strNames[i] = v.name;
        m_bRequired[i] = v.bRequired;
        m_bShow[i] = v.bShow;
        m_bPassword[i] = v.bPassword;
    }
    CAppPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL CPageLoginCfg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int nId = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        for (int i = 0; i < LOGIN_FIELD_COUNT; ++i) {
            if (nId == s_RequiredIds[i] && IsDlgButtonChecked(nId)) {
                CheckDlgButton(s_ShowIds[i], 1);
                SetModified(TRUE);
                return TRUE;
            }
            if (nId == s_ShowIds[i] && !IsDlgButtonChecked(nId)) {
                CheckDlgButton(s_RequiredIds[i], 0);
                SetModified(TRUE);
                return TRUE;
            }
            if (nId == s_RequiredIds[i] || nId == s_ShowIds[i] || nId == s_PasswordIds[i]) {
                SetModified(TRUE);
                return TRUE;
            }
        }
    }
    if (HIWORD(wParam) == EN_CHANGE)
        SetModified(TRUE);
    return CAppPropertyPage::OnCommand(wParam, lParam);
}

BOOL CPageLoginCfg::SaveConfig()
{
    if (GetSafeHwnd() != nullptr && !UpdateData(TRUE))
        return FALSE;
    // What the course has says the same already (the page looked at, not
    // changed): nothing is written, and the course is not changed.
    CLoginRecordFile stored;
    stored.LoadConfig(m_pStore, FALSE);
    BOOL bSame = TRUE;
    for (int i = 0; i < LOGIN_FIELD_COUNT && bSame; ++i) {
        const FieldValues v = ValuesOf(stored, i);
        bSame = m_strNames[i] == v.name && !m_bRequired[i] == !v.bRequired && !m_bShow[i] == !v.bShow &&
                !m_bPassword[i] == !v.bPassword;
    }
    if (bSame)
        return TRUE;
    auto flag = [](BOOL b) { return CString(b ? "1" : ""); };
    CLoginRecordFile config;
    const CString* n = m_strNames;
    config.AddRecord(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
    const BOOL* flags[3] = {m_bRequired, m_bShow, m_bPassword};
    for (const BOOL* f : flags)
        config.AddRecord(flag(f[0]), flag(f[1]), flag(f[2]), flag(f[3]), flag(f[4]), flag(f[5]), flag(f[6]),
                         flag(f[7]));
    return config.SaveToStore(m_pStore, LOGIN_CONFIG_FILE);
}

BOOL CPageLoginCfg::OnKillActive()
{
    // Leaving the page keeps what was typed in the page only (the Edit Users
    // page shows these names as its labels); the course gets it on OK, and
    // a Cancel leaves it as it was.
    return CAppPropertyPage::OnKillActive();
}

void CPageLoginCfg::OnOK()
{
    SaveConfig();
    CAppPropertyPage::OnOK();
}
