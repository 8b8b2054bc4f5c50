/*
 * Sends queued mail on a thread of its own, so that the caller of Queue need not wait for the
 * server. WorkerLoop copies one message at a time into m_current and calls SendCurrentMessage,
 * whose outcome comes back through m_bSent or, by way of SetError, through the failure code, the
 * reply and m_bServerStage. From these the loop decides whether the message leaves the list, stays
 * in it or ends the batch. m_lock covers the hand-overs between threads but is not held across a
 * whole sending, which lets Abort step in.
 */
#include "exchange/BackgroundMailSender.h"

#include "exchange/MailWorker.h"
#include "platform/core/File.h"
#include "platform/profile/Profile.h"

#include <chrono>

CBackgroundMailSender::CBackgroundMailSender()
    : m_settings(SmtpSettings::Load()), m_strServer(platform::GetProfileString("DistribWiz", "SMTPServer", "mail"))
{
    // Started in the body, once the settings and the server name it reads are loaded.
    m_thread = std::thread([this] { WorkerLoop(); });
}

CBackgroundMailSender::~CBackgroundMailSender()
{
    StopMailWorker(m_lock, m_wake, m_thread, m_bQuit, m_bAbort, m_pClient);
}

void CBackgroundMailSender::Abort()
{
    // The lock keeps the worker from destroying the client while it is being interrupted.
    std::lock_guard<std::mutex> guard(m_lock);
    InterruptMailStep(m_bAbort, m_pClient.get());
}

void CBackgroundMailSender::Queue(CMailMessageList& list)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The address is kept, not a copy: the list must outlive the batch, and the worker erases
        // messages from it.
        m_pList = &list;
        m_bAbort = FALSE;
        m_bBusy = TRUE;
        // A new batch is judged on its own: what an earlier one left in the
        // error list does not hold it back.
        m_errors.clear();
        m_refused.clear();
    }
    m_wake.notify_all();
}

std::vector<CMailMessage> CBackgroundMailSender::GetRefused()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy made under the lock, since the worker may be adding to the original.
    return m_refused;
}

void CBackgroundMailSender::WorkerLoop()
{
    m_bRunning = TRUE;
    while (!m_bQuit) {
        CMailMessageList::iterator it;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_bBusy) {
                // The time limit lets the loop look at m_bQuit again even without a wake-up; a
                // needless one does no harm, as m_bBusy is tested afresh.
                m_wake.wait_for(lock, std::chrono::milliseconds(500));
                continue;
            }
            m_nMessageIndex = 0;
            if (m_pList != nullptr)
                it = m_pList->begin();
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                // The null test comes first because the iterator was never set when there is no
                // list.
                if (m_pList == nullptr || it == m_pList->end() || m_bQuit)
                    break;
                ++m_nMessageIndex;
                m_current = *it;
                m_nPercent = 0;
                m_nFailCode = 0;
                m_strFailReply.Empty();
                m_bSent = FALSE;
            }
            // Called without the lock: SetError takes the same mutex and would otherwise block on
            // its own thread.
            SendCurrentMessage();
            std::lock_guard<std::mutex> guard(m_lock);
            // Only the server's yes to the end of the data sends a message;
            // every other end (no reply, a broken connection, a code of
            // none at all) keeps it.
            if (m_bSent) {
                it = m_pList->erase(it);
                continue;
            }
            const CString strWhy = CSMTPSocket::DescribeFailure(m_nFailCode, m_strFailReply);
            m_errors.push_back(strWhy);
            // A cancelled batch keeps what it did not send for the next try.
            if (m_bAbort)
                break;
            it->m_strFailure = strWhy;
            // Without the server the next messages would only fail the same
            // way, each after its own wait.
            if (m_bServerStage)
                break;
            // Refused messages move to m_refused, carrying the reason stored just above. Others
            // stay in the list, and the loop goes on to the next.
            if (CSMTPSocket::IsRefusedForGood(m_nFailCode)) {
                m_refused.push_back(*it);
                it = m_pList->erase(it);
            } else {
                ++it;
            }
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bBusy = FALSE;
        }
        Disconnect();
    }
    m_bRunning = FALSE;
}

// Gives the total that progress is measured against. Attachments count with their size on disk,
// and those whose status cannot be read count nothing.
int CBackgroundMailSender::ComputeTotalSize() const
{
    int nTotal = m_current.m_strSender.GetLength() + m_current.m_strRecipients.GetLength() +
                 m_current.m_strOther.GetLength() + m_current.m_strSubject.GetLength() +
                 m_current.m_strBody.GetLength();
    for (const CString& strPath : m_current.m_attachments) {
        CFileStatus status;
        if (CFile::GetStatus(strPath, status))
            nTotal += static_cast<int>(status.m_size);
    }
    return nTotal;
}

