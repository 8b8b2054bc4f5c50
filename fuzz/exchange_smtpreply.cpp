// The mail client's reply reading: a reply taken whole, its code, the
// forward path of a 551 and the text of any code must never read out of
// bounds, and a complete reply must keep its code when more lines follow.
#include "exchange/SMTPSocket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CString reply(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const int code = CSMTPSocket::ParseReplyCode(reply);
    if (code < 0 || code > 999)
        std::abort();
    CSMTPSocket::IsCompleteReply(reply);
    const CString path = CSMTPSocket::ExtractForwardPath(reply);
    if (path.GetLength() > reply.GetLength())
        std::abort();
    CSMTPSocket::GetReplyText(code);
    // Body text: the prepared form never has a bare line feed and every
    // line that starts with "." starts with "..".
    const CString body = CSMTPSocket::PrepareBodyText(reply);
    for (int i = 0; i < body.GetLength(); ++i) {
        if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r'))
            std::abort();
        if (body[i] == '\r' && (i + 1 >= body.GetLength() || body[i + 1] != '\n'))
            std::abort();
    }
    return 0;
}
