// CTestConfigDlg: "Test Configuration": one test of the course: its title,
// the course's books with what each gives to the test, and the options
// around it (score dialog, restriction to course users, review, certificate
// page and its minimum percent). OK saves the ".TST" file.
#pragma once

#include "foundation/GuidValue.h"
#include "foundation/ui/AppDialog.h"
#include "questions/TestEntryList.h"
#include "store/model/TestConfig.h"

#include <functional>
#include <vector>

class CNavObjArray;
class CPmtStore;

class CTestConfigDlg : public CAppDialog {
public:
    // The view's table of contents: shows the course from the given page and
    // returns the chosen page's book id and GUID and a name; FALSE when the
    // author cancelled.
    using PageChooser = std::function<BOOL(int& nBookId, CGuidValue& pageGuid, CString& strName)>;

    explicit CTestConfigDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CString GetTitle() const { return m_Config.GetTitle(); }

    // Set by the caller before DoModal.
    CPmtStore* m_pmtData = nullptr;
    CNavObjArray* m_pBooks = nullptr;
    CWnd* m_pMentoraView = nullptr;
    PageChooser m_ChoosePage;
    CString m_strTstFile;
    BOOL m_bNewTest = FALSE;

    // The working configuration and the values bound to the controls.
    CTestConfig m_Config;
    int m_bShowScore = 0;
    int m_bRestrictUsers = 0;
    int m_bAllowReview = 0;
    int m_bShowCertificate = 0;
    double m_dMinPercent = 0.0;
    CString m_strCertPageName;
    int m_nCertBookId = -1;
    CGuidValue m_CertPageGuid;
    CString m_strCertStoredName;
    CTestEntryList m_BookList;

    // The configuration entry each row of the book list stands for.
    const std::vector<int>& GetRowEntries() const { return m_RowEntry; }

    void FillBookList();
    void OnAdd();
    void OnDelete();
    void OnSelectCertificate();

private:
    int AddRow(const CTestBookEntry& entry, const CString& strName, int nTotal);
    void LookUpCertificatePage();
    void UpdateDeleteButton();

    std::vector<int> m_RowEntry;
    // The whole book name of each row; the list shows it cut.
    std::vector<CString> m_RowName;
};
