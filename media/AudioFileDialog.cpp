/*
 * Runs a modal chooser that lists files of the offered kinds, previews pictures and films,
 * auditions sounds and hands back a path with the display options. The filter index drives it:
 * SelectFilterIndex turns it into m_nCurrentType, which decides the enabled controls and how Stop
 * works, and then refills the lists. A click puts a name in the file name box, and Play, Edit,
 * Zoom and OK all read that box through GetSelectedPath. While a sound plays, m_pAudition is set
 * and the file controls are locked until OnStopButton or a failed start unlocks them. Both ways
 * out stop the media and the timer before EndChooser closes the dialog.
 */
#include "media/AudioFileDialog.h"

#include "foundation/RegistrySettings.h"
#include "foundation/RunApplication.h"
#include "foundation/ui/AppHelp.h"
#include "images/Image.h"
#include "images/ImageFilm.h"
#include "images/ZoomImageDlg.h"
#include "media/MciDevice.h"
#include "media/PreviewImage.h"
#include "platform/media/MediaDevice.h"
#include "platform/core/File.h"
#include "platform/core/FileFind.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/media/MediaDevice.h"
#include "platform/profile/Profile.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/WaitCursor.h"
#include "resources/ids/MediaChooser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr UINT kPreviewId = 5000;
constexpr UINT_PTR kProgressTimer = 1;
// LoadRecentFolders reads up to this many entries, Dir0 to Dir9. RememberFolderOf also uses it as
// the end of its clean-up loop.
constexpr int kRecentSlots = 10;
const char* const kRecentSection = "AudioDirs";

// The filter text of each type flag, in flag order.
struct FilterPart {
    int nFlag;
    const char* pszText;
};
// The order here must match the flag order in TypeOfFilterIndex, which counts filters to find a
// type. The document part comes last because it adds five filters; further up, it would shift the
// index of every type after it.
const FilterPart kFilterParts[] = {
    {1, "Audio Files (*.wav,*.mid)|*.wav;*.mid|"},
    {2, "Image Files (*.jpg,*.bmp,*.gif,*.pcx,*.png,*.wmf,*.plt,*.tif)|*.jpg;*.bmp;*.gif;*.pcx;*.wmf;*.png;*.plt;*.tif|"},
    {4, "Video Files (*.avi,*.mpg,*.mpeg,*.mov,*.mp4,*.m4v,*.mkv,*.webm,*.ts,*.vob)|"
        "*.avi;*.mpg;*.mpeg;*.mov;*.mp4;*.m4v;*.mkv;*.webm;*.ts;*.vob|"},
    {8, "Application Files (*.exe,*.com)|*.exe;*.com|"},
    {16, "Document Files (*.doc,*.pdf,*.wp5,*.txt,*.wri)|*.doc;*.pdf;*.wp5;*.txt;*.wri|Multimedia (*.avi,*.mpg,*.wav)|"
         "*.avi;*.mpg;*.wav|Speadsheet (*.xls,*.wrk)|*.xls;*.wrk|PowerPoint (*.ppt)|*.ppt|All Files (*.*)|*.*|"},
};

// The upper-case extension after the last dot of the name, without the dot.
CString UpperExtensionOf(const CString& strPath)
{
    // A dot inside a folder name must not count as an extension. "/a.b/song" has its last dot at 2
    // and its last slash at 4, so the result is empty. A name with neither gives -1 for both and
    // is empty too, while "song.tar.gz" gives "GZ".
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    const int nDot = strPath.ReverseFind('.');
    if (nDot <= nSlash)
        return CString();
    CString ext = strPath.Mid(nDot + 1);
    ext.MakeUpper();
    return ext;
}

BOOL IsOneOf(const CString& ext, std::initializer_list<const char*> list)
{
    // The comparison is exact, so ext must already be upper case, as UpperExtensionOf returns it.
    return std::any_of(list.begin(), list.end(), [&](const char* p) { return ext == p; });
}

CString FolderOfPath(const CString& strPath)
{
    // "/a/b.wav" gives "/a", "/b.wav" gives "/", and "b.wav" gives an empty string. The root is
    // its own parent, so a loop that climbs with this function has to test for "/" itself, as
    // FillFolderList does.
    const int nSlash = strPath.ReverseFind('/');
    if (nSlash == 0)
        return CString("/");
    return nSlash > 0 ? strPath.Left(nSlash) : CString();
}

CString JoinPath(const CString& folder, const CString& name)
{
    if (folder.IsEmpty())
        return name;
    // The root already ends in a slash; without this test "/" and "a.wav" would become "//a.wav".
    return folder.Right(1) == "/" ? folder + name : folder + "/" + name;
}

CString EntryName(int n)
{
    CString name;
    name.Format("Dir%d", n);
    return name;
}

