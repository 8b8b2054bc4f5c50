/*
 * Sends one message at a time from a worker thread that starts with the dialog object and sleeps
 * between sends. OnSendNow copies the dialog's texts into the m_send members, sets m_bBusy and
 * m_bStart and wakes WorkerLoop, which runs SendMail step by step through a CSMTPSocket. Results
 * come back as posted WM_MAIL messages that WindowProc turns into list lines, bar positions and
 * the closing of the dialog. The lock m_lock covers the start flag, the error texts, the queue of
 * log lines and the replacing of m_pClient. SendMail reads its copies without the lock, which
 * holds because OnSendNow waits for an idle worker before it overwrites them.
 */
#include "exchange/SendMailDlg.h"

#include "exchange/MailWorker.h"
#include "platform/core/File.h"
#include "platform/core/Modal.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageLoop.h"
#include "resources/resource.h"

#include <chrono>

CSendMailDlg::CSendMailDlg(CWnd* pParent, BOOL bAutomatic) : CSendMailDlg(IDD_SEND_MAIL, pParent, bAutomatic, FALSE) {}

CSendMailDlg::CSendMailDlg(UINT nIDTemplate, CWnd* pParent, BOOL bAutomatic, BOOL bProgressDialog)
    : CDialog(nIDTemplate, pParent), m_settings(SmtpSettings::Load()), m_strSubject("Test E-mail from program"),
      m_strMessage("Write your message here!"), m_bAutomatic(bAutomatic), m_bProgressDialog(bProgressDialog)
{
    // Started in the body, not in the initializer list: m_worker is declared before m_lock and
    // m_wake, which the thread uses at once.
    StartWorker();
}

CSendMailDlg::~CSendMailDlg()
{
    // The worker uses members of this object, and a std::thread destroyed while joinable ends the
    // program, so the worker has to be stopped before the members go.
    StopMailWorker(m_lock, m_wake, m_worker, m_bQuit, m_bAbort, m_pClient);
}

void CSendMailDlg::StartWorker()
{
    m_worker = std::thread([this] { WorkerLoop(); });
}

void CSendMailDlg::WorkerLoop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // The condition is tested under m_lock, so a start set before the worker gets here is
            // not lost. Quit wins over a waiting start.
            m_wake.wait(lock, [this] { return m_bStart || m_bQuit; });
            if (m_bQuit)
                return;
            m_bStart = FALSE;
        }
        SendMail();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_pClient.reset();
        }
        // Cleared last, since RequestAbort takes it as the sign that the worker is done with the
        // client and the m_send copies.
        m_bBusy = FALSE;
    }
}

void CSendMailDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MAIL_LOG, m_log);
    DDX_Control(pDX, IDC_MAIL_PROGRESS, m_progress);
    // The progress dialog's texts were filled in by its caller and have no fields here, so only
    // the two controls are bound.
    if (m_bProgressDialog)
        return;
    DDX_Text(pDX, IDC_MAIL_TO, m_strTo);
    DDX_Text(pDX, IDC_MAIL_FROM, m_strFrom);
    DDX_Text(pDX, IDC_MAIL_SERVER, m_strServer);
    DDV_MaxChars(pDX, m_strServer, 64);
    DDX_Text(pDX, IDC_MAIL_ATTACHMENT, m_strAttachment);
    DDV_MaxChars(pDX, m_strAttachment, 255);
    DDX_Text(pDX, IDC_MAIL_SUBJECT, m_strSubject);
    DDV_MaxChars(pDX, m_strSubject, 150);
    DDX_Text(pDX, IDC_MAIL_MESSAGE, m_strMessage);
}

BOOL CSendMailDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_log.SetHorizontalExtent(400);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    if (m_bAutomatic) {
        EnableControls(FALSE);
        for (int nID : {IDOK, IDC_MAIL_ABORT, IDC_MAIL_LOG})
            if (CWnd* p = GetDlgItem(nID))
                p->EnableWindow(TRUE);
        // Posted rather than called, so that initialization is finished before the send starts. It
        // takes the same way through OnCommand as a click.
        PostMessage(WM_COMMAND, IDC_MAIL_SEND_NOW, 0);
    } else if (CWnd* p = GetDlgItem(IDC_MAIL_ABORT)) {
        p->EnableWindow(FALSE);
    }
    return TRUE;
}

void CSendMailDlg::EnableControls(BOOL bEnable)
{
    for (CWnd* p = GetWindow(GW_CHILD); p != nullptr; p = p->GetWindow(GW_HWNDNEXT))
        p->EnableWindow(bEnable);
}

