/*
 * Lets the author browse four media folders, preview a file and choose one. The dialog owns the
 * four pages and puts them into a tab sheet, which creates a page's window when it is first shown.
 * Picking a file in a page's tree reaches OnItemSelected, which loads the preview, and the
 * dialog's buttons are sent to the active page as WM_LIBRARY messages. The folders come from the
 * settings and are written back by ChooseDirectories. OK leaves the chosen path in m_strChosen.
 */
#include "media/MediaLibraryDlg.h"

#include "foundation/RegistrySettings.h"
#include "images/Image.h"
#include "media/MciWndBase.h"
#include "media/MidiPlayerWnd.h"
#include "media/PreviewImage.h"
#include "media/Wave.h"
#include "platform/core/FileFind.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Messages.h"
#include "resources/ids/MediaChooser.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr UINT kAnimationPreviewId = 5000;
constexpr UINT kPicturePreviewId = 5001;
// The MIDI player takes the next number, 5003, which the video window has too. They sit on
// different pages, so the ids don't meet under one parent.
constexpr UINT kSoundPlayerId = 5002;
constexpr UINT kVideoWindowId = 5003;
constexpr UINT kTabId = 1;

// The program's own sample media, beside its sample course: "sample/media"
// in the build tree, "share/brevalincoursia/sample/media" in an installed
// copy (beside "bin").
CString SampleMediaFolder()
{
    char buffer[4096] = {};
    GetModuleFileName(nullptr, buffer, sizeof(buffer));
    CString exe = buffer;
    const int slash = exe.ReverseFind('/');
    // A program at "/opt/app/bin/prog" gives the folder "/opt/app/bin" and the top "/opt/app".
    // With no folder in front of the name there is nothing to search from, and the result is
    // empty.
    if (slash <= 0)
        return CString();
    const CString dir = exe.Left(slash);
    const int up = dir.ReverseFind('/');
    const CString top = up > 0 ? dir.Left(up) : dir;
    const CString installed = top + "/share/brevalincoursia/sample/media";
    // The installed folder is used just when it exists and the one of the build tree does not.
    // With neither there, the build tree's path is returned all the same, so callers can't take
    // the result as an existing folder.
    if (!platform::IsFolder(platform::NativePath((top + "/sample/media").str())) &&
        platform::IsFolder(platform::NativePath(installed.str())))
        return installed;
    return top + "/sample/media";
}

CRegStringSetting& SettingOf(LibraryKind kind)
{
    switch (kind) {
    case LibraryKind::Animation: return g_regAnimationPath;
    case LibraryKind::Pictures: return g_regPicturePath;
    case LibraryKind::Sounds: return g_regSoundPath;
    default: return g_regVideoPath;
    }
}

CString ExtensionOf(const CString& name)
{
    // The dot stays in the result: "song.mid" gives ".mid". A name that begins with its one dot,
    // such as ".config", counts as having no extension.
    const int dot = name.ReverseFind('.');
    return dot <= 0 ? CString() : name.Mid(dot);
}

BOOL IsMidi(const CString& path)
{
    CString ext = ExtensionOf(path);
    ext.MakeUpper();
    return ext == ".MID";
}

} // namespace

CString DefaultLibraryFolder(LibraryKind kind)
{
    // Animations have no user folder of their own and share the one for pictures.
    const char* key = kind == LibraryKind::Sounds ? "MUSIC" : kind == LibraryKind::Videos ? "VIDEOS" : "PICTURES";
    const CString user = platform::UserDirectory(key);
    if (!user.IsEmpty() && platform::IsFolder(platform::NativePath(user.str())))
        return user;
    return SampleMediaFolder();
}

CString LibraryFolderFromSetting(LibraryKind kind)
{
    // Just an absolute path without backslashes is taken over: "/home/media" is, "media" is not.
    // Whether the folder exists is not checked here; a missing one shows up as an empty tree.
    const CString value = SettingOf(kind).GetValue();
    // Empty, or a drive path ("C:\MEDIA\SOUND") that names nothing here.
    if (value.IsEmpty() || value[0] != '/' || value.Find('\\') >= 0)
        return DefaultLibraryFolder(kind);
    return value;
}

