/*
 * Keeps a document's views, title, path and modified flag in step and moves its contents to and
 * from files. Views join and leave through AddView and RemoveView, and losing the last one can
 * close the document. The save commands run through DoSave to OnSaveDocument, and SaveModified
 * asks the user before a close. OnCloseDocument destroys the frames and may delete the object, so
 * a caller must not touch the document afterwards.
 */
#include "platform/ui/Document.h"

#include "platform/core/Archive.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/FileNamePrompt.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/View.h"
#include "platform/ui/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // A view that outlives its document (a close that ran while its window
    // was being destroyed) must not reach back into it.
    for (CView* v : m_viewList)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : "";
    // Frames are reached through the views, so without views only the stored title changes.
    for (CView* v : m_viewList)
        if (CFrameWnd* f = v->GetParentFrame())
            f->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName ? lpszPathName : "";
    // The title is the file's name without its folder.
    CString name = m_strPathName;
    // Either separator counts, and ReverseFind gives -1 for none. In "docs/plan.txt" the slash is
    // at 4, which leaves "plan.txt"; a bare name stays as it is.
    int slash = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (slash >= 0)
        name = name.Mid(slash + 1);
    SetTitle(name);
    if (bAddToMRU && AfxGetApp())
        AfxGetApp()->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* pView)
{
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
        return;
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    // Cleared before OnChangedViewList, which may delete this document; nothing may follow that
    // call.
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A POSITION here is a view's index plus one, which leaves null free to mean the end.
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    // With two views, position 1 gives index 0 and moves on to 2; position 2 gives index 1 and
    // becomes null. Removing a view during the walk shifts the later ones down, so one would be
    // passed over.
    auto i = static_cast<size_t>(reinterpret_cast<intptr_t>(rPosition)) - 1;
    CView* v = i < m_viewList.size() ? m_viewList[i] : nullptr;
    rPosition = i + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(static_cast<intptr_t>(i + 2)) : nullptr;
    return v;
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Works on a copy, because OnUpdate may add or remove views and so upset a loop over
    // m_viewList itself.
    std::vector<CView*> views = m_viewList;
    for (CView* v : views)
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
}

void CDocument::OnChangedViewList()
{
    // The last view gone closes an auto-deleting document.
    if (m_viewList.empty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, BOOL bSaving)
{
    CString text;
    if (bSaving)
        text.Format("Failed to save document \"%s\".", lpszPathName ? lpszPathName : "");
    else
        text.Format("Failed to open document \"%s\".", lpszPathName ? lpszPathName : "");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFile file;
    // Opened before DeleteContents, so that a file that cannot be opened leaves the present
    // contents alone.
    if (!file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite)) {
        ReportSaveLoadException(lpszPathName, FALSE);
        return FALSE;
    }
    DeleteContents();
    // Only a complete load clears the flag again.
    SetModifiedFlag(TRUE);
    try {
        // The archive lives inside the try block, so it is gone before the file is closed or
        // aborted.
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        // Drops what was read before the failure.
        DeleteContents();
        ReportSaveLoadException(lpszPathName, FALSE);
        return FALSE;
    }
    file.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    // Written beside the file and renamed over it, so that a failed save
    // leaves the old file whole.
    CString target(lpszPathName);
    CFile file;
    if (!file.Open(target, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite)) {
        ReportSaveLoadException(lpszPathName, TRUE);
        return FALSE;
    }
    // The file really written, not the target; the name is needed after the file is closed.
    const CString temp = file.GetFilePath();
    try {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = this;
        Serialize(ar);
        // The order matters: the archive empties its buffer into the file, and the file is flushed
        // and closed before it takes the target's place. An exception from any of these steps
        // skips the replacement.
        ar.Close();
        file.Flush();
        file.Close();
        CFile::ReplaceFile(temp, target);
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        // The removal may fail in turn. That error is dropped, and the user is told only of the
        // failed save.
        try {
            CFile::Remove(temp);
        } catch (CException* e2) {
            e2->Delete();
        }
        ReportSaveLoadException(lpszPathName, TRUE);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Destroying the frames can take the views away, and the loss of the last one would start a
    // second close through OnChangedViewList. Auto-delete is off meanwhile to prevent that.
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // not while the frames go
    std::vector<CView*> views = m_viewList;
    // Several views may share a frame, which must be destroyed only once.
    std::vector<CFrameWnd*> frames;
    for (CView* v : views)
        if (CFrameWnd* f = v->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), f) == frames.end())
                frames.push_back(f);
    for (CFrameWnd* f : frames) {
        PreCloseFrame(f);
        f->DestroyWindow();
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // A document without auto-delete stays, emptied, for its owner to use again.
    if (m_bAutoDelete)
        delete this;
}

// TRUE lets the caller go on closing: nothing had changed, the save worked, or the user chose No.
// Cancel and a failed save give FALSE.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty())
        name = "Untitled";
    CString prompt;
    prompt.Format("Save changes to %s?", name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    return SaveModified();
}

void CDocument::PreCloseFrame(CFrameWnd*) {}

// An empty path makes this ask for a file name. With bReplace FALSE the file is written, but the
// document keeps its own path and title.
BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString path = lpszPathName ? lpszPathName : "";
    if (path.IsEmpty()) {
        CString filterName, filterExt;
        if (m_pDocTemplate) {
            m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName);
            m_pDocTemplate->GetDocString(filterExt, CDocTemplate::filterExt);
        }
        path = m_strPathName;
        if (path.IsEmpty()) {
            // A new document proposes its title, cut before any character
            // a file name cannot hold, with the default extension.
            path = m_strTitle;
            // With the title "Report: May" and the extension ".txt", bad is 6 and the proposal is
            // "Report.txt".
            const int bad = path.FindOneOf(":/\\");
            if (bad >= 0)
                path = path.Left(bad);
            path += filterExt;
        }
        // A cancelled prompt counts as not saved, which also calls off a close that came through
        // SaveModified.
        if (!platform::PromptFileName(false, path, CString("Save As"), filterName, filterExt))
            return FALSE;
    }
    if (!OnSaveDocument(path))
        return FALSE;
    // Only after the save worked, so a failure leaves the old path and title.
    if (bReplace)
        SetPathName(path);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (nCode == CN_COMMAND && (nID == ID_FILE_SAVE || nID == ID_FILE_SAVE_AS || nID == ID_FILE_CLOSE)) {
        // A caller that passes pHandlerInfo only asks whether there is a handler, so nothing is
        // run.
        if (pHandlerInfo)
            return TRUE;
        if (nID == ID_FILE_SAVE)
            OnFileSave();
        else if (nID == ID_FILE_SAVE_AS)
            OnFileSaveAs();
        else
            OnFileClose();
        // OnFileClose may have deleted this document, so no member is used from here on.
        return TRUE;
    }
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