// The controls each type enables: when idle (1), while auditioning (0),
// always off (-1).
struct EnableRow {
    UINT nId;
    int audio, image, video, other; // 1 idle, 2 not idle, 0 off
};
// The columns are picked by m_nCurrentType in EnableControls. Stop is 2 for audio because it is
// useful only while a sound plays, but 1 for video: showing a film in the preview does not switch
// the dialog out of its idle state.
const EnableRow kEnableRows[] = {
    {IDC_CHOOSER_PLAY, 1, 1, 1, 0},
    {IDC_CHOOSER_STOP, 2, 0, 1, 0},
    {IDC_CHOOSER_EDIT, 1, 1, 1, 0},
    {IDC_CHOOSER_RECORD, 1, 0, 0, 0},
    {IDC_CHOOSER_PLAY_CONTINUOUSLY, 1, 0, 1, 0},
    {IDC_CHOOSER_AUDITION, 1, 1, 1, 0},
    {IDC_CHOOSER_ASPECT, 0, 1, 0, 0},
    {IDC_CHOOSER_CENTER, 0, 1, 0, 0},
    {IDC_CHOOSER_LINE_ART, 0, 1, 0, 0},
    {IDC_CHOOSER_TILE, 0, 1, 0, 0},
    {IDC_CHOOSER_ANIMATION, 0, 1, 0, 0},
    {IDC_CHOOSER_STRETCH, 0, 1, 1, 0},
    {IDC_CHOOSER_AUTO_DISPLAY, 0, 1, 1, 0},
    {IDC_CHOOSER_STORAGE_GROUP, 0, 0, 1, 0},
    {IDC_CHOOSER_RUN_EXTERNALLY, 0, 0, 1, 0},
};

// The option check boxes and the members they show.
struct OptionBox {
    UINT nId;
    int CAudioFileDialog::*pMember;
};
// ShowOptions and ReadOptions both walk this table, so an option added here is shown and read back
// without further code. The members have to be public ints, since the table stands outside the
// class and holds int member pointers.
const OptionBox kOptionBoxes[] = {
    {IDC_CHOOSER_ASPECT, &CAudioFileDialog::m_bMaintainAspectRatio},
    {IDC_CHOOSER_AUTO_DISPLAY, &CAudioFileDialog::m_bAutoDisplay},
    {IDC_CHOOSER_CENTER, &CAudioFileDialog::m_bCenter},
    {IDC_CHOOSER_LINE_ART, &CAudioFileDialog::m_bLineArt},
    {IDC_CHOOSER_TILE, &CAudioFileDialog::m_bTile},
    {IDC_CHOOSER_STRETCH, &CAudioFileDialog::m_bStretchToFit},
    {IDC_CHOOSER_PLAY_CONTINUOUSLY, &CAudioFileDialog::m_bPlayContinuously},
    {IDC_CHOOSER_RUN_EXTERNALLY, &CAudioFileDialog::m_bRunExternally},
};

} // namespace

// Goes by the extension alone and never opens the file. OnPlay and OnEdit rely on it rather than
// on the chosen filter, so a sound typed in while the image filter is on is still treated as a
// sound.
MediaFileKind MediaKindOfFile(const CString& strPath)
{
    const CString ext = UpperExtensionOf(strPath);
    if (IsOneOf(ext, {"WAV", "MID"}))
        return MediaFileKind::Sound;
    if (IsOneOf(ext, {"GIF", "BMP", "JPG", "PNG", "WMF", "EMF", "PLT", "TIF", "PCX"}))
        return MediaFileKind::Picture;
    if (platform::IsFilmName(strPath))
        return MediaFileKind::Film;
    return MediaFileKind::Unknown;
}

CAudioFileDialog::CAudioFileDialog(int nTypeFlags, BOOL bOpenFileDialog, LPCTSTR, LPCTSTR lpszFileName, DWORD,
                                   LPCTSTR, CWnd* pParentWnd)
    : CDialog(IDD_AUDIO_FILE, pParentWnd), m_nTypeFlags(nTypeFlags), m_bOpen(bOpenFileDialog)
{
    if (lpszFileName)
        m_strInitialFile = lpszFileName;
    // The filter text of the type flags, split into its pairs.
    const CString filter = BuildFilter(nTypeFlags);
    // Each round takes one description and its patterns. For the audio text the first bar is at 25
    // and the second at 37, which gives the extensions WAV and MID, and the next round starts at
    // 38. A tail without two bars ends the loop.
    int start = 0;
    while (start < filter.GetLength()) {
        const int bar = filter.Find('|', start);
        const int bar2 = bar < 0 ? -1 : filter.Find('|', bar + 1);
        if (bar2 < 0)
            break;
        FilterEntry entry;
        entry.strDescription = filter.Mid(start, bar - start);
        CString patterns = filter.Mid(bar + 1, bar2 - bar - 1);
        int p = 0;
        while (p <= patterns.GetLength()) {
            const int semi = patterns.Find(';', p);
            CString one = semi < 0 ? patterns.Mid(p) : patterns.Mid(p, semi - p);
            one.Trim();
            if (one == "*.*")
                entry.extensions.push_back("*");
            else if (one.Left(2) == "*.") {
                // Matches compares against UpperExtensionOf, so the extension is stored in upper
                // case here; "*.wav" becomes "WAV".
                CString ext = one.Mid(2);
                ext.MakeUpper();
                entry.extensions.push_back(ext);
            }
            if (semi < 0)
                break;
            p = semi + 1;
        }
        m_filters.push_back(entry);
        start = bar2 + 1;
    }
}

