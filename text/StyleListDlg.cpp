/*
 * Reads the kit's style records one by one and lists the names of those whose kind equals
 * m_nFilterKind. Each line carries its style's index in the sheet, because filtering makes line
 * numbers differ from it, and OnOK copies that index to m_nChosen.
 */
#include "text/StyleListDlg.h"

#include "platform/richtext/TerKit.h"
#include "resources/ids/StyleListDlg.h"

#include <cstring>

namespace {

int KindOf(const BYTE* record)
{
    int kind = 0;
    // The kind follows the name field, 4 + 64 = 68; copying it out avoids reading an int at an
    // address that may not be aligned.
    std::memcpy(&kind, record + 68, sizeof kind);
    return kind;
}

} // namespace

CStyleListDlg::CStyleListDlg(int nFilterKind, CWnd* pParent)
    : CAppDialog(IDD_STYLE_LIST, pParent), m_nFilterKind(nFilterKind)
{
}

CStyleListDlg::~CStyleListDlg() = default;

void CStyleListDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STYLE_LIST, m_list);
}

BOOL CStyleListDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    m_list.ResetContent();
    BYTE record[TERSTYLE_SIZE];
    const int nCount = GetTerStyleCount();
    for (int i = 0; i < nCount; ++i) {
        if (!GetTerStyle(i, record) || KindOf(record) != m_nFilterKind)
            continue;
        // The name field is 64 bytes and need not end in a NUL.
        char name[65] = {};
        std::memcpy(name, record + 4, 64);
        int line = m_list.AddString(name);
        if (line >= 0)
            m_list.SetItemData(line, static_cast<DWORD_PTR>(i));
    }
    return TRUE;
}

void CStyleListDlg::OnOK()
{
    int line = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    m_nChosen = line >= 0 ? static_cast<int>(m_list.GetItemData(line)) : -1;
    CAppDialog::OnOK();
}
