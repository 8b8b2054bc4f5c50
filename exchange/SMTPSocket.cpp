/*
 * Carries on an SMTP session and sends a multipart message with a text part and base64
 * attachments. The calls follow the protocol: Configure, Connect, SendHello, SendMailFrom,
 * SendRcptTo, SendData, SendHeader, SendTextPart, then for an attachment SendAttachment,
 * SendNextChunk until all is sent and SendPartEnd, and last SendMessageEnd and SendQuit. Commands
 * get their answer through ReadReply, which leaves the server's text in m_strLastReply or the
 * reason for its absence in m_strNoReply. Results mix the server's codes with the SMTP_ codes of
 * this class, and 250 also means that text was handed to the socket.
 */
#include "exchange/SMTPSocket.h"

#include "foundation/ProtectedSettings.h"
#include "platform/core/Codepage.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/profile/Profile.h"

#include <chrono>
#include <ctime>
#include <random>

namespace {

constexpr const char* kCrLf = "\r\n";
// Replies longer than this are not a mail server's.
constexpr int kMaxReply = 65536;
// A 551 answer is followed once; a second one ends the step.
constexpr int kMaxForwards = 1;

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

BOOL HasLineBreak(const CString& str)
{
    return str.FindOneOf("\r\n") >= 0;
}

CString FileNameOf(const CString& strPath)
{
    // Both separators count and the later one wins, so "a/b\c.txt" gives "c.txt".
    int n = strPath.ReverseFind('/');
    const int nBack = strPath.ReverseFind('\\');
    if (nBack > n)
        n = nBack;
    return n < 0 ? strPath : strPath.Mid(n + 1);
}

// The name as it may stand between double quotes in a header.
CString QuotableName(const CString& strName)
{
    CString strOut;
    for (int i = 0; i < strName.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(strName[i]);
        // Such characters are dropped rather than escaped. Bytes from 128 up stay, as HeaderText
        // encodes them later.
        if (c < 32 || c == 127 || c == '"' || c == '\\')
            continue;
        strOut += static_cast<char>(c);
    }
    return strOut.IsEmpty() ? CString("attachment") : strOut;
}

BOOL HasEightBit(const CString& str)
{
    for (int i = 0; i < str.GetLength(); ++i)
        if (static_cast<unsigned char>(str[i]) >= 128)
            return TRUE;
    return FALSE;
}

// Gives one unbroken line, because the result stands inside a command or a header word. The length
// comes from the string, so zero bytes are encoded too. A single "A" (0x41) gives the sextets 16
// and 16 and two fill characters: "QQ==".
CString Base64Plain(const CString& str)
{
    CString strOut;
    const auto* p = reinterpret_cast<const unsigned char*>(str.GetString());
    const int n = str.GetLength();
    for (int i = 0; i < n; i += 3) {
        const unsigned v = (p[i] << 16) | (i + 1 < n ? p[i + 1] << 8 : 0) | (i + 2 < n ? p[i + 2] : 0);
        strOut += kBase64[(v >> 18) & 63];
        strOut += kBase64[(v >> 12) & 63];
        strOut += i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
        strOut += i + 2 < n ? kBase64[v & 63] : '=';
    }
    return strOut;
}

// A header text with 8-bit characters goes as an encoded word.
CString HeaderText(const CString& str)
{
    // A name from the system may hold characters the code page lacks: then
    // the word carries the name's own UTF-8 bytes.
    if (platform::HasEscapes(str.str()))
        return "=?utf-8?B?" + Base64Plain(CString(platform::ToUtf8(str.str()))) + "?=";
    return HasEightBit(str) ? "=?windows-1252?B?" + Base64Plain(str) + "?=" : str;
}

// The day and month names come from fixed tables because the mail date format wants them in
// English whatever the locale.
CString DateHeader(time_t now)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm local {};
    localtime_r(&now, &local);
    const long nOffset = local.tm_gmtoff / 60;
    // The sign is printed apart from the digits, so hours and minutes are taken from the absolute
    // value: -12600 seconds are -210 minutes and print as "-0330".
    const long nAbs = nOffset < 0 ? -nOffset : nOffset;
    CString str;
    str.Format("%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7], local.tm_mday,
               kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
               nOffset < 0 ? '-' : '+', nAbs / 60, nAbs % 60);
    return str;
}

