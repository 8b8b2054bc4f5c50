// CMentoraDoc: the course document. It owns the open course (one page
// store), knows the course path the user named and the working path the
// store is open on, saves the course with a copy-progress dialog and a
// backup of the old file in the trash, and builds the window title.
#pragma once

#include "platform/core/StringArray.h"
#include "platform/ui/Document.h"
#include "store/PmtStore.h"

#include <functional>

class CMentoraView;

class CMentoraDoc : public CDocument {
    DECLARE_DYNCREATE(CMentoraDoc)

public:
    CMentoraDoc();
    ~CMentoraDoc() override;

    void Serialize(CArchive&) override {}
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    BOOL IsModified() override { return CDocument::IsModified(); }
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    BOOL SaveModified() override;
    void DeleteContents() override;

    void SetTitleSuffix(const CString& strSuffix);
    void UpdateTitle();
    CString GetDisplayName() const;
    CMentoraView* SaveViewPages();
    BOOL HasRoomFor(int nBytes) const { return TRUE; }
    int GetCategoryCount() const { return m_nCategoryCount; }
    CString GetCategory(int nIndex) const;
    int AddCategory(const CString& strName);

    CPmtStore* GetPageStore() { return &m_Store; }
    const CString& GetCoursePath() const { return m_strCoursePath; }
    const CString& GetWorkingPath() const { return m_strWorkingPath; }
    const CString& GetTitleSuffix() const { return m_strTitleSuffix; }
    CMentoraView* GetFirstMentoraView() const;

    // The file steps of the save, replaceable so that tests can make one
    // fail as a full disk or a refused folder would.
    struct SaveFileOps {
        std::function<BOOL(CMentoraDoc& doc, const CString& from, const CString& to)> copyWithProgress;
        std::function<BOOL(const CString& path)> moveToTrash;
        std::function<BOOL(const CString& from, const CString& to)> rename;
        std::function<BOOL(const CString& from, const CString& to)> copy;
    };
    static SaveFileOps DefaultSaveFileOps();
    static void SetSaveFileOps(const SaveFileOps& ops);

private:
    BOOL WriteCourseFile(const CString& strTarget, const CString& strTemp);
    BOOL ReopenOn(const CString& strPath);
    void CommandUpdates();
    void OnUpdateWriterOnly(CCmdUI* pCmdUI);
    void OnUpdateAlways(CCmdUI* pCmdUI);

    CString m_strCoursePath;
    CString m_strWorkingPath;
    CString m_strTitleSuffix;
    int m_nCategoryCount = 0;
    CStringArray m_Categories;
    CPmtStore m_Store;
};
