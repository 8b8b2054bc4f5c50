// CNewFeaturesDlg: tells the user what is new in the program, as a tree of
// short texts grouped under headings.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTreeCtrl.h"
#include "platform/ui/ImageList.h"

class CNewFeaturesDlg : public CAppDialog {
public:
    explicit CNewFeaturesDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The texts of the tree, one path a line: heading, then text, split at '\'.
    static const char* const* GetFeatureTexts(int* pnCount);

    CImageList m_imageList;
    CAppTreeCtrl m_tree;
};
