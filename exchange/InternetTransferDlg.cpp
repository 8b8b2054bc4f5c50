/*
 * Moves a file over FTP or HTTP from a dialog, with the network work done by CFtpTransfer and
 * CHttpTransfer. A button, or the command posted in automatic mode, reaches OnDownload or
 * OnUpload, which copies the fields, picks the service and starts the transfer with this window's
 * handle. While it copies, a timer polls its byte counts; WM_TRANSFER_DONE then leads to
 * OnTransferDone, which joins it, keeps the result and frees the object. The dialogs share one
 * counted CInternetSession, so a dialog must destroy its transfers before it gives up its share.
 */
#include "exchange/InternetTransferDlg.h"

#include "foundation/GlobalHelpers.h"
#include "platform/core/Modal.h"
#include "resources/resource.h"

#include <chrono>
#include <thread>

namespace {

// One session for every transfer of the program, with a count of users.
CInternetSession* g_pSession = nullptr;
// Counts the dialogs whose m_bUsesSession is set, not the transfers they start.
int g_nSessionUsers = 0;
// In milliseconds. Kept apart from the session so that a value set before the first transfer still
// reaches the session created later.
UINT g_nSessionTimeout = 30000;

CString Grouped(int n)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "%i", n);
    return FormatWithThousands(sz);
}

} // namespace

CInternetTransferDlg::CInternetTransferDlg(CWnd* pParent) : CAppDialog(IDD_INTERNET_TRANSFER, pParent) {}

CInternetTransferDlg::~CInternetTransferDlg()
{
    // Both transfers were given the raw g_pSession pointer, so they have to be gone before the
    // session may be deleted below.
    m_pHttp.reset();
    m_pFtp.reset();
    if (m_bUsesSession && g_pSession != nullptr) {
        // The last user deletes the session: with two dialogs the first to go lowers the count
        // from 2 to 1, and the second finds 1 and deletes. Clearing the pointer lets
        // CreateInternetSession make a new one later.
        if (g_nSessionUsers <= 1) {
            delete g_pSession;
            g_pSession = nullptr;
            g_nSessionUsers = 0;
        } else {
            --g_nSessionUsers;
        }
    }
}

void CInternetTransferDlg::SetSessionTimeout(UINT nMilliseconds)
{
    g_nSessionTimeout = nMilliseconds;
    if (g_pSession != nullptr)
        g_pSession->SetTimeout(nMilliseconds);
}

void CInternetTransferDlg::DoDataExchange(CDataExchange* pDX)
{
    CAppDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_XFER_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_XFER_PROXY, m_strProxy);
    DDX_Text(pDX, IDC_XFER_URL, m_strURL);
    DDX_Text(pDX, IDC_XFER_USER, m_strUserName);
    DDX_Text(pDX, IDC_XFER_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_XFER_LOCAL_FILE, m_strLocalFile);
}

