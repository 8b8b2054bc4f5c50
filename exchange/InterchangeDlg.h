// The import dialog of the text interchange: reads one file into a page file
// of a page store and shows every step of the build in its log list. The
// view's text import uses ImportFile alone, without showing the dialog.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "platform/ui/ListBox.h"

class CImportPageHost;
class CPmtStore;

class CInterchangeDlg : public CAppDialog {
public:
    explicit CInterchangeDlg(CWnd* pParent = nullptr);
    ~CInterchangeDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // "Import File...": asks for a file unless a source path is set, then
    // imports it; closes as OK when the import succeeds.
    void OnImportFile();

    // 1 on success; on failure the error with its line and text is shown
    // and the result is 0.
    int ImportFile(const CString& strPath, const CString& strPageFile, CPmtStore* pTarget);

    // Set by the opener before the dialog runs.
    CString m_strPageFile;
    CString m_strSourcePath;
    CPmtStore* m_pTarget = nullptr;
    // When set, every page of the file becomes a new page of the open course
    // through this host (its view) instead of going into the page file.
    CImportPageHost* m_pCourseHost = nullptr;

    CListBox m_log;

private:
    HICON m_hIcon = nullptr;
};
