/*
 * Sends formatted trace lines to a local monitor. The typed calls, Printf and ChannelPrintf all
 * end in VFormatAndSend, which connects through FindMonitor, formats into m_szText and lets
 * SendText pass the buffer on. The first failed connection silences a client, as none of these
 * methods clears m_bMonitorMissing again. Text buffer, copy data and connection belong to the
 * object and are reused for each line, so calls on one client must not overlap. CTraceScope uses
 * this to mark where a scope begins and ends.
 */
#include "foundation/ZyntraceClient.h"

#include "platform/core/LocalMonitor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CZyntraceClient g_Zyntrace;

namespace {

const char kMonitorName[] = "Zyntrace";
// Gives m_CopyData a valid one-byte text, just the closing zero, before the first line is
// formatted.
char g_emptyText[1] = {0};

struct MessageName {
    UINT id;
    const char* name;
};

// The standard window messages the lookup names, in number order.
const MessageName kMessageNames[] = {
    {0x0000, "WM_NULL"}, {0x0001, "WM_CREATE"}, {0x0002, "WM_DESTROY"}, {0x0003, "WM_MOVE"},
    {0x0005, "WM_SIZE"}, {0x0006, "WM_ACTIVATE"}, {0x0007, "WM_SETFOCUS"}, {0x0008, "WM_KILLFOCUS"},
    {0x000A, "WM_ENABLE"}, {0x000B, "WM_SETREDRAW"}, {0x000C, "WM_SETTEXT"}, {0x000D, "WM_GETTEXT"},
    {0x000E, "WM_GETTEXTLENGTH"}, {0x000F, "WM_PAINT"}, {0x0010, "WM_CLOSE"}, {0x0011, "WM_QUERYENDSESSION"},
    {0x0012, "WM_QUIT"}, {0x0013, "WM_QUERYOPEN"}, {0x0014, "WM_ERASEBKGND"}, {0x0015, "WM_SYSCOLORCHANGE"},
    {0x0016, "WM_ENDSESSION"}, {0x0018, "WM_SHOWWINDOW"}, {0x001A, "WM_WININICHANGE"}, {0x001B, "WM_DEVMODECHANGE"},
    {0x001C, "WM_ACTIVATEAPP"}, {0x001D, "WM_FONTCHANGE"}, {0x001E, "WM_TIMECHANGE"}, {0x001F, "WM_CANCELMODE"},
    {0x0020, "WM_SETCURSOR"}, {0x0021, "WM_MOUSEACTIVATE"}, {0x0022, "WM_CHILDACTIVATE"}, {0x0023, "WM_QUEUESYNC"},
    {0x0024, "WM_GETMINMAXINFO"}, {0x0026, "WM_PAINTICON"}, {0x0027, "WM_ICONERASEBKGND"}, {0x0028, "WM_NEXTDLGCTL"},
    {0x002A, "WM_SPOOLERSTATUS"}, {0x002B, "WM_DRAWITEM"}, {0x002C, "WM_MEASUREITEM"}, {0x002D, "WM_DELETEITEM"},
    {0x002E, "WM_VKEYTOITEM"}, {0x002F, "WM_CHARTOITEM"}, {0x0030, "WM_SETFONT"}, {0x0031, "WM_GETFONT"},
    {0x0032, "WM_SETHOTKEY"}, {0x0033, "WM_GETHOTKEY"}, {0x0037, "WM_QUERYDRAGICON"}, {0x0039, "WM_COMPAREITEM"},
    {0x0041, "WM_COMPACTING"}, {0x0044, "WM_COMMNOTIFY"}, {0x0046, "WM_WINDOWPOSCHANGING"}, {0x0047, "WM_WINDOWPOSCHANGED"},
    {0x0048, "WM_POWER"}, {0x004A, "WM_COPYDATA"}, {0x004B, "WM_CANCELJOURNAL"}, {0x004E, "WM_NOTIFY"},
    {0x0050, "WM_INPUTLANGCHANGEREQUEST"}, {0x0051, "WM_INPUTLANGCHANGE"}, {0x0052, "WM_TCARD"}, {0x0053, "WM_HELP"},
    {0x0054, "WM_USERCHANGED"}, {0x0055, "WM_NOTIFYFORMAT"}, {0x007B, "WM_CONTEXTMENU"}, {0x007C, "WM_STYLECHANGING"},
    {0x007D, "WM_STYLECHANGED"}, {0x007E, "WM_DISPLAYCHANGE"}, {0x007F, "WM_GETICON"}, {0x0080, "WM_SETICON"},
    {0x0081, "WM_NCCREATE"}, {0x0082, "WM_NCDESTROY"}, {0x0083, "WM_NCCALCSIZE"}, {0x0084, "WM_NCHITTEST"},
    {0x0085, "WM_NCPAINT"}, {0x0086, "WM_NCACTIVATE"}, {0x0087, "WM_GETDLGCODE"}, {0x00A0, "WM_NCMOUSEMOVE"},
    {0x00A1, "WM_NCLBUTTONDOWN"}, {0x00A2, "WM_NCLBUTTONUP"}, {0x00A3, "WM_NCLBUTTONDBLCLK"}, {0x00A4, "WM_NCRBUTTONDOWN"},
    {0x00A5, "WM_NCRBUTTONUP"}, {0x00A6, "WM_NCRBUTTONDBLCLK"}, {0x00A7, "WM_NCMBUTTONDOWN"}, {0x00A8, "WM_NCMBUTTONUP"},
    {0x00A9, "WM_NCMBUTTONDBLCLK"}, {0x0100, "WM_KEYDOWN"}, {0x0101, "WM_KEYUP"}, {0x0102, "WM_CHAR"},
    {0x0103, "WM_DEADCHAR"}, {0x0104, "WM_SYSKEYDOWN"}, {0x0105, "WM_SYSKEYUP"}, {0x0106, "WM_SYSCHAR"},
    {0x0107, "WM_SYSDEADCHAR"}, {0x0108, "WM_KEYLAST"}, {0x010D, "WM_IME_STARTCOMPOSITION"}, {0x010E, "WM_IME_ENDCOMPOSITION"},
    {0x010F, "WM_IME_COMPOSITION"}, {0x0110, "WM_INITDIALOG"}, {0x0111, "WM_COMMAND"}, {0x0112, "WM_SYSCOMMAND"},
    {0x0113, "WM_TIMER"}, {0x0114, "WM_HSCROLL"}, {0x0115, "WM_VSCROLL"}, {0x0116, "WM_INITMENU"},
    {0x0117, "WM_INITMENUPOPUP"}, {0x011F, "WM_MENUSELECT"}, {0x0120, "WM_MENUCHAR"}, {0x0121, "WM_ENTERIDLE"},
    {0x0132, "WM_CTLCOLORMSGBOX"}, {0x0133, "WM_CTLCOLOREDIT"}, {0x0134, "WM_CTLCOLORLISTBOX"}, {0x0135, "WM_CTLCOLORBTN"},
    {0x0136, "WM_CTLCOLORDLG"}, {0x0137, "WM_CTLCOLORSCROLLBAR"}, {0x0138, "WM_CTLCOLORSTATIC"}, {0x0200, "WM_MOUSEMOVE"},
    {0x0201, "WM_LBUTTONDOWN"}, {0x0202, "WM_LBUTTONUP"}, {0x0203, "WM_LBUTTONDBLCLK"}, {0x0204, "WM_RBUTTONDOWN"},
    {0x0205, "WM_RBUTTONUP"}, {0x0206, "WM_RBUTTONDBLCLK"}, {0x0207, "WM_MBUTTONDOWN"}, {0x0208, "WM_MBUTTONUP"},
    {0x0209, "WM_MBUTTONDBLCLK"}, {0x020A, "WM_MOUSEWHEEL"}, {0x0210, "WM_PARENTNOTIFY"}, {0x0211, "WM_ENTERMENULOOP"},
    {0x0212, "WM_EXITMENULOOP"}, {0x0213, "WM_NEXTMENU"}, {0x0214, "WM_SIZING"}, {0x0215, "WM_CAPTURECHANGED"},
    {0x0216, "WM_MOVING"}, {0x0218, "WM_POWERBROADCAST"}, {0x0219, "WM_DEVICECHANGE"}, {0x0220, "WM_MDICREATE"},
    {0x0221, "WM_MDIDESTROY"}, {0x0222, "WM_MDIACTIVATE"}, {0x0223, "WM_MDIRESTORE"}, {0x0224, "WM_MDINEXT"},
    {0x0225, "WM_MDIMAXIMIZE"}, {0x0226, "WM_MDITILE"}, {0x0227, "WM_MDICASCADE"}, {0x0228, "WM_MDIICONARRANGE"},
    {0x0229, "WM_MDIGETACTIVE"}, {0x0230, "WM_MDISETMENU"}, {0x0231, "WM_ENTERSIZEMOVE"}, {0x0232, "WM_EXITSIZEMOVE"},
    {0x0233, "WM_DROPFILES"}, {0x0234, "WM_MDIREFRESHMENU"},
};

} // namespace