BOOL CInternetTransferDlg::OnInitDialog()
{
    CAppDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    // The range matches the percentage that ShowProgress passes to SetPos.
    m_progress.SetRange(0, 100);
    m_progress.SetStep(1);
    m_progress.SetPos(0);
    // Timer 1 fires every 100 ms for as long as the dialog is open; OnTimer ignores it when no
    // transfer is copying.
    m_nTimer = SetTimer(1, 100, nullptr);
    if (m_bAutoTransfer) {
        for (int nID : {IDC_XFER_URL, IDC_XFER_LOCAL_FILE, IDC_XFER_USER, IDC_XFER_PASSWORD, IDC_XFER_PROXY, IDOK,
                        IDC_XFER_UPLOAD, IDC_XFER_DOWNLOAD, IDC_XFER_CURRENT_URL, IDC_XFER_STATUS, IDC_XFER_TIME_LEFT})
            if (CWnd* p = GetDlgItem(nID))
                p->EnableWindow(FALSE);
        // Everything but the bar and Cancel goes out of sight.
        for (CWnd* p = GetWindow(GW_CHILD); p != nullptr; p = p->GetWindow(GW_HWNDNEXT)) {
            const int nID = p->GetDlgCtrlID();
            if (nID != IDC_XFER_PROGRESS && nID != IDCANCEL)
                p->ShowWindow(SW_HIDE);
        }
        // The frame is hidden by now but keeps its rectangle, which serves as the measure for the
        // shrunken dialog.
        if (CWnd* pFrame = GetDlgItem(IDC_XFER_FRAME)) {
            CRect rcFrame;
            pFrame->GetWindowRect(&rcFrame);
            CRect rcWindow;
            GetWindowRect(&rcWindow);
            CRect rcClient;
            GetClientRect(&rcClient);
            // SetWindowPos takes the outer size, so borders and caption are added to the frame's
            // size. A window 400 wide with a client area of 384 gives 16 extra, and a frame of 300
            // then makes the window 316 wide.
            const int nExtraX = rcWindow.Width() - rcClient.Width();
            const int nExtraY = rcWindow.Height() - rcClient.Height();
            SetWindowPos(nullptr, 0, 0, rcFrame.Width() + nExtraX, rcFrame.Height() + nExtraY,
                         SWP_NOMOVE | SWP_NOZORDER);
        }
        // Posted, not called, so that the transfer starts only after OnInitDialog has returned.
        // The command arrives in OnCommand like a button press, although the buttons themselves
        // are disabled.
        PostMessage(WM_COMMAND, m_bDownload ? IDC_XFER_DOWNLOAD : IDC_XFER_UPLOAD, 0);
    }
    return TRUE;
}

BOOL CInternetTransferDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_XFER_DOWNLOAD:
        OnDownload();
        return TRUE;
    case IDC_XFER_UPLOAD:
        OnUpload();
        return TRUE;
    default:
        return CAppDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CInternetTransferDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is the message number handed to Init, so the end of a transfer is handled here on the
    // dialog's own thread.
    if (message == WM_TRANSFER_DONE) {
        OnTransferDone();
        return 0;
    }
    return CAppDialog::WindowProc(message, wParam, lParam);
}

void CInternetTransferDlg::ReadFields()
{
    // The transfers work from these copies; the public members stay as the caller set them.
    GetDlgItemText(IDC_XFER_LOCAL_FILE, m_workLocal);
    GetDlgItemText(IDC_XFER_URL, m_workUrl);
    GetDlgItemText(IDC_XFER_USER, m_workUser);
    GetDlgItemText(IDC_XFER_PASSWORD, m_workPassword);
    GetDlgItemText(IDC_XFER_PROXY, m_workProxy);
    if (m_bAutoTransfer) {
        // The caller's values, also when the controls were never filled.
        m_workLocal = m_strLocalFile;
        m_workUrl = m_strURL;
        m_workUser = m_strUserName;
        m_workPassword = m_strPassword;
        m_workProxy = m_strProxy;
    }
}

void CInternetTransferDlg::OnDownload()
{
    ReadFields();
    m_bDownload = TRUE;
    // 0 means FTP and 1 means HTTP; -1 means no service, and OnCancel then has no transfer to wait
    // for.
    m_nService = -1;
    if (m_workUrl.Left(6) == "ftp://")
        m_nService = 0;
    else if (m_workUrl.Left(7) == "http://")
        m_nService = 1;
    SetDlgItemText(IDC_XFER_CURRENT_URL, m_workUrl);
    m_startTime = time(nullptr);
    if (m_nService == 0)
        StartFtpTransfer();
    else if (m_nService == 1)
        StartHttpDownload();
    else
        AfxMessageBox("Undefined Service Type.", MB_ICONSTOP);
}

void CInternetTransferDlg::OnUpload()
{
    ReadFields();
    m_bDownload = FALSE;
    // There is no HTTP upload, so the transfer goes to CFtpTransfer in either case. m_nService
    // becomes 0 once Start has accepted the URL.
    m_nService = m_workUrl.Left(6) == "ftp://" ? 0 : -1;
    SetDlgItemText(IDC_XFER_CURRENT_URL, m_workUrl);
    m_startTime = time(nullptr);
    StartFtpTransfer();
}

