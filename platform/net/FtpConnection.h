// CFtpConnection: one logged-in FTP (or FTPS, when the server offers TLS;
// only FTPS when the connection's options ask for it) connection of an
// Internet session. Paths are the object part of a URL,
// taken from the login folder. Used by one thread at a time.
#pragma once

#include "platform/net/InternetSession.h"

#include <functional>
#include <memory>

class CFtpConnection {
public:
    // Gives the next block into the buffer: its length, 0 at the end, -1 to
    // stop the transfer.
    using Source = std::function<int(char* pBuffer, int nSize)>;
    // Takes one block; FALSE stops the transfer.
    using Sink = std::function<BOOL(const char* pData, int nLength)>;

    ~CFtpConnection();
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    // The size of a remote file, -1 when it does not exist.
    LONGLONG GetFileSize(const CString& strPath);
    BOOL Remove(const CString& strPath);
    // Renames over an existing target where the server allows it.
    BOOL Rename(const CString& strFrom, const CString& strTo);
    // Stores or retrieves one file in binary mode through blocks of
    // nBlock bytes; throws CInternetException* on failure (also when a
    // source or sink stopped the transfer: code 42).
    void PutFile(const CString& strPath, const Source& source, int nBlock = 16384);
    void GetFile(const CString& strPath, const Sink& sink, int nBlock = 16384);
    void Close();

    // The last server answer, for error reports.
    CString GetLastResponse() const { return m_strLastResponse; }

    struct Impl;

private:
    friend class CInternetSession;
    CFtpConnection(CInternetSession* pSession, const CString& strServer, const CString& strUser,
                   const CString& strPassword, INTERNET_PORT nPort, const FtpConnectOptions& options);
    void Login();
    CString MakeUrl(const CString& strPath) const;

    std::unique_ptr<Impl> m_impl;
    CString m_strServer;
    INTERNET_PORT m_nPort;
    CString m_strLastResponse;
};