// -1 stands for no connection; FindMonitor takes any negative handle as a failure.
CZyntraceClient::CZyntraceClient()
    : m_hMonitor(-1), m_bMonitorMissing(0), m_nChannelCount(0), m_nLookups(0)
{
    m_szText[0] = 0;
    m_CopyData.dwData = 0;
    m_CopyData.cbData = 1;
    m_CopyData.lpData = g_emptyText;
    std::memset(m_Channels, 0, sizeof(m_Channels));
}

CZyntraceClient::~CZyntraceClient()
{
    // Also reached with a negative handle, when no line was sent or the last connection failed.
    platform::CloseLocalMonitor(m_hMonitor);
}

BOOL CZyntraceClient::FindMonitor()
{
    if (m_bMonitorMissing)
        return FALSE;
    // Counts attempts to connect, the failed one included, but not the calls turned away above.
    ++m_nLookups;
    // Looked up again before every line, so a restarted monitor is found.
    platform::CloseLocalMonitor(m_hMonitor);
    m_hMonitor = platform::ConnectLocalMonitor(kMonitorName);
    if (m_hMonitor < 0) {
        m_bMonitorMissing = 1;
        return FALSE;
    }
    return TRUE;
}

// Expects an open connection and a zero-terminated text in m_szText.
LRESULT CZyntraceClient::SendText()
{
    m_CopyData.dwData = 0;
    // The closing zero is sent too: "int(5)" goes out as 7 bytes.
    m_CopyData.cbData = static_cast<DWORD>(std::strlen(m_szText) + 1);
    m_CopyData.lpData = m_szText;
    return platform::SendLocalMonitor(m_hMonitor, static_cast<DWORD>(m_CopyData.dwData), m_CopyData.lpData,
                                      m_CopyData.cbData);
}