// Covers a dialog object that goes away without passing through OK or Cancel. StopAudition is used
// rather than OnStopButton because it touches no controls, which may no longer exist by now.
CAudioFileDialog::~CAudioFileDialog()
{
    StopAudition();
    FreePreview();
}

// The flags are bits and may be combined. 5 (audio and video) gives three filters: audio, video
// and all files, in that order. The constructor splits this text into m_filters, and the file type
// list shows them in the same order.
CString CAudioFileDialog::BuildFilter(int nTypeFlags)
{
    CString filter;
    for (const FilterPart& part : kFilterParts)
        if (nTypeFlags & part.nFlag)
            filter += part.pszText;
    // Films come in more kinds than their filter names: any file may be
    // tried (the document filters end with all files already).
    if ((nTypeFlags & 4) && !(nTypeFlags & 16))
        filter += "All Files (*.*)|*.*|";
    return filter;
}

// Only a single flag has a title of its own; a combination such as 3 falls to the general one.
CString CAudioFileDialog::TitleFor(int nTypeFlags)
{
    switch (nTypeFlags) {
    case 1: return "Select Audio File";
    case 2: return "Select Image File";
    case 4: return "Select Video File";
    case 8: return "Select Application";
    case 16: return "Select Document";
    default: return "Select Media File";
    }
}

// Counts the flags that are set until the count reaches the index. For flags 6, index 1 gives 2
// and index 2 gives 4, while index 3, the all files entry, gives 0. A fifth type is not counted:
// with all flags set, index 5 gives 0. EnableControls handles 0 and 16 alike, through its default
// case.
int CAudioFileDialog::TypeOfFilterIndex(int nTypeFlags, int nIndex)
{
    int n = 0;
    for (int flag : {1, 2, 4, 8, 16}) {
        if (!(nTypeFlags & flag))
            continue;
        if (++n > 4)
            break;
        if (n == nIndex)
            return flag;
    }
    return 0;
}

std::vector<CString> CAudioFileDialog::LoadRecentFolders()
{
    std::vector<CString> folders;
    for (int n = 0; n < kRecentSlots; ++n) {
        const CString folder = platform::GetProfileString(kRecentSection, EntryName(n), "");
        // The first empty entry ends the list, so the entries must be numbered without gaps.
        // RememberFolderOf writes them that way.
        if (folder.IsEmpty())
            break;
        folders.push_back(folder);
    }
    return folders;
}

// Called when a choice is accepted. A folder that is already listed leaves the profile unchanged
// and keeps its place. A path without a slash has no folder to remember.
void CAudioFileDialog::RememberFolderOf(const CString& strPath)
{
    const CString folder = FolderOfPath(strPath);
    if (folder.IsEmpty())
        return;
    std::vector<CString> folders = LoadRecentFolders();
    // Folder names on this system tell letters of different case apart.
    if (std::find(folders.begin(), folders.end(), folder) != folders.end())
        return;
    // The old folders were all read into memory above, so overwriting Dir0 first loses nothing.
    platform::WriteProfileString(kRecentSection, EntryName(0), folder);
    // With three old folders, Dir0 takes the new one, Dir1 to Dir3 the old ones, and Dir4 to Dir9
    // are deleted. With nine, only eight are kept, so the list stays at nine, Dir0 to Dir8.
    const int nKept = std::min<int>(static_cast<int>(folders.size()), 8);
    for (int n = 0; n < nKept; ++n)
        platform::WriteProfileString(kRecentSection, EntryName(n + 1), folders[static_cast<size_t>(n)]);
    // The tenth entry, when there was one, is the oldest: it goes.
    for (int n = nKept + 1; n < kRecentSlots; ++n)
        platform::DeleteProfileEntry(kRecentSection, EntryName(n));
}

CString CAudioFileDialog::RecordStubPath()
{
    return platform::UserCacheFolder() + "/Brevalincoursia/TEST.WAV";
}

INT_PTR CAudioFileDialog::DoModal()
{
    // Set before, the flag offers Clear; after, it tells whether Clear ended
    // the chooser (a plain Cancel leaves it 0).
    m_bClearOffered = m_nCleared != 0;
    m_nCleared = 0;
    platform::CancelModes();
    platform::ModalStep step;
    step.kind = platform::ModalKind::FileDialog;
    step.caption = TitleFor(m_nTypeFlags);
    step.text = m_strInitialFile;
    step.templateId = IDD_AUDIO_FILE;
    // The hook can stand in for the whole dialog. Its path comes back in step.text, the same field
    // that carried the proposed path in. No controls exist on this route, so the option members
    // keep the values the caller set.
    if (std::optional<int> answer = platform::AskModalHook(step)) {
        if (*answer != IDOK)
            return IDCANCEL;
        CString path = step.text;
        path.Trim();
        if (path.IsEmpty())
            return IDCANCEL;
        const std::string native = platform::NativePath(path.str());
        // The same test as in AcceptTypedName: a file to open must exist, while a name for saving
        // may be new and is returned as typed.
        if (m_bOpen && !platform::IsRegularFile(native)) {
            AfxMessageBox(platform::NoFileToOpenText(path, native), MB_OK | MB_ICONWARNING);
            return IDCANCEL;
        }
        m_strChosen = m_bOpen ? platform::ProgramPath(native) : path;
        return IDOK;
    }
    // Cleared for each run, so that the same object can be shown again; otherwise EndChooser would
    // refuse to close the second dialog.
    m_bEnded = FALSE;
    return CDialog::DoModal();
}

