#include "shell/MentoraDoc.h"

#include "shell/HeldMessages.h"

#include "foundation/FileOperationBatch.h"
#include "foundation/FileUtils.h"
#include "foundation/GlobalHelpers.h"
#include "foundation/RegistrySettings.h"
#include "foundation/WriteFailure.h"
#include "foundation/ZyntraceClient.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/WinThread.h"
#include "platform/media/MediaEngine.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/FrameWnd.h"
#include "shell/HeldMessages.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "store/AppFile.h"
#include "store/PmtStoreCheck.h"
#include "store/PmtSubFile.h"
#include "store/model/PageNames.h"
#include "store/ui/CopyProgressDlg.h"

#include "platform/core/FileFind.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Handles.h"
#include "platform/core/Timing.h"
#include "platform/core/ErrorCodes.h"
#include "platform/core/Trash.h"
#include "platform/core/WriteBeside.h"
#include "questions/ExplorerCtrl.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <new>
#include <vector>

IMPLEMENT_DYNCREATE(CMentoraDoc, CDocument)

namespace {

constexpr UINT ID_COURSE_PROPERTIES = 32772;

void ErrorBox(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

// Why a step of the save failed, in the author's words; empty when the
// reason is not known.
CString FailureReason(DWORD dwError)
{
    return WriteFailureReason(static_cast<LONG>(dwError));
}

// Not through the fixed path buffers: a name with characters outside the
// code page is held longer than it is written, and must not be cut.
CString WithExtension(const CString& strPath, const char* pszExt)
{
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    const int nDot = strPath.ReverseFind('.');
    CString strOut = nDot > nSlash ? strPath.Left(nDot) : strPath;
    if (pszExt && *pszExt) {
        if (pszExt[0] != '.')
            strOut += ".";
        strOut += pszExt;
    }
    return strOut;
}

// The temporary file beside the course: its name with "TMP" for its
// extension, never the course file itself.
CString TempPathFor(const CString& strTarget)
{
    CString strTemp = WithExtension(strTarget, "TMP");
    if (strTemp.CompareNoCase(strTarget) == 0)
        strTemp = strTarget + ".TMP";
    return strTemp;
}

CString NameOf(const CString& strPath)
{
    CString strName(strPath);
    StripDirectory(strName);
    return strName;
}

CString FolderOf(const CString& strPath)
{
    CString strFolder(strPath);
    GetDirectoryOf(strFolder);
    if (strFolder.IsEmpty())
        return strPath.Left(1) == "/" ? CString("/") : CString(".");
    return strFolder;
}

CString FileTitleOf(const CString& strPath)
{
    CString title(strPath);
    GetFileTitle(title);
    return title;
}

// Reads the course's header and tables without touching the open course.
// A damaged or too new course is reported by the store; a file that is no
// course at all is reported here.
BOOL CanReadCourse(const CString& strPath)
{
    CPmtStore probe;
    if (!probe.Open(strPath, FALSE)) {
        ErrorBox("Can't open " + strPath + ".");
        return FALSE;
    }
    if (probe.LoadTables())
        return TRUE;
    if (!probe.HasCourseHeader())
        ErrorBox(strPath + "\nis not a course file, so it cannot be opened.");
    return FALSE;
}

CMentoraDoc::SaveFileOps& SaveOps()
{
    static CMentoraDoc::SaveFileOps ops = CMentoraDoc::DefaultSaveFileOps();
    return ops;
}

CZyntraceClient& Trace()
{
    static CZyntraceClient client;
    return client;
}

} // namespace

CMentoraDoc::SaveFileOps CMentoraDoc::DefaultSaveFileOps()
{
    SaveFileOps ops;
    ops.copyWithProgress = [](CMentoraDoc& doc, const CString& from, const CString& to) -> BOOL {
        CCopyProgressDlg dlg(nullptr);
        dlg.m_strTitle = "Saving Course";
        dlg.m_pSourceStore = doc.GetPageStore();
        dlg.m_pDestStore = doc.GetPageStore();
        dlg.m_nSourceMode = 0;
        dlg.m_nDestMode = 0;
        // The save tells what failed, in one message.
        dlg.m_bShowErrors = FALSE;
        dlg.AddFilePair(from, to);
        if (dlg.DoModal() == IDOK)
            return TRUE;
        SetLastError(dlg.GetErrorCode() == 0 ? ERROR_CANCELLED : dlg.GetErrorCode());
        return FALSE;
    };
    ops.keepInTrash = [](const CString& path, platform::TrashEntry* entry) -> BOOL {
        const DWORD err = platform::KeepInTrash(platform::NativePathNoMatch(path.GetString()), entry);
        SetLastError(err);
        return err == 0;
    };
    ops.rename = [](const CString& from, const CString& to, platform::MovedAside& moved) -> BOOL {
        const std::string target = platform::NativePathNoMatch(to.GetString());
        const std::string source = platform::NativePathNoMatch(from.GetString());
        // Names exchanged: nothing put at the name meanwhile is replaced
        // (what stood there is left under from), on a disk that cannot
        // exchange names as well.
        const int err = platform::ExchangePaths(source, target, &moved);
        // The new course's name is on the disk before the save counts as
        // done.
        if (err == 0)
            platform::SyncFolderOf(target);
        SetLastError(platform::ErrorFromErrno(err));
        return err == 0;
    };
    ops.copy = [](const CString& from, const CString& to) -> BOOL {
        const std::string target = platform::NativePathNoMatch(to.GetString());
        // The new file takes the old one's permissions: a private course
        // stays private.
        const int err = platform::CopyFileWithMode(platform::NativePathNoMatch(from.GetString()), target, false,
                                                   platform::PermissionsOf(target));
        SetLastError(platform::ErrorFromErrno(err));
        return err == 0;
    };
    return ops;
}

void CMentoraDoc::SetSaveFileOps(const SaveFileOps& ops)
{
    SaveOps() = ops;
}

CMentoraDoc::CMentoraDoc()
{
    AddCategory("Main");
    m_dwOwnThread = GetCurrentThreadId();
    m_Store.SetChangeListener([this] { WorkingCopyChanged(); });
    MapUpdateCommandUI(ID_COURSE_PROPERTIES, &CMentoraDoc::OnUpdateAlways);
    MapUpdateCommandUI(ID_FILE_SAVE, &CMentoraDoc::OnUpdateWriterOnly);
    MapUpdateCommandUI(ID_FILE_SAVE_AS, &CMentoraDoc::OnUpdateWriterOnly);
}

CMentoraDoc::~CMentoraDoc()
{
    m_Store.Close();
    DropWorkingCopy();
}

void CMentoraDoc::OnUpdateWriterOnly(CCmdUI* pCmdUI)
{
    // Asked while the program is idle: a change a copy worker wrote shows
    // in the title soon after.
    TakeChangeMadeAside();
    pCmdUI->Enable(IsWriterMode());
}

void CMentoraDoc::OnUpdateAlways(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

CMentoraView* CMentoraDoc::GetFirstMentoraView() const
{
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        if (auto* view = dynamic_cast<CMentoraView*>(GetNextView(pos)))
            return view;
    }
    return nullptr;
}

void CMentoraDoc::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    CDocument::SetPathName(lpszPathName, bAddToMRU);
    UpdateTitle();
}

void CMentoraDoc::SetModifiedFlag(BOOL bModified)
{
    CDocument::SetModifiedFlag(bModified);
    // Marked for a change the author made (not only for what the store
    // told), or the course as it stands is what the author keeps.
    m_bMarkedByStore = false;
    // What a worker wrote before is in what was saved or dropped.
    if (!bModified) {
        m_bChangedAside = false;
        m_Store.ForgetChanges();
    }
    if (IsEditing()) {
        KeepChangedMarker(bModified);
        // The change goes into the working copy after the author's pause.
        if (bModified)
            if (CMentoraView* view = GetFirstMentoraView())
                view->NoteCourseChanged();
    }
    UpdateTitle();
}

void CMentoraDoc::KeepChangedMarker(BOOL bModified)
{
    const CString strMarker = m_strWorkFolder + "/changed";
    if (!bModified)
        DeleteFile(strMarker);
    else if (!FileExistsStr(strMarker)) {
        CFile marker;
        if (marker.Open(strMarker, CFile::modeCreate | CFile::modeWrite))
            marker.Close();
    }
}

BOOL CMentoraDoc::IsModified()
{
    TakeChangeMadeAside();
    return CDocument::IsModified();
}

void CMentoraDoc::WorkingCopyChanged()
{
    // A worker thread touches no window: the mark waits for the user
    // interface's next look.
    if (GetCurrentThreadId() != m_dwOwnThread) {
        m_bChangedAside = true;
        return;
    }
    MarkWorkingCopyChanged();
}

void CMentoraDoc::MarkWorkingCopyChanged()
{
    // Only the working copy of a course being edited takes the author's
    // changes; it is already in the store, so no pause need write it.
    if (!IsEditing() || m_Store.IsReadOnly())
        return;
    if (!m_Store.HasNetChanges()) {
        // What was written was taken back (a copy made for a picture or
        // film that was then refused): a mark that came only from it goes.
        if (m_bMarkedByStore && CDocument::IsModified()) {
            m_bMarkedByStore = false;
            CDocument::SetModifiedFlag(FALSE);
            KeepChangedMarker(FALSE);
            UpdateTitle();
        }
        return;
    }
    if (CDocument::IsModified())
        return;
    CDocument::SetModifiedFlag(TRUE);
    m_bMarkedByStore = true;
    KeepChangedMarker(TRUE);
    UpdateTitle();
}

void CMentoraDoc::TakeChangeMadeAside()
{
    if (GetCurrentThreadId() != m_dwOwnThread || !m_bChangedAside.exchange(false))
        return;
    MarkWorkingCopyChanged();
}

BOOL CMentoraDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    // A course its author looks at in Reader mode is saved (on closing) as
    // the author left it: its working copy takes the save's writes.
    const CPmtStore::WritesLifted lifted(&m_Store);
    m_bSaveElsewhere = FALSE;
    const BOOL bSaved = DoSaveOnce(lpszPathName, bReplace);
    // The author chose to save under another name (the course file can't
    // be written, or another file took its place): Save As.
    if (!bSaved && m_bSaveElsewhere) {
        m_bSaveElsewhere = FALSE;
        return DoSaveOnce(nullptr, TRUE);
    }
    return bSaved;
}

BOOL CMentoraDoc::DoSaveOnce(LPCTSTR lpszPathName, BOOL bReplace)
{
    // A course never saved proposes its display name to the Save As dialog,
    // not the title with its modified mark and page name.
    if (lpszPathName || !GetPathName().IsEmpty())
        return CDocument::DoSave(lpszPathName, bReplace);
    CDocument::SetTitle(GetDisplayName());
    const BOOL bSaved = CDocument::DoSave(nullptr, bReplace);
    UpdateTitle();
    return bSaved;
}

void CMentoraDoc::SetTitleSuffix(const CString& strSuffix)
{
    m_strTitleSuffix = strSuffix;
    UpdateTitle();
}

CString CMentoraDoc::GetDisplayName() const
{
    if (GetPathName().IsEmpty())
        return "Untitled";
    return FileTitleOf(GetPathName());
}

CString CMentoraDoc::GetTitleForFiles() const
{
    CString title = GetDisplayName();
    if (!m_strTitleSuffix.IsEmpty())
        title += " - " + m_strTitleSuffix;
    return title;
}

void CMentoraDoc::UpdateTitle()
{
    CString title = GetDisplayName();
    if (CDocument::IsModified())
        title += " *";
    if (!m_strTitleSuffix.IsEmpty())
        title += " - " + m_strTitleSuffix;
    SetTitle(title);
}

