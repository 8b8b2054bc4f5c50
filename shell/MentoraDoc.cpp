#include "shell/MentoraDoc.h"

#include "foundation/FileOperationBatch.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistrySettings.h"
#include "foundation/ZyntraceClient.h"
#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/core/WinThread.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/FrameWnd.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "store/AppFile.h"
#include "store/ui/CopyProgressDlg.h"

#include "platform/core/FileFind.h"
#include "platform/core/FileLock.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Timing.h"

#include <algorithm>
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
        dlg.AddFilePair(from, to);
        return dlg.DoModal() == IDOK;
    };
    ops.moveToTrash = [](const CString& path) { return MoveFileToRecycleBin(path); };
    ops.rename = [](const CString& from, const CString& to) { return MoveFileEx(from, to, MOVEFILE_REPLACE_EXISTING); };
    ops.copy = [](const CString& from, const CString& to) { return CopyFile(from, to, FALSE); };
    return ops;
}

void CMentoraDoc::SetSaveFileOps(const SaveFileOps& ops)
{
    SaveOps() = ops;
}

CMentoraDoc::CMentoraDoc()
{
    AddCategory("Main");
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
    // The working copy's folder tells a later run whether it holds changes
    // worth offering back after a crash.
    if (IsEditing()) {
        const CString strMarker = m_strWorkFolder + "/changed";
        if (!bModified)
            DeleteFile(strMarker);
        else if (!FileExistsStr(strMarker)) {
            CFile marker;
            if (marker.Open(strMarker, CFile::modeCreate | CFile::modeWrite))
                marker.Close();
        }
    }
    UpdateTitle();
}

BOOL CMentoraDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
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
// Present while the working copy holds changes the course file lacks.
constexpr const char* kChangedFile = "changed";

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

// Removes a working copy's folder and the few files it holds.
void RemoveWorkFolder(const CString& strFolder)
{
    if (strFolder.IsEmpty())
        return;
    for (const char* name : {kWorkFile, kLockFile, kOriginFile, kChangedFile})
        DeleteFile(strFolder + "/" + name);
    RemoveDirectory(strFolder);
}

// Takes the lock of a working copy's folder; FALSE when another run holds it.
BOOL LockWorkFolder(CFile& lock, const CString& strFolder)
{
    if (lock.m_hFile != CFile::hFileNull)
        lock.Close();
    if (!lock.Open(strFolder + "/" + kLockFile, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite))
        return FALSE;
    if (!platform::LockFileRange(lock.m_hFile, 0, 1)) {
        lock.Close();
        return FALSE;
    }
    return TRUE;
}

} // namespace

BOOL CMentoraDoc::MakeWorkFolder()
{
    const CString strRoot = WorkingCopyRoot();
    if (!platform::MakeDirectories(platform::NativePath(strRoot.GetString()), 0700))
        return FALSE;
    static int s_nCounter = 0;
    for (int nTry = 0; nTry < 100; ++nTry) {
        CString strFolder;
        strFolder.Format("%s/%lu-%d-%u", strRoot.GetString(), static_cast<unsigned long>(GetCurrentProcessId()),
                         ++s_nCounter, static_cast<unsigned>(GetTickCount()));
        if (!CreateDirectory(strFolder, nullptr))
            continue;
        if (!LockWorkFolder(m_WorkLock, strFolder)) {
            RemoveWorkFolder(strFolder);
            return FALSE;
        }
        m_strWorkFolder = strFolder;
        return TRUE;
    }
    return FALSE;
}

BOOL CMentoraDoc::TakeWorkFolder(const CString& strFolder)
{
    if (!LockWorkFolder(m_WorkLock, strFolder))
        return FALSE;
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
        const CString strFull = FullPath(m_strCoursePath);
        origin.Write(strFull.GetString(), static_cast<UINT>(strFull.GetLength()));
        origin.Close();
    } catch (CException* e) {
        e->Delete();
        origin.Abort();
    }
}

// A working copy of this course that no run holds any more: the program
// ended without the author's answer (a crash, a killed session).
CString CMentoraDoc::FindLeftWorkingCopy() const
{
    if (m_strCoursePath.IsEmpty())
        return CString();
    const CString strCourse = FullPath(m_strCoursePath);
    CFileFind find;
    BOOL bMore = find.FindFile(WorkingCopyRoot() + "/*");
    while (bMore) {
        bMore = find.FindNextFile();
        if (find.IsDots() || !find.IsDirectory())
            continue;
        const CString strFolder = find.GetFilePath();
        if (strFolder == m_strWorkFolder)
            continue;
        std::string origin;
        if (!platform::ReadOwnPrivateFile(platform::NativePath((strFolder + "/" + kOriginFile).GetString()), 4096,
                                          origin))
            continue;
        if (CString(origin.c_str()) != strCourse || !FileExistsStr(strFolder + "/" + kWorkFile))
            continue;
        CFile probe;
        if (!LockWorkFolder(probe, strFolder))
            continue; // another run is editing it
        probe.Close();
        // A copy that held nothing unsaved is no loss: it goes unasked.
        if (!FileExistsStr(strFolder + "/" + kChangedFile)) {
            RemoveWorkFolder(strFolder);
            continue;
        }
        return strFolder;
    }
    return CString();
}