BOOL CInternetTransferDlg::CreateInternetSession()
{
    // A dialog takes its share only once, however many transfers it runs, because its destructor
    // gives back only one.
    if (!m_bUsesSession) {
        if (g_pSession == nullptr) {
            SetDlgItemText(IDC_XFER_STATUS, "Connecting to network.");
            g_pSession = new CInternetSession("Brevalincoursia", m_workProxy);
            g_pSession->SetTimeout(g_nSessionTimeout);
            SetDlgItemText(IDC_XFER_STATUS, "");
        }
        ++g_nSessionUsers;
        m_bUsesSession = TRUE;
    }
    return g_pSession != nullptr;
}

// In automatic mode strBox is dropped, so callers must put the reason into m_strTransferError
// before they call this.
void CInternetTransferDlg::TellFailure(const CString& strBox, UINT nType)
{
    m_bSucceeded = FALSE;
    // The automatic mode's caller tells the user in one box what failed and
    // what became of the file; a box here would come first, and bare.
    if (m_bAutoTransfer)
        EndDialog(IDCANCEL);
    else
        AfxMessageBox(strBox, nType);
}

void CInternetTransferDlg::StartFtpTransfer()
{
    if (!CreateInternetSession()) {
        m_strTransferError = "Failed to create CInternetSession";
        TellFailure(m_strTransferError, MB_ICONSTOP);
        return;
    }
    if (!m_pFtp)
        m_pFtp = std::make_unique<CFtpTransfer>();
    m_pFtp->SetAllowPlain(m_bAllowPlainFtp);
    m_pFtp->Init(GetSafeHwnd(), m_workLocal, g_pSession, WM_TRANSFER_DONE, m_workPassword, m_workUser);
    m_pFtp->SetDirection(m_bDownload ? 1 : 0);
    m_bSucceeded = FALSE;
    m_strTransferError.Empty();
    // Zero means the transfer is under way; its outcome comes later through WM_TRANSFER_DONE.
    if (m_pFtp->Start(m_workUrl) == 0) {
        m_nService = 0;
        // Set for uploads too: OnTimer shows progress only while this flag is on, and
        // OnTransferDone clears it. The transfer already got its real direction from SetDirection
        // above.
        m_bDownload = TRUE;
        return;
    }
    m_strTransferError = m_pFtp->GetErrorText();
    // With no text from the transfer the local file is named as the cause. m_bDownload still holds
    // the requested direction here, since it is changed only after a successful start.
    if (m_strTransferError.IsEmpty())
        m_strTransferError = (m_bDownload ? "Can't write the local file " : "Can't read the local file ") +
                             m_workLocal + ".";
    TellFailure("FTP File Request Failed.", MB_OK);
}

void CInternetTransferDlg::StartHttpDownload()
{
    if (!CreateInternetSession()) {
        m_strTransferError = "Failed to create CInternetSession";
        TellFailure(m_strTransferError, MB_ICONSTOP);
        return;
    }
    // Each HTTP download gets a new object, while StartFtpTransfer reuses one that is still there.
    m_pHttp = std::make_unique<CHttpTransfer>();
    m_pHttp->Init(GetSafeHwnd(), m_workLocal, g_pSession, WM_TRANSFER_DONE, m_workUser, m_workPassword);
    m_bSucceeded = FALSE;
    m_strTransferError.Empty();
    if (m_pHttp->Start(m_workUrl) == 0) {
        m_nService = 1;
        m_bDownload = TRUE;
        return;
    }
    m_strTransferError = m_pHttp->GetErrorText();
    if (m_strTransferError.IsEmpty())
        m_strTransferError = "Can't write the local file " + m_workLocal + ".";
    TellFailure("File Request Failed.", MB_OK);
}

void CInternetTransferDlg::ShowProgress(int nDone, int nTotal)
{
    SetDlgItemText(IDC_XFER_STATUS, Grouped(nDone) + " of " + Grouped(nTotal));
    // The product is formed in 64 bits: 50,000,000 of 200,000,000 bytes gives 5,000,000,000, too
    // large for a 32-bit int, before the division yields 25. An unknown or empty total leaves the
    // bar at 0 and avoids dividing by zero.
    m_progress.SetPos(nTotal > 0 ? static_cast<int>(static_cast<long long>(nDone) * 100 / nTotal) : 0);
    // m_startTime is -1 until a transfer is begun, which counts as no time elapsed.
    const int nElapsed = m_startTime < 0 ? 0 : static_cast<int>(time(nullptr) - m_startTime);
    SetDlgItemText(IDC_XFER_TIME_LEFT, FormatDuration(EstimateTimeRemaining(nTotal, nDone, nElapsed)));
}