CString CMentoraDoc::GetCategory(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCategoryCount || nIndex >= m_Categories.GetSize())
        return CString();
    return m_Categories.GetAt(nIndex);
}

int CMentoraDoc::AddCategory(const CString& strName)
{
    ++m_nCategoryCount;
    return static_cast<int>(m_Categories.Add(strName));
}

// ---------------------------------------------------------------------------
// The working copy

CString CMentoraDoc::WorkingCopyRoot()
{
    return CMentoraView::UserCacheFolder() + "/work";
}

namespace {

constexpr const char* kWorkFile = "course.QXC";
constexpr const char* kLockFile = "lock";
constexpr const char* kOriginFile = "origin";
// The origin file's first line, before the course's path: "file <device>
// <inode>" of the course file.
constexpr const char* kOriginIdentity = "file";
// Present while the working copy holds changes the course file lacks.
constexpr const char* kChangedFile = "changed";
// Present while the working copy is whole: removed before the first write
// into it, made again once its tables are written and it is on the disk.
constexpr const char* kWholeFile = "whole";
// The sectors of the working copy that nothing named when it was made (kept
// for what made the course, never the program's): a copy ended in the
// middle of a write frees only other space that nothing names.
constexpr const char* kKeptFile = "kept";

CString FullPath(const CString& strPath)
{
    if (strPath.IsEmpty())
        return strPath;
    // As long as it takes: no fixed buffer cuts a long name.
    const DWORD nNeeded = GetFullPathName(strPath, 0, nullptr, nullptr);
    if (nNeeded == 0)
        return CString();
    std::vector<char> full(nNeeded + 1, '\0');
    GetFullPathName(strPath, nNeeded + 1, full.data(), nullptr);
    return CString(full.data());
}

// The course file a working copy belongs to, as its origin file names it:
// its real path (links followed, ".." taken where they lead), so that the
// course opened by another of its names finds its copy and its lock.
CString OriginOf(const CString& strCoursePath)
{
    if (strCoursePath.IsEmpty())
        return strCoursePath;
    const std::string real = platform::RealPath(platform::NativePathNoMatch(strCoursePath.GetString()));
    return real.empty() ? FullPath(strCoursePath) : platform::ProgramPath(real);
}

constexpr const char* kEditingFolder = "editing";

// The course file as its disk knows it, whatever name reaches it.
platform::FileIdentity IdentityOfCourse(const CString& strCoursePath)
{
    platform::FileIdentity id;
    if (!strCoursePath.IsEmpty())
        platform::IdentityOf(platform::NativePathNoMatch(strCoursePath.GetString()), id);
    return id;
}

// The note of who edits a course file: one per file (its device and inode,
// so that every name of it finds the same note; a file not there yet by its
// whole path, through any links), named after a hash of that.
CString CourseLockPath(const CString& strCoursePath)
{
    const platform::FileIdentity id = IdentityOfCourse(strCoursePath);
    CString strKey;
    if (id.Known())
        strKey.Format("file %llu:%llu", id.device, id.inode);
    else
        strKey = OriginOf(strCoursePath);
    unsigned long long hash = 14695981039346656037ULL;
    for (const char* p = strKey.GetString(); *p; ++p) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 1099511628211ULL;
    }
    CString strName;
    strName.Format("%016llx.lock", hash);
    return CMentoraView::UserCacheFolder() + "/" + kEditingFolder + "/" + strName;
}

void StartRecord();
platform::MadeFolderRule WorkFolderRule();

// Takes the note of who edits a course file for this run, in the user's
// cache; FALSE when another run holds it (owner.held, and who it is), when
// something that no run of the program can be shown to have made stands at
// its name (bForeign: a link, a fifo, a folder, a file written by hand; it
// is neither followed nor removed), or when it cannot be taken. A note a
// run left when it was killed goes, as its record lists it, and a new one
// is made: a run's note is always one it made itself and lists.
BOOL TakeCourseNote(const CString& strCoursePath, platform::COwnerLock& note, platform::LockOwner& owner,
                    BOOL& bForeign)
{
    owner = platform::LockOwner();
    bForeign = FALSE;
    const CString strFolder = CMentoraView::UserCacheFolder() + "/" + kEditingFolder;
    if (!platform::MakeDirectories(platform::NativePath(strFolder.GetString()), 0700))
        return FALSE;
    const std::string path = platform::NativePath(CourseLockPath(strCoursePath).GetString());
    if (note.Held() && note.Path() == path)
        return TRUE;
    if (platform::PathExists(path)) {
        if (platform::COwnerLock::HeldBy(path, &owner))
            return FALSE;
        BOOL bLeft = FALSE;
        for (const platform::MadeEntry& entry :
             platform::MadeByEndedRuns(platform::NativePath(CMentoraDoc::MadeRecordRoot().GetString()),
                                       WorkFolderRule()))
            if (!entry.folder && entry.path == path)
                bLeft = platform::RemoveMadeFile(entry) || !platform::PathExists(path);
        // Killed after it made its note and before its record listed it:
        // a note of this user's that nobody holds and that holds only what
        // a run writes into one is taken over as well.
        if (!bLeft && platform::COwnerLock::LeftByEndedHolder(path))
            bLeft = TRUE;
        if (!bLeft) {
            bForeign = TRUE;
            return FALSE;
        }
    }
    if (!note.Take(path, &owner))
        return FALSE;
    StartRecord();
    platform::NoteMade(path);
    return TRUE;
}

// Takes a course file for this run to edit: the kernel's lock on the file
// itself, which every name, mount and user that reaches the file meets,
// then the note of who holds it. FALSE when another run holds it
// (owner.held, and who it is as far as a note of this user's tells), when
// a note that is not the program's own stands in the way (bForeign), or
// when it cannot be taken. Where the file's disk keeps no locks (bNoLocks),
// the note alone keeps this user's other runs out. A course file not there
// yet (a new name) is locked once its first save gives it the name.
BOOL LockCourse(const CString& strCoursePath, CMentoraDoc::CourseHold& hold, platform::LockOwner& owner,
                BOOL& bForeign, BOOL* pbNoLocks = nullptr, BOOL* pbReadOnly = nullptr)
{
    owner = platform::LockOwner();
    bForeign = FALSE;
    if (pbNoLocks)
        *pbNoLocks = FALSE;
    if (pbReadOnly)
        *pbReadOnly = FALSE;
    hold.Release();
    const std::string native = platform::NativePathNoMatch(strCoursePath.GetString());
    BOOL bFileHeld = FALSE;
    if (platform::PathExists(native)) {
        switch (hold.file.Take(native)) {
        case platform::CFileHold::Outcome::Held:
            // Who it is, when it is a run of this user's.
            platform::COwnerLock::HeldBy(platform::NativePath(CourseLockPath(strCoursePath).GetString()), &owner);
            owner.held = true;
            return FALSE;
        case platform::CFileHold::Outcome::Refused:
            if (pbNoLocks)
                *pbNoLocks = TRUE;
            break;
        case platform::CFileHold::Outcome::Taken:
            bFileHeld = TRUE;
            break;
        case platform::CFileHold::Outcome::ReadOnly:
            // This run may not write the file: it holds nothing, note
            // included, that would keep the people who may write it out.
            if (pbReadOnly)
                *pbReadOnly = TRUE;
            return FALSE;
        case platform::CFileHold::Outcome::Crowded:
            // Readers' shared locks stand where an editor locks, and no
            // editor holds the file: it is edited unlocked until a save
            // puts a new file in its place, which is locked as it takes the
            // name; meanwhile a save replaces only the file it opened
            // (ConfirmReplacing), so that two editors so let in never write
            // over each other's save.
        case platform::CFileHold::Outcome::Failed:
            break;
        }
    }
    if (!TakeCourseNote(strCoursePath, hold.note, owner, bForeign) && (owner.held || bForeign)) {
        hold.Release();
        return FALSE;
    }
    return bFileHeld || hold.note.Held();
}

// A lock file that is not the program's own, as the author is told.
CString ForeignLockText(const CString& strCoursePath)
{
    return "The lock that keeps two runs of the program from editing it at once,\n" +
           CourseLockPath(strCoursePath) +
           "\nis not a file this program made. If no other run of the program edits the course, remove that "
           "file; then the course can be edited here.";
}

// The run that holds a course, as the author is told.
CString EditorText(const platform::LockOwner& owner)
{
    CString text = "another run of the program";
    if (owner.pid != 0) {
        CString strPid;
        strPid.Format(" (process %lu", owner.pid);
        text += strPid;
        if (!owner.host.empty() && owner.host != platform::HostName())
            text += CString(" on ") + CString(owner.host.c_str());
        text += ")";
    }
    return text;
}

// Whether two versions of a course file are the same file with the same
// content as far as its disk tells (its status change time is left out: a
// new name or new permissions change nothing in it).
BOOL SameFileContent(const platform::FileVersion& a, const platform::FileVersion& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified;
}

// Why this user may not save a course to strCoursePath (its file, or its
// folder, where a save makes the new file and renames it into place), as
// the author is told; empty when it may. A course named through a link is
// saved to the file the link names.
CString WhyCourseIsNotWritable(const CString& strCoursePath)
{
    const std::string native = platform::NativePathNoMatch(strCoursePath.GetString());
    std::string file = platform::FollowLinks(native);
    if (file.empty())
        file = native;
    if (!platform::PathExists(file))
        return CString();
    const int nFile = platform::WriteAccessError(file, false);
    if (nFile == EROFS)
        return "It is on a disk that can only be read.";
    if (nFile != 0)
        return platform::IsOwnFile(file) ? CString("The course file is read-only.")
                                         : CString("You may only read the course file: it belongs to another user.");
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/")
                                                                                            : file.substr(0, slash);
    const int nFolder = platform::WriteAccessError(folder, true);
    if (nFolder == EROFS)
        return "It is on a disk that can only be read.";
    if (nFolder != 0)
        return "You may not write in its folder " + CString(platform::ProgramPath(folder)) +
               ", where a save puts the new course file.";
    return CString();
}

// Who could write the course file at strFile and can no longer write the
// file a save puts in its place (it belongs to the user who saves, with the
// group this user may give it), as the author is told; empty when nobody.
CString WhoStopsWriting(const CString& strFile)
{
    const std::string file = platform::NativePathNoMatch(strFile.GetString());
    platform::FileOwners old;
    if (!platform::OwnersOf(file, old))
        return CString();
    // Writable by everyone: nobody loses anything.
    if (old.mode & 0002)
        return CString();
    const platform::FileOwners kept = platform::OwnersKept(old, platform::NativePathNoMatch(FolderOf(strFile).GetString()));
    std::vector<CString> who;
    if (kept.group != old.group && (old.mode & 0020))
        who.push_back("the members of the group " + CString(platform::GroupName(old.group).c_str()));
    if (kept.user != old.user && (old.mode & 0200) && !((old.mode & 0020) && platform::UserInGroup(old.user, kept.group)))
        who.push_back("its owner " + CString(platform::UserName(old.user).c_str()));
    if (who.empty())
        return CString();
    CString text = who[0];
    if (who.size() > 1)
        text = who[1] + " and " + who[0];
    return text;
}

// Asked before a save gives the course file to this user where that keeps
// others who could write it from writing it: FALSE when the author would
// rather not save.
BOOL AcceptWritersLost(const CString& strFile)
{
    const CString strWho = WhoStopsWriting(strFile);
    if (strWho.IsEmpty())
        return TRUE;
    const std::string file = platform::NativePathNoMatch(strFile.GetString());
    platform::FileOwners old;
    platform::OwnersOf(file, old);
    const platform::FileOwners kept = platform::OwnersKept(old, platform::NativePathNoMatch(FolderOf(strFile).GetString()));
    const CString text = strFile + "\nbelongs to the user " + CString(platform::UserName(old.user).c_str()) +
                         " and the group " + CString(platform::GroupName(old.group).c_str()) +
                         ". Saved here, it will belong to you (" + CString(platform::UserName(kept.user).c_str()) +
                         ") and the group " + CString(platform::GroupName(kept.group).c_str()) + ", and " + strWho +
                         " will no longer be able to write it.\nDo you want to save it all the same?";
    return AfxMessageBox(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION) == IDYES;
}

