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
#include "store/ui/CopyProgressDlg.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CMentoraDoc, CDocument)

namespace {

constexpr UINT ID_COURSE_PROPERTIES = 32772;

void ErrorBox(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

CString WithExtension(const CString& strPath, const char* pszExt)
{
    char szPath[_MAX_PATH] = {};
    char szOut[_MAX_PATH] = {};
    std::strncpy(szPath, strPath.GetString(), sizeof(szPath) - 1);
    ReplacePathParts(szPath, szOut, nullptr, nullptr, nullptr, pszExt);
    return CString(szOut);
}

CString FileTitleOf(const CString& strPath)
{
    CString title(strPath);
    GetFileTitle(title);
    return title;
}

// Whether two paths name one file on disk (the same path spelt two ways, or
// a file reached through a link).
BOOL SameFile(const CString& a, const CString& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return FALSE;
    char szA[_MAX_PATH] = {}, szB[_MAX_PATH] = {};
    GetFullPathName(a, sizeof(szA), szA, nullptr);
    GetFullPathName(b, sizeof(szB), szB, nullptr);
    if (std::strcmp(szA, szB) == 0)
        return TRUE;
    return platform::NativePath(szA) == platform::NativePath(szB);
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
    UpdateTitle();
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

BOOL CMentoraDoc::OnNewDocument()
{
    if (CMentoraView* view = GetFirstMentoraView())
        view->ReleaseCourse(TRUE);
    m_Store.Close();
    m_strCoursePath.Empty();
    m_strWorkingPath.Empty();
    m_strTitleSuffix.Empty();
    return CDocument::OnNewDocument();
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
    // The view's books and page live in the store that is about to close:
    // they are saved and dropped first, so nothing of the old course is
    // written into the next one.
    if (CMentoraView* view = GetFirstMentoraView())
        view->ReleaseCourse(TRUE);
    m_Store.Close();
    m_strTitleSuffix.Empty();

    m_strCoursePath = strPath;
    m_strWorkingPath = strPath;
    // Reader mode reads the course and never writes it; a course inside the
    // program's executable is always read only.
    BOOL bResult = m_Store.Open(strPath, IsWriterMode());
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

CMentoraView* CMentoraDoc::SaveViewPages()
{
    CMentoraView* last = nullptr;
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        if (auto* view = dynamic_cast<CMentoraView*>(GetNextView(pos))) {
            view->OnSavePage();
            last = view;
        }
    }
    return last;
}

BOOL CMentoraDoc::ReopenOn(const CString& strPath)
{
    m_Store.Close();
    if (!m_Store.Open(strPath, IsWriterMode()) || !m_Store.LoadTables()) {
        m_Store.Close();
        return FALSE;
    }
    m_strWorkingPath = strPath;
    return TRUE;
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
    CString strHold;
    strHold.Format("%s/.%s.backup-%d", strFolder.GetString(), strName.GetString(), static_cast<int>(GetCurrentProcessId()));
    CreateDirectory(strHold, nullptr);
    const CString strCopy = strHold + "/" + strName;
    const BOOL bDone = ops.copy(strTarget, strCopy) && ops.moveToTrash(strCopy);
    DeleteFile(strCopy);
    RemoveDirectory(strHold);
    return bDone;
}

BOOL CMentoraDoc::WriteCourseFile(const CString& strTarget, const CString& strTemp)
{
    SaveFileOps& ops = SaveOps();
    const BOOL bOntoWorkingFile = SameFile(m_strWorkingPath, strTarget);

    if (g_regUseRecycleBin.GetValue() != 0) {
        // The complete course goes to the temporary file first; the old file
        // is touched only once that copy is whole.
        if (!ops.copyWithProgress(*this, m_strWorkingPath, strTemp)) {
            DeleteFile(strTemp);
            ErrorBox("Can't copy work file to temp file.\nRecycle Bin backups are disabled.");
            if (bOntoWorkingFile)
                return TRUE; // the flushed working file already is the course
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

    if (bOntoWorkingFile)
        return TRUE; // the flush has put everything in place already
    if (!ops.copy(m_strWorkingPath, strTarget)) {
        CString text;
        text.Format("Can't copy %s to %s.", m_strWorkingPath.GetString(), strTarget.GetString());
        ErrorBox(text);
        return FALSE;
    }
    return TRUE;
}

BOOL CMentoraDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!m_Store.IsOpen() || m_Store.IsReadOnly()) {
        ErrorBox("Can't save file.");
        return FALSE;
    }
    const CString strPath(lpszPathName ? lpszPathName : "");
    const CString strTarget = WithExtension(strPath, "QXC");
    const CString strTemp = WithExtension(strPath, "TMP");

    SaveViewPages();
    m_Store.Flush();
    m_Store.FlushFile();

    if (!WriteCourseFile(strTarget, strTemp)) {
        // Nothing counts as saved: the document keeps its path and stays
        // modified, and the store stays open on its working file.
        CDocument::SetModifiedFlag(TRUE);
        UpdateTitle();
        return FALSE;
    }

    // The store follows the file just written, so later changes go into
    // the saved course and not into the file it was copied from (or into
    // the old file that went to the trash).
    if (!ReopenOn(strTarget)) {
        ErrorBox("Can't save file.");
        ReopenOn(m_strWorkingPath);
        return FALSE;
    }
    m_strCoursePath = strTarget;
    // The title and the recent-file list name the file really written.
    SetPathName(strTarget, TRUE);
    SetModifiedFlag(FALSE);
    Trace().Printf("Saving PMT: %s", m_Store.GetFilePath().GetString());
    return TRUE;
}

void CMentoraDoc::OnCloseDocument()
{
    if (CMentoraView* view = GetFirstMentoraView())
        view->ReleaseCourse(TRUE);
    m_Store.Close();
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
    // Reader mode never writes the course, so there is nothing to ask.
    if (!IsWriterMode())
        return TRUE;
    return CDocument::SaveModified();
}