int CBackgroundMailSender::SetError(int nCode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nFailCode = nCode;
    if (m_pClient) {
        // The reply must be fetched before the client is destroyed.
        m_strFailReply = m_pClient->GetFailureDetail();
        m_pClient.reset();
    }
    // A server that closes the service, a connection that broke, or a
    // server that asks for a login the course does not give takes the rest
    // of the batch with it.
    if (nCode == 421 || nCode == 0 || nCode == CSMTPSocket::SMTP_INTERNAL_ERROR || CSMTPSocket::IsLoginMatter(nCode))
        m_bServerStage = TRUE;
    return nCode;
}

void CBackgroundMailSender::SendCurrentMessage()
{
    if (m_bAbort)
        return (void)SetError(CSMTPSocket::SMTP_INTERRUPTED);
    const int nTotal = ComputeTotalSize();
    int nCounted = 0;
    // Widened before multiplying, since a count above about 21 million times 100 overflows an int.
    // 1500 of 6000 gives 25; a total of zero gives 0.
    auto progress = [&] { SetProgress(nTotal > 0 ? static_cast<int>(static_cast<long long>(nCounted) * 100 / nTotal) : 0); };
    // After a cancel, whatever the step returned is replaced, so that a broken connection is
    // reported as an interruption and not as the server's failure.
    auto checked = [this](int nCode) { return m_bAbort ? static_cast<int>(CSMTPSocket::SMTP_INTERRUPTED) : nCode; };
    CSMTPSocket* pClient = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Made under the lock because Abort reads m_pClient from another thread.
        m_pClient = std::make_unique<CSMTPSocket>();
        m_pClient->Configure(m_settings);
        pClient = m_pClient.get();
    }
    // Until the greeting and the login are through, a failure is the
    // server's, not this message's.
    m_bServerStage = TRUE;
    int nCode = checked(pClient->Connect(m_strServer));
    if (nCode != 220)
        return (void)SetError(nCode);
    if ((nCode = checked(pClient->SendHello())) != 250)
        return (void)SetError(nCode);
    m_bServerStage = FALSE;
    if ((nCode = checked(pClient->SendMailFrom(m_current.m_strSender))) != 250)
        return (void)SetError(nCode);
    nCounted = m_current.m_strSender.GetLength();
    progress();
    const CString& strAll = m_current.m_strRecipients;
    int nStart = 0;
    // For "ann,bob" the first comma is at 3, giving "ann" and a new start at 4; then no comma is
    // found, "bob" runs to the end at 7, and the start of 8 ends the loop. Empty entries are
    // skipped, and one refused recipient fails the whole message.
    while (nStart <= strAll.GetLength()) {
        int nEnd = strAll.Find(',', nStart);
        if (nEnd < 0)
            nEnd = strAll.GetLength();
        const CString strOne = strAll.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (strOne.IsEmpty())
            continue;
        if ((nCode = checked(pClient->SendRcptTo(strOne))) != 250)
            return (void)SetError(nCode);
    }
    nCounted += strAll.GetLength();
    progress();
    if ((nCode = checked(pClient->SendData())) != 354)
        return (void)SetError(nCode);
    if ((nCode = checked(pClient->SendHeader(m_current.m_strSubject, "", m_current.m_strSender, strAll))) != 250)
        return (void)SetError(nCode);
    nCounted += m_current.m_strSubject.GetLength();
    progress();
    if ((nCode = checked(pClient->SendTextPart(m_current.m_strBody))) != 250)
        return (void)SetError(nCode);
    nCounted += m_current.m_strBody.GetLength();
    progress();
    // Without attachments this value remains, and the check after the loop accepts it like 250.
    nCode = CSMTPSocket::SMTP_NO_ATTACHMENT;
    for (const CString& strPath : m_current.m_attachments) {
        nCode = checked(pClient->SendAttachment(strPath, 0));
        if (nCode != 250)
            continue;
        while (pClient->SendNextChunk(0) < pClient->GetEncodedLength()) {
            if (m_bAbort)
                return (void)SetError(CSMTPSocket::SMTP_INTERRUPTED);
            // A chunk of nothing counts as a failure, as the loop could otherwise go on without
            // advancing.
            if (pClient->SendNextChunk(1000) == 0)
                return (void)SetError(m_bAbort ? CSMTPSocket::SMTP_INTERRUPTED : CSMTPSocket::SMTP_INTERNAL_ERROR);
            nCounted += 750;
            progress();
        }
        nCode = checked(pClient->SendPartEnd());
        if (nCode != 250)
            return (void)SetError(nCode);
    }
    if (nCode != 250 && nCode != CSMTPSocket::SMTP_NO_ATTACHMENT)
        return (void)SetError(nCode);
    if ((nCode = checked(pClient->SendMessageEnd())) != 250)
        return (void)SetError(nCode);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set before the goodbye, whose outcome no longer matters to the message.
        m_bSent = TRUE;
    }
    SetProgress(100);
    pClient->SendQuit();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pClient.reset();
    }
    SetProgress(0);
}