// What a working copy's folder may hold, and nothing else: a folder that
// holds anything more is left as it is.
// Whether text is "<digits>-<digits>-<digits>", as working-copy folders are
// named.
bool IsWorkFolderName(const std::string& name)
{
    int groups = 0;
    size_t at = 0;
    while (at < name.size()) {
        const size_t start = at;
        while (at < name.size() && name[at] >= '0' && name[at] <= '9')
            ++at;
        if (at == start)
            return false;
        ++groups;
        if (at < name.size() && (name[at] != '-' || ++at == name.size()))
            return false;
    }
    return groups == 3;
}

// Whether name is "<16 hex digits>.lock", as course locks are named.
bool IsCourseLockName(const std::string& name)
{
    if (name.size() != 21 || name.compare(16, 5, ".lock") != 0)
        return false;
    for (size_t i = 0; i < 16; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    return true;
}

// Whether name ends in ".XXXXXX" (six letters or digits), as the names
// CreateUniqueBeside gives end; stem receives what stands before it.
bool EndsUnique(const std::string& name, std::string& stem)
{
    if (name.size() < 8 || name[name.size() - 7] != '.')
        return false;
    for (size_t i = name.size() - 6; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    stem = name.substr(0, name.size() - 7);
    return true;
}

// Whether name is the trash's name for a file named base: "<base>" or
// "<base>.<n>".
bool IsTrashNameOf(const std::string& name, const std::string& base)
{
    if (base.empty() || name.compare(0, base.size(), base) != 0)
        return false;
    if (name.size() == base.size())
        return true;
    return name[base.size()] == '.' && name.size() > base.size() + 1 &&
           name.find_first_not_of("0123456789", base.size() + 1) == std::string::npos;
}

// What a run of this program makes and lists: working-copy folders in the
// working-copy root, the notes of who edits a course, and beside the course
// a save writes (listed with them) its temporary file ("<name>.TMP.XXXXXX")
// and the copy being written into it ("<name>.TMP.XXXXXX.XXXXXX"); in a
// trash, while a save keeps the course it replaces there, the copy being
// written ("files/<name>[.<n>].XXXXXX") and a description whose file is not
// in place yet ("info/<name>[.<n>].trashinfo").
bool RunMayHaveMade(const platform::MadeEntry& entry)
{
    const size_t slash = entry.path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string folder = entry.path.substr(0, slash);
    const std::string name = entry.path.substr(slash + 1);
    if (entry.folder)
        return !entry.named && folder == platform::NativePath(CMentoraDoc::WorkingCopyRoot().GetString()) &&
               IsWorkFolderName(name);
    if (folder == platform::NativePath((CMentoraView::UserCacheFolder() + "/" + kEditingFolder).GetString()))
        return !entry.named && IsCourseLockName(name);
    if (entry.beside.empty() || entry.beside.find('/') == std::string::npos)
        return false;
    std::string part;
    if (platform::IsTrashPart(folder, part)) {
        const std::string base = entry.beside.substr(entry.beside.rfind('/') + 1);
        std::string stem;
        if (part == "info") {
            // A description is the run's only while the file it describes
            // never came: one whose file is there is the trash's entry.
            const std::string ending = ".trashinfo";
            if (name.size() <= ending.size() ||
                name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
                return false;
            const std::string described = name.substr(0, name.size() - ending.size());
            return IsTrashNameOf(described, base) &&
                   !platform::PathExists(folder.substr(0, folder.size() - 4) + "files/" + described);
        }
        return EndsUnique(name, stem) && IsTrashNameOf(stem, base);
    }
    const std::string temp =
        platform::NativePathNoMatch(TempPathFor(platform::ProgramPath(entry.beside)).GetString());
    std::string stem, inner;
    if (!EndsUnique(entry.path, stem))
        return false;
    return stem == temp || (EndsUnique(stem, inner) && inner == temp);
}

platform::MadeFolderRule WorkFolderRule()
{
    platform::MadeFolderRule rule;
    rule.files = {kWorkFile, kLockFile, kOriginFile, kChangedFile, kWholeFile, kKeptFile};
    rule.lockFile = kLockFile;
    rule.keepFile = kChangedFile;
    rule.mayHaveMade = RunMayHaveMade;
    return rule;
}

// This run's record of what it makes, started when first needed.
void StartRecord()
{
    platform::StartMadeRecord(platform::NativePath(CMentoraDoc::MadeRecordRoot().GetString()));
}

// Takes the lock of a working copy's folder; FALSE when another run holds it.
BOOL LockWorkFolder(CFile& lock, const CString& strFolder, DWORD* pdwError = nullptr)
{
    if (lock.m_hFile != CFile::hFileNull)
        lock.Close();
    CFileException error;
    if (!lock.Open(strFolder + "/" + kLockFile, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite,
                   &error)) {
        if (pdwError)
            *pdwError = static_cast<DWORD>(error.m_lOsError);
        return FALSE;
    }
    if (!platform::LockFileRange(lock.m_hFile, 0, 1)) {
        if (pdwError)
            *pdwError = GetLastError();
        lock.Close();
        return FALSE;
    }
    // The lock file names its owner: the lock says whether the owner still
    // runs, the number says who it is.
    try {
        CString strPid;
        strPid.Format("%lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
        lock.SetLength(0);
        lock.Write(strPid.GetString(), static_cast<UINT>(strPid.GetLength()));
    } catch (CException* e) {
        e->Delete();
    }
    return TRUE;
}

} // namespace

CString CMentoraDoc::MadeRecordRoot()
{
    return CMentoraView::UserCacheFolder() + "/made";
}

CString CMentoraDoc::LockPathOf(const CString& strCoursePath)
{
    return CourseLockPath(strCoursePath);
}

BOOL CMentoraDoc::FindCourseEditor(const CString& strCoursePath, platform::LockOwner& owner)
{
    owner = platform::LockOwner();
    const std::string note = platform::NativePath(CourseLockPath(strCoursePath).GetString());
    switch (platform::CFileHold::Probe(platform::NativePathNoMatch(strCoursePath.GetString()))) {
    case platform::CFileHold::Outcome::Held:
        platform::COwnerLock::HeldBy(note, &owner);
        owner.held = true;
        return TRUE;
    case platform::CFileHold::Outcome::Taken:
        return FALSE;
    default:
        // A disk that keeps no locks: the note is all there is.
        return platform::COwnerLock::HeldBy(note, &owner) ? TRUE : FALSE;
    }
}

int CMentoraDoc::RemoveWhatEndedRunsLeft()
{
    return platform::RemoveMadeByEndedRuns(platform::NativePath(MadeRecordRoot().GetString()), WorkFolderRule());
}

BOOL CMentoraDoc::MakeWorkFolder(DWORD* pdwError)
{
    return MakeWorkFolderAs(m_WorkLock, m_WorkEntry, m_strWorkFolder, pdwError);
}

BOOL CMentoraDoc::MakeWorkFolderAs(CFile& lock, platform::MadeEntry& entry, CString& strMade, DWORD* pdwError)
{
    DWORD dwError = 0;
    auto failed = [&](DWORD dwWhy) {
        if (pdwError)
            *pdwError = dwWhy;
        return FALSE;
    };
    const CString strRoot = WorkingCopyRoot();
    if (!platform::MakeDirectories(platform::NativePath(strRoot.GetString()), 0700))
        return failed(platform::ErrorFromErrno(errno));
    StartRecord();
    static int s_nCounter = 0;
    for (int nTry = 0; nTry < 100; ++nTry) {
        CString strFolder;
        strFolder.Format("%s/%lu-%d-%u", strRoot.GetString(), static_cast<unsigned long>(GetCurrentProcessId()),
                         ++s_nCounter, static_cast<unsigned>(GetTickCount()));
        if (!CreateDirectory(strFolder, nullptr)) {
            dwError = GetLastError();
            // Only a name already taken is worth another try.
            if (dwError != ERROR_ALREADY_EXISTS && dwError != ERROR_FILE_EXISTS)
                return failed(dwError);
            continue;
        }
        // Listed before anything goes into it, so that a run killed at any
        // moment leaves a folder a later run knows for its own.
        platform::NoteMade(platform::NativePath(strFolder.GetString()), &entry);
        if (!LockWorkFolder(lock, strFolder, &dwError)) {
            platform::RemoveMadeFolder(entry, WorkFolderRule(), true);
            entry = {};
            return failed(dwError);
        }
        strMade = strFolder;
        return TRUE;
    }
    return failed(dwError);
}

BOOL CMentoraDoc::TakeWorkFolder(const platform::MadeEntry& folder)
{
    const CString strFolder = platform::ProgramPath(folder.path);
    if (!LockWorkFolder(m_WorkLock, strFolder))
        return FALSE;
    // From now on this run's own: its record lists it too.
    StartRecord();
    platform::NoteMade(folder.path);
    m_WorkEntry = folder;
    m_strWorkFolder = strFolder;
    return TRUE;
}

void CMentoraDoc::WriteOrigin() const
{
    if (m_strWorkFolder.IsEmpty())
        return;
    CFile origin;
    if (!origin.Open(m_strWorkFolder + "/" + kOriginFile, CFile::modeCreate | CFile::modeWrite))
        return;
    try {
        // The course file as its disk knows it, then its path: a run that
        // reaches the file by another name finds the copy too.
        // With the size and time of change of the file the copy was made
        // of (or last saved as), so that a later run can tell whether the
        // course was replaced since.
        platform::FileIdentity id = m_CourseLock.file.Held() ? m_CourseLock.file.Identity()
                                                              : IdentityOfCourse(m_strCoursePath);
        CString strFull;
        if (m_bOpenedKnown)
            strFull.Format("%s %llu %llu %llu %llu\n", kOriginIdentity, m_OpenedFile.device, m_OpenedFile.inode,
                           m_OpenedFile.size, m_OpenedFile.modified);
        else if (id.Known())
            strFull.Format("%s %llu %llu\n", kOriginIdentity, id.device, id.inode);
        strFull += OriginOf(m_strCoursePath);
        origin.Write(strFull.GetString(), static_cast<UINT>(strFull.GetLength()));
        origin.Close();
    } catch (CException* e) {
        e->Delete();
        origin.Abort();
    }
}

namespace {

// While it lives, every message box and dialog is answered OK unshown (for
// reads whose damage is told elsewhere, or not at all); the hook that was
// there before comes back after.
class QuietModals {
public:
    QuietModals()
        : m_previous(platform::SetModalHook([](platform::ModalStep&) -> std::optional<int> { return IDOK; }))
    {
    }
    ~QuietModals() { platform::SetModalHook(std::move(m_previous)); }
    QuietModals(const QuietModals&) = delete;
    QuietModals& operator=(const QuietModals&) = delete;

private:
    platform::ModalHook m_previous;
};

// Every sub-file of an open course and its bytes; FALSE when one cannot be
// read.
BOOL ReadSubFiles(CPmtStore& store, std::map<CString, std::string>& contents);

// Whether two course files hold the same sub-files with the same bytes,
// read quietly (damage in either is told when it is opened for use).
// With bButStaging, a sub-file a write had only begun (under the store's
// staging name, never the content of a course) is not counted: it is the
// unfinished write of the program's own.
BOOL SameCourse(const CString& strA, const CString& strB, BOOL bButStaging = FALSE)
{
    const QuietModals quiet;
    try {
        CPmtStore a, b;
        if (!a.Open(strA, FALSE) || !a.LoadTables() || !b.Open(strB, FALSE) || !b.LoadTables())
            return FALSE;
        std::map<CString, std::string> inA, inB;
        if (!ReadSubFiles(a, inA) || !ReadSubFiles(b, inB))
            return FALSE;
        if (bButStaging) {
            const CString strStaging = CPmtSubFile::StagingName("");
            for (auto* files : {&inA, &inB})
                std::erase_if(*files, [&](const auto& file) {
                    return file.first.GetLength() >= strStaging.GetLength() &&
                           file.first.Right(strStaging.GetLength()) == strStaging;
                });
        }
        return inA == inB;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return FALSE;
}

// The record of the space a working copy kept (see kKeptFile): runs of
// sector numbers, one "first-last" a line, between a first and a last line
// that show it whole.
constexpr const char* kKeptHead = "kept sectors";
constexpr const char* kKeptEnd = "end";

// Writes the record of what nothing names in the open working copy; FALSE
// when it could not be written whole (there is no record then).
BOOL WriteKeptRecord(CPmtStore& store, const CString& strFolder)
{
    const CString strPath = strFolder + "/" + kKeptFile;
    std::string text = std::string(kKeptHead) + "\n";
    const std::vector<int> kept = CPmtStoreCheck(store).Unnamed();
    for (size_t i = 0; i < kept.size();) {
        size_t j = i;
        while (j + 1 < kept.size() && kept[j + 1] == kept[j] + 1)
            ++j;
        text += std::to_string(kept[i]) + "-" + std::to_string(kept[j]) + "\n";
        i = j + 1;
    }
    text += std::string(kKeptEnd) + "\n";
    CFile record;
    if (!record.Open(strPath, CFile::modeCreate | CFile::modeWrite))
        return FALSE;
    try {
        record.Write(text.data(), static_cast<UINT>(text.size()));
        record.Flush();
        record.Close();
    } catch (CException* e) {
        e->Delete();
        record.Abort();
        ::DeleteFile(strPath);
        return FALSE;
    }
    return TRUE;
}

// Reads the record; FALSE when there is none, or none whole.
BOOL ReadKeptRecord(const CString& strFolder, std::vector<int>& kept)
{
    kept.clear();
    std::string text;
    if (!platform::ReadOwnPrivateFile(platform::NativePath((strFolder + "/" + kKeptFile).GetString()), 64u << 20, text))
        return FALSE;
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return FALSE; // ended in the middle of a line
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (lines.size() < 2 || lines.front() != kKeptHead || lines.back() != kKeptEnd)
        return FALSE;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        int nFirst = -1, nLast = -1;
        char dash = 0;
        if (std::sscanf(lines[i].c_str(), "%d%c%d", &nFirst, &dash, &nLast) != 3 || dash != '-' || nFirst < 0 ||
            nLast < nFirst)
            return FALSE;
        // No store has more sectors: a record that lists more is none.
        if (static_cast<long long>(kept.size()) + (nLast - nFirst) >= (1LL << 28))
            return FALSE;
        for (int n = nFirst; n <= nLast; ++n)
            kept.push_back(n);
    }
    return TRUE;
}

// Checks the page store of a working copy against its own format and mends
// what it can, quietly (what is mended is told by the caller, in one
// message); told receives what was done. With pOwnWrites, the copy was
// ended in the middle of the program's own write and the space that
// nothing names outside *pOwnWrites is what that write took: it is freed.
// FALSE when the copy cannot be read as a store, or is still not sound.
// With pUndecided, what the mend could not decide without a guess is
// given there (nothing is mended then).
// Damage the store tells of a page names it by its book and page, read
// from the books when it is first told.
void NamePagesOf(CPmtStore& store)
{
    auto pages = std::make_shared<std::function<CString(const CString&)>>();
    store.SetNamer([&store, pages](const CString& strFile) {
        if (!*pages)
            *pages = PageNamer(store);
        return (*pages)(strFile);
    });
}

BOOL MendWorkingCopy(const CString& strPath, std::vector<CString>& told, const std::vector<int>* pOwnWrites = nullptr,
                     std::vector<CString>* pUndecided = nullptr)
{
    const QuietModals quiet;
    try {
        CPmtStore store;
        if (!store.Open(strPath, TRUE) || !CPmtStoreCheck::LoadTablesToMend(store))
            return FALSE;
        CPmtStoreCheck check(store);
        // Pages are told by their book and page.
        check.SetNamer(PageNamer(store));
        if (pOwnWrites)
            check.FreeWhatOwnWritesLeft(*pOwnWrites);
        const BOOL bSound = check.Mend(told);
        if (pUndecided)
            *pUndecided = check.Undecided();
        return store.Close() && bSound;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return FALSE;
}

CString Lines(const std::vector<CString>& lines)
{
    CString text;
    for (const CString& line : lines)
        text += "\n" + line;
    return text;
}

} // namespace

namespace {

// Whether a working copy's origin file names the course: its file (device
// and inode), or its path. madeOf receives the file the copy was made of
// as the origin tells it (nParts: 0 nothing, 2 device and inode, 4 with
// its size and time of change too).
BOOL OriginNames(const std::string& origin, const CString& strCourse, const platform::FileIdentity& course,
                 platform::FileVersion& madeOf, int& nParts)
{
    madeOf = platform::FileVersion();
    nParts = 0;
    std::string path = origin;
    const std::string head = std::string(kOriginIdentity) + " ";
    if (origin.compare(0, head.size(), head) == 0) {
        const size_t end = origin.find('\n');
        if (end == std::string::npos)
            return FALSE;
        path = origin.substr(end + 1);
        const std::string line = origin.substr(head.size(), end - head.size());
        nParts = std::sscanf(line.c_str(), "%llu %llu %llu %llu", &madeOf.device, &madeOf.inode, &madeOf.size,
                             &madeOf.modified);
        if (nParts != 2 && nParts != 4)
            nParts = 0;
        platform::FileIdentity id;
        id.device = madeOf.device;
        id.inode = madeOf.inode;
        if (nParts >= 2 && course.Known() && id == course)
            return TRUE;
    }
    return CString(path.c_str()) == strCourse;
}

// Whether a working copy left in the middle of a write (without its whole
// mark) holds anything the course lacks once it is mended as taking it
// back mends it: the mend runs on a copy of it beside it, which goes
// again. FALSE where it holds nothing more, or nothing that can be read:
// such a copy gives nothing back.
BOOL GivesSomethingBack(const CString& strFolder, const CString& strCourse)
{
    const CString strWork = strFolder + "/" + kWorkFile;
    CString strScratch;
    {
        CFile made;
        if (!made.Open(strWork, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite | CFile::modePrivate))
            return TRUE; // cannot be tried: offered as ever
        strScratch = made.GetFilePath();
        made.Close();
    }
    BOOL bGives = TRUE;
    if (platform::CopyFileAtomically(platform::NativePath(strWork.GetString()),
                                     platform::NativePath(strScratch.GetString()), false) == 0) {
        std::vector<int> kept;
        const BOOL bOwnWrites = ReadKeptRecord(strFolder, kept);
        std::vector<CString> told;
        bGives = MendWorkingCopy(strScratch, told, bOwnWrites ? &kept : nullptr) &&
                 !SameCourse(strScratch, strCourse, TRUE);
    }
    DeleteFile(strScratch);
    return bGives;
}

} // namespace

// A working copy of this course that a run made and left when it ended
// without the author's answer (a crash, a killed session), holding changes
// the course file lacks. Only folders that the records of ended runs list
// are looked at; a folder another run holds is left to it, and one whose
// copy holds nothing new goes.
BOOL CMentoraDoc::FindLeftWorkingCopy(platform::MadeEntry& found, BOOL& bReplaced, platform::FileVersion& madeOf)
{
    bReplaced = FALSE;
    if (m_strCoursePath.IsEmpty())
        return FALSE;
    const CString strCourse = OriginOf(m_strCoursePath);
    const platform::FileIdentity course = IdentityOfCourse(m_strCoursePath);
    for (const platform::MadeEntry& entry :
         platform::MadeByEndedRuns(platform::NativePath(MadeRecordRoot().GetString()), WorkFolderRule())) {
        if (!entry.folder || entry.path == m_WorkEntry.path)
            continue;
        const CString strFolder = platform::ProgramPath(entry.path);
        std::string origin;
        if (!platform::ReadOwnPrivateFile(entry.path + "/" + kOriginFile, 8192, origin))
            continue;
        platform::FileVersion recorded;
        int nParts = 0;
        if (!OriginNames(origin, strCourse, course, recorded, nParts))
            continue;
        const std::string work = entry.path + "/" + kWorkFile;
        // Plain files, no links.
        auto plain = [](const std::string& path) {
            return platform::FollowLinks(path) == path && platform::IsRegularFile(path);
        };
        if (!plain(work) || !plain(entry.path + "/" + kLockFile))
            continue;
        CFile probe;
        if (!LockWorkFolder(probe, strFolder))
            continue; // another run is editing it
        // A copy that holds nothing the course file lacks is no loss: it
        // goes unasked. One ended in the middle of a write is looked at as
        // taking it back would mend it: a take-back is offered only where
        // it gives something back.
        const BOOL bChanged = FileExistsStr(strFolder + "/" + kChangedFile);
        const BOOL bNothingNew =
            bChanged && (SameCourse(strFolder + "/" + kWorkFile, m_strCoursePath) ||
                         (!FileExistsStr(strFolder + "/" + kWholeFile) && !GivesSomethingBack(strFolder, m_strCoursePath)));
        probe.Close();
        if (!bChanged) {
            platform::RemoveMadeFolder(entry, WorkFolderRule());
            continue;
        }
        if (bNothingNew) {
            platform::RemoveMadeFolder(entry, WorkFolderRule(), true);
            continue;
        }
        // The course file now against the one the copy was made of: a
        // file put in its place since (or the course saved by another run)
        // is not what the changes were made to.
        platform::FileVersion now;
        platform::VersionOfFile(platform::NativePath(m_strCoursePath.GetString()), now);
        if (nParts == 4)
            bReplaced = !SameFileContent(recorded, now);
        else if (nParts == 2)
            bReplaced = recorded.device != now.device || recorded.inode != now.inode;
        madeOf = nParts >= 2 ? recorded : platform::FileVersion();
        found = entry;
        return TRUE;
    }
    return FALSE;
}

BOOL CMentoraDoc::BeginEditing()
{
    if (IsEditing())
        return TRUE;
    if (!m_Store.IsOpen() || m_Store.IsFromExecutable() || m_strCoursePath.IsEmpty())
        return FALSE;

    // One run at a time edits a course file, or the last to save would
    // write over what the other saved. A lock that cannot be taken for
    // another reason (no cache folder) does not stop the author.
    // Only a run that may write the course keeps others from editing it: one
    // that may not edits a working copy and holds nothing.
    platform::LockOwner editor;
    BOOL bForeign = FALSE;
    BOOL bNoLocks = FALSE;
    BOOL bReadOnly = FALSE;
    m_strCantWrite = WhyCourseIsNotWritable(m_strCoursePath);
    if (!m_strCantWrite.IsEmpty()) {
        m_CourseLock.Release();
        editor.held = FindCourseEditor(m_strCoursePath, editor) ? true : false;
    } else if (!LockCourse(m_strCoursePath, m_CourseLock, editor, bForeign, &bNoLocks, &bReadOnly) && bReadOnly) {
        m_strCantWrite = "You may only read the course file.";
    }
    if (editor.held || bForeign) {
        if (bForeign)
            AfxMessageBox(m_strCoursePath + "\nis only read here. " + ForeignLockText(m_strCoursePath),
                          MB_OK | MB_ICONEXCLAMATION);
        else
            AfxMessageBox(m_strCoursePath + "\nis being edited in " + EditorText(editor) +
                              ".\nIt is only read here; it can be edited here once it is closed there.",
                          MB_OK | MB_ICONEXCLAMATION);
        m_strCantWrite.Empty();
        return FALSE;
    }
    if (!m_strCantWrite.IsEmpty())
        AfxMessageBox(m_strCoursePath + "\ncan only be read here. " + m_strCantWrite +
                          "\nIts changes can be saved under another name (Save As); nothing here keeps others from "
                          "editing it meanwhile.",
                      MB_OK | MB_ICONEXCLAMATION);
    // A disk that keeps no locks (some network shares): the course is
    // edited, as the author wanted, and the author is told once that only
    // the runs of this user on this computer are kept out.
    if (bNoLocks && !m_bToldNoLocks) {
        m_bToldNoLocks = TRUE;
        AfxMessageBox(m_strCoursePath +
                          "\nis on a disk that does not lock files. Other runs of the program on this computer, as "
                          "this user, are kept from editing it at the same time; another user or computer is not. "
                          "Make sure nobody else edits it while it is edited here.",
                      MB_OK | MB_ICONEXCLAMATION);
    }

    // Another run may have saved the course since this one read it: the
    // working copy is made of the file as it is now, and the view reads
    // the course again from it.
    platform::FileVersion now;
    m_bCourseChangedSinceRead =
        platform::VersionOfFile(platform::NativePath(m_strCoursePath.GetString()), now) && !(now == m_CourseVersion);
    // The file the working copy is made of: a save replaces only it.
    NoteOpenedFile(now, platform::NativePath(m_strCoursePath.GetString()));

    // What ended runs left goes first (the copies with changes stay).
    RemoveWhatEndedRunsLeft();
    platform::MadeEntry left;
    BOOL bReplaced = FALSE;
    platform::FileVersion madeOf;
    if (FindLeftWorkingCopy(left, bReplaced, madeOf)) {
        CString strOffer = "This course has changes that were never saved: the program ended while they were being "
                           "made.";
        if (bReplaced)
            strOffer += "\nThe course file was replaced since then (another program put another file in its place, "
                        "or another run saved it): the changes were made to the course as it was before, and saving "
                        "them would replace the file there now.";
        strOffer += "\nDo you want to take them back?";
        const int nAnswer = AfxMessageBox(strOffer, MB_YESNO | (bReplaced ? MB_ICONEXCLAMATION : MB_ICONQUESTION));
        if (nAnswer == IDYES && TakeWorkFolder(left)) {
            // The changes belong to the file they were made to: a save
            // asks before it replaces the one there now.
            if (bReplaced) {
                m_OpenedFile = madeOf;
                m_bOpenedKnown = TRUE;
                m_bOpenedDigestKnown = FALSE;
            }
            // A copy is trusted only once it is checked: the program may
            // have been ended in the middle of a write into it (its whole
            // mark is missing then).
            const CString strWork = m_strWorkFolder + "/" + kWorkFile;
            const BOOL bMarked = FileExistsStr(m_strWorkFolder + "/" + kWholeFile);
            // Ended in the middle of a write: what nothing names, beyond
            // what the copy kept when it was made, is that write's own.
            std::vector<int> kept;
            const BOOL bOwnWrites = !bMarked && ReadKeptRecord(m_strWorkFolder, kept);
            std::vector<CString> told;
            const BOOL bSound = MendWorkingCopy(strWork, told, bOwnWrites ? &kept : nullptr);
            if (bSound && ReopenOn(strWork, TRUE)) {
                CutWorkingCopyToStore();
                m_Store.MarkWhole();
                // What nothing names now stays, whoever left it.
                WriteKeptRecord(m_Store, m_strWorkFolder);
                if (!told.empty())
                    ErrorBox(CString(bMarked ? "The changes taken back were damaged."
                                             : "The program was ended while it wrote the changes taken back.") +
                             " What was found is mended:" + Lines(told) +
                             "\nThe course file changes only when the course is saved.");
                SetModifiedFlag(TRUE);
                return TRUE;
            }
            ErrorBox("The changes could not be read; the course is opened as it was saved.");
            m_WorkLock.Close();
            m_strWorkFolder.Empty();
            m_WorkEntry = {};
        }
        // The author answered: the copy goes, the changes with it.
        platform::RemoveMadeFolder(left, WorkFolderRule(), true);
    }

    DWORD dwError = 0;
    if (!MakeWorkFolder(&dwError)) {
        m_CourseLock.Release();
        WorkingCopyFailed(dwError);
        return FALSE;
    }
    const CString strWork = m_strWorkFolder + "/" + kWorkFile;
    // The damage the course file was found with when it was opened was told
    // then: what the copy's mend does with it follows on.
    const bool bToldAtOpen = m_Store.ToldDamage() || !m_strReadFolder.IsEmpty();
    m_Store.Close();
    DropReadCopy();
    platform::TakeLastWriteError();
    // The copy is the user's own to write, whatever the course file's
    // permissions (a read-only course is edited too).
    const int nCopyError = platform::CopyFileWithMode(platform::NativePath(m_strCoursePath.GetString()),
                                                      platform::NativePath(strWork.GetString()), false, 0600);
    // The course file may be damaged in its store (written so by another
    // program, or by an older one): its copy is mended before it is edited,
    // so that no save writes the damage on.
    std::vector<CString> told, undecided;
    if (nCopyError == 0)
        MendWorkingCopy(strWork, told, nullptr, &undecided);
    if (!undecided.empty()) {
        // What only a guess could mend is not mended: the course stays open
        // for reading, as it is, and the author is told what is damaged.
        DropWorkingCopy();
        ReopenOn(m_strCoursePath, FALSE);
        ErrorBox("The course file " + m_strCoursePath + " is damaged, and what is damaged cannot be mended without a "
                 "guess:" + Lines(undecided) + "\nThe course is opened for reading only; nothing in it is changed.");
        return FALSE;
    }
    if (nCopyError != 0 || !ReopenOn(strWork, TRUE)) {
        dwError = nCopyError != 0 ? platform::ErrorFromErrno(nCopyError)
                                  : static_cast<DWORD>(platform::TakeLastWriteError());
        WorkingCopyFailed(dwError);
        DropWorkingCopy();
        ReopenOn(m_strCoursePath, FALSE);
        return FALSE;
    }
    m_Store.MarkWhole();
    // Before the first write into the copy: without the record nothing that
    // nothing names is ever taken for the program's own.
    WriteKeptRecord(m_Store, m_strWorkFolder);
    // (Told already, as the course was read from a copy mended alike.)
    if (!told.empty() && told != m_toldAtRead) {
        ErrorBox((bToldAtOpen ? "What was found in the course file " + m_strCoursePath + " is mended in the copy being edited:"
                              : "The course file " + m_strCoursePath + " is damaged. In the copy being edited it is mended:") +
                 Lines(told) + "\nThe course file changes only when the course is saved.");
        // The books and pages were read from the damaged file: the author
        // edits the mended copy, read again.
        m_bCourseChangedSinceRead = TRUE;
    }
    WriteOrigin();
    return TRUE;
}

void CMentoraDoc::WorkingCopyFailed(DWORD dwError) const
{
    CString text = "Can't make a working copy of the course.";
    const CString strReason = FailureReason(dwError);
    if (!strReason.IsEmpty())
        text += "\n" + WorkingCopyRoot() + "\n" + strReason;
    ErrorBox(text);
}

BOOL CMentoraDoc::CutWorkingCopyToStore()
{
    if (!IsEditing() || !m_Store.IsOpen() || m_Store.IsReadOnly() || m_strWorkingPath.IsEmpty())
        return TRUE;
    return m_Store.SettleFileEnd();
}

void CMentoraDoc::NoteCourseVersion()
{
    platform::VersionOfFile(platform::NativePath(m_strCoursePath.GetString()), m_CourseVersion);
}

BOOL CMentoraDoc::ReadMendedCopy(const CString& strPath, std::vector<CString>& told)
{
    told.clear();
    DropReadCopy();
    // A sound course is read as it is (its tables read once more, quietly).
    {
        const QuietModals quiet;
        try {
            CPmtStore probe;
            if (!probe.Open(strPath, FALSE) || !probe.LoadTables() || CPmtStoreCheck(probe).Check().empty())
                return FALSE;
        } catch (CException* e) {
            e->Delete();
            return FALSE;
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
    }
    DWORD dwError = 0;
    if (!MakeWorkFolderAs(m_ReadLock, m_ReadEntry, m_strReadFolder, &dwError))
        return FALSE;
    const CString strCopy = m_strReadFolder + "/" + kWorkFile;
    std::vector<CString> undecided;
    if (platform::CopyFileWithMode(platform::NativePath(strPath.GetString()), platform::NativePath(strCopy.GetString()),
                                   false, 0600) != 0 ||
        !MendWorkingCopy(strCopy, told, nullptr, &undecided) || !undecided.empty() || told.empty()) {
        // What only a guess could mend is read as it is, and told as the
        // store finds it.
        told.clear();
        DropReadCopy();
        return FALSE;
    }
    return TRUE;
}

void CMentoraDoc::DropReadCopy()
{
    if (m_ReadLock.m_hFile != CFile::hFileNull)
        m_ReadLock.Close();
    if (!m_strReadFolder.IsEmpty())
        platform::RemoveMadeFolder(m_ReadEntry, WorkFolderRule(), true);
    m_ReadEntry = {};
    m_strReadFolder.Empty();
}

void CMentoraDoc::DropWorkingCopy()
{
    DropReadCopy();
    ForgetPageBeforePause();
    // Editing ends: another run may edit the course file now.
    m_CourseLock.Release();
    if (m_WorkLock.m_hFile != CFile::hFileNull)
        m_WorkLock.Close();
    if (!m_strWorkFolder.IsEmpty())
        platform::RemoveMadeFolder(m_WorkEntry, WorkFolderRule(), true);
    m_WorkEntry = {};
    m_strWorkFolder.Empty();
    m_bToldCopyNotKept = FALSE;
    m_bChangedAside = false;
    m_bMarkedByStore = false;
}

BOOL CMentoraDoc::EndEditing()
{
    if (!IsEditing())
        return TRUE;
    m_Store.Close();
    DropWorkingCopy();
    m_bNewCourse = FALSE;
    CDocument::SetModifiedFlag(FALSE);
    UpdateTitle();
    if (m_strCoursePath.IsEmpty())
        return TRUE;
    NoteCourseVersion();
    return ReopenOn(m_strCoursePath, FALSE);
}

BOOL CMentoraDoc::ReopenOn(const CString& strPath, BOOL bWritable)
{
    m_Store.Close();
    m_Store.SetWholeMark(CString());
    m_Store.SetCourseName(m_strCoursePath);
    NamePagesOf(m_Store);
    // The working copy grows as the author fills it: a save, an import or
    // a paste that needs more room than it has makes it larger and goes on.
    m_Store.SetGrowsWhenFull(bWritable);
    if (!m_Store.Open(strPath, bWritable) || !m_Store.LoadTables()) {
        m_Store.Close();
        return FALSE;
    }
    // A larger shape asked for when a media file did not fit is made now,
    // in the copy being edited. One no course needs is dropped from the
    // copy, and said once for this opening of the course.
    if (bWritable && m_Store.IsExpansionRequested()) {
        const BOOL bRefused = !m_Store.IsRequestSound();
        const BOOL bGrown = m_Store.GrowAsRequested(!(bRefused && m_bToldRequestRefused));
        if (bRefused)
            m_bToldRequestRefused = TRUE;
        if (!bGrown && !m_Store.IsOpen())
            return FALSE;
    }
    if (bWritable && !m_strWorkFolder.IsEmpty())
        m_Store.SetWholeMark(m_strWorkFolder + "/" + kWholeFile);
    m_strWorkingPath = strPath;
    return TRUE;
}

// ---------------------------------------------------------------------------
// New, open, save, close

BOOL CMentoraDoc::OnNewDocument()
{
    // File New makes the new course's working copy before anything of the
    // open course is let go: one that cannot be made (a full disk) leaves
    // that course open as it was.
    CFile newLock;
    platform::MadeEntry newEntry;
    CString strNewFolder;
    if (s_bMakeCourse) {
        DWORD dwError = 0;
        BOOL bMade = MakeWorkFolderAs(newLock, newEntry, strNewFolder, &dwError);
        if (bMade) {
            platform::TakeLastWriteError();
            CPmtStore fresh;
            bMade = fresh.Create(strNewFolder + "/" + kWorkFile);
            if (!bMade) {
                dwError = static_cast<DWORD>(platform::TakeLastWriteError());
                newLock.Close();
                platform::RemoveMadeFolder(newEntry, WorkFolderRule(), true);
            }
        }
        if (!bMade) {
            // The window was named for the new course already.
            UpdateTitle();
            WorkingCopyFailed(dwError);
            return FALSE;
        }
    }
    if (CMentoraView* view = GetFirstMentoraView())
        view->ReleaseCourse(FALSE);
    m_Store.Close();
    DropWorkingCopy();
    m_strCoursePath.Empty();
    m_strWorkingPath.Empty();
    m_strTitleSuffix.Empty();
    m_bNewCourse = FALSE;
    m_bOpenedKnown = FALSE;
    m_strCantWrite.Empty();
    if (!CDocument::OnNewDocument())
        return FALSE;
    // The empty document of the program's start holds no course; File New
    // makes one in a working copy, which Save As then puts in its place.
    if (!s_bMakeCourse)
        return TRUE;
    // The new working copy and the lock held in it are the document's now.
    m_WorkLock.m_hFile = newLock.m_hFile;
    newLock.m_hFile = CFile::hFileNull;
    m_WorkEntry = newEntry;
    m_strWorkFolder = strNewFolder;
    const CString strWork = m_strWorkFolder + "/" + kWorkFile;
    if (!ReopenOn(strWork, TRUE)) {
        ErrorBox("Can't make a working copy of the course.");
        m_Store.Close();
        DropWorkingCopy();
        return TRUE;
    }
    m_bNewCourse = TRUE;
    WriteOrigin();
    UpdateTitle();
    return TRUE;
}

void CMentoraDoc::DeleteContents()
{
    // What the reader said about showing files of this computer held for
    // the course that goes now.
    CExplorerCtrl::ForgetLocalFileAnswers();
    CDocument::DeleteContents();
}

namespace {

// Whether the course stores a film (shown by a video element, a picture or
// a button's action).
BOOL CourseHoldsFilms(CPmtStore& store)
{
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    for (INT_PTR i = 0; names && i < names->GetSize(); ++i)
        if (IsVideoFileName(names->GetAt(i)))
            return TRUE;
    return FALSE;
}

} // namespace

BOOL CMentoraDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    CString strPath(lpszPathName ? lpszPathName : "");
    if (!FileExistsStr(strPath)) {
        ErrorBox("File Not Found.\n" + strPath);
        return FALSE;
    }
    // A file that is no course, or a course that cannot be read, is refused
    // before the open course is let go: the reader keeps it.
    if (!CanReadCourse(strPath))
        return FALSE;
    // The save question about the course open before has been answered:
    // its working copy goes, and nothing of it reaches the next course.
    if (CMentoraView* view = GetFirstMentoraView())
        view->ReleaseCourse(FALSE);
    m_Store.Close();
    DropWorkingCopy();
    m_bNewCourse = FALSE;
    m_strTitleSuffix.Empty();
    m_bToldRequestRefused = FALSE;
    m_bToldNoLocks = FALSE;
    m_bOpenedKnown = FALSE;
    m_strCantWrite.Empty();

    m_strCoursePath = strPath;
    m_strWorkingPath = strPath;
    // The course file is only ever read; editing starts on a working copy
    // once the view has checked the course's passwords. Damage found in it
    // is told once for this opening. A store that fails its check is read
    // as editing would mend it, and what was mended is told in one message.
    std::vector<CString> mended;
    if (ReadMendedCopy(strPath, mended))
        m_strWorkingPath = m_strReadFolder + "/" + kWorkFile;
    m_toldAtRead = mended;
    m_Store.SetCourseName(CString());
    m_Store.SetCourseName(m_strCoursePath);
    NamePagesOf(m_Store);
    BOOL bResult = m_Store.Open(m_strWorkingPath, FALSE);
    if (bResult == 1) {
        bResult = m_Store.LoadTables();
        if (bResult == 1) {
            // The first film of a session waits for the media engine's
            // set-up, which takes longer than building the window and the
            // first page: a course with films has it made ready meanwhile.
            if (CourseHoldsFilms(m_Store))
                platform::media::PrepareMediaEngine();
            RemoveWhatEndedRunsLeft();
            NoteCourseVersion();
            UpdateTitle();
            SetPathName(m_strCoursePath, TRUE);
            if (!mended.empty())
                ErrorBox("The course file " + m_strCoursePath + " is damaged. It is read as it will be mended when it is edited:" +
                         Lines(mended) + "\nThe course file itself is not changed.");
        } else {
            m_Store.Close();
        }
    }
    Trace().Printf("Opening QXC: %s", strPath.GetString());
    return bResult == 1;
}

BOOL CMentoraDoc::SaveViewPages()
{
    BOOL bSaved = TRUE;
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        if (auto* view = dynamic_cast<CMentoraView*>(GetNextView(pos)))
            if (!view->SaveCourseChanges())
                bSaved = FALSE;
    }
    return bSaved;
}

namespace {

// How long a save waits for a folder that another program holds.
constexpr int kFolderWaitMs = 5000;

// One message for a failed save: the course, and why, else what the steps
// that failed said.
void SaveFailed(const CString& strTarget, DWORD dwError, const CString& strSteps = CString())
{
    CString text = "Can't save file.\n" + strTarget;
    CString strReason = FailureReason(dwError);
    if (strReason.IsEmpty())
        strReason = strSteps;
    if (strReason.IsEmpty())
        strReason = "The course's working copy could not be written.";
    text += "\n" + strReason;
    ErrorBox(text);
}

} // namespace

void CMentoraDoc::NoteOpenedFile(const platform::FileVersion& version, const std::string& native)
{
    m_OpenedFile = version;
    m_bOpenedKnown = version.device != 0 || version.inode != 0;
    // Read once more (from the disk's cache, as a rule): taken only while
    // the file stayed as version tells.
    platform::FileVersion after;
    m_bOpenedDigestKnown = m_bOpenedKnown && platform::DigestOfFile(native, m_nOpenedDigest) &&
                           platform::VersionOfFile(native, after) && after == version;
}

BOOL CMentoraDoc::IsOpenedFile(const platform::FileVersion& now, const std::string& native)
{
    if (!SameFileContent(now, m_OpenedFile))
        return FALSE;
    // The content tells, whatever the times say: a disk that keeps them in
    // whole seconds (FAT) shows a rewrite within that second as no change,
    // and a copy that failed half way may have put the old times back.
    // Only where it is not known does the status change time stand for it
    // (it cannot be set back on a disk that keeps it finely).
    if (!m_bOpenedDigestKnown)
        return now.changed == m_OpenedFile.changed || m_OpenedFile.changed == 0;
    unsigned long long digest = 0;
    if (!platform::DigestOfFile(native, digest) || digest != m_nOpenedDigest)
        return FALSE;
    m_OpenedFile.changed = now.changed;
    return TRUE;
}

BOOL CMentoraDoc::ConfirmReplacing(const CString& strFile)
{
    const std::string native = platform::NativePathNoMatch(strFile.GetString());
    platform::FileVersion now;
    // Nothing there (the file was removed): nothing is replaced.
    if (!m_bOpenedKnown || !platform::VersionOfFile(native, now))
        return TRUE;
    if (IsOpenedFile(now, native)) {
        // Edited without the file's lock (readers' shared locks stood where
        // an editor locks): the lock is tried again. Another run that took
        // it meanwhile edits the file: it is not written over from here.
        if (m_CourseLock.file.Held() || m_CourseLock.file.Take(native) != platform::CFileHold::Outcome::Held)
            return TRUE;
        platform::LockOwner editor;
        platform::COwnerLock::HeldBy(platform::NativePath(CourseLockPath(strFile).GetString()), &editor);
        if (AfxMessageBox("Can't save file.\n" + strFile + "\nIt is being edited in " + EditorText(editor) +
                              ".\nDo you want to save the course under another name?",
                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            m_bSaveElsewhere = TRUE;
        return FALSE;
    }
    // The file there now is another run's to edit: it is not replaced from
    // here, knowingly or not.
    platform::FileIdentity id;
    id.device = now.device;
    id.inode = now.inode;
    const BOOL bOwnHold = m_CourseLock.file.Held() && m_CourseLock.file.Identity() == id;
    if (!bOwnHold && platform::CFileHold::Probe(native) == platform::CFileHold::Outcome::Held) {
        platform::LockOwner editor;
        platform::COwnerLock::HeldBy(platform::NativePath(CourseLockPath(strFile).GetString()), &editor);
        if (AfxMessageBox("Can't save file.\n" + strFile +
                              "\nAnother file was put in its place since it was opened here, and that file is being "
                              "edited in " +
                              EditorText(editor) + ".\nDo you want to save the course under another name?",
                          MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
            m_bSaveElsewhere = TRUE;
        return FALSE;
    }
    CString text = strFile +
                   "\nwas replaced since it was opened here: another program put another file in its place or "
                   "changed it. Saving would replace that file.\n\nYes: replace it with the course as it is here";
    if (g_regUseRecycleBin.GetValue() != 0)
        text += " (the file there now is kept in the trash)";
    text += ".\nNo: save the course under another name.\nCancel: don't save.";
    const int nAnswer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (nAnswer == IDYES) {
        // The author took the file there now for the one to replace.
        NoteOpenedFile(now, native);
        return TRUE;
    }
    if (nAnswer == IDNO)
        m_bSaveElsewhere = TRUE;
    return FALSE;
}

BOOL CMentoraDoc::WriteCourseFile(const CString& strTarget, const CString& strTempStem, CourseHold& hold,
                                  BOOL bOwnFile)
{
    SaveFileOps& ops = SaveOps();
    const std::string nativeTarget = platform::NativePathNoMatch(strTarget.GetString());
    // Another run that opens a course here leaves our files alone meanwhile.
    // A program that keeps the whole folder to itself is waited for a few
    // seconds at most: the author is told, and the course stays as it was.
    const platform::CFolderWriteLock folderLock(platform::NativePathNoMatch(FolderOf(strTarget).GetString()),
                                                kFolderWaitMs);
    if (folderLock.Busy()) {
        ErrorBox("Can't save file.\n" + strTarget + "\nThe folder " + FolderOf(strTarget) +
                 " is busy: another program is writing in it. Try again in a moment.");
        return FALSE;
    }
    const BOOL bTargetExists = platform::PathExists(nativeTarget);
    // Every file made under the temporary name (the temporary file and the
    // copy being written into it) is listed in this run's record, with the
    // course it is made beside, before it is made: a later run removes what
    // a kill left, wherever the course was, and only there.
    StartRecord();
    // Each is written with the working copy's bytes at most: on a disk that
    // tells no time a file was made, that with its name is what a later run
    // knows it by.
    const long long nWorkingSize = platform::FileSizeOf(platform::NativePath(m_strWorkingPath.GetString()));
    const platform::CNoteMadeUnder listed(platform::NativePathNoMatch(strTempStem.GetString()), nativeTarget,
                                          nWorkingSize > 0 ? static_cast<unsigned long long>(nWorkingSize) : 0);
    // Without the trash the old file is not kept: it is removed once the new
    // one has its name. Either way the new file takes the name by exchanging
    // names with what stands there, so that a file put there meanwhile is
    // never replaced unknowingly.
    const bool bTrash = g_regUseRecycleBin.GetValue() != 0;
    {
        // The complete course goes to a temporary file of its own first,
        // made under a fresh name beside the course; the old file is touched
        // only once that copy is whole.
        CString strTemp;
        DWORD dwError = 0;
        {
            CFile hold;
            CFileException error;
            if (hold.Open(strTempStem, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite, &error)) {
                strTemp = hold.GetFilePath();
                hold.Close();
                // The new file takes the old one's permissions before it
                // holds anything: a private course stays private.
                if (bTargetExists)
                    platform::TakeModeOf(nativeTarget, platform::NativePathNoMatch(strTemp.GetString()));
            } else {
                dwError = static_cast<DWORD>(error.m_lOsError);
            }
        }
        bool bCopied = false;
        if (!strTemp.IsEmpty()) {
            SetLastError(0);
            bCopied = bTrash ? ops.copyWithProgress(*this, m_strWorkingPath, strTemp) != FALSE
                             : ops.copy(m_strWorkingPath, strTemp) != FALSE;
            dwError = bCopied ? 0 : GetLastError();
        }
        if (strTemp.IsEmpty() || !bCopied || !platform::PathExists(platform::NativePathNoMatch(strTemp.GetString()))) {
            if (!strTemp.IsEmpty())
                DeleteFile(strTemp);
            // Stopped by the author: nothing to report. Otherwise one message
            // that says what failed; the course file is as it was.
            if (!bTrash) {
                CString text;
                text.Format("Can't copy %s to %s.", m_strWorkingPath.GetString(), strTarget.GetString());
                const CString strReason = FailureReason(dwError);
                if (!strReason.IsEmpty())
                    text += "\n" + strReason;
                ErrorBox(text);
            } else if (dwError != static_cast<DWORD>(ERROR_CANCELLED)) {
                SaveFailed(strTarget, dwError);
            }
            return FALSE;
        }
        const std::string nativeTemp = platform::NativePathNoMatch(strTemp.GetString());
        for (int nTry = 0;; ++nTry) {
            // The copy took a while: the name is checked again for a file
            // put in the course's place meanwhile, right before the old file
            // goes.
            if (bOwnFile && !ConfirmReplacing(strTarget)) {
                DeleteFile(strTemp);
                return FALSE;
            }
            const BOOL bTargetThere = platform::PathExists(nativeTarget);
            if (bTargetThere)
                platform::TakeModeOf(nativeTarget, nativeTemp);
            // The file the save replaces: the one this run opened (or took
            // for it), or under another name the one there now.
            platform::FileVersion replacing;
            BOOL bReplacingKnown = FALSE;
            if (bOwnFile && m_bOpenedKnown) {
                replacing = m_OpenedFile;
                bReplacingKnown = TRUE;
            } else {
                bReplacingKnown = platform::VersionOfEntry(nativeTarget, replacing);
            }
            platform::TrashEntry backup;
            // The trash keeps no copy: the save goes on, and the author is
            // told once it is done.
            BOOL bTrashRefused = FALSE;
            DWORD dwTrashError = 0;
            if (bTargetThere && bTrash) {
                SetLastError(0);
                if (!ops.keepInTrash(strTarget, &backup)) {
                    bTrashRefused = TRUE;
                    dwTrashError = GetLastError();
                }
            }
            // The new course is locked before it takes the course's name: no
            // run finds the course unlocked in between. (A disk that keeps no
            // locks saves as ever.)
            const BOOL bLockedNew = hold.file.TakeReplacement(nativeTemp) == platform::CFileHold::Outcome::Taken;
            platform::FileVersion written;
            platform::VersionOfEntry(nativeTemp, written);
            // The new file takes the name by exchanging names with what
            // stands there, which is then left under the temporary name: a
            // run ended right after finds it in its record and removes it
            // there (its content is in the trash).
            if (bTargetThere)
                platform::NoteReplacing(nativeTarget, nativeTemp);
            SetLastError(0);
            platform::MovedAside moved;
            // On a disk that can neither exchange names nor link, the new
            // file is renamed over the one the save replaces in one step,
            // so that the course's name never stands empty.
            if (bTargetThere && bReplacingKnown)
                moved.replaceable = replacing;
            const BOOL bRenamed = ops.rename(strTemp, strTarget, moved);
            const CString strAside = moved.keptAt.empty() ? CString() : platform::ProgramPath(moved.keptAt);
            if (!bRenamed && moved.changed && bOwnFile && nTry < 3) {
                // Another file stood at the name right before the rename:
                // nothing was replaced, and ConfirmReplacing asks about it.
                if (bLockedNew)
                    hold.file.Replaced(false);
                continue;
            }
            if (!bRenamed) {
                if (bLockedNew)
                    hold.file.Replaced(false);
                const DWORD dwRename = GetLastError();
                DeleteFile(strTemp);
                // The course file was not replaced: its backup is not needed.
                platform::RemoveTrashEntry(backup);
                CString text;
                if (!strAside.IsEmpty() && dwRename == static_cast<DWORD>(ERROR_ALREADY_EXISTS)) {
                    // Moved aside to make room, and the name taken before
                    // the new file could have it.
                    text = "Can't save file.\n" + strTarget +
                           "\nAnother file was put in its place while the course was being saved; it is left as it "
                           "is. The file that stood there before is kept as\n" +
                           strAside;
                } else {
                    text.Format("Error: Can't rename %s to %s", strTemp.GetString(), strTarget.GetString());
                    const CString strReason = FailureReason(dwRename);
                    if (!strReason.IsEmpty())
                        text += "\n" + strReason;
                    if (!strAside.IsEmpty())
                        text += "\nThe file that stood at its name is kept as\n" + strAside;
                }
                ErrorBox(text);
                return FALSE;
            }
            // What stood at the name: the file the save replaces goes (the
            // trash keeps its content, if kept). A file another program put there
            // after the check, between the backup and the rename, gets its
            // name back untouched, and the author is asked again. It is under
            // the temporary name, or where it was moved aside when that name
            // could not be given to it.
            const CString strOut = strAside.IsEmpty() ? strTemp : strAside;
            const std::string nativeOut = platform::NativePathNoMatch(strOut.GetString());
            platform::FileVersion out;
            const BOOL bOut = platform::VersionOfEntry(nativeOut, out) && !(out.device == written.device &&
                                                                             out.inode == written.inode);
            // Moved in steps, it is told as it stood at the name before it
            // was moved: a disk may stamp a file it renames with the time
            // (where it is still the file that was looked at then).
            const platform::FileVersion& stood = moved.inSteps && moved.was.inode != 0 &&
                                                         moved.was.inode == out.inode && moved.was.device == out.device
                                                     ? moved.was
                                                     : out;
            const BOOL bOther = bOut && bReplacingKnown &&
                                !(stood.device == replacing.device && stood.inode == replacing.inode &&
                                  stood.size == replacing.size && stood.modified == replacing.modified);
            platform::MovedAside back;
            const int nBack = bOther && strAside.IsEmpty() ? platform::ExchangePaths(nativeTemp, nativeTarget, &back)
                                                           : -1;
            const std::string& backAside = back.keptAt;
            if (nBack != 0 && !backAside.empty()) {
                // Yet another file took the name while the one put there was
                // given it back: every file is left where it is, and said.
                if (bLockedNew)
                    hold.file.Replaced(false);
                ErrorBox("Can't save file.\n" + strTarget +
                         "\nOther files were put in its place while the course was being saved; they are left as "
                         "they are. The file put there first is kept as\n" +
                         strTemp + "\nand the course is saved as\n" + platform::ProgramPath(backAside));
                return FALSE;
            }
            if (nBack == 0) {
                platform::SyncFolderOf(nativeTarget);
                if (bLockedNew)
                    hold.file.Replaced(false);
                // The backup is kept where it is the file the save was to
                // replace; a second name for the file put there is not.
                platform::FileVersion kept;
                if (platform::VersionOfEntry(backup.file, kept) && kept.device == out.device &&
                    kept.inode == out.inode)
                    platform::RemoveTrashEntry(backup);
                if (bOwnFile && nTry < 3)
                    continue; // ConfirmReplacing asks about the file there now
                DeleteFile(strTemp);
                ErrorBox("Can't save file.\n" + strTarget +
                         "\nAnother file was put in its place while the course was being saved; it is left as it "
                         "is.");
                return FALSE;
            }
            if (bLockedNew)
                hold.file.Replaced(true);
            if (bOut && !bOther)
                DeleteFile(strOut);
            else if (bOut)
                ErrorBox("The course is saved as\n" + strTarget + "\nThe file put in its place while it was being "
                         "saved is kept as\n" + strOut);
            // The file this run's course is now (its status change time is
            // the one the rename gave it).
            platform::FileVersion now;
            if (platform::VersionOfFile(nativeTarget, now) && now.device == written.device &&
                now.inode == written.inode)
                NoteOpenedFile(now, nativeTarget);
            else
                NoteOpenedFile(written, std::string());
            if (bTrashRefused && !m_bToldTrashRefused) {
                m_bToldTrashRefused = TRUE;
                CString text = "The course is saved as\n" + strTarget +
                               "\nbut the version it replaced could not be kept in the trash.";
                const CString strReason = FailureReason(dwTrashError);
                if (!strReason.IsEmpty())
                    text += "\n" + strReason;
                text += "\nThis is not told again while the program runs.";
                AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
            }
            return TRUE;
        }
    }
}

BOOL CMentoraDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!m_Store.IsOpen() || !IsEditing() || m_Store.IsReadOnly()) {
        ErrorBox(CString("Can't save file.\n") +
                 (m_Store.IsOpen() ? "The course is open only to be read; it can't be changed." : "No course is open."));
        return FALSE;
    }
    // The course is saved to the file the author opened or named, whatever
    // the case of its extension, in the folder named: a folder missing under
    // that name is not looked for under another case, as names in course
    // data are, or the course would go where the author did not ask.
    const CString strTarget(lpszPathName ? platform::ProgramPath(platform::NativePathNoMatch(lpszPathName)) : CString());
    // A course named through a symbolic link is written to the file the
    // link names: the temporary file and the backup go beside that file,
    // and the link stays a link.
    CString strFile = strTarget;
    if (!strTarget.IsEmpty()) {
        const std::string native = platform::NativePathNoMatch(strTarget.GetString());
        const std::string followed = platform::FollowLinks(native);
        if (followed.empty()) {
            ErrorBox("Can't save file.\n" + strTarget + "\nIts links lead round in a circle.");
            return FALSE;
        }
        if (followed != native)
            strFile = platform::ProgramPath(followed);
    }
    const CString strTemp = TempPathFor(strFile);
    const BOOL bWasModified = CDocument::IsModified();
    const CString strFolder = FolderOf(strFile);
    if (strTarget.IsEmpty() || NameOf(strFile).IsEmpty() ||
        !platform::IsFolder(platform::NativePathNoMatch(strFolder.GetString()))) {
        ErrorBox("Can't save file.\n" + strFile + "\nThe folder " + strFolder + " does not exist.");
        return FALSE;
    }

    // A course file another run edits is not written from here: that run
    // would write over it in turn. Saved under another name, the course is
    // this run's to edit there.
    // The same file by another name (a hard link) is the course itself.
    CourseHold targetLock;
    const platform::FileIdentity targetId = IdentityOfCourse(strFile);
    const BOOL bSameFile = !m_strCoursePath.IsEmpty() &&
                           (OriginOf(strTarget) == OriginOf(m_strCoursePath) ||
                            (targetId.Known() && m_CourseLock.file.Held() && targetId == m_CourseLock.file.Identity()));
    if (!bSameFile) {
        platform::LockOwner editor;
        BOOL bForeign = FALSE;
        if (!LockCourse(strTarget, targetLock, editor, bForeign) && editor.held) {
            ErrorBox("Can't save file.\n" + strFile + "\nIt is being edited in " + EditorText(editor) + ".");
            return FALSE;
        }
        if (bForeign) {
            ErrorBox("Can't save file.\n" + strFile + "\n" + ForeignLockText(strTarget));
            return FALSE;
        }
    }
    // A course this run may not write is saved only under another name
    // (unless it may be written by now: then it is held as any course).
    if (bSameFile && !m_strCantWrite.IsEmpty()) {
        const CString strWhy = WhyCourseIsNotWritable(strFile);
        if (!strWhy.IsEmpty()) {
            if (AfxMessageBox("Can't save file.\n" + strFile + "\n" + strWhy +
                                  "\nDo you want to save the course under another name?",
                              MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
                m_bSaveElsewhere = TRUE;
            return FALSE;
        }
        platform::LockOwner editor;
        BOOL bForeign = FALSE;
        if (!LockCourse(m_strCoursePath, m_CourseLock, editor, bForeign) && (editor.held || bForeign)) {
            ErrorBox("Can't save file.\n" + strFile + "\n" +
                     (bForeign ? ForeignLockText(strFile) : "It is being edited in " + EditorText(editor) + "."));
            return FALSE;
        }
        m_strCantWrite.Empty();
    }
    // Asked before anything is written: the course file is replaced only
    // while it is the file this run opened, or knowingly.
    if (bSameFile && !ConfirmReplacing(strFile))
        return FALSE;
    // Whoever could write the file it replaces can write the new one, as
    // far as this user may give it; the author is told before the save
    // takes the file from anyone.
    if (!AcceptWritersLost(strFile))
        return FALSE;

    // Every change goes into the working copy first. A step that fails has
    // said so and fails the whole save; the course file is not touched.
    // What each step would tell on its own is held back for the one message
    // of the save.
    BOOL bWritten = FALSE;
    DWORD dwError = 0;
    CHeldMessages steps;
    platform::TakeLastWriteError();
    try {
        // The save's own writes: the course counts as saved once they and
        // the copy are done, and as it was before when they fail.
        const CPmtStore::UntoldChanges saving(&m_Store);
        bWritten = SaveViewPages();
        if (bWritten)
            bWritten = m_Store.Flush();
        if (bWritten)
            bWritten = CutWorkingCopyToStore();
        if (bWritten)
            m_Store.MarkWhole();
    } catch (CFileException* e) {
        dwError = static_cast<DWORD>(e->m_lOsError);
        e->Delete();
        bWritten = FALSE;
    } catch (CException* e) {
        e->Delete();
        bWritten = FALSE;
    } catch (const std::bad_alloc&) {
        bWritten = FALSE;
    }
    steps.Release();
    // A step that reported its failure without the cause: the write that
    // failed under it tells (a full disk, a file-size limit).
    if (!bWritten && dwError == 0)
        dwError = static_cast<DWORD>(platform::TakeLastWriteError());
    if (bWritten) {
        // A write that went through: the working copy takes changes again.
        m_bToldCopyNotKept = FALSE;
        steps.Show();
    }
    // The working copy becomes the course only when its store is sound:
    // what is not is mended and told, and the course file stays as it was
    // until the author saves the mended course.
    if (bWritten && !CPmtStoreCheck(m_Store).Check().empty()) {
        std::vector<CString> told;
        CPmtStoreCheck check(m_Store);
        check.SetNamer(PageNamer(m_Store));
        const BOOL bMended = check.Mend(told);
        CString text = "Can't save file.\n" + strFile + "\nThe working copy of the course in\n" + m_strWorkFolder +
                       "\nwas damaged.";
        if (!told.empty())
            text += " What was found is mended:" + Lines(told);
        text += bMended ? CString("\nThe course file is kept as it was; save again to keep the course as it is now.")
                        : CString("\nIt cannot be mended; the course file is kept as it was.");
        ErrorBox(text);
        SetModifiedFlag(TRUE);
        return FALSE;
    }
    if (!bWritten || !WriteCourseFile(strFile, strTemp, bSameFile ? m_CourseLock : targetLock, bSameFile)) {
        // The message names what could not be written: when the working
        // copy's disk is full, that is where the author must make room.
        if (!bWritten && !m_strWorkFolder.IsEmpty())
            ErrorBox("Can't save file.\n" + CopyNotKeptText(dwError, steps.Texts()));
        else if (!bWritten)
            SaveFailed(strFile, dwError, steps.Texts());
        // Nothing counts as saved: the document keeps its path, its title
        // and its change mark, and the store stays open on its working copy.
        SetModifiedFlag(bWasModified);
        return FALSE;
    }

    m_strCoursePath = strTarget;
    if (!bSameFile) {
        m_CourseLock.Swap(targetLock); // the old course's lock goes with targetLock
        // Saved where it may be written (else the save failed).
        m_strCantWrite.Empty();
    }
    // The note of who edits the course follows the file the course is now.
    {
        platform::LockOwner editor;
        BOOL bForeign = FALSE;
        TakeCourseNote(m_strCoursePath, m_CourseLock.note, editor, bForeign);
    }
    m_bNewCourse = FALSE;
    NoteCourseVersion();
    // Undo All now takes the page back to what was saved.
    ForgetPageBeforePause();
    WriteOrigin();
    // What saves killed in other runs left, here or elsewhere.
    RemoveWhatEndedRunsLeft();
    // The title and the recent-file list name the file really written.
    SetPathName(strTarget, TRUE);
    SetModifiedFlag(FALSE);
    Trace().Printf("Saving PMT: %s", m_Store.GetFilePath().GetString());
    return TRUE;
}

void CMentoraDoc::OnCloseDocument()
{
    if (CMentoraView* view = GetFirstMentoraView())
        view->ReleaseCourse(FALSE);
    m_Store.Close();
    DropWorkingCopy();
    CDocument::OnCloseDocument();
}

BOOL CMentoraDoc::CanCloseFrame(CFrameWnd* pFrame)
{
    // A running test is left as ever, but the program goes: the results
    // are kept once, and nothing of the test's end is shown on the way out
    // (no second "Test Complete", no return to the test's pages, no Score
    // dialog, no review).
    CMentoraView* view = GetFirstMentoraView();
    if (view && view->ConfirmLeaveTestForClosing() != 1)
        return FALSE;
    if (!CDocument::CanCloseFrame(pFrame))
        return FALSE;
    if (view)
        view->EndTestForClosing();
    return TRUE;
}

BOOL CMentoraDoc::SaveModified()
{
    // A course only read has nothing to save.
    if (!IsEditing())
        return TRUE;
    if (CMentoraView* view = GetFirstMentoraView())
        view->NoteUnsavedChanges();
    // The question names the course, not the window's title with its
    // modified mark and page name ("Untitled * - Page Name").
    if (!GetPathName().IsEmpty())
        return CDocument::SaveModified();
    CDocument::SetTitle(GetDisplayName());
    const BOOL bResult = CDocument::SaveModified();
    UpdateTitle();
    return bResult;
}

namespace {

// Every sub-file of an open course and its bytes; FALSE when one cannot be
// read.
BOOL ReadSubFiles(CPmtStore& store, std::map<CString, std::string>& contents)
{
    std::unique_ptr<CStringArray> names(store.GetSubFileNames());
    if (!names)
        return FALSE;
    for (INT_PTR i = 0; i < names->GetSize(); ++i) {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(&store, names->GetAt(i), CFile::modeRead))
            return FALSE;
        std::string bytes(file.GetLength(), '\0');
        const UINT nRead = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
        if (nRead != bytes.size())
            return FALSE;
        contents[names->GetAt(i)] = std::move(bytes);
    }
    return TRUE;
}

} // namespace

BOOL CMentoraDoc::KeepPageBeforePause(const CString& strPageFile)
{
    if (!m_strPausedPage.IsEmpty() && m_strPausedPage == strPageFile)
        return TRUE;
    if (strPageFile.IsEmpty() || !m_Store.IsOpen())
        return FALSE;
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(&m_Store, strPageFile, CFile::modeRead))
            return FALSE;
        std::string bytes(file.GetLength(), '\0');
        const UINT nRead = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
        if (nRead != bytes.size())
            return FALSE;
        m_PausedPageBytes = std::move(bytes);
        m_strPausedPage = strPageFile;
        return TRUE;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return FALSE;
}

void CMentoraDoc::PutBackPageBeforePause(const CString& strPageFile)
{
    if (m_strPausedPage.IsEmpty() || m_strPausedPage != strPageFile || !m_Store.IsOpen())
        return;
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (file.OpenFile(&m_Store, strPageFile, CFile::modeCreate | CFile::modeWrite)) {
            if (!m_PausedPageBytes.empty())
                file.Write(m_PausedPageBytes.data(), static_cast<UINT>(m_PausedPageBytes.size()));
            file.Close();
            m_Store.Flush();
        }
    } catch (CException* e) {
        e->Delete();
    }
    ForgetPageBeforePause();
}

void CMentoraDoc::NoteChangesKept(BOOL bKept, DWORD dwError, const CString& strSteps)
{
    if (bKept) {
        // The changes of the pause are all in: the copy is whole again.
        m_Store.MarkWhole();
        m_bToldCopyNotKept = FALSE;
        return;
    }
    // Told once: the next pauses fail the same way until there is room, and
    // the changes stay on the screen meanwhile.
    if (m_bToldCopyNotKept)
        return;
    m_bToldCopyNotKept = TRUE;
    ErrorBox(CopyNotKeptText(dwError, strSteps) +
             "\nThey stay in the course open here; save it once the working copy can be written again.");
}

void CMentoraDoc::NotePageNotLeft(DWORD dwError, const CString& strSteps)
{
    // The pauses that fail meanwhile need not tell it again; the author who
    // tries to leave the page again hears again why it stays, since nothing
    // else would answer the attempt.
    m_bToldCopyNotKept = TRUE;
    ErrorBox(CopyNotKeptText(dwError, strSteps) +
             "\nThe page stays open with them; change the page or save once the working copy can be written again.");
}

CString CMentoraDoc::CopyNotKeptText(DWORD dwError, const CString& strSteps) const
{
    CString strReason = FailureReason(dwError);
    if (strReason.IsEmpty())
        strReason = strSteps;
    CString text = "The changes cannot be kept in the working copy of the course in\n" + m_strWorkFolder;
    if (!strReason.IsEmpty())
        text += "\n" + strReason;
    return text;
}

void CMentoraDoc::ForgetPageBeforePause()
{
    m_strPausedPage.Empty();
    m_PausedPageBytes.clear();
}

BOOL CMentoraDoc::MatchesSavedCourse()
{
    if (!IsEditing() || m_bNewCourse || m_strCoursePath.IsEmpty() || !m_Store.IsOpen())
        return FALSE;
    try {
        if (!SaveViewPages())
            return FALSE;
        // The comparison reads quietly: damage in the course file was told
        // when it was opened, and a course that cannot be read is no match.
        const QuietModals quiet;
        CPmtStore saved;
        if (!saved.Open(m_strCoursePath, FALSE) || !saved.LoadTables())
            return FALSE;
        std::map<CString, std::string> working, course;
        const BOOL bRead = ReadSubFiles(m_Store, working) && ReadSubFiles(saved, course);
        saved.Close();
        return bRead && working == course;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return FALSE;
}
