// libcurl helpers shared by the FTP and HTTP connections (private to the
// platform).
#pragma once

#include "platform/net/InternetSession.h"

#include <curl/curl.h>

namespace platform::net {

// The session's agent, proxy and time-outs on a fresh or reset handle. A
// peer that sends nothing for the time-out fails the transfer.
void ApplySessionOptions(CURL* pCurl, const CInternetSession& session);
// Percent-encodes a URL path, keeping its slashes.
CString EncodeUrlPath(const CString& strPath);
// Runs one transfer of pEasy on pMulti, which keeps the connection for the
// next transfer of the same handle. Waits between steps are short: on a
// reused FTP control connection libcurl can leave no timer set while the
// data connection is still to be opened, and its own perform loop then
// sleeps a whole second.
CURLcode Perform(CURLM* pMulti, CURL* pEasy);
// Throws the exception of a failed step.
[[noreturn]] void ThrowCurlError(CURLcode code, const CString& strDetail = CString());

} // namespace platform::net
