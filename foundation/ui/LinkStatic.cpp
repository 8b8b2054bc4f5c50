/*
 * Draws a static control as a link and carries out its commands. A left click posts the open
 * command and the popup menu sends its choice to the same window, so both arrive in OnCommand,
 * which opens, copies, saves or shows the properties. Mouse moves switch the hover state on and
 * off, with the state to return to kept in m_nSavedState. Opening and saving complete the address
 * through GuessProtocol, while copying takes it as stored.
 */
#include "foundation/ui/LinkStatic.h"

#include "foundation/RunApplication.h"
#include "foundation/ui/HLinkSheet.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Codepage.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "platform/core/Position.h" // WinApp.h uses POSITION without including it
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/Cursors.h"
#include "resources/ids/LinkStatic.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// The longest shortcut path the shell accepts; longer ones are refused
// rather than cut.
constexpr size_t kMaxPath = 260;

// One writer serves all links. As a local static it is constructed at the first call, so it can be
// used during the start-up of other static objects.
CLinkStatic::ClipboardWriter& ClipboardWriterSlot()
{
    static CLinkStatic::ClipboardWriter writer;
    return writer;
}

// Writes beside the target, flushes and renames over it, so a shortcut is
// never left half written.
bool WriteFileAtomically(const std::string& path, const CString& text)
{
    return platform::WriteFileAtomically(path, std::string_view(text.GetString(), static_cast<size_t>(text.GetLength())),
                                         0644);
}

// A displayed text usable as one file name inside the folder.
bool IsPlainFileName(const CString& name)
{
    // The name is joined to a folder path, so a separator or ".." would lead out of that folder.
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        // Without the unsigned cast, bytes above 0x7F could be negative and accented names would
        // be refused as control characters.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == '/' || c == '\\')
            return false;
    }
    return true;
}

} // namespace

CLinkStatic::CLinkStatic()
    : m_crNormal(RGB(0, 0, 255)), m_crVisited(RGB(128, 0, 128)), m_crHover(RGB(255, 0, 0))
{
    // Without an application object the link cursor stays null, and OnSetCursor then leaves the
    // current cursor as it is.
    if (CWinApp* pApp = AfxGetApp())
        m_hLinkCursor = pApp->LoadCursor(IDC_CURSOR_LINK);
    m_hArrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
}

CLinkStatic::~CLinkStatic() = default;

void CLinkStatic::SetNormalColor(COLORREF color)
{
    m_crNormal = color;
    if (GetSafeHwnd())
        UpdateWindow();
}

void CLinkStatic::SetVisitedColor(COLORREF color)
{
    m_crVisited = color;
    if (GetSafeHwnd())
        UpdateWindow();
}

void CLinkStatic::SetHoverColor(COLORREF color)
{
    m_crHover = color;
    if (GetSafeHwnd())
        UpdateWindow();
}

COLORREF CLinkStatic::GetCurrentColor() const
{
    switch (m_nColorState) {
    case STATE_VISITED:
        return m_crVisited;
    case STATE_HOVER:
        return m_crHover;
    default:
        return m_crNormal;
    }
}

