// CNavObjInfoDlg: a technical-support dialog that lists the page files of
// one book, so that its pages can be matched with the sub-files of the
// course store. Callers make it, set the book, run it and delete it.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"

class CNavObjBase;

class CNavObjInfoDlg : public CAppDialog {
public:
    explicit CNavObjInfoDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CListBox m_list;
    // The book whose pages are listed; not owned.
    CNavObjBase* m_pNavObj = nullptr;
};
