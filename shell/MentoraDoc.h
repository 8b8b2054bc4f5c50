// CMentoraDoc: the course document. It owns the open course (one page
// store), knows the course path the user named and the working path the
// store is open on, saves the course with a copy-progress dialog and a
// backup of the old file in the trash, and builds the window title.
//
// A course is only read from its own file. Editing works on a working copy
// in the user's private cache folder: Save puts a copy of it in place of
// the course file, answering No to the save question throws it away, and
// a working copy left behind by a crash is offered back the next time the
// course is edited.
#pragma once

#include <vector>

#include "platform/core/File.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MadeFiles.h"
#include "platform/core/OwnerLock.h"
#include "platform/core/StringArray.h"
#include "platform/core/Trash.h"
#include "platform/ui/Document.h"
#include "store/PmtStore.h"

#include <atomic>
#include <functional>
#include <string>

class CMentoraView;

class CMentoraDoc : public CDocument {
    DECLARE_DYNCREATE(CMentoraDoc)

public:
    CMentoraDoc();
    ~CMentoraDoc() override;

    void Serialize(CArchive&) override {}
    void SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
    BOOL SaveModified() override;
    void DeleteContents() override;
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;

    void SetTitleSuffix(const CString& strSuffix);
    void UpdateTitle();
    CString GetDisplayName() const;
    // The window's title without the change mark ("Kurs - Seite Zwei"):
    // what names a file made of the course or its page.
    CString GetTitleForFiles() const;
    // Every view writes its page, books and settings into the working copy;
    // FALSE when one of them could not (each step has told the user).
    BOOL SaveViewPages();
    // After the author took back every change: whether the working copy
    // holds the course file's content again (every view's page, books and
    // settings written into it first). FALSE for a course never saved.
    BOOL MatchesSavedCourse();
    BOOL HasRoomFor(int nBytes) const { return TRUE; }
    // After the changes were written into the working copy at a pause:
    // a failure is told once (with its cause, else what the steps said)
    // until a write goes through again.
    void NoteChangesKept(BOOL bKept, DWORD dwError, const CString& strSteps);
    // The shown page could not be written into the working copy as the
    // author left it, so it stays shown: told at each attempt, with the
    // cause (the pauses meanwhile stay quiet).
    void NotePageNotLeft(DWORD dwError, const CString& strSteps);
    // A write that failed was just told by the step that made it (an import
    // onto a full disk): the pauses that fail the same way say nothing more
    // until a write goes through again.
    void NoteWriteFailureTold() { m_bToldCopyNotKept = TRUE; }
    // A page written into the working copy after a pause in the author's
    // changes (so that a crash loses nothing) is still taken back whole by
    // Undo All: before the first such write its page file's bytes are kept
    // (FALSE when the file cannot be read: the page is not written then),
    // and Undo All puts them back. Forgotten when the page is left or the
    // course saved.
    BOOL KeepPageBeforePause(const CString& strPageFile);
    void PutBackPageBeforePause(const CString& strPageFile);
    void ForgetPageBeforePause();
    int GetCategoryCount() const { return m_nCategoryCount; }
    CString GetCategory(int nIndex) const;
    int AddCategory(const CString& strName);

    // Every write into the working copy marks the course changed (the store
    // tells the document, whatever wrote it), so that Exit, Close, Open and
    // New ask. The program's own writes that change nothing the author made
    // are made under CPmtStore::UntoldChanges.
    CPmtStore* GetPageStore() { return &m_Store; }
    const CString& GetCoursePath() const { return m_strCoursePath; }
    const CString& GetWorkingPath() const { return m_strWorkingPath; }
    const CString& GetTitleSuffix() const { return m_strTitleSuffix; }
    CMentoraView* GetFirstMentoraView() const;

