// URL and status reading of the transfers: any text either parses into a
// service, a server and an object without line breaks or is refused; any
// status gets a decision, and a refusal always has its message.
#include "exchange/HttpTransfer.h"
#include "platform/net/InternetSession.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CString url(reinterpret_cast<const char*>(data), static_cast<int>(size));
    DWORD service = 0;
    CString server, object;
    INTERNET_PORT port = 0;
    if (AfxParseURL(url, service, server, object, port)) {
        if (server.IsEmpty() || port == 0 || server.FindOneOf("\r\n") >= 0 || object.FindOneOf("\r\n") >= 0)
            std::abort();
    }
    if (size >= 4) {
        DWORD status = 0;
        std::memcpy(&status, data, 4);
        CString message;
        if (!CHttpTransfer::CheckHttpStatus(status, &message) && message.IsEmpty())
            std::abort();
    }
    return 0;
}