BOOL CAudioFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(TitleFor(m_nTypeFlags));
    CheckDlgButton(IDC_CHOOSER_AUDITION, g_regAutomaticallyPlay.GetValue() ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* pClear = GetDlgItem(IDC_CHOOSER_CLEAR))
        pClear->EnableWindow(m_bClearOffered);
    if (auto* pProgress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_CHOOSER_PROGRESS))) {
        pProgress->SetRange(0, 100);
        pProgress->SetPos(0);
        pProgress->SetStep(50);
    }
    // The file types, and the folder and file to start with.
    if (auto* pTypes = static_cast<CComboBox*>(GetDlgItem(IDC_CHOOSER_FILE_TYPE)))
        for (const FilterEntry& entry : m_filters)
            pTypes->AddString(entry.strDescription);
    CString folder;
    CString name;
    if (!m_strInitialFile.IsEmpty()) {
        // An initial path that is itself a folder opens that folder with no file name. Otherwise
        // "/music/a.wav" is split into the folder "/music" and the name "a.wav".
        if (platform::IsFolder(platform::NativePath(m_strInitialFile.str())))
            folder = m_strInitialFile;
        else if (m_strInitialFile.Find('/') >= 0) {
            folder = FolderOfPath(m_strInitialFile);
            name = m_strInitialFile.Mid(m_strInitialFile.ReverseFind('/') + 1);
        }
    }
    // Without a folder of its own the chooser opens where the author chose
    // last.
    if (folder.IsEmpty()) {
        const std::vector<CString> recent = LoadRecentFolders();
        if (!recent.empty())
            folder = recent.front();
    }
    // The first time: the course's folder, else where the user keeps
    // documents, never whatever folder the program was started from.
    if (folder.IsEmpty() || !platform::IsFolder(platform::NativePath(folder.str())))
        folder = m_strDefaultFolder;
    if (folder.IsEmpty() || !platform::IsFolder(platform::NativePath(folder.str())))
        folder = platform::DocumentsFolder();
    // Has to be set before SelectFilterIndex, which fills both the folder list and the file list
    // from m_strFolder.
    m_strFolder = folder;
    SelectFilterIndex(m_nInitialFilterIndex);
    // A name with an asterisk is a pattern, not a file, so it is kept out of the file name box.
    if (!name.IsEmpty() && name.Find('*') < 0)
        SetDlgItemText(IDC_CHOOSER_FILE_NAME, name);
    // The recently used folders.
    if (auto* pRecent = static_cast<CComboBox*>(GetDlgItem(IDC_CHOOSER_RECENT))) {
        for (const CString& recent : LoadRecentFolders())
            pRecent->AddString(recent);
        if (pRecent->GetCount() > 0)
            pRecent->SetCurSel(0);
    }
    m_nTimer = SetTimer(kProgressTimer, 100, nullptr);
    // Copies the options the caller preset into the check boxes. ReadOptions copies them back only
    // when a file is accepted, so Cancel leaves the caller's values as they were.
    ShowOptions();
    // The preview takes the place of its frame.
    const CRect rc = TakePlaceholder(*this, IDC_CHOOSER_PREVIEW_AREA, CRect(440, 10, 600, 130));
    m_pPreview = CreatePreviewImage(*this, rc, kPreviewId, WS_BORDER, FALSE, TRUE);
    if (m_pPreview)
        m_pPreview->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    else
        AfxMessageBox("Can't create preview window.", MB_OK | MB_ICONSTOP);
    return TRUE;
}

// ---------------------------------------------------------------------------
// The file list