void CInternetTransferDlg::OnTimer(UINT_PTR nIDEvent)
{
    // The counter keeps a tick from running inside another tick or inside OnTransferDone, where
    // the transfer objects are being freed.
    if (nIDEvent != 1 || m_nReentry > 0) {
        CAppDialog::OnTimer(nIDEvent);
        return;
    }
    ++m_nReentry;
    if (m_nService == 1 && m_bDownload && m_pHttp && m_pHttp->GetStatus() == TS_COPYING)
        ShowProgress(m_pHttp->GetBytesDone(), m_pHttp->GetFileSize());
    if ((m_nService == 0 || m_nService == 1) && m_bDownload && m_pFtp && m_pFtp->GetStatus() == TS_COPYING)
        ShowProgress(m_pFtp->GetBytesDone(), m_pFtp->GetFileSize());
    --m_nReentry;
}

void CInternetTransferDlg::OnTransferDone()
{
    if (m_nReentry > 0)
        return;
    ++m_nReentry;
    SetDlgItemText(IDC_XFER_CURRENT_URL, "");
    if (m_pHttp) {
        // The worker must have ended before its final counts and result are read and the object is
        // destroyed.
        m_pHttp->Join();
        ShowProgress(m_pHttp->GetBytesDone(), m_pHttp->GetFileSize());
        m_bSucceeded = m_pHttp->Succeeded();
        m_strTransferError = m_pHttp->GetErrorText();
        m_pHttp.reset();
    } else if (m_pFtp) {
        m_pFtp->Join();
        ShowProgress(m_pFtp->GetBytesDone(), m_pFtp->GetFileSize());
        m_bSucceeded = m_pFtp->Succeeded();
        m_strTransferError = m_pFtp->GetErrorText();
        m_pFtp.reset();
    }
    // Ends the progress display. This and the freed object come before the failure box, whose
    // message loop can still deliver timer ticks.
    m_bDownload = FALSE;
    --m_nReentry;
    SetDlgItemText(IDC_XFER_STATUS, m_bSucceeded ? "Transfer complete." : "Transfer failed.");
    if (!m_bSucceeded) {
        TellFailure("The file transfer failed.\n" + m_strTransferError, MB_ICONSTOP);
        return;
    }
    if (m_bAutoTransfer) {
        // Holds the dialog for half a second before it closes with IDOK; no messages are handled
        // meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EndDialog(IDOK);
    }
}

void CInternetTransferDlg::OnCancel()
{
    auto waitFor = [](auto& transfer) {
        if (!transfer)
            return;
        // The abort ends every stage within a few steps of the transfer's
        // loop; the wait is bounded all the same.
        transfer->Abort();
        // At most 50 waits of 20 ms, so Cancel blocks the dialog for about one second at worst. A
        // transfer that is idle or has reached TS_FINISHED or beyond ends the wait at once.
        for (int i = 0; i < 50 && transfer->GetStatus() < TS_FINISHED && transfer->GetStatus() != TS_IDLE; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    if (m_nService == 0)
        waitFor(m_pFtp);
    else if (m_nService == 1)
        waitFor(m_pHttp);
    // An earlier, more specific reason is kept; otherwise the caller learns from GetTransferError
    // that the user cancelled.
    if (m_strTransferError.IsEmpty())
        m_strTransferError = "The transfer was cancelled.";
    CAppDialog::OnCancel();
}

void CInternetTransferDlg::OnClose()
{
    // Zeroing the id keeps a second close from killing the timer again.
    if (m_nTimer != 0) {
        KillTimer(m_nTimer);
        m_nTimer = 0;
    }
    CAppDialog::OnClose();
}