CString MessageId(time_t now)
{
    // The time and two random numbers keep ids apart, even for messages sent within the same
    // second.
    std::random_device rd;
    CString str;
    str.Format("<%lld.%08x%08x@", static_cast<long long>(now), rd(), rd());
    CString strHost = CSocket::GetLocalHostName();
    // These characters would break the form <left@right> of the id, so a host name with one of
    // them is replaced.
    if (strHost.FindOneOf("<>\r\n \t@") >= 0)
        strHost = "localhost";
    return str + strHost + ">";
}

} // namespace

SmtpSettings SmtpSettings::Load()
{
    SmtpSettings s;
    s.strServer = platform::GetProfileString("Scoring", "SMTPServer", "");
    const UINT nPort = platform::GetProfileInt("Scoring", "SMTPPort", 25);
    // A port outside 1 to 65535 falls back to 25.
    s.nPort = nPort > 0 && nPort < 65536 ? nPort : 25;
    s.strUser = platform::GetProfileString("Scoring", "SMTPUser", "");
    s.strPassword = foundation::LoadProtectedSetting("Scoring", "SMTPPassword", "");
    s.strCaFile = platform::GetProfileString("Scoring", "SMTPCertificateAuthority", "");
    const UINT nSeconds = platform::GetProfileInt("Scoring", "SMTPTimeout", 60);
    // Accepts 1 to 3599 seconds, takes 60 for anything else, and keeps the result in milliseconds:
    // 60 becomes 60000.
    s.nTimeout = (nSeconds > 0 && nSeconds < 3600 ? nSeconds : 60) * 1000;
    return s;
}

namespace {

// Draws 43 random characters between "____=" and "=", 49 in all, which is within the 70 that MIME
// allows. Base64 has no underscore, so an encoded attachment cannot hold the boundary and only the
// message text has to be tested for it.
CString NewBoundary()
{
    std::random_device rd;
    CString str = "____=";
    unsigned nBits = 0;
    int nHave = 0;
    while (str.GetLength() < 5 + 43) {
        // One 32-bit draw yields five characters of 6 bits; the 2 bits left over are thrown away.
        if (nHave < 6) {
            nBits = rd();
            nHave = 32;
        }
        str += kBase64[nBits & 63];
        nBits >>= 6;
        nHave -= 6;
    }
    return str + "=";
}

// A server's refusal: 4xx for now, 5xx for good.
bool IsServerRefusal(int nCode)
{
    return nCode >= 400 && nCode < 600;
}

CString RefusalText(int nCode)
{
    CString strText;
    strText.Format("The mail server refused it with the code %d", nCode);
    return strText;
}

} // namespace

// The boundary is drawn once per object, so the header, the parts and the closing line all agree
// on it.
CSMTPSocket::CSMTPSocket() : m_strBoundary(NewBoundary()) {}

CSMTPSocket::~CSMTPSocket() = default;

void CSMTPSocket::Configure(const SmtpSettings& settings)
{
    m_settings = settings;
    SetTimeout(settings.nTimeout);
}

CString CSMTPSocket::GetReplyText(int nCode)
{
    switch (nCode) {
    case 220: return "No Error";
    case 221: return "Service Closed";
    case 250: return "Ok; No error";
    case 251: return "User not local auto";
    case 354: return "Start of mail";
    case 421: return "Invalid Service";
    case 500: return "Invalid Command";
    case 501: return "Invalid Parameter";
    case 504: return "Parameter not implemented";
    case 530:
        // Nothing in the program's windows sets the login: the learner is
        // told where it is kept.
        return "The mail server asks for a login, which the course does not give (it is set as the values SMTPUser "
               "and SMTPPassword of the key Scoring in the settings file " +
               platform::ProgramPath(platform::GetProfileFolder() + "/user.reg") + ")";
    case 535: return "The mail server refused the login";
    case 551: return "User not local";
    case SMTP_INTERNAL_ERROR: return "Internal MFC Error";
    case SMTP_ENCODING_NOT_SUPPORTED: return "Encoding not Supported";
    case SMTP_NO_ATTACHMENT: return "No Attachment";
    case SMTP_INTERRUPTED: return "E-mail interrupted by user";
    case SMTP_NO_SECURE_LOGIN: return "The mail server offers no secure connection for the password";
    case SMTP_TLS_FAILED: return "The secure connection to the mail server failed";
    case SMTP_BAD_TEXT: return "This program refused to send it: an address or the subject contains a line break";
    default:
        // A refusal without a text of its own still says what the server
        // answered; its own words follow where it gave them.
        if (IsServerRefusal(nCode))
            return RefusalText(nCode);
        return "Unknown Error Connection Terminated";
    }
}

