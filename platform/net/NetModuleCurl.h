// libcurl helpers shared by the network module's FTP and HTTP links.
#pragma once

#include "platform/net/NetInternal.h"

#include <curl/curl.h>

namespace platform::net {

// Once per process, before the first handle.
void InitCurl();
// The session's agent, proxy and time-outs on a fresh or reset handle. A
// peer that sends nothing for the time-out fails the transfer.
void ApplySessionOptions(CURL* pCurl, const SessionOptions& options);
// Runs one transfer of pEasy on pMulti, which keeps the connection for the
// next transfer of the same handle. Waits between steps are short: on a
// reused FTP control connection libcurl can leave no timer set while the
// data connection is still to be opened, and its own perform loop then
// sleeps a whole second. A raised abort flag ends the transfer within one
// such wait (CURLE_ABORTED_BY_CALLBACK).
CURLcode Perform(CURLM* pMulti, CURL* pEasy, const std::atomic<int>* pAbort = nullptr);
// A write function that drops what it is given (answers to header-only
// requests would otherwise go to standard output).
size_t DiscardBody(char* p, size_t size, size_t n, void* pUser);
inline Outcome OutcomeOf(CURLcode code)
{
    return Outcome{static_cast<unsigned long>(code)};
}

FtpLink* NewFtpLink(const std::string& user, const std::string& password);
HttpLink* NewHttpLink();
TlsLink* NewTlsLink();

} // namespace platform::net
