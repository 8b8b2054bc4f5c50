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

CURLcode Perform(CURLM* pMulti, CURL* pEasy)
{
    // The longest wait without a step; libcurl's own timers wake it sooner.
    constexpr long kMaxWaitMs = 20;
    if (pMulti == nullptr || curl_multi_add_handle(pMulti, pEasy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_FAILED_INIT;
    int nRunning = 1;
    CURLMcode mc = CURLM_OK;
    while (mc == CURLM_OK) {
        mc = curl_multi_perform(pMulti, &nRunning);
        if (mc != CURLM_OK || nRunning == 0)
            break;
        long nWait = -1;
        curl_multi_timeout(pMulti, &nWait);
        if (nWait < 0 || nWait > kMaxWaitMs)
            nWait = kMaxWaitMs;
        mc = curl_multi_poll(pMulti, nullptr, 0, static_cast<int>(nWait), nullptr);
    }
    int nLeft = 0;
    while (CURLMsg* pMsg = curl_multi_info_read(pMulti, &nLeft))
        if (pMsg->msg == CURLMSG_DONE && pMsg->easy_handle == pEasy)
            result = pMsg->data.result;
    curl_multi_remove_handle(pMulti, pEasy);
    return result;
}

void ThrowCurlError(CURLcode code, const CString& strDetail)
{
    CString strText = GetInternetErrorText(static_cast<DWORD>(code));
    if (!strDetail.IsEmpty())
        strText += CString(": ") + strDetail;
    throw new CInternetException(static_cast<DWORD>(code), strText);
}

} // namespace platform::net