// ---------------------------------------------------------------------------
// CBrowsePageBase

CBrowsePageBase::CBrowsePageBase(UINT nIDTemplate, std::vector<CString> extensions)
    : CPropertyPage(nIDTemplate), m_extensions(std::move(extensions)), m_nTemplate(nIDTemplate)
{
    m_tree.m_nLastLevel = -1;
}

CBrowsePageBase::~CBrowsePageBase() = default;

void CBrowsePageBase::SetFolder(const CString& strFolder)
{
    // The other methods append names directly, so the folder must end in a slash: "/media/sound"
    // becomes "/media/sound/". An empty string becomes "/", the root.
    m_strFolder = strFolder;
    if (m_strFolder.Right(1) != "/")
        m_strFolder += "/";
}

BOOL CBrowsePageBase::IsMediaExtension(const CString& strExtension) const
{
    // Just the asked extension is put in capitals, so the lists given to the constructor must hold
    // capitals with the dot, as in ".WAV".
    CString ext = strExtension;
    ext.MakeUpper();
    for (const CString& known : m_extensions)
        if (known == ext)
            return TRUE;
    return FALSE;
}

BOOL CBrowsePageBase::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    // The tree has to be attached before it is filled, as FillTree gives up while m_tree has no
    // window.
    m_tree.SubclassDlgItem(IDC_BROWSE_TREE, this);
    FillTree(CString());
    return TRUE;
}

BOOL CBrowsePageBase::FillTree(const CString& strSubPath)
{
    if (!m_tree.GetSafeHwnd())
        return FALSE;
    CFileFind finder;
    // Reads one level of the folder. strSubPath is relative to m_strFolder and is either empty or
    // ends in a slash, since the item names are appended to it as it is. Deeper levels are read
    // when the user expands a folder or SelectPath walks into it.
    BOOL bMore = finder.FindFile(m_strFolder + strSubPath + "*");
    if (!bMore)
        return FALSE;
    // Names are collected first so that all folders stand above the files, whatever order the disk
    // gives them in.
    std::vector<CString> folders;
    std::vector<CString> files;
    while (bMore) {
        // FindNextFile loads an entry and says whether another follows, so the last entry is still
        // handled when it returns FALSE.
        bMore = finder.FindNextFile();
        if (finder.IsDots() || finder.IsHidden())
            continue;
        // Only files are listed: reading a named pipe or a device for the
        // preview would hold the program until something writes to it.
        if (finder.IsDirectory())
            folders.push_back(finder.GetFileName());
        else if (IsMediaExtension(ExtensionOf(finder.GetFileName())) &&
                 platform::IsRegularFile(platform::NativePath(finder.GetFilePath().str())))
            files.push_back(finder.GetFileName());
    }
    for (const CString& name : folders) {
        HTREEITEM h = m_tree.InsertItemPath(strSubPath + name, 1, '/', 0, 1);
        if (h)
            m_tree.SetItemImage(h, 0, 0);
    }
    for (const CString& name : files)
        m_tree.InsertItemPath(strSubPath + name, 0, '/', 2, 0);
    return TRUE;
}

void CBrowsePageBase::RefreshTree()
{
    // Before the page is first shown there is no tree to refresh; OnInitDialog will read whatever
    // folder is set by then.
    if (!GetSafeHwnd() || !m_tree.GetSafeHwnd())
        return;
    // Deleting a selected item can move the selection and send notices; while the flag is set
    // OnNotify ignores them, so no file opens during the clearing.
    m_bSilenceSelection = TRUE;
    m_tree.DeleteAllItems();
    m_bSilenceSelection = FALSE;
    FillTree(CString());
}

CString CBrowsePageBase::GetSelectedPath() const
{
    if (!m_tree.GetSafeHwnd())
        return CString();
    HTREEITEM h = m_tree.GetSelectedItem();
    // Can be a folder, and with nothing selected it is the library folder itself. Callers that
    // need a file use GetSelectedFile, which is empty in both cases.
    return h ? m_strFolder + m_tree.GetItemPathWithSeparator(h, '/') : m_strFolder;
}

