/*
 * Runs a batch of messages behind a modal progress dialog. CMailOutbox::Send opens
 * CSendProgressDlg, which starts the sender on the outbox's own list and polls it from a timer
 * every 200 ms until it is no longer busy. Closing the dialog stops the sender and waits for it,
 * and only then does Send collect its errors and refused messages.
 */
#include "exchange/SendProgressDlg.h"

#include "exchange/MailOutbox.h"
#include "platform/ui/DataExchange.h"
#include "resources/resource.h"

#include <chrono>
#include <thread>

CSendProgressDlg::CSendProgressDlg(CMailSenderBase& sender, CMailMessageList& list, CWnd* pParent)
    : CDialog(IDD_SEND_PROGRESS, pParent), m_sender(sender), m_list(list)
{
}

void CSendProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEND_MESSAGE_PROGRESS, m_message);
    DDX_Control(pDX, IDC_SEND_BATCH_PROGRESS, m_batch);
}

BOOL CSendProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_sender.SetOwner(this);
    m_nTimer = SetTimer(1, 200, nullptr);
    // Without the timer nothing would poll the sender or close the dialog, so nothing is started.
    if (m_nTimer == 0) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_message.SetRange(0, 100);
    m_message.SetPos(0);
    SetDlgItemText(IDC_SEND_MESSAGE_TEXT, "");
    SetWindowText("Send (" + m_sender.GetProtocolName() + ")");
    m_batch.SetRange32(0, static_cast<int>(m_list.size()));
    m_batch.SetPos(0);
    SetDlgItemText(IDC_SEND_BATCH_TEXT, "");
    if (!m_sender.Start(m_list))
        EndDialog(IDCANCEL);
    return TRUE;
}

void CSendProgressDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Keeps a second tick out should Poll process messages itself.
    if (nIDEvent != 1 || m_bInTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    m_bInTimer = TRUE;
    m_sender.Poll();
    BOOL bBusy = FALSE;
    int nPercent = 0;
    m_sender.GetProgress(bBusy, nPercent);
    if (bBusy) {
        m_message.SetPos(nPercent);
        CString s;
        s.Format("%d %%", nPercent);
        SetDlgItemText(IDC_SEND_MESSAGE_TEXT, s);
        const int nIndex = m_sender.GetMessageIndex();
        m_batch.SetPos(nIndex);
        s.Format("Message %d", nIndex);
        SetDlgItemText(IDC_SEND_BATCH_TEXT, s);
    } else {
        // IDOK means only that the sender has finished; failed messages show up in GetErrors,
        // which Send checks as well.
        EndDialog(IDOK);
    }
    m_bInTimer = FALSE;
}

void CSendProgressDlg::OnDestroy()
{
    m_sender.Abort();
    // The list belongs to the caller again only once the worker let go.
    while (m_sender.IsBusy())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_nTimer != 0)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    CDialog::OnDestroy();
}

CSmtpServerDlg::CSmtpServerDlg(CWnd* pParent) : CDialog(IDD_SMTP_SERVER, pParent) {}

void CSmtpServerDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SMTP_SERVER_NAME, m_strServer);
}

int CMailOutbox::Send(CMailSenderBase& sender)
{
    if (m_messages.empty())
        return 1;
    // The modal dialog keeps processing messages, so Send can be called again while it is open.
    if (m_bBusy) {
        m_errors.push_back("don't re-enter!");
        return 0;
    }
    m_bBusy = TRUE;
    if (sender.IsBusy()) {
        m_bBusy = FALSE;
        m_errors.push_back("sender is busy");
        return 0;
    }
    m_refused.clear();
    CSendProgressDlg dlg(sender, m_messages);
    const INT_PTR nResult = dlg.DoModal();
    for (const CString& s : sender.GetErrors())
        m_errors.push_back(s);
    m_refused = sender.GetRefused();
    m_bBusy = FALSE;
    return nResult == IDOK && m_errors.empty() ? 1 : 0;
}
