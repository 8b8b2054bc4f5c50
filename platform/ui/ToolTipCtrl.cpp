/*
 * Decides when a tip is due and what it says, and leaves the showing to QToolTip. RelayEvent finds
 * the tool under the mouse and starts a single-shot timer; when that fires, the text is fetched
 * through GetText, which may ask the owner by message, and the tip appears near the last mouse
 * position. The tools, delays, timer and the index of the current tool live in ToolTipData. An
 * owner's handler can change the tool list during a request, so tools are copied before one and
 * looked up again after it.
 */
#include "platform/ui/ToolTipCtrl.h"

#include "platform/resources/Resources.h"
#include "platform/ui/CommonControlsInternal.h"
#include "platform/ui/WindowRecord.h"

#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include <cstring>
#include <vector>

namespace platform {

// One registered tool, known by its hwnd and id together. With wholeWindow set rect is not looked
// at, and with callback set the text is asked for when needed.
struct ToolInfo {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    bool wholeWindow = false;
    RECT rect{};
    bool callback = false;
    CString text;
};

struct ToolTipData {
    std::vector<ToolInfo> tools;
    bool active = true;
    int initial = 500;
    int autopop = 5000;
    int reshow = 100;
    int maxWidth = -1;
    int current = -1; // the tool under the mouse
    // Set when this control puts a tip up. Qt may take the tip down by itself without clearing it,
    // which is why IsTipShown asks QToolTip too.
    bool shown = false;
    // In screen coordinates; the tip goes 20 pixels below it.
    QPoint lastScreen;
    QTimer timer;
};

} // namespace platform

