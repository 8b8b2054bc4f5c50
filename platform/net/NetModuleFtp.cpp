// The network module's FTP link: one libcurl handle that keeps its control
// connection between transfers through a multi handle.
#include "platform/net/NetModuleCurl.h"

namespace platform::net {

namespace {

// Each step runs to its end inside Perform on the caller's thread, and libcurl calls the static
// callbacks from there with this object as user data. The handle and the source and sink pointers
// are shared by all steps, so two steps must not overlap on one link.
class CurlFtpLink final : public FtpLink {
public:
    // A handle that could not be made stays null and shows up at the first step: Prepare tests
    // m_pCurl and Perform tests m_pMulti, and both give CURLE_FAILED_INIT.
    CurlFtpLink(const std::string& user, const std::string& password) : m_user(user), m_password(password)
    {
        InitCurl();
        m_pCurl = curl_easy_init();
        m_pMulti = curl_multi_init();
    }
    ~CurlFtpLink() override
    {
        // Perform has already detached the easy handle, so both can be freed one after the other.
        // Freeing the multi handle closes the kept control connection.
        if (m_pMulti)
            curl_multi_cleanup(m_pMulti);
        if (m_pCurl)
            curl_easy_cleanup(m_pCurl);
    }

    Outcome Touch(const SessionOptions& options, const std::string& url) override
    {
        CURL* c = Prepare(options, url);
        if (c == nullptr)
            return OutcomeOf(CURLE_FAILED_INIT);
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        return OutcomeOf(Perform(m_pMulti, c, options.abort));
    }

    long long FileSize(const SessionOptions& options, const std::string& url) override
    {
        if (!Touch(options, url).Ok())
            return -1;
        // The -1 remains when libcurl has no length to give, which keeps an unknown size apart
        // from an empty file's 0.
        curl_off_t nLength = -1;
        curl_easy_getinfo(m_pCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
        return static_cast<long long>(nLength);
    }

    Outcome Commands(const SessionOptions& options, const std::string& url,
                     const std::vector<std::string>& commands) override
    {
        CURL* c = Prepare(options, url);
        if (c == nullptr)
            return OutcomeOf(CURLE_FAILED_INIT);
        curl_slist* pList = nullptr;
        for (const std::string& command : commands)
            pList = curl_slist_append(pList, command.c_str());
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        // libcurl sends these after the login. It keeps only the pointer, so the list has to
        // outlive Perform, and the option is cleared before the list is freed. A refused command
        // ends the step with an error, and the commands after it are not sent.
        curl_easy_setopt(c, CURLOPT_QUOTE, pList);
        const CURLcode rc = Perform(m_pMulti, c, options.abort);
        curl_easy_setopt(c, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(pList);
        return OutcomeOf(rc);
    }

    Outcome Put(const SessionOptions& options, const std::string& url, const Source& source, int nBlock) override
    {
        CURL* c = Prepare(options, url);
        if (c == nullptr)
            return OutcomeOf(CURLE_FAILED_INIT);
        // Borrowed from the caller for the time of Perform, where OnRead calls it; cleared
        // afterwards so that no pointer to a finished call remains.
        m_pSource = &source;
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(nBlock));
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &CurlFtpLink::OnRead);
        curl_easy_setopt(c, CURLOPT_READDATA, this);
        const CURLcode rc = Perform(m_pMulti, c, options.abort);
        m_pSource = nullptr;
        return OutcomeOf(rc);
    }

    Outcome Get(const SessionOptions& options, const std::string& url, const Sink& sink, int nBlock) override
    {
        CURL* c = Prepare(options, url);
        if (c == nullptr)
            return OutcomeOf(CURLE_FAILED_INIT);
        m_pSink = &sink;
        // Asks for blocks of about this size; the sink has to accept shorter ones.
        curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(nBlock));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlFtpLink::OnWrite);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
        const CURLcode rc = Perform(m_pMulti, c, options.abort);
        m_pSink = nullptr;
        return OutcomeOf(rc);
    }

    std::string LastResponse() const override { return m_lastResponse; }

private:
    // Every step starts here. The reset wipes the options of the step before, so an upload or
    // header-only setting cannot leak into the next one, but it leaves the open connection alone.
    // Callers add their own options afterwards, and Get replaces the write function set here.
    CURL* Prepare(const SessionOptions& options, const std::string& url)
    {
        if (m_pCurl == nullptr)
            return nullptr;
        CURL* c = m_pCurl;
        curl_easy_reset(c);
        ApplySessionOptions(c, options);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_USERNAME, m_user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, m_password.c_str());
        // TLS whenever the server offers it; plain only with servers that do
        // not, and only when the owner allows it.
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(options.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        // A header-only request (login, size, commands) answers with lines
        // that are no one's to read.
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DiscardBody);
        // The path goes whole into the command instead of one directory change per part: for
        // a/b/c.txt the server gets a single command naming a/b/c.txt, and the working directory
        // stays where the login put it.
        curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CurlFtpLink::OnResponse);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
        return c;
    }

    static size_t OnResponse(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<CurlFtpLink*>(pUser);
        // The bytes carry no closing zero, hence the explicit length. "226 Done\r\n" is kept as
        // "226 Done", and a blank line leaves the earlier answer in place.
        std::string line(p, size * n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty())
            self->m_lastResponse = line;
        return size * n;
    }
    // A count of 0 from the source ends the upload. A negative one aborts it with
    // CURLE_ABORTED_BY_CALLBACK, the same code 42 that a raised abort flag gives.
    static size_t OnRead(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<CurlFtpLink*>(pUser);
        const int nGot = (*self->m_pSource)(p, static_cast<int>(size * n));
        if (nGot < 0)
            return CURL_READFUNC_ABORT;
        return static_cast<size_t>(nGot);
    }
    static size_t OnWrite(char* p, size_t size, size_t n, void* pUser)
    {
        auto* self = static_cast<CurlFtpLink*>(pUser);
        // Returning less than was offered makes libcurl fail the transfer with CURLE_WRITE_ERROR,
        // which is how a sink that returns false stops a download.
        if (!(*self->m_pSink)(p, static_cast<int>(size * n)))
            return 0;
        return size * n;
    }

    CURL* m_pCurl = nullptr;
    CURLM* m_pMulti = nullptr; // keeps the control connection between transfers
    // Kept here because each reset removes the login from the handle and Prepare has to set it
    // again.
    std::string m_user;
    std::string m_password;
    const Source* m_pSource = nullptr;
    const Sink* m_pSink = nullptr;
    // Not cleared between steps: a step that fails before the server answers leaves the line of an
    // earlier one.
    std::string m_lastResponse;
};

} // namespace

FtpLink* NewFtpLink(const std::string& user, const std::string& password)
{
    return new CurlFtpLink(user, password);
}

} // namespace platform::net
