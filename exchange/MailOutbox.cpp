/*
 * Keeps unsent messages and failed uploads and converts them to and from one text for storage.
 * Serialize writes a header line and then records, each opened by a one-letter line, with strings
 * stored by length; Parse reads the same order back through Reader, which checks bounds before it
 * moves on. Save and Load wrap the two with a file. A change to the record layout has to be made
 * in both Serialize and Parse.
 */
#include "exchange/MailOutbox.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Path.h"

#include <fstream>
#include <sstream>

namespace {

constexpr const char* kHeader = "BREVALINCOURSIA OUTBOX 1\n";
// Bounds of a sound file; anything beyond is damage.
constexpr size_t kMaxField = 64u * 1024u * 1024u;
constexpr size_t kMaxAttachments = 1000;

// Writes the byte length, the bytes and a newline: "abc" becomes "3\nabc\n". Because of the
// length, the text may itself contain newlines or lines that look like record marks.
void PutField(std::string& out, const CString& s)
{
    out += std::to_string(s.GetLength());
    out += '\n';
    out.append(s.GetString(), static_cast<size_t>(s.GetLength()));
    out += '\n';
}

class Reader {
public:
    // Only a reference is kept, so the string must outlive the Reader.
    explicit Reader(const std::string& data) : m_data(data) {}
    bool AtEnd() const { return m_pos >= m_data.size(); }
    bool Line(std::string& line)
    {
        const size_t end = m_data.find('\n', m_pos);
        // Only marks, numbers and the header are read as lines, so more than 32 characters means
        // damage. On failure the position does not move.
        if (end == std::string::npos || end - m_pos > 32)
            return false;
        line = m_data.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }
    bool Number(size_t& n)
    {
        std::string line;
        // Nine digits at most, so the value cannot exceed 999,999,999 and the sum below cannot
        // overflow.
        if (!Line(line) || line.empty() || line.size() > 9)
            return false;
        n = 0;
        for (char c : line) {
            if (c < '0' || c > '9')
                return false;
            n = n * 10 + static_cast<size_t>(c - '0');
        }
        return true;
    }
    bool Field(CString& s)
    {
        size_t n = 0;
        // The order matters: n is first checked against the bytes left, so the next subtraction
        // cannot wrap below zero, and only then is the byte after the text read. For "3\nabc\n"
        // that byte is the closing newline.
        if (!Number(n) || n > kMaxField || n > m_data.size() - m_pos || m_data.size() - m_pos - n < 1 ||
            m_data[m_pos + n] != '\n')
            return false;
        s = CString(m_data.data() + m_pos, static_cast<int>(n));
        m_pos += n + 1;
        return true;
    }

private:
    const std::string& m_data;
    size_t m_pos = 0;
};

} // namespace

int CMailOutbox::AddMessage(const CMailMessage& message)
{
    m_messages.push_back(message);
    return 1;
}

void CMailOutbox::Clear()
{
    m_refused.clear();
    m_messages.clear();
    m_errors.clear();
    m_uploads.clear();
}

std::string CMailOutbox::Serialize() const
{
    std::string out = kHeader;
    for (const CMailMessage& m : m_messages) {
        out += "M\n";
        for (const CString* p : {&m.m_strSender, &m.m_strRecipients, &m.m_strOther, &m.m_strSubject, &m.m_strBody})
            PutField(out, *p);
        out += std::to_string(m.m_attachments.size()) + "\n";
        for (const CString& a : m.m_attachments)
            PutField(out, a);
        // Optional marks follow the record they belong to and are left out when there is nothing
        // to say. The error list and the refused messages are not stored.
        if (!m.m_strFailure.IsEmpty()) {
            out += "E\n";
            PutField(out, m.m_strFailure);
        }
    }
    for (const CPendingUpload& u : m_uploads) {
        out += "U\n";
        for (const CString* p : {&u.strLocalFile, &u.strUrl, &u.strUserName, &u.strProxy})
            PutField(out, *p);
        if (u.bAllowPlain)
            out += "P\n";
        if (!u.strFailure.IsEmpty()) {
            out += "E\n";
            PutField(out, u.strFailure);
        }
    }
    return out;
}

BOOL CMailOutbox::Parse(const std::string& data)
{
    m_messages.clear();
    m_uploads.clear();
    // Empty data is a valid empty outbox; any other text without the header is damaged.
    if (data.rfind(kHeader, 0) != 0)
        return data.empty();
    Reader r(data);
    std::string line;
    // Steps over the header, whose presence was checked above.
    r.Line(line);
    // What the optional records after a message or an upload belong to.
    enum class Last { None, Message, Upload } last = Last::None;
    while (!r.AtEnd()) {
        if (!r.Line(line))
            return FALSE;
        if (line == "M") {
            CMailMessage m;
            size_t nCount = 0;
            if (!r.Field(m.m_strSender) || !r.Field(m.m_strRecipients) || !r.Field(m.m_strOther) ||
                !r.Field(m.m_strSubject) || !r.Field(m.m_strBody) || !r.Number(nCount) || nCount > kMaxAttachments)
                return FALSE;
            for (size_t i = 0; i < nCount; ++i) {
                CString a;
                if (!r.Field(a))
                    return FALSE;
                m.m_attachments.push_back(a);
            }
            // Added only once it is complete, so a message cut off halfway is not kept.
            m_messages.push_back(m);
            last = Last::Message;
        } else if (line == "U") {
            CPendingUpload u;
            if (!r.Field(u.strLocalFile) || !r.Field(u.strUrl) || !r.Field(u.strUserName) || !r.Field(u.strProxy))
                return FALSE;
            m_uploads.push_back(u);
            last = Last::Upload;
        } else if (line == "E" && last != Last::None) {
            // A failure text that can't be read ends the parse, but its message or upload stays in
            // the list without a reason.
            CString& strFailure = last == Last::Message ? m_messages.back().m_strFailure : m_uploads.back().strFailure;
            if (!r.Field(strFailure))
                return FALSE;
        } else if (line == "P" && last == Last::Upload) {
            m_uploads.back().bAllowPlain = TRUE;
        } else {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CMailOutbox::Save(const CString& strPath) const
{
    // Mode 0600 lets only the file's owner read and write it.
    return platform::WriteFileAtomically(platform::NativePath(strPath.str()), Serialize(), 0600) ? TRUE : FALSE;
}

BOOL CMailOutbox::Load(const CString& strPath)
{
    // Binary mode keeps the bytes unchanged, as the stored lengths count them exactly.
    std::ifstream in(platform::NativePath(strPath.str()), std::ios::binary);
    if (!in) {
        m_messages.clear();
        m_uploads.clear();
        return TRUE;
    }
    std::ostringstream s;
    s << in.rdbuf();
    return Parse(s.str());
}