BOOL CSMTPSocket::IsRefusedForGood(int nCode)
{
    // A login asked for or refused is the server's matter, not the
    // message's: with the login set up the same message goes.
    if (IsLoginMatter(nCode))
        return FALSE;
    // Codes 4xx, a broken connection and an interruption by the user give FALSE, as the same
    // message may still go later.
    return (nCode >= 500 && nCode < 600) || nCode == SMTP_BAD_TEXT || nCode == SMTP_ENCODING_NOT_SUPPORTED;
}

CString CSMTPSocket::DescribeFailure(int nCode, const CString& strReply)
{
    CString strWhy = GetReplyText(nCode);
    if (!strReply.IsEmpty()) {
        CString strLine = strReply;
        const int nEnd = strLine.FindOneOf("\r\n");
        if (nEnd >= 0)
            strLine = strLine.Left(nEnd);
        strLine.Trim();
        // The server's own line begins with its code: it stands for the
        // code.
        CString strCode;
        strCode.Format("%d", nCode);
        // RefusalText is the fallback for codes without a text of their own. For 550 and the reply
        // "550 No such user" the result is "The mail server refused it: 550 No such user", while
        // 535 keeps its own text and gets the server's line in brackets.
        if (!strLine.IsEmpty() && strWhy == RefusalText(nCode) && strLine.Left(3) == strCode)
            strWhy = "The mail server refused it: " + strLine.Left(200);
        else if (!strLine.IsEmpty())
            strWhy += " (" + strLine.Left(200) + ")";
    }
    return strWhy;
}

// The 250 here says only that the socket took every byte; no reply is read. A partial send counts
// as a failure.
int CSMTPSocket::SendText(const CString& strText)
{
    if (!IsConnected())
        return SMTP_INTERNAL_ERROR;
    if (strText.IsEmpty())
        return 250;
    if (Send(strText.GetString(), strText.GetLength()) == strText.GetLength())
        return 250;
    NoteSendFailure();
    return SMTP_INTERNAL_ERROR;
}

void CSMTPSocket::NoteSendFailure()
{
    // The last reply is not the reason: the connection is.
    m_strLastReply.Empty();
    m_strNoReply = GetLastErrorText().IsEmpty() ? CString("The connection to the mail server broke.")
                                                : "The connection to the mail server broke: " + GetLastErrorText();
}

int CSMTPSocket::SendCommand(const CString& strCommand)
{
    // Each command waits for its reply before the next one goes out, so m_strLastReply belongs to
    // the latest command.
    if (SendText(strCommand + kCrLf) != 250)
        return SMTP_INTERNAL_ERROR;
    return ReadReply();
}

BOOL CSMTPSocket::IsCompleteReply(const CString& strReply)
{
    const int n = strReply.GetLength();
    if (n == 0 || strReply[n - 1] != '\n')
        return FALSE;
    // The start of the last line.
    int nStart = n - 1;
    while (nStart > 0 && strReply[nStart - 1] != '\n')
        --nStart;
    // Three digits and one more character are the least a last line can have; in a bare "250\r\n"
    // the fourth is the carriage return.
    if (n - nStart < 4)
        return FALSE;
    for (int i = 0; i < 3; ++i)
        if (strReply[nStart + i] < '0' || strReply[nStart + i] > '9')
            return FALSE;
    // A hyphen after the code announces further lines: "250-SIZE\r\n" is still open, and
    // "250-SIZE\r\n250 OK\r\n" is complete.
    return strReply[nStart + 3] != '-';
}

