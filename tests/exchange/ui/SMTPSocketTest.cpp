// The mail client against a real server (aiosmtpd on loopback, also with
// STARTTLS and a login) and against a scripted one for what real servers
// will not do on request.
#include "exchange/SMTPSocket.h"
#include "tests/exchange/ui/CommsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace commstest;

namespace {

// Parses a stored message back with Python's email package: one line per
// item, "key=value", attachments as hex.
const char* kParse = R"PY(
import email, email.policy, sys, json
raw = open(sys.argv[1], "rb").read()
m = email.message_from_bytes(raw, policy=email.policy.default)
print("subject=" + str(m["Subject"]))
print("from=" + str(m["From"]))
print("to=" + str(m["To"]))
print("date=" + ("yes" if m["Date"] and m["Date"].datetime else "no"))
print("msgid=" + ("yes" if m["Message-ID"] else "no"))
print("crlf=" + ("yes" if b"\n" not in raw.replace(b"\r\n", b"") else "no"))
for part in m.iter_parts():
    print("part=" + part.get_content_type() + "|" + str(part.get_filename()) + "|" +
          part.get_payload(decode=True).hex())
)PY";

std::string Parse(const std::string& path)
{
    return RunPython(std::string(kParse).replace(0, 0, ""), {path});
}

std::string Hex(const std::string& s)
{
    static const char* h = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += h[c >> 4];
        out += h[c & 15];
    }
    return out;
}

} // namespace

TEST(SMTPSocketTest, ReplyTextsOfCodes)
{
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {220, "No Error"},
        {250, "Ok; No error"},
        {421, "Invalid Service"},
        {551, "User not local"},
        {1024, "Internal MFC Error"},
        {1025, "Encoding not Supported"},
        {1026, "No Attachment"},
        {1027, "E-mail interrupted by user"},
        {550, "Unknown Error Connection Terminated"},
        {999, "Unknown Error Connection Terminated"},
        {0, "Unknown Error Connection Terminated"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMTPSocket::GetReplyText(c.code), c.text) << c.code;
}

TEST(SMTPSocketTest, ReplyParsing)
{
    const struct {
        const char* reply;
        bool complete;
        int code;
    } cases[] = {
        {"250 OK\r\n", true, 250},
        {"250-first\r\n250 last\r\n", true, 250},
        {"250-first\r\n", false, 250},
        {"250-first\r\n250-second\r\n25", false, 250},
        {"220", false, 220},
        {"354\r\n", true, 354},
        {"hello\r\n", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSMTPSocket::IsCompleteReply(c.reply), c.complete ? TRUE : FALSE) << c.reply;
        EXPECT_EQ(CSMTPSocket::ParseReplyCode(c.reply), c.code) << c.reply;
    }
    EXPECT_EQ(CSMTPSocket::ExtractForwardPath("551 try <b@example.org> please"), "b@example.org");
    EXPECT_EQ(CSMTPSocket::ExtractForwardPath("551 try <b@example.org"), "b@example.org");
    EXPECT_EQ(CSMTPSocket::ExtractForwardPath("551 no path"), "");
}

TEST(SMTPSocketTest, BodyTextGetsCrLfAndDotStuffing)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\n.\nb", "a\r\n..\r\nb"},
        {".start", "..start"},
        {"x\r\n..y", "x\r\n...y"},
        {"cr\ronly", "cr\r\nonly"},
        {"mid.dot", "mid.dot"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMTPSocket::PrepareBodyText(c.in), c.out) << c.in;
}

TEST(SMTPSocketTest, Base64MatchesPythonWithCrLfLines)
{
    for (int n : {0, 1, 2, 3, 56, 57, 58, 114, 1000}) {
        std::string data;
        for (int i = 0; i < n; ++i)
            data += static_cast<char>((i * 37 + 11) & 0xFF);
        std::vector<char> buf(CSMTPSocket::Base64Capacity(static_cast<DWORD>(n)));
        DWORD len = 0;
        ASSERT_EQ(CSMTPSocket::Base64Encode(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(n),
                                            buf.data(), static_cast<DWORD>(buf.size()), &len),
                  0);
        const std::string expected = RunPython(
            "import base64,sys; sys.stdout.buffer.write(base64.encodebytes(bytes.fromhex(sys.argv[1]))"
            ".replace(b\"\\n\", b\"\\r\\n\"))",
            {Hex(data)});
        EXPECT_EQ(std::string(buf.data(), len), expected) << n;
    }
    DWORD len = 0;
    char small[4];
    const BYTE one[3] = {1, 2, 3};
    EXPECT_EQ(CSMTPSocket::Base64Encode(one, 3, small, sizeof small, &len), -1);
    EXPECT_EQ(CSMTPSocket::Base64Encode(one, 3, nullptr, 100, &len), -1);
}

