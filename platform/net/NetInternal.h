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
// Throws the exception of a failed step.
[[noreturn]] void ThrowCurlError(CURLcode code, const CString& strDetail = CString());

} // namespace platform::net
