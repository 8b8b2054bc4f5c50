// Helpers of the communication tests: a certificate made for loopback, the
// scripted peer's script and a whole message sent through the mail client.
#pragma once

#include "exchange/SMTPSocket.h"
#include "tests/exchange/ui/PeerProcess.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace commstest {

// A self-signed certificate for 127.0.0.1 (cert.pem, key.pem in dir).
inline bool MakeLoopbackCertificate(const testsupport::TempDir& dir)
{
    // The key is written unencrypted (-nodes), as a passphrase prompt would block the test. The
    // address stands in subjectAltName as well, because TLS clients match an IP address there. All
    // output is discarded, so the exit status is the only sign of failure.
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                            dir.file("key.pem") + "' -out '" + dir.file("cert.pem") + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A JSON string literal of text.
inline std::string Json(const std::string& text)
{
    // Escapes the quote, the backslash, CR and LF only. Other characters are copied as they are,
    // so text must hold no other control characters, which JSON does not allow raw.
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// One action of the scripted peer. The defaults let a step without an argument be written as
// {"line"}.
struct Step {
    Step(std::string k, std::string t = std::string(), double n = 0) : kind(std::move(k)), text(std::move(t)), number(n) {}
    std::string kind;
    std::string text;
    double number;
};

// Each step becomes an array of its kind and, for some kinds, one argument: {"send", "hi\r\n"},
// {"line"} gives [["send","hi\r\n"],["line"]]. A new kind with an argument must be added to one of
// the two tests below, or its argument is dropped.
inline std::string ScriptJson(const std::vector<Step>& steps)
{
    std::string out = "[";
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        out += i ? "," : "";
        out += "[\"" + s.kind + "\"";
        if (s.kind == "send" || s.kind == "until")
            out += "," + Json(s.text);
        // to_string writes a double with six decimals, so 2 goes out as 2.000000.
        if (s.kind == "sleep" || s.kind == "bytes" || s.kind == "flood")
            out += "," + std::to_string(s.number);
        out += "]";
    }
    return out + "]";
}

struct MailParts {
    CString strFrom, strTo, strSubject, strText;
    std::vector<CString> attachments;
};

// The callers' order of steps; the first unexpected code, or 250.
inline int SendWholeMessage(CSMTPSocket& smtp, const CString& strServer, const MailParts& m)
{
    int code = smtp.Connect(strServer);
    if (code != 220)
        return code;
    if ((code = smtp.SendHello()) != 250)
        return code;
    if ((code = smtp.SendMailFrom(m.strFrom)) != 250)
        return code;
    if ((code = smtp.SendRcptTo(m.strTo)) != 250)
        return code;
    if ((code = smtp.SendData()) != 354)
        return code;
    if ((code = smtp.SendHeader(m.strSubject, "", m.strFrom, m.strTo)) != 250)
        return code;
    if ((code = smtp.SendTextPart(m.strText)) != 250)
        return code;
    for (const CString& path : m.attachments) {
        code = smtp.SendAttachment(path, 0);
        if (code == 250) {
            for (;;) {
                // The position returned is the progress through the encoded file. Zero with a
                // length above zero means that nothing was sent, and going on would loop for ever.
                // An empty file gives 0 of 0 and leaves by the second test.
                const DWORD pos = smtp.SendNextChunk(1000);
                if (pos == 0 && smtp.GetEncodedLength() != 0)
                    return CSMTPSocket::SMTP_INTERNAL_ERROR;
                if (pos >= smtp.GetEncodedLength())
                    break;
            }
            if ((code = smtp.SendPartEnd()) != 250)
                return code;
        } else if (code != CSMTPSocket::SMTP_NO_ATTACHMENT) {
            return code;
        }
    }
    if ((code = smtp.SendMessageEnd()) != 250)
        return code;
    // The message is already accepted here, so the answer to QUIT cannot change the result.
    smtp.SendQuit();
    return 250;
}

inline SmtpSettings LoopbackSettings(int port, UINT timeout = 5000)
{
    SmtpSettings s;
    s.strServer = "127.0.0.1";
    s.nPort = static_cast<UINT>(port);
    s.nTimeout = timeout;
    return s;
}

} // namespace commstest
