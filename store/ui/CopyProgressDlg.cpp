/*
 * Copies a list of named files between page stores and the disk in a worker thread while a dialog
 * shows the progress. OnInitDialog prepares the pairs and modes and wakes the worker, whose
 * CopyFiles hands them in order to CopyOnePair. The worker reaches the controls only by messages
 * posted through Report, which WindowProc handles in the dialog's thread, and its last message
 * ends the dialog. DoModal then waits in ReleaseWorker until the worker is idle, so that nothing
 * is still being copied when the caller gets the result. m_lock guards the start, running and quit
 * flags.
 */
#include "store/ui/CopyProgressDlg.h"

#include "foundation/ThreadPriorityGuard.h"
#include "platform/core/WinThread.h"
#include "platform/ui/WaitCursor.h"
#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/Path.h"
#include "platform/core/WriteBeside.h"
#include "platform/ui/WindowApi.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "resources/ids/CopyProgressDlg.h"

#include <mutex>
#include <vector>

namespace {

// Also sets how soon a stop takes effect, since m_bCancel is looked at after each block.
constexpr UINT COPY_BLOCK_SIZE = 128000;

CString DiskPathOf(const CString& strName)
{
    return platform::ProgramPath(platform::NativePath(strName.GetString()));
}

void RemoveQuietly(const CString& strPath)
{
    // An empty path means that no staging file was made, as with every copy to a sub-file.
    if (strPath.IsEmpty())
        return;
    try {
        CFile::Remove(strPath);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

} // namespace

CCopyProgressDlg::CCopyProgressDlg(CWnd* pParent) : CAppDialog(IDD_COPY_PROGRESS, pParent)
{
    m_saInputs.RemoveAll();
    m_saOutputs.RemoveAll();
    // The thread sleeps in WorkerLoop until OnInitDialog sets m_bStart, and it serves each later
    // DoModal of the same object too.
    m_worker = std::thread([this] { WorkerLoop(); });
}

CCopyProgressDlg::~CCopyProgressDlg()
{
    // The worker looks at m_bQuit only between runs, so a run must end first. The join has to come
    // before the members are destroyed, because the thread uses them.
    ReleaseWorker();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bQuit = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void CCopyProgressDlg::AddFilePair(const CString& strInput, const CString& strOutput)
{
    // A pair with an empty side is dropped whole, which keeps the two lists in step: the same
    // index means the same pair.
    if (strInput.IsEmpty() || strOutput.IsEmpty())
        return;
    m_saInputs.Add(strInput);
    m_saOutputs.Add(strOutput);
}

void CCopyProgressDlg::WorkerLoop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_bStart || m_bQuit; });
            if (m_bQuit)
                break;
            // Cleared at once, so that one start gives one run. The lock is given up before the
            // copy, or ReleaseWorker could not get in to cancel it.
            m_bStart = false;
        }
        CopyFiles();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Changed under the lock, so that a thread about to wait in ReleaseWorker can't miss
            // the notification.
            m_bRunning = false;
        }
        m_done.notify_all();
    }
}

// Stops a copy that is still running (when asked) and waits until the worker
// waits for work again.
void CCopyProgressDlg::ReleaseWorker(bool bStopRun)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_bRunning && bStopRun)
        m_bCancel = true;
    m_done.wait(lock, [this] { return !m_bRunning; });
    m_bStart = false;
    // Cleared only after the wait, when the run that used it is over.
    m_hWndReport = nullptr;
}

INT_PTR CCopyProgressDlg::DoModal()
{
    INT_PTR nResult = CAppDialog::DoModal();
    // The worker ends the dialog with IDOK as its last report and may not
    // have marked itself idle yet: a run that ended that way is waited for,
    // not cancelled, or a finished copy would be reported as cancelled.
    ReleaseWorker(nResult != IDOK);
    // A run that failed or was cancelled never reports success.
    if (nResult == IDOK && (m_bError || m_bCancel))
        nResult = IDCANCEL;
    return nResult;
}

void CCopyProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COPY_NAME, m_editName);
    DDX_Control(pDX, IDC_COPY_CURRENT_LABEL, m_staticCurrent);
    DDX_Control(pDX, IDC_COPY_GROUP_LABEL, m_staticGroup);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Control(pDX, IDC_COPY_GROUP_PROGRESS, m_progressGroup);
    DDX_Control(pDX, IDC_COPY_FILE_PROGRESS, m_progressFile);
}

BOOL CCopyProgressDlg::OnInitDialog()
{
    BOOL bResult = CAppDialog::OnInitDialog();
    // Left over from an earlier run, m_bCancel would make CopyFiles return at once and m_bError
    // would turn a good result into IDCANCEL, so all are reset before the worker is woken.
    m_bCancel = false;
    m_bError = false;
    m_lErrorCode = 0;
    m_nErrorIndex = -1;

    // The modes are set as a pair: if either is still -1, both are replaced, even one the caller
    // has chosen.
    if (m_nSourceMode == -1 || m_nDestMode == -1) {
        m_nSourceMode = APPFILE_SUBFILE_OR_DISK;
        m_nDestMode = APPFILE_SUBFILE;
    }
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
    if (!m_strSingleInput.IsEmpty() && !m_strSingleOutput.IsEmpty())
        AddFilePair(m_strSingleInput, m_strSingleOutput);

    for (CLevelProgressCtrl* pBar : {&m_progressGroup, &m_progressFile}) {
        pBar->SetRange(0, 100);
        pBar->SetBarColor(RGB(0, 0, 128));
        pBar->SetTextColor(RGB(255, 255, 255));
    }

    // Ending here, before the worker is started, means that no run has to be stopped.
    if (m_saInputs.GetSize() != m_saOutputs.GetSize()) {
        MessageBox("Output files must equal input files.", nullptr, MB_OK);
        EndDialog(IDCANCEL);
        return bResult;
    }

    // With one file the group bar would only repeat the file bar, so it is hidden and the file bar
    // takes its place. If the group bar ends at 60 and the file bar at 100, nShift is 40: Cancel
    // moves up by 40 and the dialog gets 40 lower in height.
    if (m_saInputs.GetSize() == 1) {
        CRect rcGroupLabel, rcGroupBar, rcFileLabel, rcFileBar, rcCancel, rcDialog;
        m_staticGroup.GetWindowRect(&rcGroupLabel);
        m_progressGroup.GetWindowRect(&rcGroupBar);
        m_staticCurrent.GetWindowRect(&rcFileLabel);
        m_progressFile.GetWindowRect(&rcFileBar);
        m_btnCancel.GetWindowRect(&rcCancel);
        const int nShift = rcFileBar.bottom - rcGroupBar.bottom;
        ScreenToClient(&rcGroupLabel);
        ScreenToClient(&rcGroupBar);
        ScreenToClient(&rcCancel);
        m_staticGroup.ShowWindow(SW_HIDE);
        m_progressGroup.ShowWindow(SW_HIDE);
        m_staticCurrent.MoveWindow(&rcGroupLabel);
        m_progressFile.MoveWindow(&rcGroupBar);
        rcCancel.OffsetRect(0, -nShift);
        m_btnCancel.MoveWindow(&rcCancel);
        GetWindowRect(&rcDialog);
        SetWindowPos(nullptr, 0, 0, rcDialog.Width(), rcDialog.Height() - nShift, SWP_NOMOVE | SWP_NOZORDER);
    }

    // The user may stop the copy; the file being copied is then left as it was.
    m_btnCancel.EnableWindow(TRUE);

    // Set before the worker is started, as its first reports already need the window.
    m_hWndReport = GetSafeHwnd();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStart = true;
        // Set here and not by the worker, so that a ReleaseWorker called before the worker has
        // woken still waits for this run.
        m_bRunning = true;
    }
    m_wake.notify_all();
    return bResult;
}