// Collects bytes until IsCompleteReply accepts them and returns the code, or 0 when no full reply
// came. In that case m_strLastReply is empty, so a partial reply is never taken for an answer, and
// m_strNoReply says why.
int CSMTPSocket::ReadReply()
{
    m_strLastReply.Empty();
    m_strNoReply.Empty();
    // The whole reply within the time-out: a server that trickles it out a
    // byte at a time does not keep each read's wait going for ever.
    const UINT nTimeout = GetTimeout();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeout);
    char buf[1024];
    int nCode = 0;
    for (;;) {
        if (IsCompleteReply(m_strLastReply)) {
            nCode = ParseReplyCode(m_strLastReply);
            break;
        }
        const auto nLeft =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (nLeft <= 0) {
            m_strLastReply.Empty();
            // The seconds are rounded up: 1500 milliseconds are reported as 2 seconds.
            m_strNoReply.Format("The mail server sent no reply within %u seconds.", (nTimeout + 999) / 1000);
            break;
        }
        // Each read may wait only for what is left until the deadline, which shortens the socket's
        // own time-out as the loop goes on.
        SetTimeout(static_cast<UINT>(nLeft));
        const int n = Receive(buf, sizeof buf);
        // The size is tested before the bytes are appended, so the stored reply never grows past
        // kMaxReply.
        if (n <= 0 || m_strLastReply.GetLength() + n > kMaxReply) {
            if (n == 0)
                m_strNoReply = "The mail server closed the connection without a reply.";
            else if (n > 0)
                m_strNoReply = "The mail server's reply was longer than 64 KiB.";
            else if (std::chrono::steady_clock::now() >= deadline)
                m_strNoReply.Format("The mail server sent no reply within %u seconds.", (nTimeout + 999) / 1000);
            else if (GetLastErrorText().IsEmpty())
                m_strNoReply = "The mail server sent no reply.";
            else
                m_strNoReply = "The mail server sent no reply: " + GetLastErrorText();
            m_strLastReply.Empty();
            break;
        }
        m_strLastReply.Append(buf, n);
    }
    // Puts back the full time-out that the loop cut down; without this, later sends and replies
    // would inherit the remainder.
    SetTimeout(nTimeout);
    return nCode;
}

// Reads at most three leading digits. Text that starts with anything else gives 0, and "25" gives
// 25.
int CSMTPSocket::ParseReplyCode(const CString& strReply)
{
    int nCode = 0;
    for (int i = 0; i < strReply.GetLength() && i < 3; ++i) {
        const char c = strReply[i];
        if (c < '0' || c > '9')
            return i == 0 ? 0 : nCode;
        nCode = nCode * 10 + (c - '0');
    }
    return nCode;
}

CString CSMTPSocket::ExtractForwardPath(const CString& strReply)
{
    const int nOpen = strReply.Find('<');
    if (nOpen < 0)
        return CString();
    int nClose = strReply.Find('>', nOpen + 1);
    // Without a closing bracket the rest of the reply is taken, line end included, and the line
    // break test in SendMailFrom or SendRcptTo then refuses it.
    if (nClose < 0)
        nClose = strReply.GetLength();
    return strReply.Mid(nOpen + 1, nClose - nOpen - 1);
}

int CSMTPSocket::Connect(const CString& strServer)
{
    // CSocket::Connect is named in full because this method hides it.
    if (strServer.IsEmpty() || HasLineBreak(strServer) || !CSocket::Connect(strServer, m_settings.nPort))
        return SMTP_INTERNAL_ERROR;
    m_strServer = strServer;
    // In SMTP the server speaks first, so its greeting (220 when it is ready) has to be read
    // before any command is sent.
    return ReadReply();
}

// Expects the capabilities of the latest EHLO and an encrypted connection, both seen to by
// SendHello. PLAIN is preferred and is also tried when the server names neither method. The result
// is the server's code, 235 on success.
int CSMTPSocket::Login()
{
    CString strCaps = m_strCapabilities;
    strCaps.MakeUpper();
    if (strCaps.Find("PLAIN") >= 0 || strCaps.Find("LOGIN") < 0) {
        CString strToken;
        // The PLAIN token is an empty identity, the user and the password, parted by zero bytes:
        // user "a" with password "b" makes the four bytes 0, a, 0, b.
        strToken += '\0';
        strToken += m_settings.strUser;
        strToken += '\0';
        strToken += m_settings.strPassword;
        // The token is the password: it never goes into the reply log.
        if (SendText("AUTH PLAIN " + Base64Plain(strToken) + kCrLf) != 250)
            return SMTP_INTERNAL_ERROR;
        return ReadReply();
    }
    int nCode = SendCommand("AUTH LOGIN");
    // The server asks for the user and then for the password with 334; any other code ends the
    // exchange and goes back to the caller.
    if (nCode != 334)
        return nCode;
    nCode = SendCommand(Base64Plain(m_settings.strUser));
    if (nCode != 334)
        return nCode;
    if (SendText(Base64Plain(m_settings.strPassword) + kCrLf) != 250)
        return SMTP_INTERNAL_ERROR;
    return ReadReply();
}