CString CBrowsePageBase::GetSelectedFile() const
{
    return m_tree.GetSafeHwnd() ? FilePathOf(m_tree.GetSelectedItem()) : CString();
}

CString CBrowsePageBase::FilePathOf(HTREEITEM hItem) const
{
    // Item data of 0 marks a file. Folders and a null item give an empty path, which the pages
    // take as nothing to open.
    if (!hItem || m_tree.GetItemData(hItem) != 0)
        return CString();
    return m_strFolder + m_tree.GetItemPathWithSeparator(hItem, '/');
}

BOOL CBrowsePageBase::SelectPath(const CString& strItemPath)
{
    // Walks the path name by name. For "birds/owl.wav" it finds "birds" at the top, fills
    // "birds/", then looks for "owl.wav" among its children. A name that is not found ends the
    // walk with FALSE, and so does a path with a slash at its end, whose last name is empty.
    HTREEITEM parent = TVI_ROOT;
    CString done;
    int start = 0;
    for (;;) {
        const int slash = strItemPath.Find('/', start);
        const CString name = slash < 0 ? strItemPath.Mid(start) : strItemPath.Mid(start, slash - start);
        HTREEITEM h = parent == TVI_ROOT ? m_tree.GetRootItem() : m_tree.GetChildItem(parent);
        while (h && m_tree.GetItemText(h) != name)
            h = m_tree.GetNextSiblingItem(h);
        if (!h)
            return FALSE;
        if (slash < 0) {
            // OnNotify takes back a selection without a user's cause, and one made by code is such
            // a one. It is therefore silenced, and OnItemSelected is called by hand once the item
            // really is selected.
            m_bSilenceSelection = TRUE;
            m_tree.SelectItem(h);
            m_bSilenceSelection = FALSE;
            if (m_tree.GetSelectedItem() == h)
                OnItemSelected(h);
            return TRUE;
        }
        done += name + "/";
        // The tree holds just the levels read so far, so the children must be loaded before the
        // next name is looked for.
        FillTree(done);
        parent = h;
        start = slash + 1;
    }
}

void CBrowsePageBase::OnItemDoubleClicked(HTREEITEM) {}
void CBrowsePageBase::OnItemSelected(HTREEITEM) {}

BOOL CBrowsePageBase::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->idFrom == IDC_BROWSE_TREE) {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(lParam);
        switch (hdr->code) {
        // The children are read before the folder opens, so they are there to be shown. A result
        // of 0 lets the expansion go ahead.
        case TVN_ITEMEXPANDING:
            if (tv->itemNew.hItem)
                FillTree(m_tree.GetItemPathWithSeparator(tv->itemNew.hItem, '/') + "/");
            *pResult = 0;
            return TRUE;
        case TVN_ITEMEXPANDED:
            if (tv->itemNew.hItem) {
                const int image = (tv->action & TVE_EXPAND) ? 1 : 0;
                // Image 1 is the open folder and 0 the closed one. Both the normal and the
                // selected image are set, so selecting the folder does not change its look.
                m_tree.SetItemImage(tv->itemNew.hItem, image, image);
            }
            return TRUE;
        case TVN_SELCHANGED:
            if (m_bSilenceSelection || !tv->itemNew.hItem)
                return TRUE;
            // Only the user's pick opens a file. The list's own choice of
            // its first item as it takes the focus (one without a cause)
            // opens nothing and is taken back, so that a click on that item
            // is a pick.
            if (tv->action == TVC_UNKNOWN) {
                m_bSilenceSelection = TRUE;
                m_tree.SelectItem(nullptr);
                m_bSilenceSelection = FALSE;
                return TRUE;
            }
            OnItemSelected(tv->itemNew.hItem);
            return TRUE;
        case NM_DBLCLK:
            OnItemDoubleClicked(m_tree.GetSelectedItem());
            return TRUE;
        default:
            break;
        }
    }
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// Animation and Pictures