void CCopyProgressDlg::OnOK()
{
    EndDialog(IDOK);
}

void CCopyProgressDlg::OnCancel()
{
    // Only a request: the worker notices it at its next check, and DoModal waits for that after
    // the dialog has closed.
    m_bCancel = true;
    EndDialog(IDCANCEL);
}

BOOL CCopyProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A control passes its window handle in lParam, so 0 limits this to commands sent without one.
    if (LOWORD(wParam) == IDC_COPY_START && lParam == 0) {
        OnCopy();
        return TRUE;
    }
    return CAppDialog::OnCommand(wParam, lParam);
}

LRESULT CCopyProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPY_ERROR:
        OnCopyError();
        return 0;
    case WM_COPY_PROGRESS: {
        CLevelProgressCtrl* pBar = static_cast<int>(wParam) == IDC_COPY_GROUP_PROGRESS ? &m_progressGroup : &m_progressFile;
        if (pBar->GetSafeHwnd())
            pBar->SetPos(static_cast<int>(lParam));
        return 0;
    }
    case WM_COPY_NAME:
        if (m_editName.GetSafeHwnd()) {
            int nIndex = static_cast<int>(lParam);
            // An index outside the list empties the field; CopyFiles sends -1 for this after each
            // file.
            m_editName.SetWindowText(nIndex >= 0 && nIndex < m_saInputs.GetSize() ? m_saInputs[nIndex].GetString()
                                                                                  : "");
        }
        return 0;
    default:
        return CAppDialog::WindowProc(message, wParam, lParam);
    }
}

void CCopyProgressDlg::OnCopyError()
{
    if (!m_bShowErrors)
        return;
    // The index and code were written by the worker before it posted the message. The index is -1
    // when the source could not be opened, which leads to the general text below.
    const int nIndex = m_nErrorIndex;
    if (m_lErrorCode == ERROR_FILENAME_EXCED_RANGE && nIndex >= 0 && nIndex < m_saOutputs.GetSize()) {
        // A name the course's directory (or the file system) cannot hold.
        const CString strWhere = m_bErrorInSubFile ? "a course can hold" : "the file system allows";
        MessageBox("File error encountered process aborted\nThe name is longer than " + strWhere + ":\n" +
                       m_saOutputs[nIndex],
                   nullptr, MB_OK);
        return;
    }
    MessageBox("File error encountered process aborted", nullptr, MB_OK);
}

BOOL CCopyProgressDlg::OnSetCursor(CWnd* /*pWnd*/, UINT /*nHitTest*/, UINT /*message*/)
{
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // TRUE ends the handling here, so no control puts its own cursor back.
    return TRUE;
}

void CCopyProgressDlg::OnCopy()
{
    // Runs in the calling thread, not in the worker.
    CopyFiles();
}

void CCopyProgressDlg::Report(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages are posted, not sent: ReleaseWorker blocks the dialog's thread until the worker is
    // idle, and a worker waiting for an answer from that thread would hang both.
    HWND hWnd = m_hWndReport;
    if (hWnd)
        ::PostMessage(hWnd, message, wParam, lParam);
}