// Greets the server, switches to TLS when it is offered and logs in when a user is set. Returns
// 250 once mail may be sent; any other code means the session is not ready.
int CSMTPSocket::SendHello()
{
    const CString strHost = GetLocalHostName();
    int nCode = SendCommand("EHLO " + strHost);
    if (nCode != 250) {
        // Only a server that does not know EHLO is greeted the old way; any
        // other answer (421: the service is closing) ends the session.
        if (nCode != 500 && nCode != 501 && nCode != 502 && nCode != 504)
            return nCode;
        // An old server without extensions: no TLS, so no login either.
        nCode = SendCommand("HELO " + strHost);
        if (nCode == 250 && !m_settings.strUser.IsEmpty())
            return SMTP_NO_SECURE_LOGIN;
        return nCode;
    }
    // Copied because the next command overwrites m_strLastReply, and Login still needs the list.
    m_strCapabilities = m_strLastReply;
    BOOL bOffersTls = FALSE;
    int nStart = 0;
    while (nStart < m_strCapabilities.GetLength()) {
        int nEnd = m_strCapabilities.Find('\n', nStart);
        if (nEnd < 0)
            nEnd = m_strCapabilities.GetLength();
        CString strLine = m_strCapabilities.Mid(nStart, nEnd - nStart);
        strLine.TrimRight("\r");
        nStart = nEnd + 1;
        // The first four characters are the code and its separator, so "250-STARTTLS" leaves
        // "STARTTLS". The word has to match as a whole.
        if (strLine.GetLength() > 4) {
            CString strWord = strLine.Mid(4);
            strWord.Trim();
            strWord.MakeUpper();
            if (strWord == "STARTTLS")
                bOffersTls = TRUE;
        }
    }
    if (bOffersTls && !IsEncrypted()) {
        nCode = SendCommand("STARTTLS");
        // Refused (454: TLS not available now): the session goes on in
        // plain, as with a server that offers no TLS, which is enough when no
        // password is to be sent; a login is refused without TLS. 421 closes
        // the service.
        if (nCode >= 400 && nCode < 600 && nCode != 421)
            return m_settings.strUser.IsEmpty() ? 250 : SMTP_NO_SECURE_LOGIN;
        // Only 220 lets the handshake begin; after any other answer the server is not waiting for
        // TLS.
        if (nCode != 220)
            return nCode;
        CString strError;
        if (!StartClientTls(m_strServer, m_settings.strCaFile, strError)) {
            // The TLS error takes the place of the server's reply, so a caller that passes the
            // last reply to DescribeFailure shows it in brackets.
            m_strLastReply = strError;
            return SMTP_TLS_FAILED;
        }
        // After the switch to TLS the session starts afresh: what the server announced in plain
        // text no longer counts, and it may offer its login methods only now.
        nCode = SendCommand("EHLO " + strHost);
        if (nCode != 250)
            return nCode;
        m_strCapabilities = m_strLastReply;
    }
    if (!m_settings.strUser.IsEmpty()) {
        // The last gate before the password: without TLS, Login is not reached.
        if (!IsEncrypted())
            return SMTP_NO_SECURE_LOGIN;
        nCode = Login();
        if (nCode != 235)
            return nCode;
    }
    return 250;
}

int CSMTPSocket::Refuse(const char* pszWhat, const CString& strText)
{
    // Only the text's first line: the rest is what the break would have
    // slipped to the server as commands.
    CString strLine = strText;
    const int nEnd = strLine.FindOneOf("\r\n");
    if (nEnd >= 0)
        strLine = strLine.Left(nEnd);
    strLine.Trim();
    // Names the offending field and quotes at most 100 characters of it, for example: the subject
    // "Results".
    m_strRefused = CString(pszWhat) + " \"" + strLine.Left(100) + "\"";
    return SMTP_BAD_TEXT;
}

int CSMTPSocket::SendMailFrom(const CString& strAddress)
{
    return SendMailFrom(strAddress, 0);
}

// Follows a 551 answer to the address it names. The first call comes with nForwards 0 and may try
// again once; the second has 1, which is not below kMaxForwards, and returns its code whatever it
// is.
int CSMTPSocket::SendMailFrom(const CString& strAddress, int nForwards)
{
    m_strRefused.Empty();
    // An angle bracket would end the path early and let the rest of the text pass as command
    // parameters.
    if (HasLineBreak(strAddress) || strAddress.FindOneOf("<>") >= 0)
        return Refuse("the sender", strAddress);
    // After a forward this holds the address actually used, not the one first given.
    m_strSender = strAddress;
    const int nCode = SendCommand("MAIL FROM:<" + strAddress + ">");
    if (nCode == 551 && nForwards < kMaxForwards) {
        const CString strForward = ExtractForwardPath(m_strLastReply);
        if (!strForward.IsEmpty())
            return SendMailFrom(strForward, nForwards + 1);
    }
    return nCode;
}