CImageBrowsePage::CImageBrowsePage(LibraryKind kind)
    : CBrowsePageBase(kind == LibraryKind::Animation ? IDD_BROWSE_ANIMATION : IDD_BROWSE_PICTURES,
                      kind == LibraryKind::Animation
                          ? std::vector<CString>{".GIF"}
                          : std::vector<CString>{".JPG", ".BMP", ".RLE", ".PCX", ".GIF", ".PNG", ".WMF", ".PLT",
                                                 ".EMF", ".TIF"}),
      m_kind(kind)
{
}

CImageBrowsePage::~CImageBrowsePage()
{
    DestroyPreviewImage(m_pPreview);
}

BOOL CImageBrowsePage::OnInitDialog()
{
    CBrowsePageBase::OnInitDialog();
    const bool animation = m_kind == LibraryKind::Animation;
    const CRect rc = TakePlaceholder(*this, animation ? IDC_BROWSE_ANIMATION_AREA : IDC_BROWSE_PICTURE_AREA,
                                     CRect(0, 0, 100, 100));
    m_pPreview = CreatePreviewImage(*this, rc, animation ? kAnimationPreviewId : kPicturePreviewId, 0, TRUE,
                                    animation);
    // A page without its preview still works as a list, as OnItemSelected returns early when
    // m_pPreview is null.
    if (!m_pPreview)
        AfxMessageBox(animation ? "Failed to create the animation window. rc = 0"
                                : "Failed to create the picture window. rc = 0");
    return TRUE;
}

void CImageBrowsePage::OnItemSelected(HTREEITEM hItem)
{
    const CString path = FilePathOf(hItem);
    // Picking a folder gives an empty path and so leaves the last picture in place.
    if (path.IsEmpty() || !m_pPreview)
        return;
    m_pPreview->FreeImage();
    m_pPreview->SetImageFile(path.GetString());
    m_pPreview->Invalidate(FALSE);
    if (m_kind == LibraryKind::Animation)
        m_pPreview->StepGifAnimation(TRUE, TRUE);
}

void CImageBrowsePage::OnDestroy()
{
    DestroyPreviewImage(m_pPreview);
    CBrowsePageBase::OnDestroy();
}

// ---------------------------------------------------------------------------
// Sounds

CSoundPage::CSoundPage() : CBrowsePageBase(IDD_BROWSE_SOUNDS, {".WAV", ".MID"}) {}

CSoundPage::~CSoundPage()
{
    // After OnDestroy the players are already gone and this does nothing; it matters for a page
    // that ends in another way.
    CloseAll();
}

BOOL CSoundPage::OnInitDialog()
{
    return CBrowsePageBase::OnInitDialog();
}

void CSoundPage::CloseAll()
{
    // Each player is silenced, then loses its window, then is deleted. Clearing m_strOpen at the
    // end makes a later Play do nothing until another file is picked.
    if (m_pWave) {
        m_pWave->Stop();
        if (m_pWave->GetSafeHwnd())
            m_pWave->DestroyWindow();
        m_pWave.reset();
    }
    if (m_pMidi) {
        m_pMidi->CloseSequencer();
        if (m_pMidi->GetSafeHwnd())
            m_pMidi->DestroyWindow();
        m_pMidi.reset();
    }
    m_strOpen.Empty();
}

void CSoundPage::OnItemSelected(HTREEITEM hItem)
{
    const CString path = FilePathOf(hItem);
    if (path.IsEmpty())
        return;
    // CloseAll empties m_strOpen, so the new path has to be stored after it.
    CloseAll();
    m_strOpen = path;
    // A MIDI file goes to the MIDI player when it is played; a wave file
    // opens in the wave player now, ready to play.
    if (IsMidi(path))
        return;
    m_pWave = std::make_unique<CWave>();
    // If the wave file can't be opened the player is dropped but the path stays, and Play then
    // finds no player and does nothing.
    if (!m_pWave->Create("STATIC", "AUDIO", WS_CHILD, CRect(0, 0, 1, 1), this, kSoundPlayerId)
        || m_pWave->Open(path) != 0)
        m_pWave.reset();
}

