/*
 * Copies a list of files between the disk and the sub-files of a store on a worker thread, while a
 * modal dialog shows the progress. The constructor starts the thread, which sleeps until
 * OnInitDialog sets the start flag; it then takes the pairs one by one and reaches the window only
 * through posted messages, the last of them a command that closes the dialog. The start, running
 * and quit flags are guarded by m_lock, but the pair lists are not, so they must be complete
 * before the run starts and stay unchanged during it. DoModal waits for the worker before it
 * judges the result.
 */
#include "store/CopyProgressDlg.h"

#include "platform/core/Exception.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/Path.h"
#include "platform/ui/WindowApi.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/PmtSubFile.h"
#include "resources/ids/CopyProgressDlg.h"

#include <mutex>
#include <vector>

namespace {

// Each helper that takes pBuffer reads up to this many bytes into it, so the caller's buffer must
// be at least this long.
constexpr UINT COPY_BLOCK_SIZE = 128000;

CString DiskPathOf(const CString& strName)
{
    return platform::ProgramPath(platform::NativePath(strName.GetString()));
}

// A staging file in the system's temporary folder (for sub-file targets).
CString TempStagingPath()
{
    char szDir[MAX_PATH] = {};
    char szFile[MAX_PATH] = {};
    if (!::GetTempPath(MAX_PATH, szDir))
        return CString();
    // With 0 as the unique number Windows also creates the file, empty, to reserve the name. The
    // caller therefore has a file to remove even if nothing is ever written to it.
    if (!::GetTempFileName(szDir, "cpy", 0, szFile))
        return CString();
    return CString(szFile);
}

// Used on clean-up paths, where a file that cannot be removed must not change the outcome of the
// copy. An empty path is accepted, so callers can pass the name of a file that was never made.
void RemoveQuietly(const CString& strPath)
{
    if (strPath.IsEmpty())
        return;
    try {
        CFile::Remove(strPath);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
}

// Copies a sub-file's content to a disk file and gives back its time.
bool SaveSubFile(CPmtStore* pStore, const CString& strName, const CString& strDiskPath, time_t& tTime, BYTE* pBuffer)
{
    try {
        CAppFile source;
        source.SetMode(APPFILE_SUBFILE);
        if (!source.OpenFile(pStore, strName, CFile::modeRead))
            return false;
        // Handed back so that RestoreSubFile can put the old time on the sub-file together with
        // its old content.
        tTime = source.GetModificationTime().GetTime();
        CFile out;
        if (!out.Open(strDiskPath, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
            return false;
        for (UINT n; (n = source.Read(pBuffer, COPY_BLOCK_SIZE)) > 0;)
            out.Write(pBuffer, n);
        out.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    return false;
}

// Puts a sub-file back as it was before a failed copy: its saved content,
// or no sub-file at all when there was none.
void RestoreSubFile(CPmtStore* pStore, const CString& strName, const CString& strSaved, time_t tTime, BYTE* pBuffer)
{
    try {
        if (strSaved.IsEmpty()) {
            // The store is shared with the user-interface thread: this call,
            // like every CAppFile call, goes under the file layer's lock.
            std::lock_guard<std::recursive_mutex> lock(AppFileMutex());
            CPmtSubFile sub(pStore);
            sub.Delete(strName);
            return;
        }
        CFile saved;
        if (!saved.Open(strSaved, CFile::modeRead | CFile::shareDenyNone))
            return;
        CAppFile dest;
        dest.SetMode(APPFILE_SUBFILE);
        if (!dest.OpenFile(pStore, strName, CFile::modeCreate | CFile::modeWrite))
            return;
        for (UINT n; (n = saved.Read(pBuffer, COPY_BLOCK_SIZE)) > 0;)
            dest.Write(pBuffer, n);
        dest.SetSubFileTime(tTime);
        dest.Close();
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
    // Started in the body, when the members are already built, because WorkerLoop uses the mutex
    // and the condition variable at once.
    m_worker = std::thread([this] { WorkerLoop(); });
}

CCopyProgressDlg::~CCopyProgressDlg()
{
    // The order matters: first a running copy is cancelled and waited for, then the quit flag is
    // set under the lock so that the worker cannot miss it between testing and sleeping, and then
    // the thread is joined. A std::thread destroyed while still joinable ends the program.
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
    // Both lists grow together, so the same index names the two halves of a pair. A pair with an
    // empty half is ignored without notice.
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
            // Cleared before the run, so that one start gives one run and the loop sleeps again
            // afterwards.
            m_bStart = false;
        }
        // Runs without the lock, since ReleaseWorker needs it to ask for a cancel while the copy
        // is going on.
        CopyFiles();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bRunning = false;
        }
        m_done.notify_all();
    }
}

// Stops a copy that is still running and waits until the worker waits for
// work again.
void CCopyProgressDlg::ReleaseWorker()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Set only while a copy runs, because DoModal reads the flag afterwards: a run that ended by
    // itself must not look cancelled.
    if (m_bRunning)
        m_bCancel = true;
    // CopyOnePair looks at the cancel flag only until the staging file is complete, so this wait
    // can last as long as writing one whole destination.
    m_done.wait(lock, [this] { return !m_bRunning; });
    m_bStart = false;
    m_hWndReport = nullptr;
}

INT_PTR CCopyProgressDlg::DoModal()
{
    INT_PTR nResult = CAppDialog::DoModal();
    // From here on the worker is idle, so the flags below are final and the caller may change the
    // lists or destroy the dialog.
    ReleaseWorker();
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
    m_bCancel = false;
    m_bError = false;

    // If either mode is still -1, both are replaced, so a caller who wants its own choice has to
    // set the two of them.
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

    // Returns before the start flag is set, so nothing is copied when the lists do not pair up.
    if (m_saInputs.GetSize() != m_saOutputs.GetSize()) {
        MessageBox("Output files must equal input files.", nullptr, MB_OK);
        EndDialog(IDCANCEL);
        return bResult;
    }

    // With one file the group bar would say nothing new. It is hidden, the file label and bar take
    // the places of the group's, and the dialog shrinks by the distance between the bars: with
    // bottoms at 150 and 200, the Cancel button moves up 50 and the height drops by 50. MoveWindow
    // wants client coordinates for the controls, hence the conversions.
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

    // Set before the start flag, so that the worker's first reports already find the window.
    m_hWndReport = GetSafeHwnd();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStart = true;
        // Set here and not by the worker: a ReleaseWorker that comes before the thread has woken
        // up still sees a run to cancel and wait for.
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
    // Reached by the button and also by the command that Abort posts. The dialog closes at once,
    // and DoModal then waits for the worker to notice the flag.
    m_bCancel = true;
    EndDialog(IDCANCEL);
}

BOOL CCopyProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A control's own notification carries its window handle in lParam and goes on to the base
    // class; only a command without one starts the copy here.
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
            // The worker sends an index instead of a text, so no string has to outlive the post.
            // An index of -1, sent after each finished pair, clears the field.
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
    MessageBox("File error encountered process aborted", nullptr, MB_OK);
}

BOOL CCopyProgressDlg::OnSetCursor(CWnd* /*pWnd*/, UINT /*nHitTest*/, UINT /*message*/)
{
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    return TRUE;
}

void CCopyProgressDlg::OnCopy()
{
    // Runs on the calling thread and not on the worker, so the call returns only when the copy has
    // ended.
    CopyFiles();
}

// Posts and does not send: the dialog's thread may be waiting for the worker in ReleaseWorker, and
// a sent message would then leave the two waiting for each other.
void CCopyProgressDlg::Report(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hWnd = m_hWndReport;
    if (hWnd)
        ::PostMessage(hWnd, message, wParam, lParam);
}

void CCopyProgressDlg::Abort()
{
    // Set for a cancelled run as well, so that DoModal cannot return IDOK for it.
    m_bError = true;
    if (m_bCancel) {
        // Stopped by the user: no error to show.
        Report(WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // Posted ahead of the closing command, so that the message box is opened while the dialog is
    // still there.
    Report(WM_COPY_ERROR, 0, 0);
    Report(WM_COMMAND, IDCANCEL, 0);
}

BOOL CCopyProgressDlg::CopyFiles()
{
    if (m_bCancel)
        return FALSE;
    const int nPairs = static_cast<int>(m_saInputs.GetSize());
    // An empty list counts as success and closes the dialog with IDOK.
    if (nPairs == 0 || nPairs != m_saOutputs.GetSize()) {
        if (nPairs == 0)
            Report(WM_COMMAND, IDOK, 0);
        return nPairs == 0;
    }
    std::vector<BYTE> buffer(COPY_BLOCK_SIZE);
    for (int i = 0; i < nPairs; ++i) {
        // The first pair that fails ends the run; the pairs before it stay copied.
        if (!CopyOnePair(i, buffer.data())) {
            Abort();
            return FALSE;
        }
        Report(WM_COPY_NAME, 0, -1);
        Report(WM_COPY_PROGRESS, IDC_COPY_FILE_PROGRESS, 100);
        Report(WM_COPY_PROGRESS, IDC_COPY_GROUP_PROGRESS, 100 * (i + 1) / nPairs);
    }
    Report(WM_COPY_PROGRESS, IDC_COPY_GROUP_PROGRESS, 100);
    Report(WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Copies one pair: the source is read completely into a staging file
// first; only a complete copy replaces the destination.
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
        // In this mode only a sub-file that already exists is overwritten; any other name goes to
        // the disk.
        bToSubFile = pDestStore && CAppFile::SubFileExists(pDestStore, strOutput);
        break;
    default:
        return FALSE;
    }
    if (bToSubFile && !pDestStore)
        return FALSE;

    const CString strDiskTarget = bToSubFile ? CString() : DiskPathOf(strOutput);
    // A disk target is staged in its own folder, a.dat as a.dat.copying, so that it can be
    // replaced in one step once the copy is complete.
    const CString strStaging = bToSubFile ? TempStagingPath() : strDiskTarget + ".copying";
    if (strStaging.IsEmpty())
        return FALSE;

    BOOL bOk = FALSE;
    time_t tSource = 0;
    try {
        CAppFile source;
        source.SetMode(m_nSourceMode);
        if (!source.OpenFile(m_pSourceStore, strInput, CFile::modeRead | CFile::shareDenyNone) || m_bCancel)
            return FALSE;
        tSource = source.GetModificationTime().GetTime();

        CFile staging;
        if (!staging.Open(strStaging, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
            RemoveQuietly(strStaging);
            return FALSE;
        }
        if (!m_bQuiet)
            Report(WM_COPY_NAME, 0, nIndex);
        Report(WM_COPY_PROGRESS, IDC_COPY_FILE_PROGRESS, 0);

        const DWORD nTotal = source.GetLength();
        DWORD nRemaining = nTotal;
        bOk = TRUE;
        // 300000 bytes go in blocks of 128000, 128000 and 44000. The bar is told the share done
        // before each block, here 0, 42 and 85; the 100 comes from CopyFiles. An empty source
        // skips the loop and counts as copied.
        while (nRemaining > 0) {
            UINT nBlock = nRemaining < COPY_BLOCK_SIZE ? nRemaining : COPY_BLOCK_SIZE;
            if (source.Read(pBuffer, nBlock) != nBlock) {
                ::MessageBeep(MB_ICONHAND);
                bOk = FALSE;
                break;
            }
            staging.Write(pBuffer, nBlock);
            Report(WM_COPY_PROGRESS, IDC_COPY_FILE_PROGRESS,
                   static_cast<LPARAM>(100.0 * (1.0 - static_cast<double>(nRemaining) / nTotal)));
            nRemaining -= nBlock;
            if (m_bCancel) {
                bOk = FALSE;
                break;
            }
        }
        // The staging file was opened for exclusive use, so it has to be closed before it is
        // renamed or read back below.
        source.Close();
        staging.Close();
    } catch (CException* e) {
        e->Delete();
        bOk = FALSE;
    } catch (...) {
        bOk = FALSE;
    }
    // The last point at which a cancel counts; up to here the destination has not been touched.
    if (!bOk || m_bCancel) {
        RemoveQuietly(strStaging);
        return FALSE;
    }

    CString strSaved;
    time_t tSaved = 0;
    bool bTouched = false;
    try {
        if (!bToSubFile) {
            // If this throws, bTouched is still false, so nothing is restored and only the staging
            // file is removed.
            CFile::ReplaceFile(strStaging, strDiskTarget);
            return TRUE;
        }
        // A sub-file cannot be written beside its target and renamed: what
        // it holds now is kept aside and put back if writing fails (a store
        // that fills up half way, for one).
        if (CAppFile::SubFileExists(pDestStore, strOutput)) {
            strSaved = TempStagingPath();
            if (strSaved.IsEmpty() || !SaveSubFile(pDestStore, strOutput, strSaved, tSaved, pBuffer)) {
                RemoveQuietly(strSaved);
                RemoveQuietly(strStaging);
                return FALSE;
            }
        }
        CFile staging;
        if (!staging.Open(strStaging, CFile::modeRead | CFile::shareDenyNone)) {
            RemoveQuietly(strStaging);
            RemoveQuietly(strSaved);
            return FALSE;
        }
        CAppFile dest;
        // The choice between sub-file and disk has been made above, so the open must not make it
        // again.
        dest.SetMode(m_nDestMode == APPFILE_SUBFILE_OR_DISK ? APPFILE_SUBFILE : m_nDestMode);
        // Set before the open, because opening with modeCreate may already empty the old sub-file.
        bTouched = true;
        bOk = dest.OpenFile(pDestStore, strOutput, CFile::modeCreate | CFile::modeWrite);
        while (bOk) {
            UINT nRead = staging.Read(pBuffer, COPY_BLOCK_SIZE);
            if (nRead == 0)
                break;
            if (dest.Write(pBuffer, nRead) != nRead)
                bOk = FALSE;
        }
        if (bOk) {
            // The copy carries the modification time of its source, not the time of copying.
            dest.SetSubFileTime(tSource);
            dest.Close();
        }
        staging.Close();
    } catch (CException* e) {
        e->Delete();
        bOk = FALSE;
    } catch (...) {
        bOk = FALSE;
    }
    if (!bOk && bTouched)
        RestoreSubFile(pDestStore, strOutput, strSaved, tSaved, pBuffer);
    RemoveQuietly(strSaved);
    RemoveQuietly(strStaging);
    return bOk;
}
