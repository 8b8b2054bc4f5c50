/*
 * Carries the libcurl groundwork of the network module and the table of functions through which
 * the platform reaches it. A link readies its handle with the session's options and hands it to
 * Perform, which blocks until the transfer ends and returns its code. The global set-up has to
 * come before the first handle. The platform looks up the one exported function by name and makes
 * its links through the table it returns.
 */
#include "platform/net/NetModuleCurl.h"

#include <mutex>

namespace platform::net {

// The platform side compares codes without including libcurl's header, so its constants have to
// match.
static_assert(kCodeFailedInit == CURLE_FAILED_INIT);
static_assert(kCodeUrlMalformat == CURLE_URL_MALFORMAT);
static_assert(kCodeAbortedByCallback == CURLE_ABORTED_BY_CALLBACK);

void InitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ApplySessionOptions(CURL* pCurl, const SessionOptions& options)
{
    const long nTimeoutMs = static_cast<long>(options.timeoutMs);
    // The second-based limits get whole seconds, at least 1, because 0 would switch the low-speed
    // check off: 500 gives 1, 1500 gives 1, 30000 gives 30.
    const long nSeconds = nTimeoutMs < 1000 ? 1 : nTimeoutMs / 1000;
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT_MS, nTimeoutMs);
    curl_easy_setopt(pCurl, CURLOPT_SERVER_RESPONSE_TIMEOUT, nSeconds);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, nSeconds);
    // A redirect is not followed; its 3xx status reaches the caller as the answer.
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 0L);
    if (!options.agent.empty())
        curl_easy_setopt(pCurl, CURLOPT_USERAGENT, options.agent.c_str());
    if (!options.proxy.empty())
        curl_easy_setopt(pCurl, CURLOPT_PROXY, options.proxy.c_str());
}

size_t DiscardBody(char*, size_t size, size_t n, void*)
{
    return size * n;
}

CURLcode Perform(CURLM* pMulti, CURL* pEasy, const std::atomic<int>* pAbort)
{
    // The longest wait without a step; libcurl's own timers wake it sooner.
    constexpr long kMaxWaitMs = 20;
    if (pMulti == nullptr || curl_multi_add_handle(pMulti, pEasy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Stays a failure unless a finished message for pEasy replaces it, so a broken multi handle is
    // not taken for success.
    CURLcode result = CURLE_FAILED_INIT;
    int nRunning = 1;
    CURLMcode mc = CURLM_OK;
    bool bAborted = false;
    while (mc == CURLM_OK) {
        // Tested before each step, so a flag that is already up ends the transfer before libcurl
        // does any work.
        if (pAbort != nullptr && pAbort->load() != 0) {
            bAborted = true;
            break;
        }
        mc = curl_multi_perform(pMulti, &nRunning);
        if (mc != CURLM_OK || nRunning == 0)
            break;
        long nWait = -1;
        curl_multi_timeout(pMulti, &nWait);
        // A wait of -1 (no timer) or 500 becomes 20, while 5 stays 5.
        if (nWait < 0 || nWait > kMaxWaitMs)
            nWait = kMaxWaitMs;
        mc = curl_multi_poll(pMulti, nullptr, 0, static_cast<int>(nWait), nullptr);
    }
    int nLeft = 0;
    // The messages have to be read before the handle is removed, since removal invalidates them.
    while (CURLMsg* pMsg = curl_multi_info_read(pMulti, &nLeft))
        if (pMsg->msg == CURLMSG_DONE && pMsg->easy_handle == pEasy)
            result = pMsg->data.result;
    curl_multi_remove_handle(pMulti, pEasy);
    return bAborted ? CURLE_ABORTED_BY_CALLBACK : result;
}

namespace {

std::string ErrorText(unsigned long code)
{
    return curl_easy_strerror(static_cast<CURLcode>(code));
}

// The entries follow the order of NetApi's fields. The table is static, so the pointer handed out
// stays valid while the module is loaded.
const NetApi kApi = {&NewFtpLink, &NewHttpLink, &NewTlsLink, &ErrorText};

} // namespace

} // namespace platform::net

extern "C" __attribute__((visibility("default"))) const platform::net::NetApi* BrevalNetApi()
{
    return &platform::net::kApi;
}