namespace {

int FindTool(const platform::ToolTipData& d, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < d.tools.size(); ++i)
        if (d.tools[i].hwnd == hwnd && d.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

} // namespace

CToolTipCtrl::CToolTipCtrl() : m_data(std::make_unique<platform::ToolTipData>())
{
    platform::RegisterCommonControls();
    m_data->timer.setSingleShot(true);
    QObject::connect(&m_data->timer, &QTimer::timeout, [this] {
        platform::ToolTipData& d = *m_data;
        // The control may have been switched off or the tools changed since the timer was started,
        // so the index is tested again.
        if (!d.active || d.current < 0 || d.current >= static_cast<int>(d.tools.size()))
            return;
        // A copy, because GetText can send a message whose handler adds or removes tools and so
        // moves the vector's elements.
        const platform::ToolInfo tool = d.tools[static_cast<size_t>(d.current)];
        CString text;
        // Taken before the text is asked for; a different count afterwards shows that a modal
        // window ran in between.
        const int modalRuns = platform::ModalRunCount();
        GetText(text, CWnd::FromHandle(tool.hwnd), tool.id);
        if (text.IsEmpty())
            return;
        if (platform::ModalRunCount() != modalRuns) {
            // The owner asked the user for the text in a window of its own:
            // the tool's window is being activated again, which would take
            // a tip shown now straight down. The tip shows after the delay,
            // while the mouse stays on the tool.
            d.timer.start(d.initial);
            return;
        }
        QWidget* w = platform::WidgetOf(tool.hwnd);
        QString q = platform::ToQ(text);
        q.replace("\r\n", "\n");
        QToolTip::showText(d.lastScreen + QPoint(0, 20), q, w, QRect(), d.autopop);
        d.shown = true;
    });
}

CToolTipCtrl::~CToolTipCtrl()
{
    // QToolTip's tip is shared by the whole application, so it is hidden just when this control
    // showed it.
    if (m_data->shown)
        QToolTip::hideText();
    m_data->timer.stop();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    if (!pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    // A hidden, empty child: QToolTip does the showing.
    return CWnd::Create("tooltips_class32", nullptr, WS_CHILD | (dwStyle & ~WS_VISIBLE), RECT{0, 0, 0, 0}, pParentWnd, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    platform::ToolInfo tool;
    tool.hwnd = pWnd->GetSafeHwnd();
    tool.id = nIDTool;
    tool.wholeWindow = lpRectTool == nullptr;
    if (lpRectTool)
        tool.rect = *lpRectTool;
    // The callback marker is a special pointer value, not a string, so it is tested before the
    // text is read.
    tool.callback = lpszText == LPSTR_TEXTCALLBACK;
    if (!tool.callback && lpszText) {
        // A pointer value small enough to be a resource id is taken as a string's id and loaded
        // now.
        if (IS_INTRESOURCE(lpszText))
            tool.text.LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszText)));
        else
            tool.text = lpszText;
    }
    // A tool with the same window and id is replaced in its place, so there are no duplicates and
    // the current index stays right.
    int existing = FindTool(*m_data, tool.hwnd, tool.id);
    if (existing >= 0)
        m_data->tools[static_cast<size_t>(existing)] = tool;
    else
        m_data->tools.push_back(tool);
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    CString text;
    text.LoadString(nIDText);
    return AddTool(pWnd, text.GetString(), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    int i = pWnd ? FindTool(*m_data, pWnd->GetSafeHwnd(), nIDTool) : -1;
    if (i < 0)
        return;
    // A tip on screen or waiting for its delay ends before its tool is removed.
    if (m_data->current == i)
        Pop();
    m_data->tools.erase(m_data->tools.begin() + i);
    // Tools behind the erased one move down a place: with tool 2 gone, a current index of 5
    // becomes 4.
    if (m_data->current > i)
        --m_data->current;
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    int i = pWnd ? FindTool(*m_data, pWnd->GetSafeHwnd(), nIDTool) : -1;
    if (i < 0)
        return;
    platform::ToolInfo& tool = m_data->tools[static_cast<size_t>(i)];
    tool.callback = lpszText == LPSTR_TEXTCALLBACK;
    tool.text = tool.callback || !lpszText ? CString() : CString(lpszText);
    // A tip already on screen for this tool changes its text at once, without a new delay.
    if (m_data->shown && m_data->current == i) {
        CString text;
        GetText(text, pWnd, nIDTool);
        QToolTip::showText(m_data->lastScreen + QPoint(0, 20), platform::ToQ(text), platform::WidgetOf(tool.hwnd));
    }
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool)
{
    CString text;
    text.LoadString(nIDText);
    UpdateTipText(text.GetString(), pWnd, nIDTool);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    int i = pWnd && lpRect ? FindTool(*m_data, pWnd->GetSafeHwnd(), nIDTool) : -1;
    if (i >= 0) {
        m_data->tools[static_cast<size_t>(i)].rect = *lpRect;
        // A rectangle given later narrows a tool that covered its whole window; a null rectangle
        // changes nothing.
        m_data->tools[static_cast<size_t>(i)].wholeWindow = false;
    }
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(m_data->tools.size());
}

// Gives a stored text as it is, and asks the owner for a callback tool's. An unknown tool, or an
// owner that does not answer, gives an empty string.
void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    str.Empty();
    int i = pWnd ? FindTool(*m_data, pWnd->GetSafeHwnd(), nIDTool) : -1;
    if (i < 0)
        return;
    // A copy again, as the owner's handler below may change the list.
    const platform::ToolInfo tool = m_data->tools[static_cast<size_t>(i)];
    if (!tool.callback) {
        str = tool.text;
        return;
    }
    // Ask the owner: the tooltip's parent window.
    CWnd* owner = GetParent();
    // Without a parent the tool's own parent is asked, and failing that the tool's window itself.
    if (!owner)
        owner = pWnd->GetParent() ? pWnd->GetParent() : pWnd;
    TOOLTIPTEXT ttt{};
    ttt.hdr.hwndFrom = GetSafeHwnd();
    // A whole-window tool with id 0 is named by its window handle, and TTF_IDISHWND tells the
    // owner so; other tools are named by their id.
    ttt.hdr.idFrom = tool.wholeWindow && tool.id == 0 ? reinterpret_cast<UINT_PTR>(tool.hwnd) : tool.id;
    ttt.hdr.code = TTN_NEEDTEXT;
    ttt.uFlags = tool.wholeWindow && tool.id == 0 ? TTF_IDISHWND : 0;
    owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(ttt.hdr.idFrom), reinterpret_cast<LPARAM>(&ttt));
    // The owner can answer in three ways: with a string resource id in lpszText, with a pointer to
    // text, or by filling szText.
    if (ttt.lpszText && IS_INTRESOURCE(ttt.lpszText)) {
        str.LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(ttt.lpszText)));
    } else if (ttt.lpszText && ttt.lpszText != LPSTR_TEXTCALLBACK) {
        str = ttt.lpszText;
    } else {
        // The last byte is set to 0 so that an owner that filled the whole buffer still leaves a
        // terminated string.
        ttt.szText[sizeof(ttt.szText) - 1] = 0;
        str = ttt.szText;
    }
    // The owner may have changed the tools meanwhile: find it again.
    int kept = (ttt.uFlags & TTF_DI_SETITEM) ? FindTool(*m_data, tool.hwnd, tool.id) : -1;
    // With TTF_DI_SETITEM the answer is kept: the tool becomes a plain text one and the owner is
    // not asked again.
    if (kept >= 0) {
        m_data->tools[static_cast<size_t>(kept)].callback = false;
        m_data->tools[static_cast<size_t>(kept)].text = str;
    }
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_data->active = bActivate != FALSE;
    if (!m_data->active)
        Pop();
}