int CSMTPSocket::SendRcptTo(const CString& strAddress)
{
    return SendRcptTo(strAddress, 0);
}

// Works as SendMailFrom does, with a forward count of its own, so a forwarded sender does not use
// up the recipient's one retry.
int CSMTPSocket::SendRcptTo(const CString& strAddress, int nForwards)
{
    if (HasLineBreak(strAddress) || strAddress.FindOneOf("<>") >= 0)
        return Refuse("the recipient", strAddress);
    m_strRecipient = strAddress;
    const int nCode = SendCommand("RCPT TO:<" + strAddress + ">");
    if (nCode == 551 && nForwards < kMaxForwards) {
        const CString strForward = ExtractForwardPath(m_strLastReply);
        if (!strForward.IsEmpty())
            return SendRcptTo(strForward, nForwards + 1);
    }
    return nCode;
}

// Success is 354 here, not 250: the server then takes everything as message text until a line with
// a single dot.
int CSMTPSocket::SendData()
{
    return SendCommand("DATA");
}

int CSMTPSocket::SendHeader(const CString& strSubject, const CString& strOrganization, const CString& strFrom,
                            const CString& strTo)
{
    // A line break in one of these values would start a header line of its own. All four are
    // tested before the header is built, so a refusal sends none of it.
    if (HasLineBreak(strSubject))
        return Refuse("the subject", strSubject);
    if (HasLineBreak(strOrganization))
        return Refuse("the organization", strOrganization);
    if (HasLineBreak(strFrom))
        return Refuse("the sender", strFrom);
    if (HasLineBreak(strTo))
        return Refuse("the recipient", strTo);
    const time_t now = time(nullptr);
    m_strOutgoing.Empty();
    m_strOutgoing += "Date: " + DateHeader(now) + kCrLf;
    m_strOutgoing += "Message-ID: " + MessageId(now) + kCrLf;
    if (!strSubject.IsEmpty())
        m_strOutgoing += "Subject: " + HeaderText(strSubject) + kCrLf;
    if (!strFrom.IsEmpty())
        m_strOutgoing += "From: " + strFrom + kCrLf;
    // From and To do not pass through HeaderText, because an encoded word may not stand for an
    // address.
    m_strOutgoing += "To: " + strTo + kCrLf;
    if (!strOrganization.IsEmpty())
        m_strOutgoing += "Organization: " + HeaderText(strOrganization) + kCrLf;
    m_strOutgoing += "X-Mailer: Brevalincoursia Professional\r\n";
    m_strOutgoing += "MIME-Version: 1.0\r\n";
    // The quotes are needed because the boundary holds "=" and may hold "/".
    m_strOutgoing += "Content-Type: multipart/mixed; boundary=\"" + m_strBoundary + "\"\r\n";
    m_strOutgoing += "Content-Transfer-Encoding: 7bit\r\n";
    m_strOutgoing += "X-Mozilla-Status: 8001\r\n";
    // The empty line ends the headers. The sentence after it lies before the first boundary, where
    // mail programs that know MIME ignore it.
    m_strOutgoing += "\r\nThis is a multi-part message in MIME format.\r\n";
    // No reply is read here: after DATA the server answers only once the closing dot has come.
    return SendText(m_strOutgoing);
}

// Makes text fit for the DATA phase: a lone CR, a lone LF and a CR LF pair each become one CR LF,
// and a dot at the start of a line is doubled, since a line with only a dot would end the message.
// "a\n.b" becomes "a\r\n..b", and the server takes the extra dot away.
CString CSMTPSocket::PrepareBodyText(const CString& strText)
{
    CString strOut;
    BOOL bLineStart = TRUE;
    const int n = strText.GetLength();
    for (int i = 0; i < n; ++i) {
        const char c = strText[i];
        if (c == '\r' || c == '\n') {
            strOut += kCrLf;
            // Skips the LF of a pair, which would otherwise count as a second line break.
            if (c == '\r' && i + 1 < n && strText[i + 1] == '\n')
                ++i;
            bLineStart = TRUE;
            continue;
        }
        if (bLineStart && c == '.')
            strOut += '.';
        strOut += c;
        bLineStart = FALSE;
    }
    return strOut;
}

