// The network module's HTTP link: GET requests on one libcurl handle, run
// through a multi handle so that the owner's abort ends them at any stage.
#include "platform/net/NetModuleCurl.h"

#include <string_view>

namespace platform::net {

namespace {

// Get stores pointers to its own arguments and answer in the members, and the callbacks reach them
// while Perform runs. Headers are gathered first, the check then judges them once, and only an
// accepted answer's body goes to the sink. One request at a time can use the link.
class CurlHttpLink final : public HttpLink {
public:
    CurlHttpLink()
    {
        InitCurl();
        m_pCurl = curl_easy_init();
        m_pMulti = curl_multi_init();
    }
    ~CurlHttpLink() override
    {
        if (m_pMulti)
            curl_multi_cleanup(m_pMulti);
        if (m_pCurl)
            curl_easy_cleanup(m_pCurl);
    }

    Answer Get(const SessionOptions& options, const std::string& url, const std::string& user,
               const std::string& password, const HeadersCheck& check, const Sink& sink, int nBlock) override
    {
        Answer answer;
        if (m_pCurl == nullptr) {
            answer.outcome = OutcomeOf(CURLE_FAILED_INIT);
            return answer;
        }
        CURL* c = m_pCurl;
        // Also drops the login of the request before, so a request with an empty user name sets
        // none.
        curl_easy_reset(c);
        ApplySessionOptions(c, options);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        if (!user.empty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
        }
        curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(nBlock));
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CurlHttpLink::OnHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlHttpLink::OnWrite);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
        // The per-request state has to be in place before Perform, whose callbacks use it at once.
        m_headers.clear();
        m_pCheck = &check;
        m_pSink = &sink;
        m_answer = &answer;
        m_bChecked = false;
        const CURLcode rc = Perform(m_pMulti, c, options.abort);
        answer.outcome = OutcomeOf(rc);
        // After a body this changes nothing, as the check has already run. When a transfer fails
        // before any body arrives, the check is not called and the status stays 0.
        if (rc == CURLE_OK)
            Check(); // an empty body never reached the sink
        m_pCheck = nullptr;
        m_pSink = nullptr;
        m_answer = nullptr;
        return answer;
    }

private:
    // Judges the answer at the first body block or, without a body, after the transfer; later
    // calls return the stored verdict. A refused answer without a body leaves the outcome at
    // success and stopped at false, so a caller has to look at accepted as well.
    bool Check()
    {
        if (m_bChecked)
            return m_answer->accepted;
        m_bChecked = true;
        long nCode = 0;
        curl_easy_getinfo(m_pCurl, CURLINFO_RESPONSE_CODE, &nCode);
        m_answer->status = static_cast<unsigned long>(nCode);
        // Stays -1 when the server gives no length, as HeadersCheck expects.
        curl_off_t nLength = -1;
        curl_easy_getinfo(m_pCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
        m_answer->accepted = (*m_pCheck)(m_answer->status, static_cast<long long>(nLength), m_headers);
        return m_answer->accepted;
    }
    static size_t OnHeader(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<CurlHttpLink*>(pUser);
        // A new status line (after a 1xx answer) starts the headers again.
        if (size * n >= 5 && std::string_view(p, 5) == "HTTP/")
            self->m_headers.clear();
        // Lines are kept raw with their line ends, so the check gets the whole block, status line
        // included.
        self->m_headers.append(p, size * n);
        return size * n;
    }
    static size_t OnWrite(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<CurlHttpLink*>(pUser);
        // The check comes first, so no byte of a refused answer reaches the sink. Returning 0
        // makes libcurl end the transfer with CURLE_WRITE_ERROR; stopped tells this apart from a
        // network failure.
        if (!self->Check() || !(*self->m_pSink)(p, static_cast<int>(size * n))) {
            self->m_answer->stopped = true;
            return 0;
        }
        return size * n;
    }

    CURL* m_pCurl = nullptr;
    CURLM* m_pMulti = nullptr; // runs the request in short steps, so an abort is seen at once
    // Per request.
    std::string m_headers;
    // These pointers are borrowed from the running Get and null between requests.
    const HeadersCheck* m_pCheck = nullptr;
    const Sink* m_pSink = nullptr;
    Answer* m_answer = nullptr;
    bool m_bChecked = false;
};

} // namespace

HttpLink* NewHttpLink()
{
    return new CurlHttpLink;
}

} // namespace platform::net