void CToolTipCtrl::SetDelayTime(UINT nDelay)
{
    SetDelayTime(TTDT_AUTOMATIC, static_cast<int>(nDelay));
}

// Delays are in milliseconds. TTDT_AUTOMATIC derives the other two from the initial one: 500 gives
// 5000 on screen and 100 to reshow, the same as the starting values. A negative time brings the
// default back.
void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    switch (dwDuration) {
    case TTDT_AUTOMATIC:
        if (iTime < 0)
            iTime = 500;
        m_data->initial = iTime;
        m_data->autopop = iTime * 10;
        m_data->reshow = iTime / 5;
        break;
    case TTDT_INITIAL:
        m_data->initial = iTime < 0 ? 500 : iTime;
        break;
    case TTDT_AUTOPOP:
        m_data->autopop = iTime < 0 ? 5000 : iTime;
        break;
    case TTDT_RESHOW:
        m_data->reshow = iTime < 0 ? 100 : iTime;
        break;
    default:
        break;
    }
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const
{
    switch (dwDuration) {
    case TTDT_INITIAL:
        return m_data->initial;
    case TTDT_AUTOPOP:
        return m_data->autopop;
    case TTDT_RESHOW:
        return m_data->reshow;
    default:
        return m_data->initial;
    }
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    int old = m_data->maxWidth;
    m_data->maxWidth = iWidth;
    return old;
}

// Also stops a tip still waiting for its delay. The current tool stays, so moving on within it
// does not start the delay again.
void CToolTipCtrl::Pop()
{
    m_data->timer.stop();
    if (m_data->shown)
        QToolTip::hideText();
    m_data->shown = false;
}

void CToolTipCtrl::Update()
{
    // A zero delay runs the timer's code from the event loop, which fetches the text anew and
    // shows it again.
    if (m_data->shown && m_data->current >= 0)
        m_data->timer.start(0);
}

BOOL CToolTipCtrl::IsTipShown() const
{
    return m_data->shown && QToolTip::isVisible();
}

CString CToolTipCtrl::GetShownTipText()
{
    return QToolTip::isVisible() ? platform::FromQ(QToolTip::text()) : CString();
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (!lpMsg || !m_data->active)
        return;
    switch (lpMsg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        Pop();
        // Forgetting the tool makes the next move over it count as entering it, so its delay
        // starts afresh.
        m_data->current = -1;
        return;
    case WM_MOUSEMOVE:
        break;
    default:
        return;
    }
    // The halves are read as signed, since a captured mouse can be left of or above the window:
    // 0xFFFF is -1.
    POINT client{static_cast<short>(LOWORD(lpMsg->lParam)), static_cast<short>(HIWORD(lpMsg->lParam))};
    int found = -1;
    for (size_t i = 0; i < m_data->tools.size(); ++i) {
        const platform::ToolInfo& tool = m_data->tools[i];
        if (tool.hwnd != lpMsg->hwnd)
            continue;
        // The right and bottom edges lie outside the rectangle, and the first tool that fits wins.
        if (tool.wholeWindow || (client.x >= tool.rect.left && client.x < tool.rect.right && client.y >= tool.rect.top &&
                                 client.y < tool.rect.bottom)) {
            found = static_cast<int>(i);
            break;
        }
    }
    QWidget* w = platform::WidgetOf(lpMsg->hwnd);
    m_data->lastScreen = w ? w->mapToGlobal(QPoint(client.x, client.y)) : QPoint(lpMsg->pt.x, lpMsg->pt.y);
    // Still on the same tool: the position was brought up to date above, but the running delay is
    // not restarted.
    if (found == m_data->current)
        return;
    // Read before Pop clears it. Coming straight from a visible tip uses the short reshow delay,
    // by default 100 instead of 500.
    bool wasShown = m_data->shown;
    Pop();
    m_data->current = found;
    if (found >= 0)
        m_data->timer.start(wasShown ? m_data->reshow : m_data->initial);
}
