/*
 * Holds the state that a sending thread and a progress display share, with m_lock around each
 * access here. The lock is not recursive, so these methods must not be called while it is held.
 */
#include "exchange/MailSenderBase.h"

BOOL CMailSenderBase::Start(CMailMessageList& list)
{
    if (!Connect()) {
        // Start holds no lock itself, since AddError takes it.
        AddError("no connect");
        return FALSE;
    }
    Queue(list);
    return TRUE;
}

BOOL CMailSenderBase::IsBusy()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bBusy;
}

void CMailSenderBase::GetProgress(BOOL& bBusy, int& nPercent)
{
    // One lock for both values, so they belong to the same moment.
    std::lock_guard<std::mutex> guard(m_lock);
    bBusy = m_bBusy;
    nPercent = m_nPercent;
}

int CMailSenderBase::GetMessageIndex()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nMessageIndex;
}

void CMailSenderBase::SetProgress(int nPercent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nPercent = nPercent < 0 ? 0 : nPercent > 100 ? 100 : nPercent;
}

std::vector<CString> CMailSenderBase::GetErrors()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy made under the lock.
    return m_errors;
}

void CMailSenderBase::AddError(const CString& strText)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_errors.push_back(strText);
}

void CMailSenderBase::ClearErrors()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_errors.clear();
}

BOOL CDialUpMailSender::Connect()
{
    if (!m_dialUp.IsOnSearchPath())
        m_dialUp.Install();
    // Load decides whether the library is usable; Connect reports success as 0.
    return m_dialUp.Load() && m_dialUp.Connect() == 0;
}

BOOL CDialUpMailSender::Disconnect()
{
    m_dialUp.Disconnect();
    return TRUE;
}