BOOL CMentoraDoc::BeginEditing()
{
    if (IsEditing())
        return TRUE;
    if (!m_Store.IsOpen() || m_Store.IsFromExecutable() || m_strCoursePath.IsEmpty())
        return FALSE;

    const CString strLeft = FindLeftWorkingCopy();
    if (!strLeft.IsEmpty()) {
        const int nAnswer = AfxMessageBox("This course has changes that were never saved: the program ended while "
                                          "they were being made.\nDo you want to take them back?",
                                          MB_YESNO | MB_ICONQUESTION);
        if (nAnswer == IDYES && TakeWorkFolder(strLeft)) {
            if (ReopenOn(m_strWorkFolder + "/" + kWorkFile, TRUE)) {
                SetModifiedFlag(TRUE);
                return TRUE;
            }
            ErrorBox("The changes could not be read; the course is opened as it was saved.");
            m_WorkLock.Close();
            m_strWorkFolder.Empty();
        }
        RemoveWorkFolder(strLeft);
    }

    if (!MakeWorkFolder()) {
        ErrorBox("Can't make a working copy of the course.");
        return FALSE;
    }
    const CString strWork = m_strWorkFolder + "/" + kWorkFile;
    m_Store.Close();
    if (platform::CopyFileAtomically(platform::NativePath(m_strCoursePath.GetString()),
                                     platform::NativePath(strWork.GetString()), false) != 0 ||
        !ReopenOn(strWork, TRUE)) {
        ErrorBox("Can't make a working copy of the course.");
        DropWorkingCopy();
        ReopenOn(m_strCoursePath, FALSE);
        return FALSE;
    }
    WriteOrigin();
    return TRUE;
}

void CMentoraDoc::DropWorkingCopy()
{
    if (m_WorkLock.m_hFile != CFile::hFileNull)
        m_WorkLock.Close();
    RemoveWorkFolder(m_strWorkFolder);
    m_strWorkFolder.Empty();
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
    return ReopenOn(m_strCoursePath, FALSE);
}

BOOL CMentoraDoc::ReopenOn(const CString& strPath, BOOL bWritable)
{
    m_Store.Close();
    if (!m_Store.Open(strPath, bWritable) || !m_Store.LoadTables()) {
        m_Store.Close();
        return FALSE;
    }
    // A larger shape asked for when a media file did not fit is made now,
    // in the copy being edited.
    if (bWritable && m_Store.IsExpansionRequested() && !m_Store.GrowAsRequested() && !m_Store.IsOpen())
        return FALSE;
    m_strWorkingPath = strPath;
    return TRUE;
}

// ---------------------------------------------------------------------------
// New, open, save, close

