// The mail client against a real server (aiosmtpd on loopback, also with
// STARTTLS and a login) and against a scripted one for what real servers
// will not do on request.
#include "exchange/SMTPSocket.h"
#include "tests/exchange/ui/CommsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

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

// The path reaches the snippet as argv[1]. Each item comes back on a line of its own, so a caller
// that searches for the value with its "\n" also pins down where the value ends.
std::string Parse(const std::string& path)
{
    // RunPython hands the snippet to the shell inside single quotes, so kParse has to keep to
    // double quotes; one apostrophe in it would end the shell's argument early.
    return RunPython(std::string(kParse).replace(0, 0, ""), {path});
}

// Two lower-case digits per byte, high half first, so '.' (0x2E) gives "2e". This is the form that
// Python's bytes.hex() writes and bytes.fromhex() reads, which lets binary data pass through
// command lines and printed text.
std::string Hex(const std::string& s)
{
    static const char* h = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: as a signed char a byte from 0x80 up would be negative, and c >>
    // 4 would index before the start of the digits.
    for (unsigned char c : s) {
        out += h[c >> 4];
        out += h[c & 15];
    }
    return out;
}

} // namespace

// Three kinds of answer are told apart: codes with a text of their own, refusals such as 550 and
// 554 whose text carries the number, and a common text for codes like 999 and 0. The codes from
// 1024 up have four digits, so they cannot be mistaken for a three-digit SMTP reply.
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
        {550, "The mail server refused it with the code 550"},
        {554, "The mail server refused it with the code 554"},
        {999, "Unknown Error Connection Terminated"},
        {0, "Unknown Error Connection Terminated"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMTPSocket::GetReplyText(c.code), c.text) << c.code;
}

TEST(SMTPSocketTest, ReplyParsing)
{
    // Completeness and code are judged separately: "250-first\r\n" already yields 250 but is not
    // complete, because the hyphen announces another line. A reply is complete once a line with
    // the code and no hyphen has its CR LF, so a bare "220" still waits while "354\r\n" is enough
    // without a text.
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
    // The path is what stands between the angle brackets. Without the closing one the rest of the
    // reply is taken, and without an opening one the result is empty.
    EXPECT_EQ(CSMTPSocket::ExtractForwardPath("551 try <b@example.org> please"), "b@example.org");
    EXPECT_EQ(CSMTPSocket::ExtractForwardPath("551 try <b@example.org"), "b@example.org");
    EXPECT_EQ(CSMTPSocket::ExtractForwardPath("551 no path"), "");
}

TEST(SMTPSocketTest, BodyTextGetsCrLfAndDotStuffing)
{
    // In SMTP a line holding a single dot ends the message, so a dot that begins a line is
    // doubled, also at the very start of the text and where dots already follow: "..y" becomes
    // "...y". A lone LF or a lone CR turns into CR LF, while an existing CR LF stays one line end.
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
    // The sizes sit on the edges of the encoding: 1, 2 and 3 bytes need different padding, and 57
    // bytes make exactly one line of 76 characters (57 / 3 * 4), so 56 and 58 lie on either side
    // of the break and 114 fills two lines. Zero bytes must give no output, not even a line end.
    for (int n : {0, 1, 2, 3, 56, 57, 58, 114, 1000}) {
        std::string data;
        // 37 is odd, so the pattern runs through all 256 byte values before it repeats; the data
        // of 1000 bytes therefore holds each of them.
        for (int i = 0; i < n; ++i)
            data += static_cast<char>((i * 37 + 11) & 0xFF);
        std::vector<char> buf(CSMTPSocket::Base64Capacity(static_cast<DWORD>(n)));
        DWORD len = 0;
        ASSERT_EQ(CSMTPSocket::Base64Encode(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(n),
                                            buf.data(), static_cast<DWORD>(buf.size()), &len),
                  0);
        // encodebytes breaks its lines with LF alone, which is replaced by CR LF to match the
        // client. The data travels as hex because a command-line argument cannot hold a zero byte.
        const std::string expected = RunPython(
            "import base64,sys; sys.stdout.buffer.write(base64.encodebytes(bytes.fromhex(sys.argv[1]))"
            ".replace(b\"\\n\", b\"\\r\\n\"))",
            {Hex(data)});
        EXPECT_EQ(std::string(buf.data(), len), expected) << n;
    }
    // Three bytes encode to four characters and a CR LF, six in all, so a buffer of four is
    // refused with -1. A null buffer is refused too, whatever size is claimed for it.
    DWORD len = 0;
    char small[4];
    const BYTE one[3] = {1, 2, 3};
    EXPECT_EQ(CSMTPSocket::Base64Encode(one, 3, small, sizeof small, &len), -1);
    EXPECT_EQ(CSMTPSocket::Base64Encode(one, 3, nullptr, 100, &len), -1);
}