void CSendMailDlg::SetButtons(ButtonState state)
{
    if (m_bProgressDialog)
        return;
    // While sending only Abort works, and at the end only OK.
    const struct {
        int id;
        BOOL open, sending, end;
    } rows[] = {
        {IDC_MAIL_SEND_NOW, TRUE, FALSE, FALSE},
        {IDC_MAIL_ATTACH, TRUE, FALSE, FALSE},
        {IDC_MAIL_ABORT, FALSE, TRUE, FALSE},
        {IDOK, TRUE, FALSE, TRUE},
    };
    for (const auto& r : rows)
        if (CWnd* p = GetDlgItem(r.id))
            p->EnableWindow(state == ButtonState::Open ? r.open : state == ButtonState::Sending ? r.sending : r.end);
}

BOOL CSendMailDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_MAIL_SEND_NOW:
        OnSendNow();
        return TRUE;
    case IDC_MAIL_ATTACH:
        OnAttach();
        return TRUE;
    case IDC_MAIL_ABORT:
        OnAbortSend();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CSendMailDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MAIL_LOG: {
        std::deque<CString> lines;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Takes the whole queue at once, so one message may show the lines of several posts
            // and the later ones find nothing. The list box is filled after the lock is released,
            // so Log on the worker does not wait for it.
            lines.swap(m_pendingLog);
        }
        for (const CString& line : lines) {
            m_logLines.push_back(line);
            const int n = m_log.AddString(line);
            m_log.SetCurSel(n);
        }
        return 0;
    }
    case WM_MAIL_PROGRESS:
        m_progress.SetPos(static_cast<int>(wParam));
        return 0;
    case WM_MAIL_SHOW_ERROR: {
        // The progress dialog sends for a caller, which tells the user in
        // its own one box what failed and what became of the message; the
        // Send Mail dialog tells it here, with the server's reply or what
        // this program refused.
        const CString strError = GetLastError();
        if (!strError.IsEmpty() && !m_bProgressDialog) {
            const CString strReason = GetFailureReason();
            AfxMessageBox(strReason.IsEmpty() ? strError : strReason, MB_OK);
        }
        SetButtons(ButtonState::End);
        m_progress.SetPos(0);
        if (m_bProgressDialog)
            EndDialog(IDCANCEL);
        return 0;
    }
    case WM_MAIL_SENT:
        if (m_bAutomatic) {
            m_bAutomatic = FALSE;
            EnableControls(TRUE);
        }
        SetButtons(ButtonState::End);
        m_progress.SetPos(0);
        // wParam carries the automatic mode as the worker saw it, because m_bAutomatic has already
        // been cleared above.
        if (m_bProgressDialog || wParam != 0)
            EndDialog(IDOK);
        return 0;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

void CSendMailDlg::OnOK()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    CDialog::OnOK();
}

CString CSendMailDlg::GetLastError() const
{
    // The cast is needed because m_lock is not mutable in a const method. The returned copy is
    // made before the guard lets go.
    std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(m_lock));
    return m_strError;
}

void CSendMailDlg::RequestAbort()
{
    {
        // Held across the interrupt so that the worker, which resets m_pClient under the same
        // lock, cannot destroy the client in the middle of it.
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bBusy)
            return;
        InterruptMailStep(m_bAbort, m_pClient.get());
    }
    // The worker's step fails at once; keep the interface alive meanwhile.
    while (m_bBusy) {
        AfxPumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Handles what the worker posted just before it went idle, so that the outcome of the stopped
    // send is dealt with before OnSendNow clears the error texts for the next one.
    AfxPumpPendingMessages();
}

void CSendMailDlg::OnSendNow()
{
    if (!m_bProgressDialog) {
        m_log.ResetContent();
        m_logLines.clear();
        // A text over its length limit fails here, before the buttons change or the worker is
        // touched.
        if (!UpdateData(TRUE))
            return;
        SetButtons(ButtonState::Sending);
    }
    RequestAbort();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bAbort = FALSE;
        m_bSent = FALSE;
        m_strError.Empty();
        m_strFailureReason.Empty();
        m_nFailCode = 0;
        m_sendTo = m_strTo;
        m_sendFrom = m_strFrom;
        m_sendServer = m_strServer;
        m_sendSubject = m_strSubject;
        m_sendMessage = m_strMessage;
        m_sendAttachment = m_strAttachment;
        // Set here and not by the worker: an abort that comes before the worker has woken must
        // already find a send to stop and wait for.
        m_bBusy = TRUE;
        m_bStart = TRUE;
    }
    m_wake.notify_all();
}

