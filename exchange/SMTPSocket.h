// CSMTPSocket: the program's own mail client. One object sends one message
// over one connection; the caller runs the steps in order (Connect,
// SendHello, SendMailFrom, SendRcptTo per recipient, SendData, SendHeader,
// SendTextPart, per attachment SendAttachment + SendNextChunk until the
// encoded length + SendPartEnd, SendMessageEnd, SendQuit) and goes on only
// on the code each step expects. Codes are SMTP reply codes or the
// program's own pseudo codes from 1024 up.
//
// SendHello greets with this machine's name, switches to TLS when the
// server offers STARTTLS and logs in when a user name is set; a password is
// never sent over a plain connection. Without a login a server that offers
// STARTTLS and then refuses it gets the message in plain. Texts that go into
// commands or header lines are refused when they hold a line break.
//
// Each message has its own MIME boundary, drawn at random; the text part is
// Windows-1252 and labelled so. A reply must arrive whole within the
// time-out, however the server spreads it out.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Types.h"
#include "platform/net/Socket.h"

#include <atomic>
#include <vector>

// The connection settings of the mail senders ("Scoring" in the profile).
struct SmtpSettings {
    CString strServer;
    UINT nPort = 25;
    CString strUser;
    CString strPassword; // from the protected settings, never logged
    CString strCaFile;   // an extra authority for the server's certificate
    UINT nTimeout = 60000;

    static SmtpSettings Load();
};

class CSMTPSocket : public CSocket {
public:
    enum : int {
        SMTP_INTERNAL_ERROR = 1024,
        SMTP_ENCODING_NOT_SUPPORTED = 1025,
        SMTP_NO_ATTACHMENT = 1026,
        SMTP_INTERRUPTED = 1027,
        SMTP_NO_SECURE_LOGIN = 1028,
        SMTP_TLS_FAILED = 1029,
        SMTP_BAD_TEXT = 1030,
    };

    CSMTPSocket();
    ~CSMTPSocket() override;

    // Port, login and time-outs for the next Connect.
    void Configure(const SmtpSettings& settings);

    int Connect(const CString& strServer);
    int SendHello();
    int SendMailFrom(const CString& strAddress);
    int SendRcptTo(const CString& strAddress);
    int SendData();
    int SendHeader(const CString& strSubject, const CString& strOrganization, const CString& strFrom,
                   const CString& strTo);
    int SendTextPart(const CString& strText);
    int SendAttachment(const CString& strPath, int nEncoding);
    DWORD SendNextChunk(DWORD nCount);
    DWORD GetEncodedLength() const { return m_nEncodedLength; }
    int SendPartEnd();
    int SendMessageEnd();
    int SendQuit();

    CString GetLastReply() const { return m_strLastReply; }
    static CString GetReplyText(int nCode);
    // TRUE for a code that no retry will change, given to one of the
    // message's own steps (sender, recipient, data): the server refused the
    // message for good (5xx, but for a login it asks for or refuses), or it
    // cannot be sent as it stands.
    static BOOL IsRefusedForGood(int nCode);
    // The server asks for a login (530) or refused the one given (535):
    // every message fails so until the login is set up.
    static BOOL IsLoginMatter(int nCode) { return nCode == 530 || nCode == 535; }
    // The reason shown and kept with a message: the code's text and the
    // first line of the detail (the server's reply, or what the connection
    // reported when there was none).
    static CString DescribeFailure(int nCode, const CString& strReply);
    // Whether this program, not the server, refused to send (a line break
    // in an address or the subject, an encoding it does not have).
    static BOOL IsRefusedByThisProgram(int nCode)
    {
        return nCode == SMTP_BAD_TEXT || nCode == SMTP_ENCODING_NOT_SUPPORTED;
    }
    // The server's last reply; when none came, why not (silence, a closed
    // connection, an over-long reply), else the connection's error.
    // A text this program refused to send names what it refused instead.
    CString GetFailureDetail() const
    {
        if (!m_strRefused.IsEmpty())
            return m_strRefused;
        if (!m_strLastReply.IsEmpty())
            return m_strLastReply;
        return m_strNoReply.IsEmpty() ? GetLastErrorText() : m_strNoReply;
    }

    // The whole reply: every line of a multi-line answer, over as many reads
    // as it takes (bounded by size and time-out). Its code, 0 when no
    // complete reply came.
    int ReadReply();
    static int ParseReplyCode(const CString& strReply);
    // TRUE when strReply is a complete reply (its last line is "ddd " or
    // "ddd" and ends with a line break).
    static BOOL IsCompleteReply(const CString& strReply);
    static CString ExtractForwardPath(const CString& strReply);
    // Base64 with CR LF after every 76 characters and after the last line;
    // -1 when the arguments are missing or the buffer is too small.
    static int Base64Encode(const BYTE* pData, DWORD nCount, char* pBuffer, DWORD nCapacity, DWORD* pOutLength);
    static DWORD Base64Capacity(DWORD nCount);
    // CR LF line ends and a doubled "." at the start of every line.
    static CString PrepareBodyText(const CString& strText);
    static CString GetContentType(const CString& strFileName);
    // This message's boundary: "____=", 43 random base64 characters, "=".
    const CString& GetBoundary() const { return m_strBoundary; }

    BOOL IsTlsActive() const { return IsEncrypted(); }
    // From another thread: makes the step in progress fail at once.
    void Interrupt() { ShutDown(); }

private:
    int SendText(const CString& strText);
    void NoteSendFailure();
    int SendCommand(const CString& strCommand);
    int SendRcptTo(const CString& strAddress, int nForwards);
    int SendMailFrom(const CString& strAddress, int nForwards);
    // Keeps what was refused (its first line) and gives SMTP_BAD_TEXT.
    int Refuse(const char* pszWhat, const CString& strText);
    int EncodeAttachment(const BYTE* pData, DWORD nCount, int nEncoding);
    int Login();

    CString m_strServer;
    CString m_strSender;
    CString m_strRecipient;
    CString m_strOutgoing;
    CString m_strLastReply;
    // Why the last ReadReply got no reply.
    CString m_strNoReply;
    // What this program refused to send (a recipient with a line break).
    CString m_strRefused;
    std::vector<char> m_encoded;
    DWORD m_nEncodedLength = 0;
    DWORD m_nSendPosition = 0;
    SmtpSettings m_settings;
    CString m_strCapabilities;
    CString m_strBoundary;
};
