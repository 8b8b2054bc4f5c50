// CAudioFileDialog: the media file chooser. An open dialog with its own file
// list (folder, files of the chosen type, file name, file types) beside a
// preview picture, the audition of sounds, the image display options, the
// recently used folders (profile section "AudioDirs") and buttons to edit,
// record and zoom. The caller chooses the media kinds offered with type
// flags (1 audio, 2 image, 4 video, 8 application, 16 document, combined),
// presets the options, runs DoModal and reads the path and the options back
// after IDOK. IDCANCEL with m_nCleared 1 means the author pressed Clear.
#pragma once

#include "platform/core/String.h"
#include "platform/ui/Dialog.h"

#include <memory>
#include <string>
#include <vector>

class CImage;
class CMciSequencer;

// What a file is to the chooser, by its whole extension.
enum class MediaFileKind { Unknown, Sound, Picture, Film };
MediaFileKind MediaKindOfFile(const CString& strPath);

class CAudioFileDialog : public CDialog {
public:
    CAudioFileDialog(int nTypeFlags, BOOL bOpenFileDialog = TRUE, LPCTSTR lpszDefExt = nullptr,
                     LPCTSTR lpszFileName = nullptr, DWORD dwFlags = 0, LPCTSTR lpszFilter = nullptr,
                     CWnd* pParentWnd = nullptr);
    ~CAudioFileDialog() override;

    // The filter of the type flags: description and patterns, each followed
    // by "|".
    static CString BuildFilter(int nTypeFlags);
    // The dialog's title for the type flags.
    static CString TitleFor(int nTypeFlags);
    // The type flag that the 1-based filter index selects (0: none).
    static int TypeOfFilterIndex(int nTypeFlags, int nIndex);
    // The recently used folders of the profile, newest first (at most ten).
    static std::vector<CString> LoadRecentFolders();
    // Puts the folder of a chosen file first in the profile's list unless it
    // is there already; the list keeps at most nine folders.
    static void RememberFolderOf(const CString& strPath);
    // Where Record writes the empty sound it hands to the recorder: the
    // user's cache folder of the program.
    static CString RecordStubPath();

    // A modal hook may answer the chooser as a file dialog first (caption
    // the title, text the proposed path, template 164); without an answer
    // the chooser itself runs.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    // ---- the file list ----
    void SetFolder(const CString& strFolder);
    CString GetFolder() const { return m_strFolder; }
    // Selects the filter with this 1-based index, as the file type list does.
    void SelectFilterIndex(int nIndex);
    int GetFilterIndex() const { return m_nFilterIndex; }
    // Selects a listed file or folder by its name, as a click does; FALSE
    // when it is not listed.
    BOOL SelectListed(const CString& strName);
    // The names listed now (folders in square brackets, first).
    std::vector<CString> ListedNames() const;
    // The path the file name box names now.
    CString GetSelectedPath() const;
    // After IDOK: the chosen file.
    CString GetPathName() const { return m_strChosen; }

    // ---- the buttons (also run by the controls) ----
    void OnPlay();
    void OnStopButton();
    void OnEdit();
    void OnRecord();
    void OnZoom();
    void OnClear();
    void OnChooserOK();
    void OnChooserCancel();
    void OnGo();

    // TRUE while a sound is being auditioned.
    BOOL IsAuditioning() const;
    int GetProgress() const;
    CImage* GetPreview() const { return m_pPreview; }
    // Enables the controls for the current type, idle or auditioning.
    void EnableControls(BOOL bIdle);

    CString m_strPath;   // the path last acted on
    int m_nCleared = 0;  // before: non-zero enables Clear; after: 1 after Clear
    int m_nMediaLength = 0;
    int m_nCurrentType = 1;
    int m_bMaintainAspectRatio = 0;
    int m_bAutoDisplay = 0;
    int m_bCenter = 0;
    int m_bLineArt = 0;
    int m_bTile = 0;
    int m_bStretchToFit = 0;
    int m_bPlayContinuously = 0;
    int m_bRunExternally = 0;
    int m_nTypeFlags = 0;
    // The filter shown first (1-based).
    int m_nInitialFilterIndex = 1;
    // Where the chooser opens when it is given no file and no folder has
    // been chosen yet (the course's folder); empty: the documents folder.
    CString m_strDefaultFolder;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

private:
    struct FilterEntry {
        CString strDescription;
        std::vector<CString> extensions; // upper case, without dot; "*" any
    };
    void FillFolderList();
    void FillFileList();
    BOOL Matches(const CString& strName) const;
    void OnListSelection();
    void OnListDoubleClick();
    // Ends with IDOK when the file name box names an existing file; a folder
    // is opened instead.
    void AcceptTypedName();
    void Audition(const CString& strPath);
    void StopAudition();
    void ReadOptions();
    void ShowOptions();
    void EndChooser(int nResult);
    void FreePreview();

    BOOL m_bOpen = TRUE;
    CString m_strInitialFile;
    CString m_strFolder;
    CString m_strChosen;
    std::vector<FilterEntry> m_filters;
    int m_nFilterIndex = 1;
    CImage* m_pPreview = nullptr;
    std::unique_ptr<CMciSequencer> m_pAudition;
    UINT_PTR m_nTimer = 0;
    int m_nTimerCount = 0;
    int m_nProgress = 0;
    BOOL m_bEnded = FALSE;
    BOOL m_bClearOffered = FALSE;
};