void CAudioFileDialog::SetFolder(const CString& strFolder)
{
    CString folder = strFolder;
    // Strips trailing slashes but keeps the root: "/music//" becomes "/music", and "/" stays.
    // FolderOfPath would otherwise give "/music" as the parent of "/music/".
    while (folder.GetLength() > 1 && folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    const std::string native = platform::NativePath(folder.str());
    // Something that is not a folder is ignored, and the current folder and lists stay as they
    // are.
    if (!platform::IsFolder(native))
        return;
    // A folder typed in another letter case is listed under its real name.
    m_strFolder = platform::ProgramPath(native);
    FillFolderList();
    FillFileList();
}

void CAudioFileDialog::FillFolderList()
{
    auto* pLookIn = static_cast<CComboBox*>(GetDlgItem(IDC_CHOOSER_LOOK_IN));
    if (!pLookIn)
        return;
    pLookIn->ResetContent();
    // The folder and every folder above it.
    CString folder = m_strFolder;
    // "/home/me" adds "/home/me", "/home" and "/". The root test has to end the loop because
    // FolderOfPath("/") returns "/" again; the empty test ends it for a path without a leading
    // slash.
    for (;;) {
        pLookIn->AddString(folder);
        if (folder == "/" || folder.IsEmpty())
            break;
        folder = FolderOfPath(folder);
    }
    pLookIn->SetCurSel(0);
}

BOOL CAudioFileDialog::Matches(const CString& strName) const
{
    // An index outside the list, such as 0 when the type list has no selection, filters nothing,
    // so every file is shown.
    if (m_nFilterIndex < 1 || m_nFilterIndex > static_cast<int>(m_filters.size()))
        return TRUE;
    const CString ext = UpperExtensionOf(strName);
    for (const CString& wanted : m_filters[static_cast<size_t>(m_nFilterIndex - 1)].extensions)
        if (wanted == "*" || wanted == ext)
            return TRUE;
    return FALSE;
}

void CAudioFileDialog::FillFileList()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHOOSER_FILES));
    if (!pList)
        return;
    pList->ResetContent();
    std::vector<CString> folders;
    std::vector<CString> files;
    CFileFind finder;
    BOOL bMore = finder.FindFile(JoinPath(m_strFolder, "*"));
    while (bMore) {
        // FindNextFile makes the next entry current and returns FALSE on the last one, which is
        // still valid. The result is therefore kept for the loop test while this entry is handled;
        // testing it at once would drop the last file.
        bMore = finder.FindNextFile();
        if (finder.IsDots() || finder.IsHidden())
            continue;
        // Only files are listed: reading a named pipe or a device for the
        // preview would hold the program until something writes to it.
        if (finder.IsDirectory())
            folders.push_back(finder.GetFileName());
        else if (Matches(finder.GetFileName()) &&
                 platform::IsRegularFile(platform::NativePath(finder.GetFilePath().str())))
            files.push_back(finder.GetFileName());
    }
    // Item data 1 marks a folder and 0 a file, and the click handlers go by that, not by the
    // brackets, which a file name may contain too. It is set at the index AddString returns,
    // because a sorted list box may insert the text anywhere.
    if (m_strFolder != "/")
        pList->SetItemData(pList->AddString("[..]"), 1);
    for (const CString& name : folders)
        pList->SetItemData(pList->AddString("[" + name + "]"), 1);
    for (const CString& name : files)
        pList->SetItemData(pList->AddString(name), 0);
}

std::vector<CString> CAudioFileDialog::ListedNames() const
{
    std::vector<CString> names;
    if (auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHOOSER_FILES)))
        for (int i = 0; i < pList->GetCount(); ++i) {
            CString text;
            pList->GetText(i, text);
            names.push_back(text);
        }
    return names;
}

void CAudioFileDialog::SelectFilterIndex(int nIndex)
{
    m_nFilterIndex = nIndex;
    if (auto* pTypes = static_cast<CComboBox*>(GetDlgItem(IDC_CHOOSER_FILE_TYPE)))
        pTypes->SetCurSel(nIndex - 1);
    m_nCurrentType = TypeOfFilterIndex(m_nTypeFlags, nIndex);
    EnableControls(TRUE);
    FillFolderList();
    FillFileList();
}

BOOL CAudioFileDialog::SelectListed(const CString& strName)
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHOOSER_FILES));
    if (!pList)
        return FALSE;
    // Folders are listed in brackets, so "sub" is found only as "[sub]", and the parent as "[..]".
    const int n = pList->FindStringExact(-1, strName);
    if (n < 0)
        return FALSE;
    // Selecting by code sends no LBN_SELCHANGE, so the handler is called directly to fill the file
    // name box and start the audition.
    pList->SetCurSel(n);
    OnListSelection();
    return TRUE;
}

CString CAudioFileDialog::GetSelectedPath() const
{
    CString name;
    GetDlgItemText(IDC_CHOOSER_FILE_NAME, name);
    name.Trim();
    if (name.IsEmpty())
        return CString();
    // A name that starts with a slash stands alone. Anything else is taken from the current
    // folder: in "/music", both "a.wav" and "sub/a.wav" go below it.
    return name[0] == '/' ? name : JoinPath(m_strFolder, name);
}

void CAudioFileDialog::OnListSelection()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHOOSER_FILES));
    const int n = pList ? pList->GetCurSel() : -1;
    // A single click on a folder changes nothing, so the name in the box stays; only a double
    // click opens the folder.
    if (n < 0 || pList->GetItemData(n) != 0)
        return;
    CString name;
    pList->GetText(n, name);
    SetDlgItemText(IDC_CHOOSER_FILE_NAME, name);
    // With Audition on, every file clicked is previewed or heard at once.
    if (IsDlgButtonChecked(IDC_CHOOSER_AUDITION) == BST_CHECKED)
        OnPlay();
}

void CAudioFileDialog::OnListDoubleClick()
{
    auto* pList = static_cast<CListBox*>(GetDlgItem(IDC_CHOOSER_FILES));
    const int n = pList ? pList->GetCurSel() : -1;
    if (n < 0)
        return;
    CString text;
    pList->GetText(n, text);
    if (pList->GetItemData(n) != 0) {
        // Takes off the brackets: "[sub]" is five characters long, so three are taken from
        // position 1.
        const CString sub = text.Mid(1, text.GetLength() - 2);
        SetFolder(sub == ".." ? FolderOfPath(m_strFolder) : JoinPath(m_strFolder, sub));
        return;
    }
    SetDlgItemText(IDC_CHOOSER_FILE_NAME, text);
    AcceptTypedName();
}

