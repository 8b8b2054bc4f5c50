#include "exchange/BackgroundMailSender.h"

#include "exchange/MailWorker.h"
#include "platform/core/File.h"
#include "platform/profile/Profile.h"

#include <chrono>

CBackgroundMailSender::CBackgroundMailSender()
    : m_settings(SmtpSettings::Load()), m_strServer(platform::GetProfileString("DistribWiz", "SMTPServer", "mail"))
{
    m_thread = std::thread([this] { WorkerLoop(); });
}

CBackgroundMailSender::~CBackgroundMailSender()
{
    StopMailWorker(m_lock, m_wake, m_thread, m_bQuit, m_bAbort, m_pClient);
}

void CBackgroundMailSender::Abort()
{
    std::lock_guard<std::mutex> guard(m_lock);
    InterruptMailStep(m_bAbort, m_pClient.get());
}

void CBackgroundMailSender::Queue(CMailMessageList& list)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pList = &list;
        m_bAbort = FALSE;
        m_bBusy = TRUE;
    }
    m_wake.notify_all();
}

void CBackgroundMailSender::WorkerLoop()
{
    m_bRunning = TRUE;
    while (!m_bQuit) {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_bBusy) {
                m_wake.wait_for(lock, std::chrono::milliseconds(500));
                continue;
            }
            m_nMessageIndex = 0;
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_pList == nullptr || m_pList->empty() || !m_errors.empty() || m_bQuit)
                    break;
                ++m_nMessageIndex;
                m_current = m_pList->front();
                m_nPercent = 0;
            }
            SendCurrentMessage();
            std::lock_guard<std::mutex> guard(m_lock);
            // A cancelled batch keeps what it did not send for the next try.
            if (m_bAbort)
                break;
            if (m_errors.empty())
                m_pList->pop_front();
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bBusy = FALSE;
        }
        Disconnect();
    }
    m_bRunning = FALSE;
}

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

void CBackgroundMailSender::SetError(int nCode)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pClient) {
        m_errors.push_back(CSMTPSocket::GetReplyText(nCode));
        m_pClient.reset();
    }
}

void CBackgroundMailSender::SendCurrentMessage()
{
    if (m_bAbort)
        return;
    const int nTotal = ComputeTotalSize();
    int nCounted = 0;
    auto progress = [&] { SetProgress(nTotal > 0 ? static_cast<int>(static_cast<long long>(nCounted) * 100 / nTotal) : 0); };
    auto checked = [this](int nCode) { return m_bAbort ? static_cast<int>(CSMTPSocket::SMTP_INTERRUPTED) : nCode; };
    CSMTPSocket* pClient = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pClient = std::make_unique<CSMTPSocket>();
        m_pClient->Configure(m_settings);
        pClient = m_pClient.get();
    }
    int nCode = checked(pClient->Connect(m_strServer));
    if (nCode != 220)
        return SetError(nCode);
    if ((nCode = checked(pClient->SendHello())) != 250)
        return SetError(nCode);
    if ((nCode = checked(pClient->SendMailFrom(m_current.m_strSender))) != 250)
        return SetError(nCode);
    nCounted = m_current.m_strSender.GetLength();
    progress();
    const CString& strAll = m_current.m_strRecipients;
    int nStart = 0;
    while (nStart <= strAll.GetLength()) {
        int nEnd = strAll.Find(',', nStart);
        if (nEnd < 0)
            nEnd = strAll.GetLength();
        const CString strOne = strAll.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (strOne.IsEmpty())
            continue;
        if ((nCode = checked(pClient->SendRcptTo(strOne))) != 250)
            return SetError(nCode);
    }
    nCounted += strAll.GetLength();
    progress();
    if ((nCode = checked(pClient->SendData())) != 354)
        return SetError(nCode);
    if ((nCode = checked(pClient->SendHeader(m_current.m_strSubject, "", m_current.m_strSender, strAll))) != 250)
        return SetError(nCode);
    nCounted += m_current.m_strSubject.GetLength();
    progress();
    if ((nCode = checked(pClient->SendTextPart(m_current.m_strBody))) != 250)
        return SetError(nCode);
    nCounted += m_current.m_strBody.GetLength();
    progress();
    nCode = CSMTPSocket::SMTP_NO_ATTACHMENT;
    for (const CString& strPath : m_current.m_attachments) {
        nCode = checked(pClient->SendAttachment(strPath, 0));
        if (nCode != 250)
            continue;
        while (pClient->SendNextChunk(0) < pClient->GetEncodedLength()) {
            if (m_bAbort)
                return SetError(CSMTPSocket::SMTP_INTERRUPTED);
            if (pClient->SendNextChunk(1000) == 0)
                return SetError(m_bAbort ? CSMTPSocket::SMTP_INTERRUPTED : CSMTPSocket::SMTP_INTERNAL_ERROR);
            nCounted += 750;
            progress();
        }
        nCode = checked(pClient->SendPartEnd());
        if (nCode != 250)
            return SetError(nCode);
    }
    if (nCode != 250 && nCode != CSMTPSocket::SMTP_NO_ATTACHMENT)
        return SetError(nCode);
    if ((nCode = checked(pClient->SendMessageEnd())) != 250)
        return SetError(nCode);
    SetProgress(100);
    pClient->SendQuit();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pClient.reset();
    }
    SetProgress(0);
}
