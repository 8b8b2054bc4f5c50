// The Multimedia Library: a browser over four folders of media files, one
// per kind (animations, pictures, sounds, videos). Each page lists its
// folder's media files in a tree and previews the one selected; OK hands
// the chosen file's path back. CMediaDirectoriesDlg sets the four folders,
// which live in the profile (section "CDBrowser"). A folder still unset, or
// set to a path of the platform the settings came from, falls back to the
// user's own music, video or picture folder, else the program's sample
// media.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/AppTreeCtrl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/TabCtrl.h"

#include <memory>
#include <vector>

class CImage;
class CMciWndBase;
class CMidiPlayerWnd;
class CWave;

// The page messages of the library's playback buttons.
constexpr UINT WM_LIBRARY_PLAY = 0x401;
constexpr UINT WM_LIBRARY_STOP = 0x402;
constexpr UINT WM_LIBRARY_PAUSE = 0x403;
constexpr UINT WM_LIBRARY_SEEK_FORWARD = 0x404;
constexpr UINT WM_LIBRARY_SEEK_BACK = 0x405;

// The media kinds of the library's pages.
enum class LibraryKind { Animation, Pictures, Sounds, Videos };

// The folder a page shows when its setting names none (see above).
CString DefaultLibraryFolder(LibraryKind kind);
// The page's folder from its setting, or the default.
CString LibraryFolderFromSetting(LibraryKind kind);

class CBrowsePageBase : public CPropertyPage {
public:
    CBrowsePageBase(UINT nIDTemplate, std::vector<CString> extensions);
    ~CBrowsePageBase() override;

    // The folder; a missing final "/" is added.
    void SetFolder(const CString& strFolder);
    CString GetFolder() const { return m_strFolder; }
    // The folder and the selected item's path below it.
    CString GetSelectedPath() const;
    // The selected file's path; empty when no file is selected (nothing,
    // or a folder).
    CString GetSelectedFile() const;
    // Lists the media files and sub-folders of a sub-folder ("" for the
    // folder itself) under its item; FALSE when the folder lists nothing.
    BOOL FillTree(const CString& strSubPath);
    // Empties the tree and fills it again, once the page has its window.
    void RefreshTree();
    // TRUE when the page lists files with this extension (with its dot).
    virtual BOOL IsMediaExtension(const CString& strExtension) const;
    // Selects the item with this path below the folder ("a/b.wav"),
    // expanding the folders on the way, as clicks do.
    BOOL SelectPath(const CString& strItemPath);
    CAppTreeCtrl& GetTree() { return m_tree; }
    UINT GetTemplateId() const { return m_nTemplate; }

    BOOL OnInitDialog() override;

protected:
    virtual void OnItemDoubleClicked(HTREEITEM hItem);
    virtual void OnItemSelected(HTREEITEM hItem);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The path of a file item, or empty for a folder item.
    CString FilePathOf(HTREEITEM hItem) const;

    CString m_strFolder;
    std::vector<CString> m_extensions;
    CAppTreeCtrl m_tree;
    BOOL m_bSilenceSelection = FALSE;
    UINT m_nTemplate = 0;
};

// Animation and Pictures: an image element previews the file.
class CImageBrowsePage : public CBrowsePageBase {
public:
    CImageBrowsePage(LibraryKind kind);
    ~CImageBrowsePage() override;
    BOOL OnInitDialog() override;
    CImage* GetPreview() const { return m_pPreview; }

protected:
    void OnItemSelected(HTREEITEM hItem) override;
    void OnDestroy() override;

private:
    LibraryKind m_kind;
    CImage* m_pPreview = nullptr;
};

class CAnimationPage : public CImageBrowsePage {
public:
    CAnimationPage() : CImageBrowsePage(LibraryKind::Animation) {}
};

class CPicturePage : public CImageBrowsePage {
public:
    CPicturePage() : CImageBrowsePage(LibraryKind::Pictures) {}
};

// Sounds: wave files play through the wave player, MIDI files through the
// MIDI player.
class CSoundPage : public CBrowsePageBase {
public:
    CSoundPage();
    ~CSoundPage() override;
    BOOL OnInitDialog() override;
    // The file the page would play, and whether a player holds it.
    CString GetOpenFile() const { return m_strOpen; }
    CWave* GetWave() const { return m_pWave.get(); }
    CMidiPlayerWnd* GetMidi() const { return m_pMidi.get(); }
    void Play();
    void Stop();

protected:
    void OnItemSelected(HTREEITEM hItem) override;
    void OnItemDoubleClicked(HTREEITEM hItem) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void CloseAll();
    CString m_strOpen;
    std::unique_ptr<CWave> m_pWave;
    std::unique_ptr<CMidiPlayerWnd> m_pMidi;
};

class CVideoPage : public CBrowsePageBase {
public:
    CVideoPage();
    ~CVideoPage() override;
    BOOL OnInitDialog() override;
    CMciWndBase* GetVideo() const { return m_pVideo.get(); }

protected:
    void OnItemSelected(HTREEITEM hItem) override;
    void OnItemDoubleClicked(HTREEITEM hItem) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    std::unique_ptr<CMciWndBase> m_pVideo;
};

// The pages under their tabs, as a child window of the library.
class CBrowsePropSheet : public CWnd {
public:
    CBrowsePropSheet() = default;
    ~CBrowsePropSheet() override;
    void AddPage(CBrowsePageBase* pPage) { m_pages.push_back(pPage); }
    BOOL Create(CWnd* pParent, const CRect& rc, UINT nId);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CBrowsePageBase* GetPage(int n) const { return m_pages[static_cast<size_t>(n)]; }
    int GetActiveIndex() const { return m_nActive; }
    CBrowsePageBase* GetActivePage() const { return m_nActive >= 0 ? GetPage(m_nActive) : nullptr; }
    BOOL SetActivePage(int n);
    CTabCtrl& GetTabCtrl() { return m_tab; }

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    std::vector<CBrowsePageBase*> m_pages;
    CTabCtrl m_tab;
    int m_nActive = -1;
};

class CMediaLibraryDlg : public CDialog {
public:
    explicit CMediaLibraryDlg(CWnd* pParent = nullptr);
    ~CMediaLibraryDlg() override;

    BOOL OnInitDialog() override;
    // Enables the playback buttons for the active page.
    void UpdateButtons();
    // Select Media Directories; TRUE after OK.
    BOOL ChooseDirectories();

    CBrowsePropSheet& GetSheet() { return m_sheet; }
    CAnimationPage m_animationPage;
    CPicturePage m_picturePage;
    CSoundPage m_soundPage;
    CVideoPage m_videoPage;
    CString m_strChosen;
    BOOL m_bOpenDirectories = FALSE;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    CBrowsePropSheet m_sheet;
};

class CMediaDirectoriesDlg : public CAppDialog {
public:
    explicit CMediaDirectoriesDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    // Animations, pictures, sounds, videos.
    CString m_strFolders[4];

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
};
