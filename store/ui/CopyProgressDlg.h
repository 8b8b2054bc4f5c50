// CCopyProgressDlg: the modal "Copy Progress" dialog through which every
// bulk copy of files goes. A worker thread, started with the dialog object,
// copies a list of file pairs (each side a disk file or a sub-file of a
// page store, as the routing modes say) while the dialog shows a bar for
// the current file and one for the whole list.
//
// The worker never touches a window: it reports progress, completion and
// failure by posted messages. Each file is copied to a temporary place
// first and only then put in place, so a copy that fails or is cancelled
// leaves its destination as it was.
#pragma once

#include "foundation/ui/AppDialog.h"
#include "foundation/ui/LevelProgressCtrl.h"
#include "platform/core/StringArray.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Static.h"
#include "store/PmtStore.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>


class CCopyProgressDlg : public CAppDialog {
public:
    explicit CCopyProgressDlg(CWnd* pParent);
    ~CCopyProgressDlg() override;

    // Set by the caller before DoModal.
    CString m_strTitle;
    CString m_strSingleInput;
    CString m_strSingleOutput;
    CStringArray m_saInputs;
    CStringArray m_saOutputs;
    int m_bQuiet = 0;
    CPmtStore* m_pSourceStore = nullptr;
    CPmtStore* m_pDestStore = nullptr;
    int m_nSourceMode = -1;
    int m_nDestMode = -1;
    // FALSE: a failed copy is not shown here, its caller reports it (with
    // GetErrorCode).
    BOOL m_bShowErrors = TRUE;

    // Appends a pair when both names are non-empty.
    void AddFilePair(const CString& strInput, const CString& strOutput);

    // IDOK when every pair was copied; IDCANCEL after a failure, a cancel
    // or a refused list.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Copies the whole list on the calling thread; TRUE when every pair was
    // copied. The dialog's worker runs it; OnCopy runs it directly.
    BOOL CopyFiles();
    // Asks a running copy to stop; the current destination stays as it was.
    void RequestCancel() { m_bCancel = true; }
    BOOL WasCancelled() const { return m_bCancel; }
    BOOL HadError() const { return m_bError; }
    // The platform's error code of the failure that stopped the last run
    // (ERROR_DISK_FULL, ...); 0 when it ran through or the user stopped it.
    LONG GetErrorCode() const { return m_lErrorCode; }
    // The thread priority the last run copied at.
    int GetRunPriority() const { return m_nRunPriority; }

    // Runs a page-store copy (CPmtStore::Optimize) in this dialog with the
    // job's caption; TRUE when every file was copied.
    static BOOL RunStoreCopy(const CPmtStore::CopyJob& job, CWnd* pParent);

    CEdit m_editName;
    CStatic m_staticCurrent;
    CStatic m_staticGroup;
    CButton m_btnCancel;
    CLevelProgressCtrl m_progressGroup;
    CLevelProgressCtrl m_progressFile;

protected:
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnCopyError();
    void OnCopy();

private:
    enum {
        WM_COPY_ERROR = WM_USER + 1,
        WM_COPY_PROGRESS = WM_USER + 2, // wParam: bar id, lParam: position
        WM_COPY_NAME = WM_USER + 3,     // lParam: index of the input shown, -1 clears
    };

    void WorkerLoop();
    void ReleaseWorker(bool bStopRun = true);
    BOOL CopyOnePair(int nIndex, BYTE* pBuffer);
    void Report(UINT message, WPARAM wParam, LPARAM lParam);
    void Abort();

    std::thread m_worker;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_bStart = false;
    bool m_bQuit = false;
    bool m_bRunning = false;
    std::atomic<bool> m_bCancel{false};
    std::atomic<bool> m_bError{false};
    // The dialog's window as the worker posts to it; NULL outside a run.
    std::atomic<HWND> m_hWndReport{nullptr};
    std::atomic<int> m_nRunPriority{0};
    std::atomic<LONG> m_lErrorCode{0};
    // The pair whose copy failed, and whether its destination is a sub-file.
    std::atomic<int> m_nErrorIndex{-1};
    std::atomic<bool> m_bErrorInSubFile{false};
};