void CSendMailDlg::OnAbortSend()
{
    RequestAbort();
}

void CSendMailDlg::OnAttach()
{
    CFileDialog dlg(TRUE, "*.*", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dlg.DoModal() != IDOK)
        return;
    // Fetches what the user has typed first, since UpdateData(FALSE) writes all fields back and
    // would otherwise overwrite it with the older member values.
    UpdateData(TRUE);
    m_strAttachment = dlg.GetPathName();
    UpdateData(FALSE);
}

// ---- worker side ----

void CSendMailDlg::Log(const CString& strLine)
{
    {
        // The line is queued before the message is posted, so the handler finds it.
        std::lock_guard<std::mutex> guard(m_lock);
        m_pendingLog.push_back(strLine);
    }
    PostMessage(WM_MAIL_LOG, 0, 0);
}

void CSendMailDlg::SetProgress(int nCounted, int nTotal)
{
    // Widened to 64 bits before multiplying: 30,000,000 bytes times 100 no longer fits an int. A
    // total of 0 gives 0 percent.
    int nPercent = nTotal > 0 ? static_cast<int>(static_cast<long long>(nCounted) * 100 / nTotal) : 0;
    nPercent = nPercent < 0 ? 0 : nPercent > 100 ? 100 : nPercent;
    PostMessage(WM_MAIL_PROGRESS, static_cast<WPARAM>(nPercent), 0);
}

CString CSendMailDlg::GetFailureReason() const
{
    std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(m_lock));
    return m_strFailureReason;
}

BOOL CSendMailDlg::WasRefusedForGood() const
{
    std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(m_lock));
    // Codes from connecting, greeting and login concern the server and not this message. A 554 to
    // SendHello gives FALSE, while a 550 to SendRcptTo gives TRUE.
    return !m_bSent && !m_bServerStage && m_nFailCode != 0 && CSMTPSocket::IsRefusedForGood(m_nFailCode);
}

BOOL CSendMailDlg::WasRefusedByThisProgram() const
{
    std::lock_guard<std::mutex> guard(const_cast<std::mutex&>(m_lock));
    return !m_bSent && CSMTPSocket::IsRefusedByThisProgram(m_nFailCode);
}

// Ends a send: the client is destroyed here, so SendMail must return right after the call and not
// use pClient again. The failure detail is read from the client before the reset.
void CSendMailDlg::SetError(int nCode)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_strError = CSMTPSocket::GetReplyText(nCode);
        m_nFailCode = nCode;
        m_strFailureReason = CSMTPSocket::DescribeFailure(nCode, m_pClient ? m_pClient->GetFailureDetail() : CString());
        m_pClient.reset();
    }
    PostMessage(WM_MAIL_SHOW_ERROR, 0, 0);
}

// Counts in the same units that SendMail adds up: text lengths plus the unencoded size of the
// file. Commands and MIME lines are left out.
int CSendMailDlg::ComputeTotalSize() const
{
    return m_sendTo.GetLength() + m_sendFrom.GetLength() + m_sendSubject.GetLength() + m_sendMessage.GetLength() +
           m_nAttachmentSize;
}