void CCopyProgressDlg::Abort()
{
    m_bError = true;
    // A failure always has a code; only the user's stop has none.
    if (!m_bCancel && m_lErrorCode == 0)
        m_lErrorCode = ERROR_WRITE_FAULT;
    if (m_bCancel) {
        // Stopped by the user: no error to show.
        Report(WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // The error goes first, so that OnCopyError is called before the command that ends the dialog.
    Report(WM_COPY_ERROR, 0, 0);
    Report(WM_COMMAND, IDCANCEL, 0);
}

// Copies the pairs in list order and stops at the first failure; pairs finished before it stay
// copied. An empty list counts as success and closes the dialog with IDOK.
BOOL CCopyProgressDlg::CopyFiles()
{
    if (m_bCancel)
        return FALSE;
    // Below normal for the run, so that the dialog stays responsive.
    CThreadPriorityGuard lower;
    m_nRunPriority = GetThreadPriority(GetCurrentThread());
    const int nPairs = static_cast<int>(m_saInputs.GetSize());
    if (nPairs == 0 || nPairs != m_saOutputs.GetSize()) {
        if (nPairs == 0)
            Report(WM_COMMAND, IDOK, 0);
        return nPairs == 0;
    }
    std::vector<BYTE> buffer(COPY_BLOCK_SIZE);
    for (int i = 0; i < nPairs; ++i) {
        if (!CopyOnePair(i, buffer.data())) {
            Abort();
            return FALSE;
        }
        Report(WM_COPY_NAME, 0, -1);
        Report(WM_COPY_PROGRESS, IDC_COPY_FILE_PROGRESS, 100);
        // Counts whole files, rounded down: three pairs give 33, 66 and 100.
        Report(WM_COPY_PROGRESS, IDC_COPY_GROUP_PROGRESS, 100 * (i + 1) / nPairs);
    }
    Report(WM_COPY_PROGRESS, IDC_COPY_GROUP_PROGRESS, 100);
    Report(WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Copies one pair. Only a complete copy replaces the destination: a disk
// file is written beside it and renamed over it, a sub-file is replaced by
// the file layer when it is closed (CAppFile); a failed or cancelled copy
// leaves the destination as it was.
BOOL CCopyProgressDlg::CopyOnePair(int nIndex, BYTE* pBuffer)
{
    const CString strInput = m_saInputs[nIndex];
    const CString strOutput = m_saOutputs[nIndex];
    // Without a destination store the copy stays within the source store.
    CPmtStore* pDestStore = m_pDestStore ? m_pDestStore : m_pSourceStore;

    bool bToSubFile = false;
    switch (m_nDestMode) {
    case APPFILE_DISK:
        break;
    case APPFILE_SUBFILE:
    case APPFILE_IMPORT:
        bToSubFile = true;
        break;
    case APPFILE_SUBFILE_OR_DISK:
        // This mode writes to a sub-file only if the store already has one of that name; otherwise
        // the output is a disk file.
        bToSubFile = pDestStore && CAppFile::SubFileExists(pDestStore, strOutput);
        break;
    default:
        return FALSE;
    }
    // No error code is set here, so Abort supplies ERROR_WRITE_FAULT.
    if (bToSubFile && !pDestStore)
        return FALSE;

    const CString strDiskTarget = bToSubFile ? CString() : DiskPathOf(strOutput);
    // A disk copy is staged under a fresh name beside the target, made
    // exclusively: nothing planted beside it is opened or followed.
    CString strStaging;
    BOOL bOk = FALSE;
    CFileException openError;
    auto openFailed = [&] {
        m_lErrorCode = openError.m_lOsError > 0 ? openError.m_lOsError : ERROR_ACCESS_DENIED;
        m_nErrorIndex = nIndex;
        m_bErrorInSubFile = bToSubFile;
        return FALSE;
    };
    try {
        CAppFile source;
        source.SetMode(m_nSourceMode);
        if (!source.OpenFile(m_pSourceStore, strInput, CFile::modeRead | CFile::shareDenyNone, &openError)) {
            // The name-too-long message quotes the output name, so the index is taken back when it
            // was the input that failed.
            openFailed();
            m_bErrorInSubFile = false;
            m_nErrorIndex = -1;
            return FALSE;
        }
        if (m_bCancel)
            return FALSE;
        // Read while the source is open; it is given to a sub-file copy only.
        const time_t tSource = source.GetModificationTime().GetTime();

        CAppFile subOut;
        CFile diskOut;
        if (bToSubFile) {
            subOut.SetMode(APPFILE_SUBFILE);
            if (!subOut.OpenFile(pDestStore, strOutput, CFile::modeCreate | CFile::modeWrite, &openError))
                return openFailed();
        } else {
            if (!diskOut.Open(strDiskTarget, CFile::modeCreate | CFile::modeCreateUnique | CFile::modeWrite, &openError))
                return openFailed();
            // Kept as soon as the file exists, because every later way out needs the name to
            // rename or remove it.
            strStaging = diskOut.GetFilePath();
            // The copy takes the permissions of the file it replaces before
            // it holds anything.
            platform::TakeModeOf(platform::NativePath(strDiskTarget.GetString()),
                                 platform::NativePath(strStaging.GetString()));
        }
        CFile& dest = bToSubFile ? static_cast<CFile&>(subOut) : diskOut;
        if (!m_bQuiet)
            Report(WM_COPY_NAME, 0, nIndex);
        Report(WM_COPY_PROGRESS, IDC_COPY_FILE_PROGRESS, 0);

        const DWORD nTotal = source.GetLength();
        DWORD nRemaining = nTotal;
        bOk = TRUE;
        while (nRemaining > 0) {
            UINT nBlock = nRemaining < COPY_BLOCK_SIZE ? nRemaining : COPY_BLOCK_SIZE;
            // The total came from the source's own length, so a short read is an error and not the
            // end of the file.
            if (source.Read(pBuffer, nBlock) != nBlock) {
                m_lErrorCode = ERROR_READ_FAULT;
                ::MessageBeep(MB_ICONHAND);
                bOk = FALSE;
                break;
            }
            dest.Write(pBuffer, nBlock);
            // Uses nRemaining from before this block, so the bar trails by one block. A file of
            // 300000 bytes goes in blocks of 128000, 128000 and 44000 and reports 0, 42 and 85;
            // CopyFiles then sends 100.
            Report(WM_COPY_PROGRESS, IDC_COPY_FILE_PROGRESS,
                   static_cast<LPARAM>(100.0 * (1.0 - static_cast<double>(nRemaining) / nTotal)));
            nRemaining -= nBlock;
            if (m_bCancel) {
                bOk = FALSE;
                break;
            }
        }
        source.Close();
        // m_bCancel is tested again for a stop that arrives after the last block or during an
        // empty file. Abort is used instead of Close, since closing is what lets a sub-file
        // replace the old one.
        if (!bOk || m_bCancel) {
            dest.Abort();
            RemoveQuietly(strStaging);
            return FALSE;
        }
        if (bToSubFile)
            subOut.SetSubFileTime(tSource);
        else
            diskOut.Flush(); // on the disk before it takes the place of another
        // Closed before the rename, as Windows does not normally rename a file that is open for
        // writing.
        dest.Close();
        if (!bToSubFile)
            CFile::ReplaceFile(strStaging, strDiskTarget);
        return TRUE;
    } catch (CException* e) {
        // Another kind of exception leaves the code as it is, and Abort fills in ERROR_WRITE_FAULT
        // if it is still 0.
        if (auto* pFile = dynamic_cast<CFileException*>(e))
            m_lErrorCode = pFile->m_lOsError > 0 ? pFile->m_lOsError : ERROR_WRITE_FAULT;
        e->Delete();
    } catch (...) {
    }
    // Leaving the try block has already destroyed diskOut, so the staging file is no longer held
    // open here.
    RemoveQuietly(strStaging);
    return FALSE;
}

// Copies the job's names from one store to the other under the same names and returns when the
// dialog is done. FALSE covers a failure as well as the user's stop, and files copied before it
// remain in the destination.
BOOL CCopyProgressDlg::RunStoreCopy(const CPmtStore::CopyJob& job, CWnd* pParent)
{
    CWaitCursor wait;
    CCopyProgressDlg copy(pParent);
    copy.m_strTitle = job.strCaption;
    copy.m_pSourceStore = job.pSource;
    copy.m_pDestStore = job.pDest;
    copy.m_nSourceMode = APPFILE_SUBFILE;
    copy.m_nDestMode = APPFILE_SUBFILE;
    for (const CString& name : job.names)
        copy.AddFilePair(name, name);
    return copy.DoModal() == IDOK;
}