// The one way to IDOK inside the dialog, shared by OK, the Enter key and a double click on a file.
// An empty box or a missing file returns without closing, so the author can correct the name.
void CAudioFileDialog::AcceptTypedName()
{
    const CString path = GetSelectedPath();
    if (path.IsEmpty())
        return;
    const std::string native = platform::NativePath(path.str());
    if (platform::IsFolder(native)) {
        SetFolder(path);
        SetDlgItemText(IDC_CHOOSER_FILE_NAME, "");
        return;
    }
    if (m_bOpen && !platform::IsRegularFile(native)) {
        AfxMessageBox(platform::NoFileToOpenText(path, native), MB_OK | MB_ICONWARNING);
        return;
    }
    // The name may have been typed in another letter case than the file's,
    // which the chooser matches; the rest of the program opens names as
    // they stand, so the file goes on under its real name.
    const CString chosen = m_bOpen ? platform::ProgramPath(native) : path;
    // Everything from here on commits the choice. The audition and the timer stop first, so
    // neither can call back into a dialog that is closing. The options and the Audition box are
    // read before EndChooser, while their controls still exist.
    OnStopButton();
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    RememberFolderOf(chosen);
    ReadOptions();
    FreePreview();
    g_regAutomaticallyPlay.SetValue(IsDlgButtonChecked(IDC_CHOOSER_AUDITION) == BST_CHECKED ? 1 : 0);
    m_strChosen = chosen;
    EndChooser(IDOK);
}

// ---------------------------------------------------------------------------
// Enabling and options

void CAudioFileDialog::EnableControls(BOOL bIdle)
{
    for (const EnableRow& row : kEnableRows) {
        int mode = 0;
        switch (m_nCurrentType) {
        case 1: mode = row.audio; break;
        case 2: mode = row.image; break;
        case 4: mode = row.video; break;
        default: mode = row.other; break;
        }
        // Mode 1 follows bIdle, mode 2 is its opposite and 0 is always off. When a sound starts,
        // bIdle is FALSE: Play (1) goes off and Stop (2) comes on, and the idle call afterwards
        // swaps them back.
        const BOOL bOn = mode == 1 ? bIdle : mode == 2 ? !bIdle : FALSE;
        if (CWnd* pWnd = GetDlgItem(static_cast<int>(row.nId)))
            pWnd->EnableWindow(bOn);
    }
    // The Audition box is disabled for these types, so its tick is removed as well; a box left
    // ticked would still make each click in the list call OnPlay.
    if (m_nCurrentType != 1 && m_nCurrentType != 2 && m_nCurrentType != 4)
        CheckDlgButton(IDC_CHOOSER_AUDITION, BST_UNCHECKED);
    // Locked during an audition, so the file, folder and type cannot be changed, nor the dialog
    // closed with these buttons, until the sound has stopped.
    for (UINT nId : {IDC_CHOOSER_OK, IDC_CHOOSER_CANCEL, IDC_CHOOSER_FILE_NAME, IDC_CHOOSER_FILE_TYPE,
                     IDC_CHOOSER_LOOK_IN, IDC_CHOOSER_FILES})
        if (CWnd* pWnd = GetDlgItem(static_cast<int>(nId)))
            pWnd->EnableWindow(bIdle);
}

void CAudioFileDialog::ShowOptions()
{
    for (const OptionBox& box : kOptionBoxes)
        CheckDlgButton(static_cast<int>(box.nId), this->*box.pMember ? BST_CHECKED : BST_UNCHECKED);
}