void CSendMailDlg::SendMail()
{
    if (m_bAbort)
        return;
    m_nAttachmentSize = 0;
    // When the status cannot be read the size stays 0, which affects only the progress; whether
    // the send fails is decided by the code of SendAttachment.
    if (!m_sendAttachment.IsEmpty()) {
        CFileStatus status;
        if (CFile::GetStatus(m_sendAttachment, status))
            m_nAttachmentSize = static_cast<int>(status.m_size);
    }
    const int nTotal = ComputeTotalSize();
    int nCounted = 0;
    CSMTPSocket* pClient = nullptr;
    {
        // The lock covers only the replacing of the pointer. The steps below use pClient without
        // it, since holding it during a network wait would keep RequestAbort from interrupting
        // that wait.
        std::lock_guard<std::mutex> guard(m_lock);
        m_pClient = std::make_unique<CSMTPSocket>();
        m_pClient->Configure(m_settings);
        pClient = m_pClient.get();
    }
    // The step's code, or 1027 once the user asked to stop.
    auto checked = [this](int nCode) { return m_bAbort ? static_cast<int>(CSMTPSocket::SMTP_INTERRUPTED) : nCode; };

    m_bServerStage = TRUE;
    int nCode = checked(pClient->Connect(m_sendServer));
    Log("Connection made " + m_sendServer + " OK.");
    Log(pClient->GetLastReply());
    if (nCode != 220)
        return SetError(nCode);
    nCode = checked(pClient->SendHello());
    Log("Echo > EHLO " + CSocket::GetLocalHostName());
    Log(pClient->GetLastReply());
    if (nCode != 250)
        return SetError(nCode);
    // From here on a refusal is about this message, which is what WasRefusedForGood looks at.
    m_bServerStage = FALSE;
    // Without a sender the message goes with the empty return path: a
    // server takes no recipient before a MAIL FROM command.
    nCode = checked(pClient->SendMailFrom(m_sendFrom));
    if (nCode != 250)
        return SetError(nCode);
    Log("Echo > Mail From:<" + m_sendFrom + ">");
    Log(pClient->GetLastReply());
    nCounted = m_sendFrom.GetLength();
    SetProgress(nCounted, nTotal);
    nCode = checked(pClient->SendRcptTo(m_sendTo));
    Log("Echo > " + m_sendTo);
    Log(pClient->GetLastReply());
    if (nCode != 250)
        return SetError(nCode);
    nCounted += m_sendTo.GetLength();
    SetProgress(nCounted, nTotal);
    nCode = checked(pClient->SendData());
    Log("Echo > data");
    Log(pClient->GetLastReply());
    if (nCode != 354)
        return SetError(nCode);
    nCode = checked(pClient->SendHeader(m_sendSubject, "", m_sendFrom, m_sendTo));
    if (nCode != 250)
        return SetError(nCode);
    nCounted += m_sendSubject.GetLength();
    SetProgress(nCounted, nTotal);
    if (m_bProgressDialog)
        Log("Echo > header");
    nCode = checked(pClient->SendTextPart(m_sendMessage));
    if (nCode != 250)
        return SetError(nCode);
    nCounted += m_sendMessage.GetLength();
    SetProgress(nCounted, nTotal);
    if (m_bProgressDialog)
        Log("Echo > body");
    nCode = checked(pClient->SendAttachment(m_sendAttachment, 0));
    if (nCode == 250) {
        // SendNextChunk(0) is taken as the position reached so far, and 0 from a real chunk as a
        // failure. An abort is checked before each chunk.
        while (pClient->SendNextChunk(0) < pClient->GetEncodedLength()) {
            if (m_bAbort) {
                nCode = CSMTPSocket::SMTP_INTERRUPTED;
                break;
            }
            if (pClient->SendNextChunk(1000) == 0) {
                nCode = m_bAbort ? static_cast<int>(CSMTPSocket::SMTP_INTERRUPTED)
                                 : static_cast<int>(CSMTPSocket::SMTP_INTERNAL_ERROR);
                break;
            }
            // 1000 base64 characters carry 750 bytes of the file (1000 * 3 / 4). Line breaks and a
            // short last chunk are not allowed for, so the count can pass nTotal; SetProgress caps
            // it at 100.
            nCounted += 750;
            SetProgress(nCounted, nTotal);
        }
        if (nCode == CSMTPSocket::SMTP_INTERRUPTED || nCode == CSMTPSocket::SMTP_INTERNAL_ERROR)
            return SetError(nCode);
        nCode = checked(pClient->SendPartEnd());
        if (nCode != 250)
            return SetError(nCode);
    } else if (nCode != CSMTPSocket::SMTP_NO_ATTACHMENT) {
        return SetError(nCode);
    }
    nCode = checked(pClient->SendMessageEnd());
    Log(pClient->GetLastReply());
    if (nCode != 250)
        return SetError(nCode);
    PostMessage(WM_MAIL_PROGRESS, 100, 0);
    // The server has already accepted the message with 250, so the code of the quit step is
    // ignored.
    pClient->SendQuit();
    // Set before WM_MAIL_SENT is posted, so that WasSent is already TRUE when the dialog closes
    // with OK.
    m_bSent = TRUE;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pClient.reset();
    }
    PostMessage(WM_MAIL_SENT, m_bAutomatic ? 1 : 0, 0);
}

CSendMailProgressDlg::CSendMailProgressDlg(CWnd* pParent) : CSendMailDlg(IDD_SEND_MAIL_PROGRESS, pParent, FALSE, TRUE)
{
}

BOOL CSendMailProgressDlg::OnInitDialog()
{
    // Calls CDialog directly and so passes over the button setup of CSendMailDlg.
    CDialog::OnInitDialog();
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    // Hidden but still filled, so GetLogLines works for the caller.
    m_log.ShowWindow(SW_HIDE);
    PostMessage(WM_COMMAND, IDC_MAIL_SEND_NOW, 0);
    return TRUE;
}
