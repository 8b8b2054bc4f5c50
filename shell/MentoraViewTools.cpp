// CMentoraView, course tools: new pages for the interchange reader and the
// import of the media a built page names, the table of contents, bookmarks,
// the word index, inserting another course and printing.
#include "shell/MentoraView.h"

#include "platform/ui/CommandIds.h"
#include "platform/ui/CmdUI.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ViewCommands.h"

#include "exchange/TemplateFileParser.h"
#include "exchange/TemplateMedia.h"
#include "foundation/ui/EditingMarks.h"
#include "foundation/FileUtils.h"
#include "images/Image.h"
#include "platform/core/Modal.h"
#include "platform/core/StringArray.h"
#include "platform/ui/WaitCursor.h"
#include "foundation/ui/AppMessageBox.h"
#include "foundation/ui/PrintedMessage.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/profile/Profile.h"
#include "shell/BookMarkDlg.h"
#include "shell/IndexDlg.h"
#include "shell/IndexTable.h"
#include "shell/MentoraDoc.h"
#include "shell/PageExportLinks.h"
#include "shell/PageHtmlWriter.h"
#include "foundation/RunApplication.h"
#include "platform/core/FileSystem.h"
#include "shell/TocDlg.h"
#include "foundation/GlobalHelpers.h"
#include "foundation/WriteFailure.h"
#include "platform/core/ErrorCodes.h"
#include "platform/ui/FileDialog.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/print/PrintDialog.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowCapture.h"
#include "store/PmtSubFile.h"
#include "store/ui/BookAttributesDlg.h"
#include "store/ui/CopyProgressDlg.h"
#include "foundation/ZyntraceClient.h"
#include "shell/ProgramMode.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The last part of a path as the file system has it.
CString FileNameOf(const std::string& native)
{
    const size_t nSlash = native.find_last_of('/');
    return CString(nSlash == std::string::npos ? native.c_str() : native.c_str() + nSlash + 1);
}

// The folder of a path with its trailing separator; empty for a bare name.
CString FolderOf(const CString& strPath)
{
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    return nSlash < 0 ? CString() : strPath.Left(nSlash + 1);
}

} // namespace

void CMentoraView::MapToolCommands()
{
    MapCommand(ID_EDIT_TOC, &CMentoraView::OnEditToc);
    MapUpdateCommandUI(ID_EDIT_TOC, &CMentoraView::OnUpdateAlways);
    MapCommand(ID_BUILD_INDEX, &CMentoraView::OnBuildIndex);
    MapUpdateCommandUI(ID_BUILD_INDEX, &CMentoraView::OnUpdateAlways);
    MapCommand(ID_FIND_WORD, &CMentoraView::OnFindIndex);
    MapUpdateCommandUI(ID_FIND_WORD, &CMentoraView::OnUpdateAlways);
    MapCommand(ID_BOOKMARKS, &CMentoraView::OnBookmarks);
    MapUpdateCommandUI(ID_BOOKMARKS, &CMentoraView::OnUpdatePage);
    MapCommand(ID_INSERT_COURSE, &CMentoraView::OnInsertCourse);
    MapUpdateCommandUI(ID_INSERT_COURSE, &CMentoraView::OnUpdateWriterOnly);
    MapCommand(ID_PRINT_PAGE, &CMentoraView::OnPrintPage);
    MapUpdateCommandUI(ID_PRINT_PAGE, &CMentoraView::OnUpdatePage);
    MapCommand(ID_FILE_PRINT, &CMentoraView::OnPrintKey);
    MapCommand(ID_PRINT_BOOK, &CMentoraView::OnPrintNotImplemented);
    MapUpdateCommandUI(ID_PRINT_BOOK, &CMentoraView::OnUpdatePage);
    MapCommand(ID_PRINT_COURSE, &CMentoraView::OnPrintNotImplemented);
    MapUpdateCommandUI(ID_PRINT_COURSE, &CMentoraView::OnUpdatePage);
    MapCommand(ID_EXPORT_PAGE_HTML, &CMentoraView::OnSavePageHtml);
    MapUpdateCommandUI(ID_EXPORT_PAGE_HTML, &CMentoraView::OnUpdateWriterOnly);
}

void CMentoraView::OnPrintPage()
{
    PrintPage(nullptr, 1, 1);
}

void CMentoraView::OnPrintKey()
{
    // Ctrl+P is File > Print > Page where the menu has it: in Writer mode.
    // Reader mode's menu has no Print command, and the key prints nothing.
    if (IsWriterMode() && m_bPageShown)
        OnPrintPage();
}

void CMentoraView::OnPrintNotImplemented()
{
    AfxMessageBox("Function Not Implemented", MB_OK | MB_ICONSTOP);
}