TEST(SMTPSocketTest, ContentTypeFollowsTheExtension)
{
    EXPECT_EQ(CSMTPSocket::GetContentType("A.TXT"), "text/plain");
    EXPECT_EQ(CSMTPSocket::GetContentType("p.png"), "image/png");
    EXPECT_EQ(CSMTPSocket::GetContentType("x.EDF"), "application/octet-stream");
    EXPECT_EQ(CSMTPSocket::GetContentType("noext"), "application/octet-stream");
}

TEST(SMTPSocketTest, MessageWithTextAndAttachmentsArrivesIntact)
{
    testsupport::TempDir dir;
    PeerProcess peer("smtp_peer.py", {dir.path()});
    ASSERT_TRUE(peer.ok());
    std::string binary;
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>((i * 131 + 7) & 0xFF);
    WriteAll(dir.file("scores.txt"), "\"a\",\"b\"\r\n.line\r\n");
    WriteAll(dir.file("blob.bin"), binary);

    CSMTPSocket smtp;
    smtp.Configure(LoopbackSettings(peer.port()));
    MailParts m;
    m.strFrom = "teacher@example.org";
    m.strTo = "learner@example.org";
    m.strSubject = "Results";
    m.strText = "Line one\n.\n..two dots\nlast";
    m.attachments = {dir.file("scores.txt").c_str(), dir.file("missing.txt").c_str(), dir.file("blob.bin").c_str()};
    ASSERT_EQ(SendWholeMessage(smtp, "127.0.0.1", m), 250);
    ASSERT_TRUE(WaitForFile(dir.file("1.eml")));

    const std::string parsed = Parse(dir.file("1.eml"));
    EXPECT_NE(parsed.find("subject=Results\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("from=teacher@example.org\n"), std::string::npos);
    EXPECT_NE(parsed.find("to=learner@example.org\n"), std::string::npos);
    EXPECT_NE(parsed.find("date=yes\n"), std::string::npos);
    EXPECT_NE(parsed.find("msgid=yes\n"), std::string::npos);
    EXPECT_NE(parsed.find("crlf=yes\n"), std::string::npos);
    EXPECT_NE(parsed.find("part=text/plain|None|" + Hex("Line one\r\n.\r\n..two dots\r\nlast\r\n") + "\n"),
              std::string::npos)
        << parsed;
    EXPECT_NE(parsed.find("part=text/plain|scores.txt|" + Hex("\"a\",\"b\"\r\n.line\r\n") + "\n"), std::string::npos)
        << parsed;
    EXPECT_TRUE(parsed.find("part=application/octet-stream|blob.bin|" + Hex(binary) + "\n") != std::string::npos);
    const std::string envelope = ReadAll(dir.file("1.json"));
    EXPECT_NE(envelope.find("\"tls\": false"), std::string::npos) << envelope;
}

TEST(SMTPSocketTest, StartTlsIsUsedAndTheLoginGoesOnlyOverIt)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(MakeLoopbackCertificate(dir));
    PeerProcess peer("smtp_peer.py",
                     {dir.path(), "--tls", dir.file("cert.pem"), dir.file("key.pem"), "--user", "tutor", "s3cret"});
    ASSERT_TRUE(peer.ok());
    SmtpSettings s = LoopbackSettings(peer.port());
    s.strUser = "tutor";
    s.strPassword = "s3cret";
    s.strCaFile = dir.file("cert.pem").c_str();
    CSMTPSocket smtp;
    smtp.Configure(s);
    MailParts m;
    m.strFrom = "a@example.org";
    m.strTo = "b@example.org";
    m.strText = "secure";
    ASSERT_EQ(SendWholeMessage(smtp, "127.0.0.1", m), 250);
    ASSERT_TRUE(WaitForFile(dir.file("1.json")));
    const std::string envelope = ReadAll(dir.file("1.json"));
    EXPECT_NE(envelope.find("\"tls\": true"), std::string::npos) << envelope;
    EXPECT_NE(envelope.find("\"login\": \"tutor\""), std::string::npos) << envelope;
}

TEST(SMTPSocketTest, UntrustedCertificateFailsTheSecureConnection)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(MakeLoopbackCertificate(dir));
    PeerProcess peer("smtp_peer.py", {dir.path(), "--tls", dir.file("cert.pem"), dir.file("key.pem")});
    ASSERT_TRUE(peer.ok());
    CSMTPSocket smtp;
    smtp.Configure(LoopbackSettings(peer.port()));
    ASSERT_EQ(smtp.Connect("127.0.0.1"), 220);
    EXPECT_EQ(smtp.SendHello(), CSMTPSocket::SMTP_TLS_FAILED);
}

// Each scripted case: what the server does, the code the client must end
// with, and what must (or must not) have reached the server.
// The connection's end shows either as a failed write or as no reply.
constexpr int kAnyFailure = -1;

struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
    MailParts mail;
    int expected;
    std::vector<std::string> sent;
    std::vector<std::string> notSent;
};