void CSoundPage::Play()
{
    if (m_strOpen.IsEmpty())
        return;
    if (IsMidi(m_strOpen)) {
        // The page's own MIDI player is closed before the sequencer is tested. If it is still open
        // after that, someone else is using it, and the user is told so.
        if (m_pMidi) {
            m_pMidi->CloseSequencer();
            m_pMidi->DestroyWindow();
            m_pMidi.reset();
        }
        if (CMidiPlayerWnd::IsSequencerOpen()) {
            AfxMessageBox("Device is Busy.");
            return;
        }
        m_pMidi = std::make_unique<CMidiPlayerWnd>();
        if (!m_pMidi->Create("STATIC", "AUDIO", WS_CHILD, CRect(0, 0, 1, 1), this, kSoundPlayerId + 1)
            || m_pMidi->PlayFile(m_strOpen) != 1)
            m_pMidi.reset();
        return;
    }
    if (m_pWave) {
        // Stopped first, so pressing Play during a play begins afresh.
        m_pWave->Stop();
        m_pWave->Play();
    }
}

void CSoundPage::Stop()
{
    if (m_pWave)
        m_pWave->Stop();
    // MIDI is torn down and Play builds a new player from m_strOpen, while the wave player stays
    // open for the next Play.
    if (m_pMidi) {
        m_pMidi->CloseSequencer();
        m_pMidi->DestroyWindow();
        m_pMidi.reset();
    }
}

void CSoundPage::OnItemDoubleClicked(HTREEITEM hItem)
{
    // The first click of the pair has already loaded the file through OnItemSelected, so it just
    // needs to be started. On a folder nothing plays.
    if (!FilePathOf(hItem).IsEmpty())
        Play();
}

LRESULT CSoundPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LIBRARY_PLAY: Play(); return 0;
    case WM_LIBRARY_STOP: Stop(); return 0;
    // Pause and the seek messages are not handled for sounds; UpdateButtons disables their buttons
    // while this page is active.
    default: return CBrowsePageBase::WindowProc(message, wParam, lParam);
    }
}

void CSoundPage::OnDestroy()
{
    CloseAll();
    CBrowsePageBase::OnDestroy();
}

// ---------------------------------------------------------------------------
// Videos

CVideoPage::CVideoPage()
    : CBrowsePageBase(IDD_BROWSE_VIDEOS, {".AVI", ".MPG", ".MPEG", ".MOV", ".QT", ".MP4", ".M4V", ".MKV", ".WEBM", ".TS",
                                          ".VOB", ".FLC", ".FLI"})
{
}

CVideoPage::~CVideoPage() = default;

BOOL CVideoPage::OnInitDialog()
{
    CBrowsePageBase::OnInitDialog();
    const CRect rc = TakePlaceholder(*this, IDC_BROWSE_VIDEO_AREA, CRect(0, 0, 100, 100));
    m_pVideo = std::make_unique<CMciWndBase>();
    // The preview has no play bar because the dialog's own buttons control it. MCIWNDF_NOERRORDLG
    // is not set, so a film that can't be opened is reported to the author.
    if (!m_pVideo->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | MCIWNDF_NOMENU | MCIWNDF_NOPLAYBAR, rc, this,
                          kVideoWindowId)) {
        m_pVideo.reset();
        AfxMessageBox("Failed to create the video window. rc = 0");
        return TRUE;
    }
    m_pVideo->SetRepeat(FALSE);
    return TRUE;
}

void CVideoPage::OnItemSelected(HTREEITEM hItem)
{
    const CString path = FilePathOf(hItem);
    if (path.IsEmpty() || !m_pVideo)
        return;
    m_pVideo->Stop();
    // GetWindowRect gives screen coordinates and MoveWindow expects those of the page, hence the
    // conversion. The place is noted before the film opens and restored after it.
    CRect rc;
    m_pVideo->GetWindowRect(&rc);
    ScreenToClient(&rc);
    m_pVideo->CloseMedia();
    m_pVideo->Open(path);
    // The preview keeps its size whatever the film's.
    m_pVideo->MoveWindow(&rc);
}

void CVideoPage::OnItemDoubleClicked(HTREEITEM hItem)
{
    if (m_pVideo && !FilePathOf(hItem).IsEmpty())
        m_pVideo->Play();
}