void CAudioFileDialog::ReadOptions()
{
    for (const OptionBox& box : kOptionBoxes)
        this->*box.pMember = IsDlgButtonChecked(static_cast<int>(box.nId)) == BST_CHECKED ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Preview and audition

void CAudioFileDialog::FreePreview()
{
    DestroyPreviewImage(m_pPreview);
}

void CAudioFileDialog::OnPlay()
{
    // Kept in the member because WindowProc plays m_strPath again when the sound is to repeat.
    m_strPath = GetSelectedPath();
    switch (MediaKindOfFile(m_strPath)) {
    case MediaFileKind::Sound:
        Audition(m_strPath);
        return;
    case MediaFileKind::Picture:
    case MediaFileKind::Film:
        if (m_pPreview) {
            m_pPreview->FreeImage();
            m_pPreview->SetImageFile(m_strPath.GetString());
            m_pPreview->Invalidate(FALSE);
        }
        return;
    case MediaFileKind::Unknown:
        if (m_pPreview)
            AfxMessageBox("Unrecognized file type", MB_OK | MB_ICONSTOP);
        return;
    }
}

BOOL CAudioFileDialog::IsAuditioning() const
{
    return m_pAudition != nullptr;
}

int CAudioFileDialog::GetProgress() const
{
    return m_nProgress;
}

void CAudioFileDialog::Audition(const CString& strPath)
{
    // Only one sound may play at a time, and a sequencer that already has an ID counts as busy as
    // well. A repeat therefore has to stop the old sound before it calls this.
    if (m_pAudition || CMciSequencer::GetSequencerId() != 0) {
        AfxMessageBox("Device is Busy.");
        return;
    }
    auto device = std::make_unique<CMciSequencer>();
    const DWORD error = device->OpenAnyKind(strPath);
    if (error) {
        CMciDevice::ShowMciError(strPath, error);
        return;
    }
    m_pAudition = std::move(device);
    m_nMediaLength = static_cast<int>(m_pAudition->GetLength());
    // Without a known length there is no percentage to show. -1 makes OnTimer skip the progress,
    // and the sound still plays.
    if (m_pAudition->GetLastError())
        m_nMediaLength = -1;
    EnableControls(FALSE);
    m_pAudition->SetNotifyWindow(this);
    // Play is told to notify, and its MM_MCINOTIFY message reaches WindowProc at the end of the
    // sound. m_pAudition is set before this call so that the message can be matched to the device.
    // If the start fails, no end message is relied on, and the controls are unlocked here.
    if (const DWORD playError = m_pAudition->Play(TRUE)) {
        CMciDevice::ShowMciError(strPath, playError);
        StopAudition();
        EnableControls(TRUE);
    }
}

void CAudioFileDialog::StopAudition()
{
    if (!m_pAudition)
        return;
    // The member is emptied before anything else happens. An error box lets other messages run,
    // and a second call arriving meanwhile finds nothing to stop. The controls are left alone;
    // callers unlock them where needed.
    std::unique_ptr<CMciSequencer> device = std::move(m_pAudition);
    if (const DWORD error = device->Stop())
        CMciDevice::ShowMciError(device->GetFileName(), error);
    device->Close();
}

void CAudioFileDialog::OnStopButton()
{
    // Shares the counter with OnTimer. If an error box during the stop lets a timer message
    // through, OnTimer counts to 2 and leaves the progress alone.
    ++m_nTimerCount;
    if (m_nCurrentType == 1) {
        StopAudition();
        m_nProgress = 0;
        if (auto* pProgress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_CHOOSER_PROGRESS)))
            pProgress->SetPos(0);
        EnableControls(TRUE);
    } else if (m_nCurrentType == 4 && m_pPreview && m_pPreview->GetFilm()) {
        // The film stops and leaves the preview.
        m_pPreview->FreeImage();
        m_pPreview->Invalidate(FALSE);
    } else {
        StopAudition();
        EnableControls(TRUE);
    }
    --m_nTimerCount;
}

void CAudioFileDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kProgressTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    ++m_nTimerCount;
    // A count of 1 means that neither OnStopButton nor another timer call is under way.
    if (m_nTimerCount == 1 && m_pAudition && m_nMediaLength > 0) {
        const DWORD position = m_pAudition->GetPosition();
        // Position 1500 of 6000 gives 25. The product is formed in 64 bits because a 32-bit DWORD
        // times 100 would wrap once the position passes 42,949,672.
        m_nProgress = static_cast<int>(static_cast<long long>(position) * 100 / m_nMediaLength);
        if (auto* pProgress = static_cast<CProgressCtrl*>(GetDlgItem(IDC_CHOOSER_PROGRESS)))
            pProgress->SetPos(m_nProgress);
    }
    --m_nTimerCount;
}