CString CMentoraView::CreateNewPage()
{
    if (!m_pCurrentBook)
        return CString();
    StopFirstPageTimer();
    const PageWork work(*this);
    if (m_pCurrentPage) {
        // The shown page's changes are kept, as a page change keeps them.
        if (!MayLeavePage())
            return CString();
        m_pActiveEditor = nullptr;
        DeleteCurrentPage();
    }
    const int nIndex = m_pCurrentBook->AddPage("Page Name", "Chapter Name", m_pCurrentBook->GetPageCount() == 0, FALSE);
    if (nIndex < 0)
        return CString();
    const CString strFileName = m_pCurrentBook->GetPageFileName(nIndex);
    m_pCurrentBook->SetCurrentPage(nIndex);
    m_pCurrentPage.reset(new (std::nothrow) CPage(this, m_pCurrentBook, m_pCurrentBook->GetPageGuid(nIndex),
                                                  strFileName, m_pStore, m_pCurrentBook->GetPageId(nIndex)));
    if (!m_pCurrentPage)
        return CString();
    m_nShownPage = nIndex;
    if (CMentoraDoc* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
    return strFileName;
}

BOOL CMentoraView::CreateNewPage(CString& strPageFile)
{
    strPageFile = CreateNewPage();
    return !strPageFile.IsEmpty();
}

BOOL CMentoraView::NewPageIdentity(int& nBookId, CGuidValue& pageGuid) const
{
    // The page made last is the current one of the current book.
    if (!m_pCurrentPage || !m_pCurrentBook || !m_pCurrentBook->IsValidPage(m_nShownPage))
        return FALSE;
    nBookId = m_pCurrentBook->GetPageId(m_nShownPage);
    pageGuid = m_pCurrentBook->GetPageGuid(m_nShownPage);
    return TRUE;
}

BOOL CMentoraView::PageBuilt(const CString& strSourcePath)
{
    const TemplateMediaResult media = ImportPageMedia(strSourcePath, 1);
    m_ImportStart.pageMedia = media.brought;
    if (!media.bDone || !media.notCopied.empty()) {
        // A page without all its pictures is not the page the file holds.
        const LONG lError = platform::TakeLastWriteError();
        m_ImportStart.lWriteError = media.lWriteError ? media.lWriteError : lError;
        return FALSE;
    }
    m_ImportStart.brought.insert(m_ImportStart.brought.end(), media.brought.begin(), media.brought.end());
    m_ImportStart.pageMedia.clear();
    if (!m_pCurrentPage)
        return TRUE;
    m_bPageShown = TRUE;
    m_pCurrentPage->LoadPage();
    // A name the imported text gave its page becomes the page's name in the
    // book; a page without one keeps the new page's default name.
    const CString strGiven = m_pCurrentPage->GetPageName();
    if (!strGiven.IsEmpty() && m_pCurrentBook)
        m_pCurrentBook->SetPageName(m_pCurrentBook->GetCurrentPage(), strGiven);
    UpdatePageTitle();
    CWnd::Invalidate();
    return TRUE;
}

namespace {

// A page of an imported file as the author knows it: by its name, else by
// its place in the file.
CString ImportedPageLine(int nPage, const CString& strPageName)
{
    CString strLine;
    if (strPageName.IsEmpty())
        strLine.Format("\nPage %d of the file (without a name)", nPage);
    else
        strLine = "\n" + strPageName;
    return strLine;
}

} // namespace

void CMentoraView::PageNotStored(int nPage, const CString& strPageName)
{
    if (m_ImportStart.lWriteError == 0)
        m_ImportStart.lWriteError = platform::TakeLastWriteError();
    TakeOutImportedPage();
    m_ImportStart.strNotBroughtIn += ImportedPageLine(nPage, strPageName);
}

void CMentoraView::PageLeftOut(int nPage, const CString& strPageName)
{
    m_ImportStart.strNotBroughtIn += ImportedPageLine(nPage, strPageName);
}

void CMentoraView::TakeOutImportedPage()
{
    // Whatever was written of the page goes: its file, the media it
    // brought, and its entry, so that the book names whole pages only.
    const std::vector<CString> media = std::exchange(m_ImportStart.pageMedia, {});
    CNavObjBase* pBook = m_ImportStart.pBook;
    if (!pBook || pBook != m_pCurrentBook)
        return;
    const int nIndex = pBook->GetCurrentPage();
    if (nIndex < m_ImportStart.nPages || !pBook->IsValidPage(nIndex))
        return;
    DeleteCurrentPage();
    const CString strFile = pBook->GetPageFileName(nIndex);
    pBook->DeletePage(nIndex);
    DeleteSubFileQuietly(strFile);
    for (const CString& strMedium : media)
        DeleteSubFileQuietly(strMedium);
}

void CMentoraView::ShowPageAfterImport()
{
    CNavObjBase* pBook = m_ImportStart.pBook;
    if (m_pCurrentPage || !pBook || pBook != m_pCurrentBook)
        return;
    const int nIndex = pBook->GetPageCount() > m_ImportStart.nPages ? pBook->GetPageCount() - 1 : m_ImportStart.nShown;
    if (!pBook->IsValidPage(nIndex))
        return;
    pBook->SetCurrentPage(nIndex);
    GoToPage(nIndex);
}

TemplateMediaResult CMentoraView::ImportPageMedia(const CString& strSourcePath, int bRelative)
{
    TemplateMediaResult none;
    none.bDone = TRUE;
    // Media come from beside the interchange file only; without one there is
    // nowhere to look.
    if (!m_pCurrentPage || !m_pStore || strSourcePath.IsEmpty())
        return none;
    const CString strFolder = FolderOf(strSourcePath);
    std::vector<CString> subfolders;
    if (bRelative)
        subfolders.push_back(CString());
    else if (strSourcePath.GetLength() - strFolder.GetLength() > 4)
        subfolders.push_back(strSourcePath.Mid(strFolder.GetLength(), strSourcePath.GetLength() - strFolder.GetLength() - 4) + "/");
    subfolders.push_back("COMMON/");
    CWaitCursor wait;
    // The media come in as Insert and the templates bring them: a file of a
    // name the course already holds for another gets a name of its own, and
    // the page names what the course holds. An interchange file comes from
    // anywhere: it may bring in files of its own folder and below, never an
    // absolute path, one that climbs out of it or a link.
    const TemplateMediaResult media =
        CTemplateMedia::BringInFrom(m_pStore, m_pCurrentPage->GetFileName(), strFolder, subfolders);
    // What a whole page left out is told at the end of the import; a page
    // that is not whole leaves the course instead.
    if (media.bDone && media.notCopied.empty())
        m_ImportStart.leftOut.Add(media);
    return media;
}

void CMentoraView::ImportEnds()
{
    std::unique_ptr<CHeldMessages> held = std::move(m_ImportStart.held);
    const TemplateMediaResult leftOut = std::exchange(m_ImportStart.leftOut, TemplateMediaResult());
    CString strLeftOut;
    if (!leftOut.missing.empty())
        strLeftOut = "These media files of the imported file were not found and are left out of its pages:" +
                     CTemplateMedia::LeftOutLines(leftOut);
    // A picture too large to show is told as Insert tells it, once each.
    const auto tellTooLarge = [&leftOut] {
        for (const CString& strText : leftOut.tooLarge)
            AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
    };
    if (m_ImportStart.strNotBroughtIn.IsEmpty()) {
        if (held)
            held->Show();
        if (!strLeftOut.IsEmpty())
            AfxMessageBox(strLeftOut, MB_OK | MB_ICONEXCLAMATION);
        tellTooLarge();
        return;
    }
    // The steps of the write that failed said it one by one; the author
    // hears it once: which pages are not in the course, and why.
    ShowPageAfterImport();
    CString strReason = WriteFailureReason(m_ImportStart.lWriteError);
    if (strReason.IsEmpty() && held)
        strReason = held->Texts();
    if (strReason.IsEmpty())
        strReason = "The course could not take them.";
    if (held)
        held->Release();
    CString strText = "Can't save these pages of the imported file into the course, so they are left out:" +
                      m_ImportStart.strNotBroughtIn + "\n" + strReason;
    const BOOL bSomeIn = m_ImportStart.pBook && m_ImportStart.pBook->GetPageCount() > m_ImportStart.nPages;
    const BOOL bWriteFailed = m_ImportStart.lWriteError != 0;
    if (bSomeIn)
        strText += bWriteFailed ? "\nThe pages before them are in the course; save it once its working copy can be "
                                  "written again."
                                : "\nThe pages before them are in the course.";
    if (!strLeftOut.IsEmpty())
        strText += "\n\n" + strLeftOut;
    AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
    tellTooLarge();
    CMentoraDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Nothing came in: the course is as it was before the import.
    if (!bSomeIn)
        pDoc->SetModifiedFlag(m_ImportStart.bModified);
    else if (bWriteFailed)
        pDoc->NoteWriteFailureTold();
}

// ---------------------------------------------------------------------------
// Table of contents, keyword index and bookmarks

void CMentoraView::OnEditToc()
{
    CTraceScope scope("CMentoraView::OnEditToc()");
    int nPageId = -1;
    CGuidValue pageGuid;
    if (m_pCurrentPage && m_bPageShown) {
        // The dialog may take the author to another page, or move or
        // delete this one: a page whose changes cannot be kept stays.
        if (!MayLeavePage())
            return;
        nPageId = m_pCurrentPage->GetBookId();
        pageGuid = m_pCurrentPage->GetGuid();
    }
    CNavObjBase* pBefore = m_pCurrentBook;
    const int nBefore = pBefore ? pBefore->GetCurrentPage() : -1;
    // Pages the dialog moves or deletes must not live on in the view; the
    // page's picture stays behind the dialog meanwhile.
    if (IsWriterMode()) {
        HoldShownPicture();
        DeleteCurrentPage();
    }
    CTocDlg dlg(this);
    dlg.m_bEditMode = TRUE;
    dlg.m_pBook = m_pCurrentBook;
    dlg.m_nPageIndex = m_pCurrentBook ? m_pCurrentBook->GetCurrentPage() : -1;
    dlg.m_pStore = m_pStore;
    dlg.m_pDoc = GetDocument();
    dlg.m_pView = this;
    const INT_PTR nResult = dlg.DoModal();
    DropHeldPicture();
    CNavObjBase* pChosen = nResult == IDOK ? dlg.m_pBook : nullptr;
    if (pChosen && pChosen->IsValidPage(dlg.m_nPageIndex)) {
        const BOOL bSame = m_pCurrentPage && pChosen == pBefore && nBefore == dlg.m_nPageIndex &&
                           pChosen->GetPageId(dlg.m_nPageIndex) == nPageId &&
                           pChosen->GetPageGuid(dlg.m_nPageIndex) == pageGuid;
        if (!bSame) {
            SetCurrentBook(pChosen);
            GoToPage(dlg.m_nPageIndex);
        }
        return;
    }
    // No choice: show again what is left of the page shown before.
    if (!m_pCurrentPage && m_pCurrentBook) {
        int nIndex = m_pCurrentBook->GetCurrentPage();
        if (!m_pCurrentBook->IsValidPage(nIndex))
            nIndex = m_pCurrentBook->GetFirstPage(0);
        if (m_pCurrentBook->IsValidPage(nIndex))
            GoToPage(nIndex);
        else
            CWnd::Invalidate();
    }
}

int CMentoraView::OnViewToc(int& nBookId, CGuidValue& pageGuid, CString& strBookName)
{
    CTraceScope scope("CMentoraView::OnViewToc()");
    if (!m_pCurrentBook)
        return 0;
    CNavObjBase* pPrevious = m_pCurrentBook;
    if (CNavObjBase* pGiven = FindBookById(nBookId))
        m_pCurrentBook = pGiven;
    CTocDlg dlg(this);
    dlg.m_bEditMode = FALSE;
    dlg.m_pBook = m_pCurrentBook;
    dlg.m_nPageIndex = m_pCurrentBook->FindPage(nBookId, pageGuid);
    dlg.m_pStore = m_pStore;
    dlg.m_pDoc = GetDocument();
    dlg.m_pView = this;
    const INT_PTR nResult = dlg.DoModal();
    m_pCurrentBook = pPrevious;
    if (nResult != IDOK || !dlg.m_pBook || !dlg.m_pBook->IsValidPage(dlg.m_nPageIndex))
        return 0;
    nBookId = dlg.m_pBook->GetPageId(dlg.m_nPageIndex);
    pageGuid = dlg.m_pBook->GetPageGuid(dlg.m_nPageIndex);
    strBookName = dlg.m_pBook->GetName();
    return 1;
}

void CMentoraView::OnBuildIndex()
{
    if (!m_pCurrentBook) {
        AfxMessageBox("No Nav Object", MB_OK | MB_ICONERROR);
        return;
    }
    if (m_pCurrentBook->GetPageCount() == 0) {
        AfxMessageBox("No Pages", MB_OK | MB_ICONERROR);
        return;
    }
    if (!m_pStore) {
        AfxMessageBox("Can't create index.", MB_OK | MB_ICONERROR);
        return;
    }
    const BOOL bNumbers =
        AfxMessageBox("Do you want to include numbers in the index?", MB_YESNO | MB_ICONQUESTION) == IDYES;
    // The shown page's latest text goes into the index.
    if (m_pCurrentPage && IsWriterMode() && !m_pStore->IsReadOnly())
        m_pCurrentPage->SavePage();
    BOOL bWritten = FALSE;
    CString strWritten;
    {
        CWaitCursor wait;
        if (m_pStore->IsReadOnly()) {
            // A course that is only read is never written: its reader's
            // index lives as long as the course stays open.
            m_ReaderIndexes[CIndexTable::IndexFileName(m_pCurrentBook->GetFileName())] = CIndexTable::CollectBookIndex(
                *m_pCurrentBook, m_pStore, bNumbers, CIndexTable::ExcludeListPath());
            bWritten = TRUE;
        } else {
            bWritten =
                CIndexTable::BuildBookIndex(*m_pCurrentBook, m_pStore, bNumbers, CIndexTable::ExcludeListPath());
            // The index went into the open course: it is kept by the next
            // save, and leaving asks for one.
            if (bWritten)
                if (CMentoraDoc* doc = GetDocument())
                    doc->SetModifiedFlag(TRUE);
        }
    }
    if (!bWritten) {
        AfxMessageBox("The index could not be written into the course.", MB_OK | MB_ICONERROR);
        return;
    }
    OnFindIndex();
}

void CMentoraView::OnFindIndex()
{
    if (!m_pCurrentBook)
        return;
    if (m_nTestLevel > 0) {
        if (ConfirmLeaveTest() == 1)
            FinishTest(0);
        return;
    }
    CIndexDlg dlg(this);
    dlg.m_strIndexName = CIndexTable::IndexFileName(m_pCurrentBook->GetFileName());
    dlg.m_pStore = m_pStore;
    dlg.m_strHtmlPath = m_pCurrentBook->GetHtmlFileName();
    dlg.m_pBook = m_pCurrentBook;
    dlg.m_bExportAtOnce = 0;
    if (const auto built = m_ReaderIndexes.find(dlg.m_strIndexName); built != m_ReaderIndexes.end())
        dlg.m_pBuiltIndex = &built->second;
    if (dlg.DoModal() != IDOK || dlg.m_nChosenPage < 1)
        return;
    const int nIndex = dlg.m_nChosenPage - 1;
    if (!m_pCurrentBook->IsValidPage(nIndex))
        return;
    if (GoToPage(nIndex) && m_pCurrentPage)
        m_pCurrentPage->MarkIndexBookmarks(dlg.m_strChosenKeyword);
}

CString CMentoraView::GetBookmarkPath() const
{
    CString strCourse = GetDocumentPathName();
    if (strCourse.GetLength() < 3)
        return CString();
    const CString strPath = strCourse.Left(strCourse.GetLength() - 3) + "BMK";
    const int nSlash = std::max(strPath.ReverseFind('/'), strPath.ReverseFind('\\'));
    if (FileExistsStr(strPath) || nSlash < 0 ||
        platform::IsWritable(platform::NativePath(strPath.Left(nSlash > 0 ? nSlash : 1).GetString())))
        return strPath;
    return PrivateBookmarkPath(strCourse);
}

CString CMentoraView::PrivateBookmarkPath(const CString& strCourse)
{
    // A course in a folder that takes no new file keeps its bookmarks in
    // the user's own data folder, under the course's name and a checksum of
    // its whole path (courses of one name in two folders keep theirs apart).
    CString strApp = platform::GetProfileAppName();
    if (strApp.IsEmpty())
        strApp = "Brevalincoursia";
    const CString strFolder = platform::UserDataFolder() + "/" + strApp + "/Bookmarks";
    platform::MakeDirectories(platform::NativePath(strFolder.GetString()), 0700);
    uint32_t nHash = 2166136261u;
    for (int i = 0; i < strCourse.GetLength(); ++i)
        nHash = (nHash ^ static_cast<unsigned char>(strCourse[i])) * 16777619u;
    const int nSlash = std::max(strCourse.ReverseFind('/'), strCourse.ReverseFind('\\'));
    CString strTitle = strCourse.Mid(nSlash + 1);
    if (strTitle.GetLength() > 4 && strTitle[strTitle.GetLength() - 4] == '.')
        strTitle = strTitle.Left(strTitle.GetLength() - 4);
    CString strName;
    strName.Format("%s-%08X.BMK", strTitle.GetString(), static_cast<unsigned>(nHash));
    return strFolder + "/" + strName;
}

void CMentoraView::OnBookmarks()
{
    // On the certificate page the test has ended and only waits for the
    // reader to move on: the certificate can be bookmarked like any page,
    // and the test's end runs before a bookmark is gone to.
    const BOOL bOnCertificate = m_nTestLevel > 0 && m_bOnCertificatePage;
    if (m_nTestLevel > 0 && !bOnCertificate) {
        if (ConfirmLeaveTest() == 1)
            FinishTest(0);
        return;
    }
    if (!m_pCurrentBook || !m_pCurrentBook->IsValidPage(m_pCurrentBook->GetCurrentPage()))
        return;
    const int nCurrent = m_pCurrentBook->GetCurrentPage();
    CBookMarkDlg dlg(nullptr);
    dlg.m_strPath = GetBookmarkPath();
    dlg.m_Current.m_strBookName = m_pCurrentBook->GetName();
    dlg.m_Current.m_strPageName = m_pCurrentBook->GetPageName(nCurrent);
    dlg.m_Current.m_PageGuid = m_pCurrentBook->GetPageGuid(nCurrent);
    dlg.m_Current.m_nBookId = m_pCurrentBook->GetBookId();
    if (dlg.DoModal() != IDOK)
        return;
    if (bOnCertificate && m_nTestLevel > 0 && m_bOnCertificatePage)
        FinishTest(0);
    if (!m_pCurrentBook)
        return;
    // The page in the book the bookmark names; a page moved to another book
    // since the bookmark was made is found by its GUID.
    int nIndex = -1;
    CNavObjBase* pBook = dlg.m_Current.m_PageGuid.IsNull()
                             ? nullptr
                             : m_Course.FindPageByGuid(dlg.m_Current.m_nBookId, dlg.m_Current.m_PageGuid, nIndex);
    if (!pBook || nIndex < 0) {
        CString text;
        text.Format("The bookmarked page \"%s\" is no longer in this course.", dlg.m_Current.m_strPageName.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (IsWriterMode() && m_pStore && !m_pStore->IsReadOnly())
        m_pCurrentBook->Save(0);
    SetCurrentBook(pBook);
    GoToPage(nIndex);
}

// ---------------------------------------------------------------------------
// Inserting another course

namespace {

// The bytes of a sub-file, or nothing when it cannot be read whole.
std::optional<std::string> SubFileBytes(CPmtStore* pStore, const CString& strName)
{
    try {
        CAppFile file;
        file.SetMode(APPFILE_SUBFILE);
        if (!file.OpenFile(pStore, strName, CFile::modeRead))
            return std::nullopt;
        std::string bytes(file.GetLength(), '\0');
        const UINT nRead = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Close();
        if (nRead != bytes.size())
            return std::nullopt;
        return bytes;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

} // namespace

void CMentoraView::OnInsertCourse()
{
    if (!IsWriterMode() || !m_pStore)
        return;
    AfxMessageBox("Note that the following items will not be imported...\no Course configuration items\n"
                  "o User lists\no Tests\no Word Indexes",
                  MB_OK | MB_ICONEXCLAMATION);
    CFileDialog dlg(TRUE, "qxc", "*.qxc", OFN_HIDEREADONLY, "Course Files (*.qxc)|*.qxc||", this);
    if (dlg.DoModal() != IDOK)
        return;
    InsertCourse(dlg.GetPathName());
}

BOOL CMentoraView::InsertCourse(const CString& strPath)
{
    if (!m_pStore)
        return FALSE;
    CPmtStore imported;
    if (!imported.Open(strPath.GetString(), FALSE)) {
        AfxMessageBox("Can't open " + strPath + ".", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (!imported.LoadTables()) {
        // A damaged course is told by the store; a file that is no course
        // at all would otherwise end the command without a word.
        if (!imported.HasCourseHeader())
            AfxMessageBox(strPath + "\nis not a course file, so it cannot be inserted.", MB_OK | MB_ICONSTOP);
        imported.Close();
        return FALSE;
    }
    CWaitCursor wait;
    struct BookFile {
        CString strSource;
        CString strTarget;
        int nBookId = 0;
    };
    std::vector<BookFile> books;
    std::vector<std::pair<CString, CString>> pairs;
    std::vector<CString> taken; // target names chosen for renamed books
    std::vector<CString> clashes; // names this course holds with other bytes
    CPmtSubFile walker(&imported);
    for (int nIndex = walker.FindFirst(); nIndex >= 0; nIndex = walker.FindNext(nIndex)) {
        const CString strName = walker.EntryName();
        CString strUpper = strName;
        strUpper.MakeUpper();
        auto endsWith = [&strUpper](const char* pszEnd) {
            const int n = static_cast<int>(std::strlen(pszEnd));
            return strUpper.GetLength() >= n && strUpper.Right(n) == pszEnd;
        };
        if (strName.IsEmpty() || endsWith(".IDX") || endsWith(".TST") || endsWith(".TXT") || endsWith(".LST") ||
            strUpper == "COURSESETTINGS.CFG")
            continue;
        if (endsWith(".PG")) {
            if (CAppFile::SubFileExists(m_pStore, strName)) {
                AfxMessageBox("Error: Pages from this book\nhave already been imported.\nThis is not allowed.",
                              MB_OK | MB_ICONSTOP);
                imported.Close();
                return FALSE;
            }
            pairs.push_back({strName, strName});
            continue;
        }
        if (endsWith(".NAV")) {
            CString strTarget = strName;
            if (strUpper == "MAIN.NAV" || CAppFile::SubFileExists(m_pStore, strName)) {
                // The default book (or a book file the course already has)
                // comes in under a name of its own.
                do {
                    strTarget.Format("%08X.NAV", static_cast<unsigned>(RandomNumber(-1)));
                } while (CAppFile::SubFileExists(m_pStore, strTarget) ||
                         std::find(taken.begin(), taken.end(), strTarget) != taken.end());
                taken.push_back(strTarget);
            }
            books.push_back({strUpper, strTarget, 0});
            pairs.push_back({strName, strTarget});
            continue;
        }
        // A medium the course already holds under that name stays the
        // course's own: the same bytes need no copy, other bytes would
        // change the pictures and sounds of the course's own pages.
        if (CAppFile::SubFileExists(m_pStore, strName)) {
            const std::optional<std::string> mine = SubFileBytes(m_pStore, strName);
            const std::optional<std::string> theirs = SubFileBytes(&imported, strName);
            if (!mine || !theirs || *mine != *theirs)
                clashes.push_back(strName);
            continue;
        }
        pairs.push_back({strName, strName});
    }
    if (!clashes.empty()) {
        CString strText = "These files of the course to be inserted have the names of other files of this course:\n";
        for (const CString& strName : clashes)
            strText += strName + "\n";
        strText += "Nothing was inserted: this course keeps its own files. Rename the files in one of the courses "
                   "to insert it.";
        AfxMessageBox(strText, MB_OK | MB_ICONSTOP);
        imported.Close();
        return FALSE;
    }
    if (pairs.empty()) {
        imported.Close();
        return FALSE;
    }
    // Each book file keeps its own id; one that does not load is left out
    // rather than given the id of another.
    std::vector<BookFile> loaded;
    std::vector<int> ids;
    for (BookFile& file : books) {
        CNavObjBase probe(&imported, 0);
        probe.SetFileName(file.strSource);
        if (!probe.Load(TRUE))
            continue;
        file.nBookId = probe.GetBookId();
        if (m_Course.IsBookIdUsed(file.nBookId) || std::find(ids.begin(), ids.end(), file.nBookId) != ids.end()) {
            AfxMessageBox("Error: One or more of the books in the course\nto be imported has already been "
                          "imported.\nThis is not allowed.",
                          MB_OK | MB_ICONSTOP);
            imported.Close();
            return FALSE;
        }
        ids.push_back(file.nBookId);
        loaded.push_back(file);
    }

    CCopyProgressDlg copy(nullptr);
    copy.m_strTitle = "Merging Courses";
    copy.m_pSourceStore = &imported;
    copy.m_pDestStore = m_pStore;
    copy.m_nSourceMode = APPFILE_SUBFILE;
    copy.m_nDestMode = APPFILE_SUBFILE;
    for (const auto& [strFrom, strTo] : pairs)
        copy.AddFilePair(strFrom, strTo);
    const BOOL bCopied = copy.DoModal() == IDOK;
    imported.Close();
    if (CMentoraDoc* doc = GetDocument())
        doc->SetModifiedFlag(TRUE);
    if (!bCopied) {
        AfxMessageBox("The course could not be merged: not all of its files were copied.\n"
                      "No book of it was added.",
                      MB_OK | MB_ICONSTOP);
        return FALSE;
    }

    BOOL bAdded = FALSE;
    for (const BookFile& file : loaded) {
        auto book = std::make_unique<CNavObjBase>(m_pStore, file.nBookId);
        book->SetFileName(file.strTarget);
        if (!book->Load(TRUE))
            continue;
        book->SetBookId(file.nBookId);
        BOOL bKeep = TRUE;
        while (m_Course.IsBookNameUsed(book->GetName())) {
            AfxMessageBox("There is a book name conflict.", MB_OK | MB_ICONSTOP);
            CBookAttributesDlg dlg(this);
            dlg.m_bNewBook = FALSE;
            dlg.m_strBookName = book->GetName();
            if (dlg.DoModal() != IDOK) {
                // The author may give up: the book stays out rather than
                // join the course under a name another book has.
                bKeep = FALSE;
                break;
            }
            if (dlg.m_strBookName.IsEmpty()) {
                AfxMessageBox("Invalid Book Name", MB_OK | MB_ICONSTOP);
                continue;
            }
            book->SetName(dlg.m_strBookName);
        }
        if (!bKeep)
            continue;
        book->SetModified(TRUE);
        book->Save(0);
        m_Course.Add(book.release());
        bAdded = TRUE;
    }
    return bAdded;
}

// ---------------------------------------------------------------------------
// Printing

void CMentoraView::PrintPage(CDC* pDC, int bStartDoc, int bEndDoc)
{
    CDC printer;
    BOOL bOwnDC = FALSE;
    // The file of the PDF printer is named after the page printed (not
    // after the change mark the window's title carries).
    CString strDocName = GetDocument() ? GetDocument()->GetTitleForFiles() : CString();
    if (strDocName.IsEmpty())
        strDocName = "Brevalincoursia Course";
    CString strPrinter;
    if (!pDC) {
        CPrintDialog dlg(FALSE, PD_SELECTION | PD_NOPAGENUMS, this);
        dlg.SetDocumentName(strDocName);
        if (dlg.DoModal() != IDOK || !dlg.GetPrinterDC())
            return;
        strPrinter = dlg.GetDeviceName();
        printer.Attach(dlg.GetPrinterDC());
        pDC = &printer;
        bOwnDC = TRUE;
    }
    const int nLeft = pDC->GetDeviceCaps(LOGPIXELSX) / 2;
    const int nTop = pDC->GetDeviceCaps(LOGPIXELSY) / 2;
    const int nWidth = pDC->GetDeviceCaps(HORZRES) - 2 * nLeft;
    const int nHeight = pDC->GetDeviceCaps(VERTRES) - 2 * nTop;
    BOOL bStarted = TRUE;
    if (bStartDoc == 1) {
        DOCINFO di {};
        di.cbSize = sizeof di;
        di.lpszDocName = strDocName;
        if (pDC->StartDoc(&di) <= 0) {
            AfxMessageBox("StartDoc Failed", MB_OK | MB_ICONSTOP);
            bStarted = FALSE;
        }
    }
    if (bStarted) {
        if (pDC->StartPage() > 0) {
            // The view and its elements draw themselves into a picture of
            // the view's size; the screen is not read, so covered or
            // off-screen parts print too.
            const CRect rcView = GetClientRect();
            const int cx = std::max(1, static_cast<int>(rcView.Width()));
            const int cy = std::max(1, static_cast<int>(rcView.Height()));
            CClientDC screen(this);
            CDC memory;
            CBitmap picture;
            if (memory.CreateCompatibleDC(&screen) && picture.CreateCompatibleBitmap(&screen, cx, cy)) {
                CBitmap* pOld = memory.SelectObject(&picture);
                COLORREF crPage = m_CourseSettings.m_crBackground;
                if (m_pCurrentPage && m_pCurrentPage->GetBackgroundMode())
                    crPage = m_pCurrentPage->GetBackgroundColour();
                memory.FillSolidRect(0, 0, cx, cy, crPage);
                {
                    // The paper shows what the learner sees: the page and its
                    // elements draw themselves anew without the author's
                    // marks (selection, hot-spot outlines, grid), which
                    // otherwise stay on their windows' surfaces.
                    const CHideEditingMarks hideMarks;
                    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                    RenderWindowInto(this, &memory, 0, 0);
                }
                // The screen gets its marks back.
                RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                const double dScale = std::min(static_cast<double>(nWidth) / cx, static_cast<double>(nHeight) / cy);
                pDC->SetStretchBltMode(COLORONCOLOR);
                pDC->StretchBlt(nLeft, nTop, static_cast<int>(cx * dScale), static_cast<int>(cy * dScale), &memory, 0,
                                0, cx, cy, SRCCOPY);
                memory.SelectObject(pOld);
            }
            pDC->EndPage();
        }
        // The user is told where the document went.
        if (bEndDoc == 1 && pDC->EndDoc() > 0 && bOwnDC)
            ShowPrintedMessage(*pDC, strPrinter);
    }
    if (bOwnDC)
        printer.DeleteDC();
}

// ---------------------------------------------------------------------------
// Page export as HTML

void CMentoraView::OnSavePageHtml()
{
    if (!IsWriterMode() || !m_pCurrentPage || !m_pCurrentBook)
        return;
    // The author picks the folder (and may rename the file); the page's
    // HTML name, which the book's other HTML pages link to, is proposed.
    const CString strProposed = m_pCurrentBook->GetPageHtmlFileName(m_nShownPage);
    CFileDialog dlg(FALSE, "htm", strProposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "HTML Files (*.htm)|*.htm|All Files (*.*)|*.*||", this);
    // It opens in the course's folder (a course not saved yet has none).
    const CString strCourseFolder = FolderOf(GetDocumentPathName());
    if (!strCourseFolder.IsEmpty())
        dlg.m_ofn.lpstrInitialDir = strCourseFolder.GetString();
    if (dlg.DoModal() != IDOK)
        return;
    const CString strPath = dlg.GetPathName();
    const CString strFolder = FolderOf(strPath);
    if (!strFolder.IsEmpty())
        platform::MakeDirectories(platform::NativePath(strFolder.GetString()));

    // The page's Previous and Next go to pages of their own: the pages
    // before and after it in its book are written beside it under their
    // pages' HTML names, and link back to it; their own Previous and
    // Next beyond go to the pages earlier exports wrote into the folder,
    // and are left out where there are none. A file of that name already there is
    // replaced only when the author agrees; otherwise that page is not
    // written and not linked to.
    CNavObjBase* pBook = m_pCurrentBook;
    const int nPage = m_nShownPage;
    CPageExportLinks links(*pBook, nPage);
    links.SetFolder(strFolder);
    links.AddPage(nPage, FileNameOf(platform::NativePath(strPath.GetString())));
    std::vector<std::pair<int, CString>> neighbours;
    const int nPrevious = CPageExportLinks::PreviousPage(*pBook, nPage);
    const int nNext = CPageExportLinks::NextPage(*pBook, nPage);
    for (const int nOther : {nPrevious, nNext}) {
        if (nOther < 0 || nOther == nPage)
            continue;
        const CString strName = pBook->GetPageHtmlFileName(nOther);
        CString strOther = strFolder + strName;
        // Nor does it take the file the author named for the page itself,
        // or the other neighbour's once that was renamed for it.
        for (int n = 2; strOther.CompareNoCase(strPath) == 0 ||
                        (!neighbours.empty() && strOther.CompareNoCase(neighbours.front().second) == 0);
             ++n) {
            CString strNumbered;
            strNumbered.Format("%s_%d.htm", strName.Left(strName.GetLength() - 4).GetString(), n);
            strOther = strFolder + strNumbered;
        }
        if (platform::PathExists(platform::NativePath(strOther.GetString()))) {
            CString strAsk;
            strAsk.Format("The page \"%s\" goes with it as %s, which already exists.\nDo you want to replace it?",
                          pBook->GetPageName(nOther).GetString(),
                          strOther.GetString());
            if (AfxMessageBox(strAsk, MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
        }
        neighbours.emplace_back(nOther, strOther);
        links.AddPage(nOther, FileNameOf(platform::NativePath(strOther.GetString())));
    }

    CString strFailed;
    std::vector<CString> leftOut;
    std::vector<CString> pictures;
    auto write = [&](int nIndex, const CString& strTarget) {
        links.SetPage(nIndex);
        CPageHtmlWriter writer(*m_pCurrentPage);
        const CRect rcView = GetClientRect();
        writer.m_size = CSize(rcView.Width(), rcView.Height());
        writer.m_crBackground = m_pCurrentPage->GetBackgroundMode() ? m_pCurrentPage->GetBackgroundColour()
                                                                    : m_CourseSettings.m_crBackground;
        writer.m_pLinks = &links;
        if (writer.Write(strTarget)) {
            if (nIndex == nPage)
                leftOut = writer.LeftOut();
            for (const CString& strPicture : writer.PicturesWritten())
                if (std::find(pictures.begin(), pictures.end(), strPicture) == pictures.end())
                    pictures.push_back(strPicture);
            return TRUE;
        }
        strFailed.Format("Can't write the page %s.", strTarget.GetString());
        return FALSE;
    };
    BOOL bWritten = FALSE;
    CString strWritten;
    {
        CWaitCursor wait;
        // The page goes out as it is shown now; then each other page as the
        // view shows it, and the author's page is shown again. The window's
        // title stays on the author's page meanwhile.
        const TitleHold holdTitle(*this);
        bWritten = write(nPage, strPath);
        BOOL bLost = FALSE;
        if (bWritten) {
            // A shown page that cannot be left (the author was told why) is
            // not tried again for the next neighbour.
            BOOL bStays = FALSE;
            for (const auto& [nOther, strOther] : neighbours) {
                if (!bStays && !GoToPage(nOther))
                    bStays = TRUE;
                if (bStays || !m_pCurrentPage || m_nShownPage != nOther || !write(nOther, strOther)) {
                    links.AddPage(nOther, CString());
                    bLost = TRUE;
                } else {
                    strWritten += "\n" + strOther;
                }
            }
        }
        if (!m_pCurrentPage || m_nShownPage != nPage)
            GoToPage(nPage);
        // A page that could not be written is not linked to.
        if (bLost && m_pCurrentPage && m_nShownPage == nPage)
            write(nPage, strPath);
    }
    if (!strFailed.IsEmpty()) {
        AfxMessageBox(strFailed, MB_OK | MB_ICONSTOP);
        if (!bWritten)
            return;
    }
    // The author learns what a browser will not show of the page.
    if (!leftOut.empty()) {
        CString strLeftOut = "The HTML page leaves out what a browser cannot show of this page:";
        for (const CString& strItem : leftOut)
            strLeftOut += "\n- " + strItem;
        AfxMessageBox(strLeftOut, MB_OK | MB_ICONINFORMATION);
    }
    // The author learns which other files the export wrote, every one.
    CString strPictures;
    for (const CString& strPicture : pictures)
        strPictures += "\n" + strPicture;
    CString strOthers;
    if (!strWritten.IsEmpty())
        strOthers = "The pages before and after it were written beside it:" + strWritten;
    if (!strPictures.IsEmpty())
        strOthers += (strOthers.IsEmpty() ? CString() : CString("\n")) +
                     "The pictures of the pages' backgrounds were written beside them:" + strPictures;
    if (!strOthers.IsEmpty())
        AfxMessageBox(strOthers, MB_OK | MB_ICONINFORMATION);
    // Text goes into the page as it is, so no converter is waited for.
    if (AppMessageBox("Do you want to view the first html page now?       ", MB_YESNO | MB_ICONQUESTION,
                      "HTMLPAGE") == IDYES) {
        CString strCommand = strPath;
        RunApplication(strCommand.GetBuffer(strCommand.GetLength() + 1), 5);
        strCommand.ReleaseBuffer();
    }
}