LRESULT CVideoPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a video window the messages fall through to the base class.
    if (m_pVideo) {
        switch (message) {
        case WM_LIBRARY_PLAY: m_pVideo->Play(); return 0;
        case WM_LIBRARY_STOP:
            m_pVideo->Stop();
            m_pVideo->Home();
            return 0;
        case WM_LIBRARY_PAUSE: m_pVideo->Pause(); return 0;
        // One step is a frame, or a millisecond for media without a frame rate. CMciWndBase::Step
        // stops at both ends, so pressing on does no more there.
        case WM_LIBRARY_SEEK_FORWARD: m_pVideo->Step(1); return 0;
        case WM_LIBRARY_SEEK_BACK: m_pVideo->Step(-1); return 0;
        default: break;
        }
    }
    return CBrowsePageBase::WindowProc(message, wParam, lParam);
}

void CVideoPage::OnDestroy()
{
    if (m_pVideo) {
        // Closing here frees the device while the page's window still exists; the video object
        // itself lives on until the page is deleted.
        m_pVideo->Stop();
        m_pVideo->CloseMedia();
    }
    CBrowsePageBase::OnDestroy();
}

// ---------------------------------------------------------------------------
// CBrowsePropSheet

CBrowsePropSheet::~CBrowsePropSheet() = default;

BOOL CBrowsePropSheet::Create(CWnd* pParent, const CRect& rc, UINT nId)
{
    // WS_EX_CONTROLPARENT lets the Tab key of the dialog move into the pages, which are children
    // of this sheet and not of the dialog.
    if (!CreateEx(WS_EX_CONTROLPARENT, nullptr, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rc, pParent, nId))
        return FALSE;
    const CRect inside(0, 0, rc.Width(), rc.Height());
    if (!m_tab.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, inside, this, kTabId))
        return FALSE;
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_tab.InsertItem(static_cast<int>(i), m_pages[i]->GetCaption());
    // Just the first page gets a window now; the others are created when their tab is first
    // chosen.
    return SetActivePage(0);
}

BOOL CBrowsePropSheet::SetActivePage(int n)
{
    if (n < 0 || n >= GetPageCount())
        return FALSE;
    CBrowsePageBase* page = GetPage(n);
    // A page that can't be created returns before anything else changes, so the old page stays
    // visible and active.
    if (!page->GetSafeHwnd()) {
        if (!page->Create(page->GetTemplateId(), this))
            return FALSE;
        CRect rc;
        GetClientRect(&rc);
        // With FALSE, AdjustRect turns the whole area of the tab control into the part below its
        // tabs, where the page belongs.
        m_tab.AdjustRect(FALSE, &rc);
        page->MoveWindow(&rc);
        // A new child goes below its older siblings: the page is lifted
        // above the tab control, which would otherwise take every click
        // meant for the page's list and preview.
        page->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (CBrowsePageBase* old = GetActivePage(); old && old != page && old->GetSafeHwnd())
        old->ShowWindow(SW_HIDE);
    // Moves on after the old page has been looked up and hidden. SetCurSel sends no TCN_SELCHANGE,
    // so calling it here does not bring OnNotify back into this method.
    m_nActive = n;
    m_tab.SetCurSel(n);
    page->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CBrowsePropSheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->idFrom == kTabId && hdr->code == TCN_SELCHANGE) {
        SetActivePage(m_tab.GetCurSel());
        // The dialog gets a command with the sheet's id and then updates its buttons.
        // SetActivePage called from code sends no such command.
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), 0);
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// CMediaLibraryDlg

CMediaLibraryDlg::CMediaLibraryDlg(CWnd* pParent) : CDialog(IDD_MEDIA_LIBRARY, pParent)
{
    m_animationPage.SetFolder(LibraryFolderFromSetting(LibraryKind::Animation));
    m_picturePage.SetFolder(LibraryFolderFromSetting(LibraryKind::Pictures));
    m_soundPage.SetFolder(LibraryFolderFromSetting(LibraryKind::Sounds));
    m_videoPage.SetFolder(LibraryFolderFromSetting(LibraryKind::Videos));
    // This order fixes the page numbers: 0 animations, 1 pictures, 2 sounds, 3 videos.
    // UpdateButtons relies on 2 and 3.
    m_sheet.AddPage(&m_animationPage);
    m_sheet.AddPage(&m_picturePage);
    m_sheet.AddPage(&m_soundPage);
    m_sheet.AddPage(&m_videoPage);
}