int CSMTPSocket::SendTextPart(const CString& strText)
{
    const CString strBody = PrepareBodyText(strText);
    // The boundary is drawn at random; a body that holds it anyway would
    // be cut into parts, so such a message is refused rather than garbled.
    if (strBody.Find("--" + m_strBoundary) >= 0) {
        m_strRefused = "the message text holds the line that separates its parts";
        return SMTP_BAD_TEXT;
    }
    // The leading line break belongs to the boundary, which must begin a line of its own.
    m_strOutgoing = CString(kCrLf) + "--" + m_strBoundary + kCrLf;
    // The program's texts are Windows-1252 (quotes, dashes, the euro sign
    // at 0x80-0x9F), which ISO-8859-1 would turn into control characters.
    m_strOutgoing += "Content-Type: text/plain; charset=windows-1252\r\n";
    m_strOutgoing += HasEightBit(strText) ? "Content-Transfer-Encoding: 8bit\r\n" : "Content-Transfer-Encoding: 7bit\r\n";
    m_strOutgoing += kCrLf;
    m_strOutgoing += strBody;
    m_strOutgoing += kCrLf;
    return SendText(m_strOutgoing);
}

// Goes by the text after the last dot, in any case: "a.b.PDF" is application/pdf. The file's
// content is not looked at.
CString CSMTPSocket::GetContentType(const CString& strFileName)
{
    static const struct {
        const char* ext;
        const char* type;
    } kTypes[] = {
        {"txt", "text/plain"},       {"csv", "text/csv"},         {"htm", "text/html"},
        {"html", "text/html"},       {"xml", "application/xml"},  {"pdf", "application/pdf"},
        {"rtf", "application/rtf"},  {"zip", "application/zip"},  {"doc", "application/msword"},
        {"png", "image/png"},        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},        {"bmp", "image/bmp"},        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},      {"wav", "audio/wav"},        {"mid", "audio/midi"},
        {"mp3", "audio/mpeg"},       {"avi", "video/x-msvideo"},  {"mpg", "video/mpeg"},
    };
    const int nDot = strFileName.ReverseFind('.');
    if (nDot >= 0) {
        CString strExt = strFileName.Mid(nDot + 1);
        strExt.MakeLower();
        for (const auto& t : kTypes)
            if (strExt == t.ext)
                return t.type;
    }
    return "application/octet-stream";
}

// Room for the characters, their line breaks and the final zero. 58 bytes make 80 characters, two
// line breaks and the zero: 85. When the last line is exactly full there are two bytes to spare:
// 57 bytes give 81 and use 79.
DWORD CSMTPSocket::Base64Capacity(DWORD nCount)
{
    const DWORD nChars = (nCount + 2) / 3 * 4;
    return nChars + (nChars / 76 + 1) * 2 + 1;
}

// Asks for the whole capacity up front, so the loop can write without testing the room left. Null
// data is allowed with a count of 0, as an empty file may give. The length returned leaves out the
// final zero.
int CSMTPSocket::Base64Encode(const BYTE* pData, DWORD nCount, char* pBuffer, DWORD nCapacity, DWORD* pOutLength)
{
    if ((pData == nullptr && nCount != 0) || pBuffer == nullptr || pOutLength == nullptr ||
        nCapacity < Base64Capacity(nCount))
        return -1;
    DWORD nOut = 0;
    int nLine = 0;
    for (DWORD i = 0; i < nCount; i += 3) {
        // Bytes missing from the last group count as zero bits, and "=" marks their places.
        const DWORD v = (static_cast<DWORD>(pData[i]) << 16) | (i + 1 < nCount ? pData[i + 1] << 8 : 0) |
                        (i + 2 < nCount ? pData[i + 2] : 0);
        pBuffer[nOut++] = kBase64[(v >> 18) & 63];
        pBuffer[nOut++] = kBase64[(v >> 12) & 63];
        pBuffer[nOut++] = i + 1 < nCount ? kBase64[(v >> 6) & 63] : '=';
        pBuffer[nOut++] = i + 2 < nCount ? kBase64[v & 63] : '=';
        nLine += 4;
        // 76 is the longest base64 line MIME allows. It is a multiple of 4, so a break never
        // splits a group.
        if (nLine == 76) {
            pBuffer[nOut++] = '\r';
            pBuffer[nOut++] = '\n';
            nLine = 0;
        }
    }
    // Ends a short last line; a full one has its break from the loop already.
    if (nLine != 0) {
        pBuffer[nOut++] = '\r';
        pBuffer[nOut++] = '\n';
    }
    pBuffer[nOut] = '\0';
    *pOutLength = nOut;
    return 0;
}