LRESULT CAudioFileDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == MM_MCINOTIFY) {
        // The end of an audition: stop, and start again while Play
        // Continuously is on.
        if (m_pAudition && static_cast<UINT>(lParam) == m_pAudition->GetDeviceId()) {
            // Has to come before the repeat: it empties m_pAudition, and Audition would otherwise
            // report the device as busy.
            OnStopButton();
            if (IsDlgButtonChecked(IDC_CHOOSER_PLAY_CONTINUOUSLY) == BST_CHECKED)
                Audition(m_strPath);
        }
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Edit, Record, Zoom

void CAudioFileDialog::OnEdit()
{
    m_strPath = GetSelectedPath();
    if (MediaKindOfFile(m_strPath) != MediaFileKind::Sound) {
        AfxMessageBox("Unrecognized file type", MB_OK | MB_ICONSTOP);
        return;
    }
    // A copy is handed over through its buffer, so m_strPath cannot be changed by the call.
    // ReleaseBuffer then brings the string's length back in line with the buffer.
    CString command = m_strPath;
    RunApplication(command.GetBuffer(command.GetLength() + 1), 1);
    command.ReleaseBuffer();
}

void CAudioFileDialog::OnRecord()
{
    // The recorder is handed an empty sound in the user's cache folder; a
    // file already there is used as it is, never overwritten.
    const CString stub = RecordStubPath();
    const std::string native = platform::NativePath(stub.str());
    if (!platform::PathExists(native)) {
        // Creating a file does not create its folders, so they are made first.
        platform::MakeDirectories(platform::NativePath(FolderOfPath(stub).str()));
        static const unsigned char kStub[23] = {'R', 'I', 'F', 'F', 0x1E, 0xB3, 0x01, 0x00, 'W', 'A', 'V', 'E',
                                                'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 0};
        try {
            CFile file(stub.GetString(), CFile::modeCreate | CFile::modeWrite);
            file.Write(kStub, sizeof(kStub));
            file.Close();
        } catch (CException* e) {
            // The exception arrives as a pointer and has to be freed with Delete. Nothing is
            // launched after a failure.
            e->Delete();
            AfxMessageBox("Can't prepare the recording:\n" + stub, MB_OK | MB_ICONSTOP);
            return;
        }
    }
    CString command = stub;
    RunApplication(command.GetBuffer(command.GetLength() + 1), 1);
    command.ReleaseBuffer();
}

// The Zoom button has no row in kEnableRows, so EnableControls never disables it, not even during
// an audition.
void CAudioFileDialog::OnZoom()
{
    m_strPath = GetSelectedPath();
    if (m_strPath.IsEmpty())
        return;
    CZoomImageDlg dialog(this);
    std::strncpy(dialog.m_szFileName, m_strPath.GetString(), sizeof(dialog.m_szFileName) - 1);
    dialog.DoModal();
}

// ---------------------------------------------------------------------------
// Ending

void CAudioFileDialog::EndChooser(int nResult)
{
    // Several paths lead here, and only the first result counts; later calls in the same run do
    // nothing.
    if (m_bEnded)
        return;
    m_bEnded = TRUE;
    EndDialog(nResult);
}

void CAudioFileDialog::OnClear()
{
    // Clear also ends with IDCANCEL. This flag is how the caller tells it from a plain Cancel.
    m_nCleared = 1;
    OnChooserCancel();
}

void CAudioFileDialog::OnChooserOK()
{
    AcceptTypedName();
}

void CAudioFileDialog::OnChooserCancel()
{
    OnStopButton();
    // OnStopButton does not stop a sound when it clears a film from the preview, so this call
    // makes sure of it. With no sound playing it does nothing.
    StopAudition();
    if (m_nTimer) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    FreePreview();
    EndChooser(IDCANCEL);
}

// The Enter and Escape keys reach a dialog as IDOK and IDCANCEL. Both overrides lead them through
// the same clean-up as the chooser's own buttons; the base versions would close the dialog with
// the timer and media still running.
void CAudioFileDialog::OnOK()
{
    AcceptTypedName();
}

void CAudioFileDialog::OnCancel()
{
    OnChooserCancel();
}

// Runs for the Go button and also when a recent folder is picked from its list. If that folder no
// longer exists, SetFolder keeps the current one, but the file name box is still emptied.
void CAudioFileDialog::OnGo()
{
    CWaitCursor wait;
    auto* pRecent = static_cast<CComboBox*>(GetDlgItem(IDC_CHOOSER_RECENT));
    const int n = pRecent ? pRecent->GetCurSel() : -1;
    if (n < 0)
        return;
    CString folder;
    pRecent->GetLBText(n, folder);
    SetFolder(folder);
    SetDlgItemText(IDC_CHOOSER_FILE_NAME, "");
}

// Messages from the chooser's own controls return TRUE whatever their notification code, so the
// base class sees only other IDs, among them IDOK and IDCANCEL.
BOOL CAudioFileDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nId = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    switch (nId) {
    case IDC_CHOOSER_PLAY: if (nCode == BN_CLICKED) OnPlay(); return TRUE;
    case IDC_CHOOSER_STOP: if (nCode == BN_CLICKED) OnStopButton(); return TRUE;
    case IDC_CHOOSER_EDIT: if (nCode == BN_CLICKED) OnEdit(); return TRUE;
    case IDC_CHOOSER_RECORD: if (nCode == BN_CLICKED) OnRecord(); return TRUE;
    case IDC_CHOOSER_ZOOM: if (nCode == BN_CLICKED) OnZoom(); return TRUE;
    case IDC_CHOOSER_CLEAR: if (nCode == BN_CLICKED) OnClear(); return TRUE;
    case IDC_CHOOSER_OK: if (nCode == BN_CLICKED) OnChooserOK(); return TRUE;
    case IDC_CHOOSER_CANCEL: if (nCode == BN_CLICKED) OnChooserCancel(); return TRUE;
    case IDC_CHOOSER_GO: if (nCode == BN_CLICKED) OnGo(); return TRUE;
    case IDC_CHOOSER_HELP:
        if (nCode == BN_CLICKED)
            ShowAppHelp("media file chooser");
        return TRUE;
    case IDC_CHOOSER_TEST1:
    case IDC_CHOOSER_TEST2:
        return TRUE;
    case IDC_CHOOSER_RECENT:
        if (nCode == CBN_SELENDOK)
            OnGo();
        return TRUE;
    case IDC_CHOOSER_FILE_TYPE:
        // The combo box counts from 0 and the filters from 1. No selection gives -1, hence index
        // 0, which has no type and matches every file.
        if (nCode == CBN_SELCHANGE)
            if (auto* pTypes = static_cast<CComboBox*>(GetDlgItem(IDC_CHOOSER_FILE_TYPE)))
                SelectFilterIndex(pTypes->GetCurSel() + 1);
        return TRUE;
    case IDC_CHOOSER_LOOK_IN:
        if (nCode == CBN_SELCHANGE)
            if (auto* pLookIn = static_cast<CComboBox*>(GetDlgItem(IDC_CHOOSER_LOOK_IN)); pLookIn && pLookIn->GetCurSel() >= 0) {
                CString folder;
                pLookIn->GetLBText(pLookIn->GetCurSel(), folder);
                SetFolder(folder);
            }
        return TRUE;
    case IDC_CHOOSER_FILES:
        if (nCode == LBN_SELCHANGE)
            OnListSelection();
        else if (nCode == LBN_DBLCLK)
            OnListDoubleClick();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}