HBRUSH CLinkStatic::CtlColor(CDC* pDC, UINT)
{
    // A static control without SS_NOTIFY lets the mouse through to its parent, so hover and clicks
    // would not reach the link.
    if (!(GetStyle() & SS_NOTIFY))
        ModifyStyle(0, SS_NOTIFY);
    // Only left, centred and right texts are drawn as links.
    if ((GetStyle() & 0xFF) > 2)
        return nullptr;
    // The underlined font is made once, at the first drawing, from the control's own font. It is a
    // member because the window goes on using the handle after SetFont, which does not take
    // ownership.
    if (m_fontLink.GetSafeHandle() == nullptr) {
        if (CFont* pFont = GetFont()) {
            LOGFONT lf{};
            pFont->GetLogFont(&lf);
            lf.lfUnderline = TRUE;
            if (m_fontLink.CreateFontIndirect(&lf))
                SetFont(&m_fontLink, FALSE);
        }
    }
    if (m_fontLink.GetSafeHandle() != nullptr)
        pDC->SelectObject(&m_fontLink);
    pDC->SetTextColor(GetCurrentColor());
    // The transparent mode and the hollow brush together let the dialog's background show behind
    // the text.
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CLinkStatic::OnSetCursor(CWnd*, UINT, UINT)
{
    HCURSOR hCursor = m_bMenuOpen ? m_hArrowCursor : m_hLinkCursor;
    if (hCursor)
        ::SetCursor(hCursor);
    return TRUE;
}

// Call this only outside hover: a second call would save STATE_HOVER as the state to return to,
// and LeaveHover could no longer restore the real colour.
void CLinkStatic::EnterHover()
{
    m_nSavedState = m_nColorState;
    m_nColorState = STATE_HOVER;
    Invalidate();
}

void CLinkStatic::LeaveHover()
{
    if (m_nColorState != STATE_HOVER)
        return;
    m_nColorState = m_nSavedState;
    Invalidate();
    if (GetCapture() == this)
        ::ReleaseCapture();
}

void CLinkStatic::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bTrackHover)
        return;
    CRect rect;
    GetClientRect(&rect);
    if (rect.PtInRect(point)) {
        if (m_nColorState != STATE_HOVER) {
            // The capture keeps mouse moves coming after the pointer has left the control; without
            // it, the branch below that ends the hover would not run.
            SetCapture();
            EnterHover();
        }
    } else if (m_nColorState == STATE_HOVER) {
        LeaveHover();
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CLinkStatic::OnLButtonDown(UINT, CPoint)
{
    // Open after the click has been handled, as a command.
    PostMessage(WM_COMMAND, ID_HLINK_OPEN, 0);
}

void CLinkStatic::OnContextMenu(CWnd*, CPoint pos)
{
    if (!m_bContextMenu)
        return;
    // Ends the hover before the menu opens, so the link gives up the mouse capture and gets its
    // resting colour back.
    LeaveHover();
    if (pos.x == -1 && pos.y == -1) {
        // The menu key: just inside the control's top-left corner.
        CPoint origin(0, 0);
        ClientToScreen(&origin);
        pos = CPoint(origin.x + 5, origin.y + 5);
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_HLINK_POPUP))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    // TrackPopupMenu returns only when the menu has closed; until then the flag makes OnSetCursor
    // show the arrow instead of the link cursor.
    m_bMenuOpen = TRUE;
    pPopup->TrackPopupMenu(TPM_RIGHTBUTTON, pos.x, pos.y, this);
    m_bMenuOpen = FALSE;
}

BOOL CLinkStatic::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_HLINK_OPEN:
        // The link turns visited only when the launcher reported success.
        if (OpenLink())
            MarkVisited();
        return TRUE;
    case ID_HLINK_COPYSHORTCUT:
        // An empty writer tests false, which selects the built-in clipboard copy.
        if (ClipboardWriterSlot())
            ClipboardWriterSlot()(m_strURL);
        else
            CopyToClipboard(m_strURL);
        return TRUE;
    case ID_HLINK_ADDTOFAVORITES:
        AddShortcutToFolder(CSIDL_FAVORITES);
        return TRUE;
    case ID_HLINK_ADDTODESKTOP:
        AddShortcutToFolder(CSIDL_DESKTOP);
        return TRUE;
    case ID_HLINK_PROPERTIES:
        ShowProperties();
        return TRUE;
    default:
        return CStatic::OnCommand(wParam, lParam);
    }
}

void CLinkStatic::MarkVisited()
{
    // In hover the visited colour shows when the pointer leaves.
    if (m_nColorState == STATE_HOVER)
        m_nSavedState = STATE_VISITED;
    else {
        m_nColorState = STATE_VISITED;
        if (GetSafeHwnd())
            Invalidate();
    }
}

void CLinkStatic::ShowProperties()
{
    CHLinkSheet sheet(IDS_HLINK_PROPERTIES, GetParent(), 0);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // The page reads the link while DoModal creates it, so the link has to be set first. DoModal
    // returns before the sheet is destroyed, so the page's pointer is needed only during this
    // call.
    sheet.m_page.SetLink(this);
    sheet.DoModal();
}