TEST(SMTPSocketTest, ScriptedServerFaults)
{
    const std::string host = CSocket::GetLocalHostName().GetString();
    MailParts plain;
    plain.strFrom = "a@example.org";
    plain.strTo = "b@example.org";
    plain.strSubject = "S";
    plain.strText = "body";
    const std::vector<Step> upToData = {
        {"send", "220 ready\r\n"}, {"line"}, {"send", "250 hi\r\n"}, {"line"}, {"send", "250 ok\r\n"},
        {"line"},                  {"send", "250 ok\r\n"}, {"line"}, {"send", "354 go\r\n"}};
    auto plus = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    MailParts injected = plain;
    injected.strTo = "b@example.org>\r\nRCPT TO:<evil@example.org";
    MailParts badSubject = plain;
    badSubject.strSubject = "Hi\r\nBcc: evil@example.org";

    const std::vector<ScriptCase> cases = {
        {"split and multi-line replies",
         {{"send", "22"}, {"sleep", "", 0.1}, {"send", "0 ready\r\n"}, {"line"}, {"send", "250-hello\r\n"},
          {"sleep", "", 0.1}, {"send", "250-SIZE 100\r\n250 HELP\r\n"}, {"line"}, {"send", "250 ok\r\n"}, {"line"},
          {"send", "25"}, {"sleep", "", 0.1}, {"send", "0 ok\r\n"}, {"line"}, {"send", "354 go\r\n"},
          {"until", "\r\n.\r\n"}, {"send", "250 queued\r\n"}, {"line"}, {"send", "221 bye\r\n"}},
         plain, 250, {"EHLO " + host + "\r\n", "MAIL FROM:<a@example.org>\r\n", "\r\n.\r\n"}, {}},
        {"551 followed once",
         {{"send", "220 ready\r\n"}, {"line"}, {"send", "250 hi\r\n"}, {"line"}, {"send", "250 ok\r\n"}, {"line"},
          {"send", "551 not here, try <c@example.org>\r\n"}, {"line"},
          {"send", "551 not here either, try <d@example.org>\r\n"}, {"line"}, {"send", "221 bye\r\n"}},
         plain, 551, {"RCPT TO:<b@example.org>\r\n", "RCPT TO:<c@example.org>\r\n"}, {"RCPT TO:<d@example.org>"}},
        {"dropped in the middle of DATA", plus(upToData, {{"bytes", "", 40}, {"close"}}), plain, kAnyFailure, {}, {}},
        {"never answers", {{"hang"}}, plain, 0, {}, {"EHLO"}},
        {"line break in a recipient", plus(upToData, {{"hang"}}), injected, CSMTPSocket::SMTP_BAD_TEXT, {},
         {"evil"}},
        {"line break in the subject", plus(upToData, {{"hang"}}), badSubject, CSMTPSocket::SMTP_BAD_TEXT, {},
         {"evil", "Subject"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        WriteAll(dir.file("script.json"), ScriptJson(c.steps));
        PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
        ASSERT_TRUE(peer.ok());
        CSMTPSocket smtp;
        smtp.Configure(LoopbackSettings(peer.port(), 700));
        const auto start = std::chrono::steady_clock::now();
        const int code = SendWholeMessage(smtp, "127.0.0.1", c.mail);
        if (c.expected == kAnyFailure)
            EXPECT_TRUE(code == 0 || code == CSMTPSocket::SMTP_INTERNAL_ERROR) << code;
        else
            EXPECT_EQ(code, c.expected);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        smtp.Close();
        ::usleep(100000);
        const std::string log = ReadAll(dir.file("log"));
        for (const std::string& s : c.sent)
            EXPECT_NE(log.find(s), std::string::npos) << s << " in " << log;
        for (const std::string& s : c.notSent)
            EXPECT_EQ(log.find(s), std::string::npos) << s << " in " << log;
    }
}

TEST(SMTPSocketTest, LoginWithoutTlsIsRefusedBeforeAnyPasswordGoesOut)
{
    testsupport::TempDir dir;
    WriteAll(dir.file("script.json"),
             ScriptJson({{"send", "220 ready\r\n"}, {"line"}, {"send", "250-hi\r\n250 AUTH PLAIN LOGIN\r\n"}, {"hang"}}));
    PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
    ASSERT_TRUE(peer.ok());
    SmtpSettings s = LoopbackSettings(peer.port(), 700);
    s.strUser = "tutor";
    s.strPassword = "s3cret";
    CSMTPSocket smtp;
    smtp.Configure(s);
    ASSERT_EQ(smtp.Connect("127.0.0.1"), 220);
    EXPECT_EQ(smtp.SendHello(), CSMTPSocket::SMTP_NO_SECURE_LOGIN);
    smtp.Close();
    ::usleep(100000);
    const std::string log = ReadAll(dir.file("log"));
    EXPECT_EQ(log.find("AUTH"), std::string::npos) << log;
}