TEST(SMTPSocketTest, ContentTypeFollowsTheExtension)
{
    // The extension is compared without regard to case, and an unknown or absent one falls back to
    // the general binary type.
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
    // 131 is odd, so 3000 bytes cover every byte value, including zero, CR, LF and the dot, which
    // would not survive being sent as plain lines.
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>((i * 131 + 7) & 0xFF);
    // The second line starts with a dot, so the attachment checks that nothing is added to or lost
    // from such a line on the way.
    WriteAll(dir.file("scores.txt"), "\"a\",\"b\"\r\n.line\r\n");
    WriteAll(dir.file("blob.bin"), binary);

    CSMTPSocket smtp;
    smtp.Configure(LoopbackSettings(peer.port()));
    MailParts m;
    m.strFrom = "teacher@example.org";
    m.strTo = "learner@example.org";
    m.strSubject = "Results";
    // Sent as it stands, the second line would end the message early; the third checks that a line
    // with two dots arrives with two.
    m.strText = "Line one\n.\n..two dots\nlast";
    // missing.txt is never written. The message must still be accepted, and the attachment listed
    // after it must still arrive.
    m.attachments = {dir.file("scores.txt").c_str(), dir.file("missing.txt").c_str(), dir.file("blob.bin").c_str()};
    ASSERT_EQ(SendWholeMessage(smtp, "127.0.0.1", m), 250);
    // The peer is another process, so its files are waited for and not assumed to be there as soon
    // as the client has its 250.
    ASSERT_TRUE(WaitForFile(dir.file("1.eml")));

    const std::string parsed = Parse(dir.file("1.eml"));
    EXPECT_NE(parsed.find("subject=Results\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("from=teacher@example.org\n"), std::string::npos);
    EXPECT_NE(parsed.find("to=learner@example.org\n"), std::string::npos);
    EXPECT_NE(parsed.find("date=yes\n"), std::string::npos);
    EXPECT_NE(parsed.find("msgid=yes\n"), std::string::npos);
    EXPECT_NE(parsed.find("crlf=yes\n"), std::string::npos);
    // The body part is the one without a file name, which Python prints as None. The line ends
    // arrive as CR LF, the doubled dots are single again, and the last line has gained a CR LF it
    // did not have in strText.
    EXPECT_NE(parsed.find("part=text/plain|None|" + Hex("Line one\r\n.\r\n..two dots\r\nlast\r\n") + "\n"),
              std::string::npos)
        << parsed;
    EXPECT_NE(parsed.find("part=text/plain|scores.txt|" + Hex("\"a\",\"b\"\r\n.line\r\n") + "\n"), std::string::npos)
        << parsed;
    // The "\n" after the hex makes the match cover the whole attachment: surplus bytes at its end
    // would fail as well as missing ones.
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
    // The client verifies the server against this file. It is the certificate the peer itself
    // presents, so the handshake can succeed.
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
    // Both facts come from what the peer recorded about the session, not from the client's own
    // view: the message arrived over TLS, and the login was accepted under this name.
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
    // The greeting is read before any encryption starts, so connecting still succeeds. The
    // certificate is met only inside SendHello, which asks for STARTTLS after the EHLO, and that
    // is where the failure has to show.
    ASSERT_EQ(smtp.Connect("127.0.0.1"), 220);
    EXPECT_EQ(smtp.SendHello(), CSMTPSocket::SMTP_TLS_FAILED);
}

// Each scripted case: what the server does, the code the client must end
// with, and what must (or must not) have reached the server.
// The connection's end shows either as a failed write or as no reply.
constexpr int kAnyFailure = -1;

// steps become the peer's script, and mail is sent to it with SendWholeMessage. sent and notSent
// are substrings looked for in the peer's log, told and notTold in the text of DescribeFailure; an
// empty list checks nothing, which is why the last two can be left out of a case.
struct ScriptCase {
    const char* name;
    std::vector<Step> steps;
    MailParts mail;
    int expected;
    std::vector<std::string> sent;
    std::vector<std::string> notSent;
    // What the failure's reason tells, and what it must not (a reply the
    // server gave to an earlier command).
    std::vector<std::string> told = {};
    std::vector<std::string> notTold = {};
};

TEST(SMTPSocketTest, ScriptedServerFaults)
{
    // The client names this machine in its EHLO, so the expected line has to be built at run time.
    const std::string host = CSocket::GetLocalHostName().GetString();
    MailParts plain;
    plain.strFrom = "a@example.org";
    plain.strTo = "b@example.org";
    plain.strSubject = "S";
    plain.strText = "body";
    // Greeting, EHLO, MAIL, RCPT and DATA, each accepted: a "line" step takes one command before
    // the next reply is sent. The script stops after the 354, where the client begins the message
    // itself.
    const std::vector<Step> upToData = {
        {"send", "220 ready\r\n"}, {"line"}, {"send", "250 hi\r\n"}, {"line"}, {"send", "250 ok\r\n"},
        {"line"},                  {"send", "250 ok\r\n"}, {"line"}, {"send", "354 go\r\n"}};
    // The first list is taken by value, so upToData stays unchanged and each case can add its own
    // ending.
    auto plus = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    MailParts injected = plain;
    // Put unchecked between the brackets of RCPT TO:<...>, this text would close the first address
    // and form a second, complete RCPT command.
    injected.strTo = "b@example.org>\r\nRCPT TO:<evil@example.org";
    MailParts badSubject = plain;
    // Written unchecked into the headers, this would start a second header line of its own.
    badSubject.strSubject = "Hi\r\nBcc: evil@example.org";

    // A result of 250 is that of the message, although the server's last reply is 221 to the QUIT.
    // After a 551 the path it names is tried once; the second 551 is the result, and its text is
    // the one reported. A silent server gives 0, with no EHLO sent because no greeting came. Text
    // with a line break is refused by the client, and the reason quotes it only up to the break,
    // without the 250 or 354 of an earlier command.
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
         plain, 551, {"RCPT TO:<b@example.org>\r\n", "RCPT TO:<c@example.org>\r\n"}, {"RCPT TO:<d@example.org>"},
         {"User not local (551 not here either"}},
        {"dropped in the middle of DATA", plus(upToData, {{"bytes", "", 40}, {"close"}}), plain, kAnyFailure, {}, {}},
        {"never answers", {{"hang"}}, plain, 0, {}, {"EHLO"}},
        {"line break in a recipient", plus(upToData, {{"hang"}}), injected, CSMTPSocket::SMTP_BAD_TEXT, {},
         {"evil"}, {"This program refused", "(the recipient \"b@example.org>\")"}, {"250", "evil"}},
        {"line break in the subject", plus(upToData, {{"hang"}}), badSubject, CSMTPSocket::SMTP_BAD_TEXT, {},
         {"evil", "Subject"}, {"This program refused", "(the subject \"Hi\")"}, {"250", "354", "evil"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder and peer, so the log it reads holds no traffic of another
        // case.
        testsupport::TempDir dir;
        WriteAll(dir.file("script.json"), ScriptJson(c.steps));
        PeerProcess peer("scripted_peer.py", {dir.file("script.json"), dir.file("log")});
        ASSERT_TRUE(peer.ok());
        CSMTPSocket smtp;
        // 700 is the time-out in milliseconds. It keeps the cases with a hanging server short, and
        // the limit of 10 seconds below catches a client that goes on waiting.
        smtp.Configure(LoopbackSettings(peer.port(), 700));
        const auto start = std::chrono::steady_clock::now();
        const int code = SendWholeMessage(smtp, "127.0.0.1", c.mail);
        if (c.expected == kAnyFailure)
            EXPECT_TRUE(code == 0 || code == CSMTPSocket::SMTP_INTERNAL_ERROR) << code;
        else
            EXPECT_EQ(code, c.expected);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        const std::string told = CSMTPSocket::DescribeFailure(code, smtp.GetFailureDetail()).GetString();
        for (const std::string& s : c.told)
            EXPECT_NE(told.find(s), std::string::npos) << s << " in " << told;
        for (const std::string& s : c.notTold)
            EXPECT_EQ(told.find(s), std::string::npos) << s << " in " << told;
        // The connection is closed and the peer given a moment to finish writing before its log is
        // read; the peer itself still runs at that point.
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
    // The server offers AUTH but no STARTTLS, so a login would be possible only in plain text.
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
    // The refusal comes from the client itself: the server answered the EHLO with 250 and raised
    // no objection.
    EXPECT_EQ(smtp.SendHello(), CSMTPSocket::SMTP_NO_SECURE_LOGIN);
    smtp.Close();
    ::usleep(100000);
    const std::string log = ReadAll(dir.file("log"));
    // The log holds only what the client sent, so the AUTH in the server's own offer does not
    // count here.
    EXPECT_EQ(log.find("AUTH"), std::string::npos) << log;
}

namespace {

// A scripted server and the bytes the client sent it.
struct ScriptedServer {
    // The script has to be on disk before the peer starts and reads it. That is why the peer is
    // made in the body, behind a pointer, and not as a plain member.
    explicit ScriptedServer(const std::vector<Step>& steps)
    {
        WriteAll(dir.file("script.json"), ScriptJson(steps));
        peer = std::make_unique<PeerProcess>("scripted_peer.py",
                                             std::vector<std::string>{dir.file("script.json"), dir.file("log")});
    }
    std::string Log() const { return ReadAll(dir.file("log")); }
    // Declared before the peer, so it is destroyed after it: the process is stopped first, and the
    // folder with its script and log goes last.
    testsupport::TempDir dir;
    std::unique_ptr<PeerProcess> peer;
};

// The rest of a message's dialogue once the server has said hello.
std::vector<Step> AcceptTheMessage()
{
    // It begins by reading the MAIL line, so it can follow any opening that ends with the server's
    // reply. "until" takes the whole message up to its closing dot, where "line" would take one
    // line of it.
    return {{"line"}, {"send", "250 sender ok\r\n"},  {"line"},         {"send", "250 recipient ok\r\n"},
            {"line"}, {"send", "354 go ahead\r\n"},   {"until", "\r\n.\r\n"}, {"send", "250 queued\r\n"},
            {"line"}, {"send", "221 bye\r\n"},        {"close"}};
}

} // namespace

// A server that offers STARTTLS and then refuses it (454): without a login
// the message goes in plain; with one, no password is sent at all.
TEST(SMTPSocketTest, StartTlsRefusedGoesOnInPlainOnlyWithoutALogin)
{
    for (const bool withLogin : {false, true}) {
        SCOPED_TRACE(withLogin ? "login set" : "no login");
        // AUTH is offered on the unencrypted connection, before STARTTLS is refused, so a client
        // that simply followed the offer would send the password in plain.
        std::vector<Step> steps = {{"send", "220 hello\r\n"},
                                   {"line"},
                                   {"send", "250-mail.example.org\r\n250-AUTH PLAIN LOGIN\r\n250 STARTTLS\r\n"},
                                   {"line"},
                                   {"send", "454 4.7.0 TLS not available now\r\n"}};
        for (const Step& s : AcceptTheMessage())
            steps.push_back(s);
        ScriptedServer server(steps);
        ASSERT_TRUE(server.peer->ok());
        SmtpSettings s = LoopbackSettings(server.peer->port(), 3000);
        if (withLogin) {
            s.strUser = "tutor";
            s.strPassword = "s3cret";
        }
        CSMTPSocket smtp;
        smtp.Configure(s);
        MailParts m;
        m.strFrom = "a@example.org";
        m.strTo = "b@example.org";
        m.strText = "plain is fine";
        // The same refusal by the server leads to two results: 250 without a login, and the
        // client's own error with one.
        EXPECT_EQ(SendWholeMessage(smtp, "127.0.0.1", m),
                  withLogin ? int(CSMTPSocket::SMTP_NO_SECURE_LOGIN) : 250);
        smtp.Close();
        ::usleep(200000);
        const std::string log = server.Log();
        EXPECT_NE(log.find("STARTTLS\r\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("AUTH"), std::string::npos) << log;
        // The body text must be in the log exactly when no login was set, so this one check covers
        // delivery in the first round and silence in the second.
        EXPECT_EQ(log.find("plain is fine") != std::string::npos, !withLogin) << log;
    }
}

// 421 to EHLO closes the service: the session ends there, no HELO follows.
TEST(SMTPSocketTest, ServiceClosingAnswerToEhloEndsTheSession)
{
    // "hang" keeps the connection open after the 421, so a HELO sent in spite of it would not be
    // held back by a closed connection.
    ScriptedServer server({{"send", "220 hello\r\n"}, {"line"}, {"send", "421 4.3.2 shutting down\r\n"}, {"hang"}});
    ASSERT_TRUE(server.peer->ok());
    CSMTPSocket smtp;
    smtp.Configure(LoopbackSettings(server.peer->port(), 3000));
    ASSERT_EQ(smtp.Connect("127.0.0.1"), 220);
    EXPECT_EQ(smtp.SendHello(), 421);
    smtp.Close();
    ::usleep(200000);
    // The EHLO that was sent does not match this search, since its letters stand in another order.
    // HELO is the usual second try when a server does not know EHLO, and 421 must not lead to it.
    EXPECT_EQ(server.Log().find("HELO"), std::string::npos) << server.Log();
}

// A reply trickled out a byte at a time must still be whole within the
// time-out: the deadline covers the reply, not each read.
TEST(SMTPSocketTest, TrickledReplyIsBoundedByTheWholeReplyDeadline)
{
    std::vector<Step> steps;
    // The greeting has 36 characters with its CR LF, so at a quarter of a second each it takes
    // about 9 seconds, against a time-out of 1.5. Were the time-out counted anew for each byte,
    // Connect would return 220.
    for (char c : std::string("220 a greeting that takes its time\r\n")) {
        steps.push_back({"send", std::string(1, c)});
        steps.push_back({"sleep", "", 0.25});
    }
    steps.push_back({"hang"});
    ScriptedServer server(steps);
    ASSERT_TRUE(server.peer->ok());
    CSMTPSocket smtp;
    // Each byte comes well within the time-out; the whole greeting does not.
    smtp.Configure(LoopbackSettings(server.peer->port(), 1500));
    EXPECT_EQ(smtp.Connect("127.0.0.1"), 0);
    // Running into the deadline leaves the configured time-out as it was.
    EXPECT_EQ(smtp.GetTimeout(), 1500u);
}

// Each message draws its own boundary, and a body line equal to the old
// fixed boundary is only text: the message has one text part holding it.
// The text is Windows-1252, so its euro sign arrives as one.
TEST(SMTPSocketTest, BoundaryIsPerMessageAndTheTextIsWindows1252)
{
    testsupport::TempDir dir;
    PeerProcess peer("smtp_peer.py", {dir.path()});
    ASSERT_TRUE(peer.ok());
    const std::string oldBoundary = "____=QnJldmFsaW5jb3Vyc2lhTWltZUJvdW5kYXJ5MDE0Nzg=";
    std::set<std::string> boundaries;
    // Both messages go to the same peer, which numbers the files it stores, but each round has a
    // client object of its own. The set keeps equal strings once, so two entries mean two
    // different boundaries.
    for (int i = 0; i < 2; ++i) {
        CSMTPSocket smtp;
        smtp.Configure(LoopbackSettings(peer.port()));
        boundaries.insert(smtp.GetBoundary().GetString());
        MailParts m;
        m.strFrom = "a@example.org";
        m.strTo = "b@example.org";
        // The old boundary appears both as a separator and, with the two hyphens after it, as an
        // end mark. The bytes 0x80, 0x93 and 0x94 are the euro sign and the curly quotes in
        // Windows-1252.
        m.strText = CString(("before\r\n--" + oldBoundary + "\r\n--" + oldBoundary +
                             "--\r\nPrice: 5 \x80 \x93quoted\x94\r\n")
                                .c_str());
        ASSERT_EQ(SendWholeMessage(smtp, "127.0.0.1", m), 250);
    }
    EXPECT_EQ(boundaries.size(), 2u);
    // Waiting for the second file covers both messages, since the first was accepted before the
    // second was sent.
    ASSERT_TRUE(WaitForFile(dir.file("2.eml")));
    // walk() also visits the containers, so multiparts are left out and only parts with content
    // are counted. get_content() decodes the text by the character set the part declares, so a
    // wrong declaration would show up as wrong characters.
    const std::string parsed = RunPython(
        "import email,sys\n"
        "from email import policy\n"
        "m=email.message_from_bytes(open(sys.argv[1],\"rb\").read(),policy=policy.default)\n"
        "parts=[p for p in m.walk() if not p.is_multipart()]\n"
        "print(len(parts))\n"
        "sys.stdout.buffer.write(parts[0].get_content().encode(\"utf-8\"))\n",
        {dir.file("1.eml")});
    EXPECT_EQ(parsed.substr(0, 2), "1\n") << parsed;
    EXPECT_NE(parsed.find("before"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("--" + oldBoundary + "--"), std::string::npos) << parsed;
    // The same three characters in UTF-8: 0x80 has become E2 82 AC, 0x93 E2 80 9C and 0x94 E2 80
    // 9D.
    EXPECT_NE(parsed.find("Price: 5 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D"), std::string::npos) << parsed;
}