CMediaLibraryDlg::~CMediaLibraryDlg()
{
    // The windows are destroyed while the pages are still whole objects, so their own OnDestroy
    // runs and closes the players. In a base destructor the overrides would no longer be reached.
    for (CBrowsePageBase* page : {static_cast<CBrowsePageBase*>(&m_animationPage),
                                  static_cast<CBrowsePageBase*>(&m_picturePage),
                                  static_cast<CBrowsePageBase*>(&m_soundPage),
                                  static_cast<CBrowsePageBase*>(&m_videoPage)})
        if (page->GetSafeHwnd())
            page->DestroyWindow();
}

BOOL CMediaLibraryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CRect rc = TakePlaceholder(*this, IDC_LIBRARY_SHEET_AREA, CRect(10, 10, 500, 300));
    // The id is one above the placeholder's, and OnCommand looks for the same sum when the sheet
    // reports a change of page.
    m_sheet.Create(this, rc, IDC_LIBRARY_SHEET_AREA + 1);
    UpdateButtons();
    if (m_bOpenDirectories)
        ChooseDirectories();
    return TRUE;
}

void CMediaLibraryDlg::UpdateButtons()
{
    const int n = m_sheet.GetActiveIndex();
    // Sounds and videos can be played and stopped; pause and single steps are for videos. Pictures
    // and animations leave all five buttons disabled.
    const BOOL bPlayer = n == 2 || n == 3;
    const BOOL bVideo = n == 3;
    for (auto [id, on] : {std::pair<UINT, BOOL>{IDC_LIBRARY_PLAY, bPlayer}, {IDC_LIBRARY_STOP, bPlayer},
                          {IDC_LIBRARY_PAUSE, bVideo}, {IDC_LIBRARY_SEEK_FORWARD, bVideo},
                          {IDC_LIBRARY_SEEK_BACK, bVideo}})
        if (CWnd* pWnd = GetDlgItem(static_cast<int>(id)))
            pWnd->EnableWindow(on);
}

BOOL CMediaLibraryDlg::ChooseDirectories()
{
    // The arrays pages, kinds and m_strFolders share one order, so an index means the same library
    // in all three. Cancelling changes neither the pages nor the settings.
    CMediaDirectoriesDlg dialog(this);
    CBrowsePageBase* pages[4] = {&m_animationPage, &m_picturePage, &m_soundPage, &m_videoPage};
    for (int i = 0; i < 4; ++i)
        dialog.m_strFolders[i] = pages[i]->GetFolder();
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const LibraryKind kinds[4] = {LibraryKind::Animation, LibraryKind::Pictures, LibraryKind::Sounds,
                                  LibraryKind::Videos};
    for (int i = 0; i < 4; ++i) {
        pages[i]->SetFolder(dialog.m_strFolders[i]);
        pages[i]->RefreshTree();
        // Read back from the page after SetFolder, so the setting is stored with the slash at its
        // end.
        SettingOf(kinds[i]).SetValue(pages[i]->GetFolder());
    }
    return TRUE;
}

