/*
 * Shows a tree of short texts under headings. DoDataExchange ties m_tree to the dialog's control;
 * OnInitDialog then sets its styles and icons and inserts the paths GetFeatureTexts hands out from
 * the static table. A new text needs just a new line in that table, since the count is taken from
 * its size.
 */
#include "foundation/ui/NewFeaturesDlg.h"

#include "platform/ui/WinApp.h"
#include "resources/ids/NewFeaturesDlg.h"

namespace {

const char* const kFeatureTexts[] = {
    "New Features\\TOC Dialog, Drag and Drop now supported",
};

} // namespace

CNewFeaturesDlg::CNewFeaturesDlg(CWnd* pParent) : CAppDialog(IDD_NEW_FEATURES, pParent) {}

const char* const* CNewFeaturesDlg::GetFeatureTexts(int* pnCount)
{
    if (pnCount)
        *pnCount = static_cast<int>(sizeof(kFeatureTexts) / sizeof(kFeatureTexts[0]));
    return kFeatureTexts;
}

void CNewFeaturesDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NEWFEATURES_TREE, m_tree);
}

BOOL CNewFeaturesDlg::OnInitDialog()
{
    // The base call comes first: it runs DoDataExchange, which attaches m_tree, and the style
    // calls below need its window.
    CAppDialog::OnInitDialog();

    m_tree.ModifyStyle(0, TVS_HASLINES | TVS_LINESATROOT | TVS_HASBUTTONS);
    m_tree.ModifyStyle(TVS_EDITLABELS, 0);
    m_tree.ModifyStyle(0, TVS_SHOWSELALWAYS);
    m_tree.ModifyStyle(TVS_DISABLEDRAGDROP, 0);

    // The image follows the depth: a heading shows the first icon, a text
    // beneath it the second.
    if (m_imageList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 0)) {
        if (CWinApp* pApp = AfxGetApp()) {
            for (UINT nIcon : {static_cast<UINT>(IDI_FEATURE_HEADING), static_cast<UINT>(IDI_FEATURE_ITEM)}) {
                if (HICON hIcon = pApp->LoadIcon(nIcon))
                    m_imageList.Add(hIcon);
            }
        }
        m_tree.SetImageList(&m_imageList, TVSIL_NORMAL);
    }

    HTREEITEM hLast = nullptr;
    int nCount = 0;
    const char* const* texts = GetFeatureTexts(&nCount);
    for (int i = 0; i < nCount; ++i)
        hLast = m_tree.InsertItemPath(texts[i], 0, '\\', -1);
    // hLast comes from the last path inserted, so its heading is the one opened.
    if (hLast) {
        if (HTREEITEM hHeading = m_tree.GetParentItem(hLast))
            m_tree.ExpandAll(hHeading);
    }
    return TRUE;
}