CString CLinkStatic::GuessProtocol(const CString& strURL)
{
    if (strURL.IsEmpty())
        return strURL;
    // A scheme is letters, digits, "+", "-" or "." before the first colon,
    // at least two characters long (so "C:\..." is not one).
    int colon = strURL.Find(':');
    if (colon >= 2) {
        bool scheme = true;
        for (int i = 0; i < colon; ++i) {
            const unsigned char c = static_cast<unsigned char>(strURL[i]);
            if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.'))
                scheme = false;
        }
        if (scheme)
            return strURL;
    }
    CString lower(strURL);
    lower.MakeLower();
    if (lower.Find("ftp.") == 0)
        return CString("ftp://") + strURL;
    return CString("http://") + strURL;
}

CString CLinkStatic::MakeShortcutText(const CString& strURL)
{
    return CString("[InternetShortcut]\r\nURL=") + GuessProtocol(strURL) + "\r\n";
}

std::string CLinkStatic::GetSpecialFolder(int nFolder)
{
    if (nFolder == CSIDL_DESKTOP) {
        CString dir = platform::UserDirectory("DESKTOP");
        if (dir.IsEmpty())
            dir = platform::HomeFolder() + "/Desktop";
        return platform::NativePathNoMatch(dir.str());
    }
    if (nFolder == CSIDL_FAVORITES)
        return platform::NativePathNoMatch((platform::UserDataFolder() + "/Veldran/Brevalincoursia/Favorites").str());
    return std::string();
}

BOOL CLinkStatic::OpenLink()
{
    CWaitCursor wait;
    // The desktop's handler with an argument list; the address is never
    // part of a command line.
    foundation::ProcessLauncher launcher = foundation::SetProcessLauncher(nullptr);
    // Passing nullptr above hands back the current launcher, and this puts it straight back, so
    // the pair amounts to a read. Between the two calls the launcher is not installed.
    foundation::SetProcessLauncher(launcher);
    const std::string address = platform::ToUtf8(GuessProtocol(m_strURL).str());
    return launcher({"xdg-open", address}) == 0;
}

// Saves the address under the link's displayed text as the file name. Name, length and folder are
// checked before anything is written, and each failed check returns FALSE. A shortcut of the same
// name is replaced.
BOOL CLinkStatic::AddShortcutToFolder(int nFolder)
{
    CWaitCursor wait;
    const std::string folder = GetSpecialFolder(nFolder);
    if (folder.empty())
        return FALSE;
    CString name;
    // Without a window the name stays empty, which the next check refuses.
    if (GetSafeHwnd())
        GetWindowText(name);
    if (!IsPlainFileName(name))
        return FALSE;
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    path += platform::ToUtf8(name.str()) + ".url";
    // The length is counted in UTF-8 bytes with folder and extension included, so 259 is the
    // longest path that passes.
    if (path.size() >= kMaxPath)
        return FALSE;
    // The favourites are ours to create; the desktop must already exist.
    if (nFolder == CSIDL_FAVORITES ? !platform::MakeDirectories(folder, 0700) : !platform::IsWritable(folder))
        return FALSE;
    return WriteFileAtomically(path, MakeShortcutText(m_strURL)) ? TRUE : FALSE;
}

BOOL CLinkStatic::CopyToClipboard(const CString& text)
{
    const size_t length = static_cast<size_t>(text.GetLength());
    // GHND gives a movable block, as the clipboard requires, filled with zeros; the extra byte
    // therefore ends the text without being written.
    HGLOBAL block = ::GlobalAlloc(GHND, length + 1);
    auto* bytes = static_cast<char*>(::GlobalLock(block));
    // This also catches a failed allocation, since locking a null handle gives null.
    if (!bytes) {
        ::GlobalFree(block);
        return FALSE;
    }
    std::memcpy(bytes, text.GetString(), length);
    ::GlobalUnlock(block);
    if (!::OpenClipboard(GetSafeHwnd())) {
        ::GlobalFree(block);
        return FALSE;
    }
    // The address replaces whatever was there before.
    ::EmptyClipboard();
    // On success the system owns the block, so it must not be freed here; the earlier exits free
    // it because it is still ours.
    const BOOL done = ::SetClipboardData(CF_TEXT, block) != nullptr;
    ::CloseClipboard();
    return done;
}

CLinkStatic::ClipboardWriter CLinkStatic::SetClipboardWriter(ClipboardWriter writer)
{
    // The old writer is copied out before it is overwritten, so a caller can install its own for a
    // while and then put the old one back.
    ClipboardWriter previous = ClipboardWriterSlot();
    ClipboardWriterSlot() = std::move(writer);
    return previous;
}
