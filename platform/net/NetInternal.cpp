#include "platform/net/NetInternal.h"

namespace platform::net {

void ApplySessionOptions(CURL* pCurl, const CInternetSession& session)
{
    const long nTimeoutMs = static_cast<long>(session.GetTimeout());
    const long nSeconds = nTimeoutMs < 1000 ? 1 : nTimeoutMs / 1000;
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT_MS, nTimeoutMs);
    curl_easy_setopt(pCurl, CURLOPT_SERVER_RESPONSE_TIMEOUT, nSeconds);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, nSeconds);
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 0L);
    if (!session.GetAgent().IsEmpty())
        curl_easy_setopt(pCurl, CURLOPT_USERAGENT, session.GetAgent().GetString());
    if (!session.GetProxy().IsEmpty())
        curl_easy_setopt(pCurl, CURLOPT_PROXY, session.GetProxy().GetString());
}

CString EncodeUrlPath(const CString& strPath)
{
    static const char* const kHex = "0123456789ABCDEF";
    CString strOut;
    for (int i = 0; i < strPath.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(strPath[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            strOut += static_cast<char>(c);
        } else {
            strOut += '%';
            strOut += kHex[c >> 4];
            strOut += kHex[c & 15];
        }
    }
    return strOut;
}

void ThrowCurlError(CURLcode code, const CString& strDetail)
{
    CString strText = GetInternetErrorText(static_cast<DWORD>(code));
    if (!strDetail.IsEmpty())
        strText += CString(": ") + strDetail;
    throw new CInternetException(static_cast<DWORD>(code), strText);
}

} // namespace platform::net