BOOL CMentoraDoc::OnNewDocument()
{
    if (CMentoraView* view = GetFirstMentoraView())
        view->ReleaseCourse(FALSE);
    m_Store.Close();
    DropWorkingCopy();
    m_strCoursePath.Empty();
    m_strWorkingPath.Empty();
    m_strTitleSuffix.Empty();
    m_bNewCourse = FALSE;
    if (!CDocument::OnNewDocument())
        return FALSE;
    // The empty document of the program's start holds no course; File New
    // makes one in a working copy, which Save As then puts in its place.
    if (!s_bMakeCourse)
        return TRUE;
    if (!MakeWorkFolder()) {
        ErrorBox("Can't make a working copy of the course.");
        return TRUE;
    }
    const CString strWork = m_strWorkFolder + "/" + kWorkFile;
    if (!m_Store.Create(strWork) || !ReopenOn(strWork, TRUE)) {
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
    CDocument::DeleteContents();
}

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

    m_strCoursePath = strPath;
    m_strWorkingPath = strPath;
    // The course file is only ever read; editing starts on a working copy
    // once the view has checked the course's passwords.
    BOOL bResult = m_Store.Open(strPath, FALSE);
    if (bResult == 1) {
        bResult = m_Store.LoadTables();
        if (bResult == 1) {
            UpdateTitle();
            SetPathName(m_strCoursePath, TRUE);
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

// The old course file goes to the trash as a copy, so that the file itself
// stays in place until the new one replaces it in one step: a save that
// stops anywhere leaves either the old or the new course at the path.
static BOOL CopyToTrash(CMentoraDoc::SaveFileOps& ops, const CString& strTarget)
{
    CString strName(strTarget);
    StripDirectory(strName);
    CString strFolder(strTarget);
    GetDirectoryOf(strFolder);
    // A folder of our own, made under a fresh name: nothing planted beside
    // the course takes the copy.
    std::string hold;
    if (!platform::MakeUniqueFolder(platform::NativePath((strFolder + "/." + strName + ".backup-").GetString()), hold))
        return FALSE;
    const CString strHold = platform::ProgramPath(hold);
    const CString strCopy = strHold + "/" + strName;
    const BOOL bDone = ops.copy(strTarget, strCopy) && ops.moveToTrash(strCopy);
    DeleteFile(strCopy);
    RemoveDirectory(strHold);
    return bDone;
}

BOOL CMentoraDoc::WriteCourseFile(const CString& strTarget, const CString& strTempStem)
{
    SaveFileOps& ops = SaveOps();
    if (g_regUseRecycleBin.GetValue() != 0) {
        // The complete course goes to a temporary file of its own first,
        // made under a fresh name beside the course; the old file is touched
        // only once that copy is whole.
        CString strTemp;
        {
            CFile hold;
            if (hold.Open(strTempStem, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite)) {
                strTemp = hold.GetFilePath();
                hold.Close();
            }
        }
        if (strTemp.IsEmpty() || !ops.copyWithProgress(*this, m_strWorkingPath, strTemp)) {
            if (!strTemp.IsEmpty())
                DeleteFile(strTemp);
            ErrorBox("Can't copy work file to temp file.\nRecycle Bin backups are disabled.");
            // The copy is written beside the course and renamed over it.
            if (!ops.copy(m_strWorkingPath, strTarget)) {
                ErrorBox("Can't save file.");
                return FALSE;
            }
            return TRUE;
        }
        if (FileExistsStr(strTarget) && !CopyToTrash(ops, strTarget))
            ErrorBox("Can't move old QXC to recycle bin.");
        if (!ops.rename(strTemp, strTarget)) {
            DeleteFile(strTemp);
            CString text;
            text.Format("Error: Can't rename %s to %s", strTemp.GetString(), strTarget.GetString());
            ErrorBox(text);
            return FALSE;
        }
        return TRUE;
    }
    if (!ops.copy(m_strWorkingPath, strTarget)) {
        CString text;
        text.Format("Can't copy %s to %s.", m_strWorkingPath.GetString(), strTarget.GetString());
        ErrorBox(text);
        return FALSE;
    }
    return TRUE;
}

namespace {

// The temporary file beside the course: its name with "TMP" for its
// extension, never the course file itself.
CString TempPathFor(const CString& strTarget)
{
    CString strTemp = WithExtension(strTarget, "TMP");
    if (strTemp.CompareNoCase(strTarget) == 0)
        strTemp = strTarget + ".TMP";
    return strTemp;
}

} // namespace

BOOL CMentoraDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!m_Store.IsOpen() || !IsEditing() || m_Store.IsReadOnly()) {
        ErrorBox("Can't save file.");
        return FALSE;
    }
    // The course is saved to the file the author opened or named, whatever
    // the case of its extension.
    const CString strTarget(lpszPathName ? lpszPathName : "");
    const CString strTemp = TempPathFor(strTarget);

    // Every change goes into the working copy first. A step that fails has
    // said so and fails the whole save; the course file is not touched.
    BOOL bWritten = FALSE;
    try {
        bWritten = SaveViewPages();
        if (bWritten)
            bWritten = m_Store.Flush();
        if (bWritten)
            m_Store.FlushFile();
    } catch (CException* e) {
        e->Delete();
        bWritten = FALSE;
    } catch (const std::bad_alloc&) {
        bWritten = FALSE;
    }
    if (!bWritten || !WriteCourseFile(strTarget, strTemp)) {
        if (!bWritten)
            ErrorBox("Can't save file.");
        // Nothing counts as saved: the document keeps its path and stays
        // modified, and the store stays open on its working copy.
        CDocument::SetModifiedFlag(TRUE);
        UpdateTitle();
        return FALSE;
    }

    m_strCoursePath = strTarget;
    m_bNewCourse = FALSE;
    WriteOrigin();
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
    if (CMentoraView* view = GetFirstMentoraView()) {
        if (view->ConfirmLeaveTest() != 1)
            return FALSE;
        view->FinishTest(0);
    }
    return CDocument::CanCloseFrame(pFrame);
}

BOOL CMentoraDoc::SaveModified()
{
    // A course only read has nothing to save.
    if (!IsEditing())
        return TRUE;
    if (CMentoraView* view = GetFirstMentoraView())
        view->NoteUnsavedChanges();
    return CDocument::SaveModified();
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

BOOL CMentoraDoc::MatchesSavedCourse()
{
    if (!IsEditing() || m_bNewCourse || m_strCoursePath.IsEmpty() || !m_Store.IsOpen())
        return FALSE;
    try {
        if (!SaveViewPages())
            return FALSE;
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