// Connects before formatting, so a silenced client does no formatting work. The arguments are used
// up here, while va_end remains with the caller that started them. A null format sends an empty
// line.
LRESULT CZyntraceClient::VFormatAndSend(const char* pszFormat, va_list args)
{
    if (!FindMonitor())
        return 0;
    // A longer line is cut to the 259 characters the buffer holds.
    std::vsnprintf(m_szText, sizeof(m_szText), pszFormat ? pszFormat : "", args);
    return SendText();
}

// Variadic arguments cannot be handed on directly, so this wraps them in a va_list for
// VFormatAndSend. The typed calls below all pass through here.
LRESULT CZyntraceClient::FormatAndSend(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    LRESULT result = VFormatAndSend(pszFormat, args);
    va_end(args);
    return result;
}

LRESULT CZyntraceClient::Printf(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    LRESULT result = VFormatAndSend(pszFormat, args);
    va_end(args);
    return result;
}

// Returns 0 for a disabled channel as well as for a monitor not found, so the result does not tell
// the two apart.
LRESULT CZyntraceClient::ChannelPrintf(int nChannel, const char* pszFormat, ...)
{
    // A disabled channel makes no lookup, so it never silences the client.
    if (!IsChannelEnabled(nChannel))
        return 0;
    va_list args;
    va_start(args, pszFormat);
    LRESULT result = VFormatAndSend(pszFormat, args);
    va_end(args);
    return result;
}

// Enabling a channel twice takes one slot and still succeeds, so a single DisableChannel turns it
// off. FALSE means that all kMaxChannels slots are taken.
BOOL CZyntraceClient::EnableChannel(int nChannel)
{
    if (IsChannelEnabled(nChannel))
        return TRUE;
    if (m_nChannelCount >= kMaxChannels)
        return FALSE;
    // The enabled channels are the first m_nChannelCount entries, without gaps or duplicates.
    m_Channels[m_nChannelCount++] = nChannel;
    return TRUE;
}

// A channel that is not enabled changes nothing.
void CZyntraceClient::DisableChannel(int nChannel)
{
    for (int i = 0; i < m_nChannelCount; ++i) {
        if (m_Channels[i] == nChannel) {
            // Closes the gap and keeps the order: disabling 5 in {3, 5, 8} leaves {3, 8, 0} with a
            // count of 2.
            for (int j = i + 1; j < m_nChannelCount; ++j)
                m_Channels[j - 1] = m_Channels[j];
            --m_nChannelCount;
            m_Channels[m_nChannelCount] = 0;
            // One removal is enough, because EnableChannel stores no channel twice.
            return;
        }
    }
}

BOOL CZyntraceClient::IsChannelEnabled(int nChannel) const
{
    // Searching just the counted entries keeps the zeros in unused slots from making channel 0
    // look enabled.
    for (int i = 0; i < m_nChannelCount; ++i)
        if (m_Channels[i] == nChannel)
            return TRUE;
    return FALSE;
}

