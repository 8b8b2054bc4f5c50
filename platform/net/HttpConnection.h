// CHttpConnection: HTTP requests to one server of an Internet session.
// Redirections are not followed: the caller sees their status.
#pragma once

#include "platform/net/InternetSession.h"

#include <functional>
#include <memory>

class CHttpConnection {
public:
    // Called once the status and headers are in, before any body: the
    // status, the content length (-1 when not given) and the raw headers.
    // FALSE refuses the answer.
    using HeadersCheck = std::function<BOOL(DWORD dwStatus, LONGLONG nLength, const CString& strHeaders)>;
    // Takes one block of the body; FALSE stops the download.
    using Sink = std::function<BOOL(const char* pData, int nLength)>;

    ~CHttpConnection();
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    // GET of the object. Returns TRUE when the whole body arrived and was
    // taken; FALSE when the check refused it (dwStatus says why) or the sink
    // stopped; throws CInternetException* on a network failure.
    BOOL Get(const CString& strObject, const HeadersCheck& check, const Sink& sink, DWORD& dwStatus,
             int nBlock = 16384);
    void Close();
    // The owner's abort flag: once raised, a request in progress (also
    // while connecting) fails at once with code 42.
    void SetAbortFlag(const std::atomic<int>* pAbort);

private:
    friend class CInternetSession;
    struct Impl;
    CHttpConnection(CInternetSession* pSession, const CString& strServer, INTERNET_PORT nPort, const CString& strUser,
                    const CString& strPassword);

    std::unique_ptr<Impl> m_impl;
};
