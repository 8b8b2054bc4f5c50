// CIndexDlg: the "Index" dialog. Lists the keywords of the current book's
// index, follows typing in its search field, lists the pages (topics) of a
// keyword and gives the chosen page back to the view. In Writer mode it adds
// words to the exclusion list, and it writes the index as an HTML page.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"

#include <memory>
#include <vector>

class CIndexTable;
class CNavObjBase;
class CPmtStore;

class CIndexDlg : public CAppDialog {
public:
    explicit CIndexDlg(CWnd* pParent = nullptr);
    ~CIndexDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void OnReadIndex();
    void OnListTopics();
    void OnDisplay();
    void OnSearchChange();
    void OnExclude();
    void OnExportHtml();
    // Writes the HTML page of the loaded index; FALSE when it could not be
    // written.
    BOOL WriteHtml(const CString& strPath);

    // Set by the caller.
    CPmtStore* m_pStore = nullptr;
    CString m_strIndexName = "DlgTest.ind";
    CString m_strHtmlPath = "index.htm";
    CNavObjBase* m_pBook = nullptr;
    // An index built for a course that is only read (kept by the view, in
    // its stored form): shown instead of the one in the course.
    const std::vector<BYTE>* m_pBuiltIndex = nullptr;
    int m_bExportAtOnce = 0;
    // Replaced at initialisation by the exclusion list in the user's data
    // folder.
    CString m_strExcludePath = "ExcludeList.txt";

    // Results.
    int m_nChosenPage = -1;
    CString m_strChosenKeyword;

    CListBox m_keywords;
    CListCtrl m_topics;
    CIndexTable* GetIndex() const { return m_pIndex.get(); }

private:
    void ListTopicsOf(int nKeyword);
    // Whether the search field holds a text that begins no keyword (the
    // text typed comes back in strText).
    BOOL SearchNotFound(CString& strText) const;

    std::unique_ptr<CIndexTable> m_pIndex;
};
