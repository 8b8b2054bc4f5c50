// The network module behind the Internet session and the socket's TLS
// (private to the platform). FTP and HTTP go through libcurl and TLS through
// Qt Network; with their own libraries (TLS, Kerberos, LDAP, SSH...) they
// are large and most sessions never touch the network, so they live in a
// module of their own (the NetModule*.cpp files) that is loaded at the
// first transfer or secured connection, and the program starts without it.
//
// The module links none of the program's libraries: what crosses is plain
// C++ (std::string, std::function) and the module's own objects behind
// abstract classes.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CInternetSession;

namespace platform::net {

// What every transfer of a session uses.
struct SessionOptions {
    std::string agent;
    std::string proxy; // empty: the proxy environment
    unsigned timeoutMs = 30000;
    // FTP: the login and every transfer only over TLS (a server that will
    // not switch to TLS fails before the user name is sent).
    bool requireTls = false;
    // Raised by the owner to end the step in progress at once (every stage:
    // connecting, logging in, copying).
    const std::atomic<int>* abort = nullptr;
};

// The result of one step: code 0 is success, else the library's code.
struct Outcome {
    unsigned long code = 0;
    bool Ok() const { return code == 0; }
};

// Library codes the platform side gives itself.
constexpr unsigned long kCodeFailedInit = 2;    // the module or a handle could not be made
constexpr unsigned long kCodeUrlMalformat = 3;  // a URL or path the transfer refuses
constexpr unsigned long kCodeAbortedByCallback = 42;

// One logged-in FTP connection; urls are whole "ftp://host:port/path".
class FtpLink {
public:
    using Source = std::function<int(char* pBuffer, int nSize)>;
    using Sink = std::function<bool(const char* pData, int nLength)>;

    virtual ~FtpLink() = default;
    // A transfer of nothing at url: logs in, or checks that it still is.
    virtual Outcome Touch(const SessionOptions& options, const std::string& url) = 0;
    // The size of the file at url, -1 when it cannot be had.
    virtual long long FileSize(const SessionOptions& options, const std::string& url) = 0;
    // Raw commands, without a transfer.
    virtual Outcome Commands(const SessionOptions& options, const std::string& url,
                             const std::vector<std::string>& commands) = 0;
    virtual Outcome Put(const SessionOptions& options, const std::string& url, const Source& source, int nBlock) = 0;
    virtual Outcome Get(const SessionOptions& options, const std::string& url, const Sink& sink, int nBlock) = 0;
    // The server's last answer line.
    virtual std::string LastResponse() const = 0;
};

// HTTP requests; urls are whole "http://host:port/object".
class HttpLink {
public:
    // The status, the content length (-1 when not given), the raw headers;
    // false refuses the answer.
    using HeadersCheck = std::function<bool(unsigned long status, long long length, const std::string& headers)>;
    using Sink = std::function<bool(const char* pData, int nLength)>;

    struct Answer {
        Outcome outcome;
        unsigned long status = 0;
        bool accepted = false; // the check took the answer
        bool stopped = false;  // the check or the sink stopped the transfer
    };

    virtual ~HttpLink() = default;
    virtual Answer Get(const SessionOptions& options, const std::string& url, const std::string& user,
                       const std::string& password, const HeadersCheck& check, const Sink& sink, int nBlock) = 0;
};

// TLS over a connected socket, which the link takes over (and closes).
// Every wait gives up after timeoutMs.
class TlsLink {
public:
    virtual ~TlsLink() = default;
    // Checks the peer's certificate against the system's authorities and the
    // extra authority file (may be empty), and its name against host.
    virtual bool Start(int fd, const std::string& host, const std::string& extraCaFile, unsigned timeoutMs,
                       std::string& error) = 0;
    // True once the link has taken the descriptor over (also after a
    // failed Start): closing the link closes it.
    virtual bool HoldsDescriptor() const = 0;
    virtual bool IsEncrypted() const = 0;
    // All bytes, or -1; gives up when shutDown turns true.
    virtual int Send(const char* pData, int nLength, unsigned timeoutMs, const std::atomic<bool>& shutDown,
                     std::string& error) = 0;
    // The count, 0 when the peer closed, -1 on failure or time-out.
    virtual int Receive(char* pData, int nLength, unsigned timeoutMs, std::string& error) = 0;
    virtual void Abort() = 0;
};

struct NetApi {
    FtpLink* (*newFtp)(const std::string& user, const std::string& password);
    HttpLink* (*newHttp)();
    TlsLink* (*newTls)();
    // The library's text for a code.
    std::string (*errorText)(unsigned long code);
};

// The module, loaded on the first call; null when it cannot be loaded, with
// the reason in why.
const NetApi* LoadNet(std::string* why = nullptr);
// True once the module is loaded in this process.
bool NetLoaded();

// The platform's side of the module (not called by the module).
// The session's options for the next step.
SessionOptions OptionsOf(const CInternetSession& session);
// Throws the CInternetException of a failed step: the library's text for
// the code, then the detail.
[[noreturn]] void ThrowNetError(unsigned long code, const std::string& detail = std::string());

} // namespace platform::net

// The module's entry point.
extern "C" const platform::net::NetApi* BrevalNetApi();