    // Editing: the store moves onto a working copy of the course (or onto a
    // working copy left by a crash, when the author takes it back). FALSE
    // when the course cannot be edited; the store then stays as it was.
    // One run at a time edits a course file: while one does, another that
    // wants to is told which run it is and only reads the course.
    BOOL BeginEditing();
    // Back to reading: the working copy is thrown away and the store opens
    // the course file again, read only.
    BOOL EndEditing();
    BOOL IsEditing() const { return !m_strWorkFolder.IsEmpty(); }
    // Whether the course file editing began on was saved by another run
    // after this one read it (what this run shows is older); asked once.
    BOOL TakeCourseChangedSinceRead()
    {
        const BOOL bChanged = m_bCourseChangedSinceRead;
        m_bCourseChangedSinceRead = FALSE;
        return bChanged;
    }
    // Why this run may not write the course file it edits (the file, or its
    // folder where a save puts the new course), as the author is told;
    // empty when it may. Such a course is edited without being held (it
    // keeps nobody out) and saved only under another name.
    const CString& GetCantWriteReason() const { return m_strCantWrite; }
    // A course made by File New that has never been saved.
    BOOL IsNewCourse() const { return m_bNewCourse; }
    // Set while the user's File New runs: the new document is a new course
    // (the program's start makes an empty document instead).
    static inline BOOL s_bMakeCourse = FALSE;
    // Where working copies live: one folder each in the user's cache.
    static CString WorkingCopyRoot();
    // Where each run lists the temporary files and working copies it makes
    // (platform/core/MadeFiles.h).
    static CString MadeRecordRoot();
    // Removes what runs that have ended made and left: the temporary files
    // of their saves, wherever they were, and their working copies that hold
    // no changes to offer back. Nothing that no record lists is touched.
    // The number removed.
    static int RemoveWhatEndedRunsLeft();
    // What keeps two runs from editing one course file: the kernel's lock
    // on the course file itself, met by whatever name, mount or user
    // reaches the file, and a note in the user's cache (named after the
    // file, not after a name of it) that tells who holds it.
    struct CourseHold {
        platform::CFileHold file;
        platform::COwnerLock note;
        void Release()
        {
            file.Release();
            note.Release();
        }
        void Swap(CourseHold& other) noexcept
        {
            file.Swap(other.file);
            note.Swap(other.note);
        }
    };
    // The note of who edits the course.
    static CString LockPathOf(const CString& strCoursePath);
    // Whether a run edits the course file (this one or another): TRUE, and
    // who it is, while one holds the course's lock.
    static BOOL FindCourseEditor(const CString& strCoursePath, platform::LockOwner& owner);

    // The file steps of the save, replaceable so that tests can make one
    // fail as a full disk or a refused folder would. Paths are exact: the
    // folder and the name as written, never matched under another case.
    // A step that fails leaves its reason in the last error (0 when none is
    // known, ERROR_CANCELLED when the author stopped it).
    struct SaveFileOps {
        // The working copy, whole, into the temporary file beside the course.
        std::function<BOOL(CMentoraDoc& doc, const CString& from, const CString& to)> copyWithProgress;
        // The old course file's content into the trash under its own path,
        // the file itself staying until the new one replaces it; entry
        // receives what was made, so that a failed rename can take it back.
        std::function<BOOL(const CString& path, platform::TrashEntry* entry)> keepInTrash;
        // The new file takes the name; what stood there is left under
        // from. moved tells how, where the disk exchanged names in steps.
        std::function<BOOL(const CString& from, const CString& to, platform::MovedAside& moved)> rename;
        // Without the trash backup: the working copy over the course file.
        std::function<BOOL(const CString& from, const CString& to)> copy;
    };
    static SaveFileOps DefaultSaveFileOps();
    static void SetSaveFileOps(const SaveFileOps& ops);

private:
    // The course written to strTarget; hold keeps the course locked while a
    // new file takes its place.
    // bOwnFile: the target is the course file this run edits, which a save
    // replaces only while it is the file this run opened (ConfirmReplacing).
    BOOL WriteCourseFile(const CString& strTarget, const CString& strTempStem, CourseHold& hold, BOOL bOwnFile);
    BOOL ReopenOn(const CString& strPath, BOOL bWritable);
    BOOL DoSaveOnce(LPCTSTR lpszPathName, BOOL bReplace);
    // A program ended in the middle of a write may have left sectors past
    // the highest one the store's header gives: those a chain holds raise
    // it, the free ones (nothing of the course) go, so that the course a
    // save writes ends where its header says. FALSE when the working copy
    // could not be written.
    BOOL CutWorkingCopyToStore();
    // Before a save puts a new file in place of the course file: whether
    // the name still leads to the file this run's working copy was made of
    // (or last saved as), the same file with the same content. When not,
    // the author chooses: TRUE replaces it knowingly; FALSE saves nothing
    // (m_bSaveElsewhere when the author would save under another name).
    BOOL ConfirmReplacing(const CString& strFile);
    // The course file as this run's working copy has it: made of it, or
    // saved as it.
    platform::FileVersion m_OpenedFile;
    BOOL m_bOpenedKnown = FALSE;
    // The content of that file, compared before every save: a rewrite in
    // place may leave its length and every time as they were (a disk that
    // keeps times in whole seconds, a copy that put the old times back).
    unsigned long long m_nOpenedDigest = 0;
    BOOL m_bOpenedDigestKnown = FALSE;
    // Takes the file at the native path, as version tells of it, for the
    // file this run's working copy is made of (or was saved as).
    void NoteOpenedFile(const platform::FileVersion& version, const std::string& native);
    // Whether the file now at the native path is that file, unchanged.
    BOOL IsOpenedFile(const platform::FileVersion& now, const std::string& native);
    // Why the course may not be written here (see GetCantWriteReason).
    CString m_strCantWrite;
    // The save just refused asks for Save As (see DoSave).
    BOOL m_bSaveElsewhere = FALSE;
    // The author was told that a save could keep no copy of the version it
    // replaced in the trash (told once while the program runs).
    BOOL m_bToldTrashRefused = FALSE;
    // A new working-copy folder, locked, listed among this run's files; the
    // cause of a failure in *pdwError.
    BOOL MakeWorkFolder(DWORD* pdwError = nullptr);
    BOOL MakeWorkFolderAs(CFile& lock, platform::MadeEntry& entry, CString& strFolder, DWORD* pdwError);
    // "Can't make a working copy of the course." with its cause.
    void WorkingCopyFailed(DWORD dwError) const;
    BOOL TakeWorkFolder(const platform::MadeEntry& folder);
    void DropWorkingCopy();
    void WriteOrigin() const;
    // bReplaced: the course file is no longer the file the copy was made of
    // (madeOf, as its origin tells; empty when it does not tell).
    BOOL FindLeftWorkingCopy(platform::MadeEntry& found, BOOL& bReplaced, platform::FileVersion& madeOf);
    void CommandUpdates();
    // The store's word that a sub-file of the working copy changed.
    void WorkingCopyChanged();
    // A change written by another thread (a copy worker) is marked once the
    // user-interface thread next looks.
    void TakeChangeMadeAside();
    void MarkWorkingCopyChanged();
    // The working copy's folder tells a later run whether it holds changes
    // worth offering back after a crash.
    void KeepChangedMarker(BOOL bModified);
    void OnUpdateWriterOnly(CCmdUI* pCmdUI);
    void OnUpdateAlways(CCmdUI* pCmdUI);