BOOL CMediaLibraryDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    // Sent to whichever page is active, which decides what the message means for it. The command
    // counts as handled even when no page has a window.
    auto send = [&](UINT message) {
        if (CBrowsePageBase* page = m_sheet.GetActivePage(); page && page->GetSafeHwnd())
            page->SendMessage(message, 0, 0);
        return TRUE;
    };
    switch (nId) {
    case IDC_LIBRARY_PLAY: return send(WM_LIBRARY_PLAY);
    case IDC_LIBRARY_STOP: return send(WM_LIBRARY_STOP);
    case IDC_LIBRARY_PAUSE: return send(WM_LIBRARY_PAUSE);
    case IDC_LIBRARY_SEEK_FORWARD: return send(WM_LIBRARY_SEEK_FORWARD);
    case IDC_LIBRARY_SEEK_BACK: return send(WM_LIBRARY_SEEK_BACK);
    case IDC_LIBRARY_DIRECTORIES:
        ChooseDirectories();
        return TRUE;
    case IDC_LIBRARY_SHEET_AREA + 1:
        // The sheet changed its page.
        UpdateButtons();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

void CMediaLibraryDlg::OnOK()
{
    // Cleared first, so a refused OK leaves no path from an earlier attempt behind.
    m_strChosen.Empty();
    CBrowsePageBase* page = m_sheet.GetActivePage();
    if (page && page->GetSafeHwnd())
        m_strChosen = page->GetSelectedFile();
    // Only a file goes onto the page: with none selected the library stays
    // open and says so.
    if (m_strChosen.IsEmpty()) {
        // Tells a selected folder from no selection at all, so that the message can name the
        // folder.
        const BOOL bFolder = page && page->GetSafeHwnd() && page->GetTree().GetSelectedItem() != nullptr;
        AfxMessageBox(bFolder ? page->GetSelectedPath() + "\nThis is a folder, not a file.\nSelect a file in it, "
                                                          "then choose OK."
                              : CString("No file is selected.\nSelect a file in the list, then choose OK."),
                      MB_OK | MB_ICONINFORMATION);
        return;
    }
    CDialog::OnOK();
}

// ---------------------------------------------------------------------------
// CMediaDirectoriesDlg

namespace {
// Both tables follow the order of m_strFolders: index 2 is the sounds field, its button and its
// folder alike.
const UINT kFolderEdits[4] = {IDC_MEDIADIR_ANIMATIONS, IDC_MEDIADIR_PICTURES, IDC_MEDIADIR_SOUNDS,
                              IDC_MEDIADIR_VIDEOS};
const UINT kFolderButtons[4] = {IDC_MEDIADIR_BROWSE_ANIMATIONS, IDC_MEDIADIR_BROWSE_PICTURES,
                                IDC_MEDIADIR_BROWSE_SOUNDS, IDC_MEDIADIR_BROWSE_VIDEOS};
} // namespace

CMediaDirectoriesDlg::CMediaDirectoriesDlg(CWnd* pParent) : CAppDialog(IDD_MEDIA_DIRECTORIES, pParent) {}

BOOL CMediaDirectoriesDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    for (int i = 0; i < 4; ++i)
        SetDlgItemText(static_cast<int>(kFolderEdits[i]), m_strFolders[i]);
    return TRUE;
}

BOOL CMediaDirectoriesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    for (int i = 0; i < 4; ++i) {
        if (nId != kFolderButtons[i])
            continue;
        // The folder of any file the author picks in it.
        CString current;
        GetDlgItemText(static_cast<int>(kFolderEdits[i]), current);
        // The picker starts from the text now in the field, even one typed and not yet confirmed.
        // OFN_NOVALIDATE lets it accept a name that is not an existing file, such as a folder.
        CFileDialog picker(TRUE, nullptr, current.IsEmpty() ? nullptr : current.GetString(),
                           OFN_HIDEREADONLY | OFN_NOVALIDATE, "All Files (*.*)|*.*||", this);
        if (picker.DoModal() == IDOK) {
            const CString chosen = picker.GetPathName();
            // A folder is taken as it is; for a file its folder is used, so picking "/media/a.wav"
            // gives "/media".
            const CString folder = platform::IsFolder(platform::NativePath(chosen.str())) ? chosen
                                                                                          : picker.GetFolderPath();
            SetDlgItemText(static_cast<int>(kFolderEdits[i]), folder);
        }
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

void CMediaDirectoriesDlg::OnOK()
{
    // The fields are read while the dialog's window still exists, before the base class closes it.
    // Just OK copies them, so after Cancel m_strFolders is as it was.
    for (int i = 0; i < 4; ++i)
        GetDlgItemText(static_cast<int>(kFolderEdits[i]), m_strFolders[i]);
    CAppDialog::OnOK();
}