// The text goes in as an argument and not as the format, so a percent sign in it is printed as it
// stands.
LRESULT CZyntraceClient::Text(const char* psz) { return FormatAndSend("%s", psz ? psz : ""); }
LRESULT CZyntraceClient::Text(const CString& s) { return FormatAndSend("%s", s.GetString()); }
// Without a label the type is named, with one the label takes its place: Int(5) sends "int(5)",
// Int("Count", 5) sends "Count 5". A null label leaves the blank in front, " 5".
LRESULT CZyntraceClient::Int(int n) { return FormatAndSend("int(%d)", n); }
LRESULT CZyntraceClient::Int(const char* label, int n) { return FormatAndSend("%s %d", label ? label : "", n); }
LRESULT CZyntraceClient::Uint(UINT n) { return FormatAndSend("UINT(%u)", n); }
LRESULT CZyntraceClient::Uint(const char* label, UINT n) { return FormatAndSend("%s %u", label ? label : "", n); }
LRESULT CZyntraceClient::Long(long n) { return FormatAndSend("long(%ld)", n); }
LRESULT CZyntraceClient::Long(const char* label, long n) { return FormatAndSend("%s %ld", label ? label : "", n); }
// %f prints six decimals: 1.5 becomes "double(1.500000)".
LRESULT CZyntraceClient::Double(double d) { return FormatAndSend("double(%f)", d); }
LRESULT CZyntraceClient::Double(const char* label, double d) { return FormatAndSend("%s %f", label ? label : "", d); }
LRESULT CZyntraceClient::Char(char c) { return FormatAndSend("char(%c)", c); }
LRESULT CZyntraceClient::Char(const char* label, char c) { return FormatAndSend("%s %c", label ? label : "", c); }
LRESULT CZyntraceClient::CharArray(const char* psz) { return FormatAndSend("char[](%s)", psz ? psz : ""); }
// No blank is put between the two, unlike the other labelled calls: "Name=" and "abc" give
// "Name=abc".
LRESULT CZyntraceClient::CharArray(const char* label, const char* psz)
{
    return FormatAndSend("%s%s", label ? label : "", psz ? psz : "");
}
LRESULT CZyntraceClient::String(const CString& s) { return FormatAndSend("CString(%s)", s.GetString()); }
// Sends the edges, not the size: a rectangle at 10,20 that is 30 wide and 40 high gives
// "CRect(10,20,40,60)".
LRESULT CZyntraceClient::Rect(const RECT& r)
{
    return FormatAndSend("CRect(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom);
}
// Here the label stands inside the brackets, as it does for a labelled point.
LRESULT CZyntraceClient::Rect(const char* label, const RECT& r)
{
    return FormatAndSend("CRect(%s %d,%d,%d,%d)", label ? label : "", r.left, r.top, r.right, r.bottom);
}
LRESULT CZyntraceClient::Point(const POINT& p) { return FormatAndSend("CPoint(%d,%d)", p.x, p.y); }
LRESULT CZyntraceClient::Point(const char* label, const POINT& p)
{
    return FormatAndSend("CPoint(%s %d,%d)", label ? label : "", p.x, p.y);
}
// The handle is sent as a signed decimal number; the cast to long is what %ld requires.
LRESULT CZyntraceClient::Window(const void* hWnd)
{
    return FormatAndSend("HWND(%ld)", static_cast<long>(reinterpret_cast<intptr_t>(hWnd)));
}
LRESULT CZyntraceClient::Window(const char* label, const void* hWnd)
{
    return FormatAndSend("%s %ld", label ? label : "", static_cast<long>(reinterpret_cast<intptr_t>(hWnd)));
}
LRESULT CZyntraceClient::Pointer(const void* p)
{
    return FormatAndSend("void *(%ld)", static_cast<long>(reinterpret_cast<intptr_t>(p)));
}
LRESULT CZyntraceClient::Pointer(const char* label, const void* p)
{
    return FormatAndSend("%s %ld", label ? label : "", static_cast<long>(reinterpret_cast<intptr_t>(p)));
}

// Searches the table from the start. A number it does not hold is sent in hexadecimal with at
// least four digits: 0x0400 gives "WM_? 0400".
LRESULT CZyntraceClient::MessageName(UINT nMessage)
{
    for (const auto& m : kMessageNames)
        if (m.id == nMessage)
            return FormatAndSend("char[](%s)", m.name);
    return FormatAndSend("WM_? %04X", nMessage);
}

// The name is kept in m_strName, so that the destructor can repeat it.
CTraceScope::CTraceScope(const char* pszName) : m_strName(pszName)
{
    m_Client.Printf("%s: Entered", m_strName.GetString());
}

// Runs however the scope is left, by an early return or an exception too. If the entry line found
// no monitor, m_Client skips this one without another lookup.
CTraceScope::~CTraceScope()
{
    m_Client.Printf("%s: Exited", m_strName.GetString());
}