    CString m_strCoursePath;
    CString m_strWorkingPath;
    CString m_strTitleSuffix;
    int m_nCategoryCount = 0;
    CStringArray m_Categories;
    CPmtStore m_Store;
    // The working copy's folder, empty while the course is only read; the
    // lock file held open in it tells other runs that it is in use.
    CString m_strWorkFolder;
    platform::MadeEntry m_WorkEntry;
    CFile m_WorkLock;
    // A course file whose store is damaged is read as editing would mend
    // it: from a mended copy in a folder of the run's own (empty when the
    // course file itself is read). The course file is never written.
    CString m_strReadFolder;
    platform::MadeEntry m_ReadEntry;
    CFile m_ReadLock;
    BOOL ReadMendedCopy(const CString& strPath, std::vector<CString>& told);
    // What reading the mended copy told: editing that mends the course
    // file alike says it no more.
    std::vector<CString> m_toldAtRead;
    void DropReadCopy();
    // Held while this run edits the course file: the lock ends with the
    // run, however it ends.
    CourseHold m_CourseLock;
    // The author was told, for this opening of the course, that its disk
    // keeps no locks.
    BOOL m_bToldNoLocks = FALSE;
    // The course file as this run last read or wrote it.
    platform::FileVersion m_CourseVersion;
    BOOL m_bCourseChangedSinceRead = FALSE;
    void NoteCourseVersion();
    BOOL m_bNewCourse = FALSE;
    // The author was told that the working copy cannot take the changes.
    BOOL m_bToldCopyNotKept = FALSE;
    // The author was told, for this opening of the course, that its file
    // asks for a store no course needs: each Writer entry copies the file,
    // request and all, until a save drops it.
    BOOL m_bToldRequestRefused = FALSE;
    CString CopyNotKeptText(DWORD dwError, const CString& strSteps) const;
    CString m_strPausedPage;
    std::string m_PausedPageBytes;
    std::atomic<bool> m_bChangedAside{false};
    // The change mark came only from what the store told (no edit of the
    // author's marked the course since it was last kept).
    bool m_bMarkedByStore = false;
    DWORD m_dwOwnThread = 0;
};