int CSMTPSocket::EncodeAttachment(const BYTE* pData, DWORD nCount, int nEncoding)
{
    // The old result is dropped first, so after a failure there is nothing for SendNextChunk to
    // send.
    m_encoded.clear();
    m_nEncodedLength = 0;
    if (nEncoding != 0)
        return SMTP_ENCODING_NOT_SUPPORTED;
    m_encoded.resize(Base64Capacity(nCount));
    DWORD nLength = 0;
    if (Base64Encode(pData, nCount, m_encoded.data(), static_cast<DWORD>(m_encoded.size()), &nLength) != 0)
        return SMTP_INTERNAL_ERROR;
    // Kept apart from the buffer's size, which also covers the final zero and any spare bytes.
    m_nEncodedLength = nLength;
    return 250;
}

// Sends only the part's headers and leaves the encoded content ready for SendNextChunk. The file
// is read and encoded before the first byte goes out, so an unreadable one does not leave a
// half-begun part in the message.
int CSMTPSocket::SendAttachment(const CString& strPath, int nEncoding)
{
    if (strPath.IsEmpty())
        return SMTP_NO_ATTACHMENT;
    std::vector<BYTE> data;
    try {
        CFile file;
        if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyNone))
            return SMTP_NO_ATTACHMENT;
        const ULONGLONG nLength = file.GetLength();
        // Allows up to 1073741823 bytes. Encoded with line breaks that is under 1.5 thousand
        // million characters, which still fits the DWORD lengths and the int that Send takes.
        if (nLength > 0x7FFFFFFFull / 2)
            return SMTP_NO_ATTACHMENT;
        data.resize(static_cast<size_t>(nLength));
        // A file that yields fewer bytes than its length is refused rather than sent cut short.
        if (nLength > 0 && file.Read(data.data(), static_cast<UINT>(nLength)) != nLength)
            return SMTP_NO_ATTACHMENT;
    } catch (CException* e) {
        e->Delete();
        return SMTP_NO_ATTACHMENT;
    }
    const int nCode = EncodeAttachment(data.data(), static_cast<DWORD>(data.size()), nEncoding);
    if (nCode != 250)
        return nCode;
    const CString strName = QuotableName(FileNameOf(strPath));
    m_strOutgoing = CString(kCrLf) + "--" + GetBoundary() + kCrLf;
    m_strOutgoing += "Content-Type: " + GetContentType(strName) + "; name=\"" + HeaderText(strName) + "\"\r\n";
    m_strOutgoing += "Content-Transfer-Encoding: base64\r\n";
    m_strOutgoing += "Content-Description: " + HeaderText(strName) + kCrLf;
    m_strOutgoing += "Content-Disposition: attachment; filename=\"" + HeaderText(strName) + "\"\r\n";
    // The extra line break makes the empty line that parts the headers from the content.
    if (SendText(m_strOutgoing) != 250 || SendText(kCrLf) != 250)
        return SMTP_INTERNAL_ERROR;
    m_nSendPosition = 0;
    return 250;
}

// Sends at most nCount bytes and returns the total sent so far, not the size of this chunk; a
// failed send returns 0. With 200 encoded bytes and chunks of 150 the results are 150 and 200, and
// further calls send nothing and return 200 again.
DWORD CSMTPSocket::SendNextChunk(DWORD nCount)
{
    if (m_nSendPosition >= m_nEncodedLength)
        return m_nSendPosition;
    const DWORD nLeft = m_nEncodedLength - m_nSendPosition;
    const DWORD nSend = nCount < nLeft ? nCount : nLeft;
    if (Send(m_encoded.data() + m_nSendPosition, static_cast<int>(nSend)) != static_cast<int>(nSend)) {
        NoteSendFailure();
        return 0;
    }
    m_nSendPosition += nSend;
    return m_nSendPosition;
}

int CSMTPSocket::SendPartEnd()
{
    return SendText(kCrLf);
}

int CSMTPSocket::SendMessageEnd()
{
    // No line break goes before the closing boundary, so what was sent last must end with one, as
    // SendTextPart and SendPartEnd see to. The line with the single dot ends DATA, and the reply
    // read next is the server's verdict on the whole message.
    if (SendText("--" + m_strBoundary + "--\r\n.\r\n") != 250)
        return SMTP_INTERNAL_ERROR;
    return ReadReply();
}

// A server that closes in good order answers 221, not 250.
int CSMTPSocket::SendQuit()
{
    return SendCommand("QUIT");
}
