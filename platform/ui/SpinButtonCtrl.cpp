/*
 * Implements the up-down control as two arrow buttons that step a position and keep it in step
 * with the text of a buddy window. A click runs Step, which reads the position, asks the parent
 * through UDN_DELTAPOS, applies the change, writes the buddy and then sends scroll messages.
 * UpDownProc serves the UDM_ messages on the same fields, and CSpinButtonCtrl sends those
 * messages; only GetRange32 reads the widget directly. With UDS_SETBUDDYINT the buddy's text takes
 * precedence over the stored position whenever it holds a number.
 */
#include "platform/ui/SpinButtonCtrl.h"

#include "platform/ui/CommonControlsInternal.h"

#include <QBoxLayout>
#include <QToolButton>

#include <cstdlib>

namespace platform {

namespace {

class UpDown : public QWidget {
public:
    explicit UpDown(WindowRecord* rec) : m_rec(rec)
    {
        bool horz = (rec->style & UDS_HORZ) != 0;
        auto* layout = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
        // A button held down repeats its clicked signal, and each repeat is a full Step with its
        // own notification.
        up->setAutoRepeat(true);
        down->setAutoRepeat(true);
        up->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        down->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The order of adding sets the layout: the arrow for up is on the right or on top.
        if (horz) {
            layout->addWidget(down);
            layout->addWidget(up);
        } else {
            layout->addWidget(up);
            layout->addWidget(down);
        }
        connect(up, &QToolButton::clicked, this, [this] { Step(+1); });
        connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    }

    WindowRecord* m_rec;
    // With 100 as lower and 0 as upper, the up arrow counts down until a range is set.
    int lower = 100; // the platform's default range runs backwards
    int upper = 0;
    // Last known position; ReadPos replaces it when the buddy's text holds a number.
    int pos = 0;
    // May name a window that no longer exists, so read it through Buddy().
    HWND buddy = nullptr;
    // Set once the automatic search has run or UDM_SETBUDDY has chosen, so an explicit choice,
    // even of none, is not searched over.
    bool buddyResolved = false;

    HWND Buddy()
    {
        // Done on first use, once the record has a parent. The buddy is the entry just before this
        // one in the parent's list; a first child finds none, and the search is not repeated.
        if (!buddyResolved && (m_rec->style & UDS_AUTOBUDDY) && m_rec->parentRec) {
            buddyResolved = true;
            auto& kids = m_rec->parentRec->children;
            for (size_t i = 0; i < kids.size(); ++i)
                if (kids[i] == m_rec && i > 0)
                    buddy = kids[i - 1]->Handle();
        }
        // A handle that no longer leads to a record counts as no buddy.
        return WindowRecord::FromHandle(buddy) ? buddy : nullptr;
    }

    int ReadPos()
    {
        HWND b = Buddy();
        if (b && (m_rec->style & UDS_SETBUDDYINT)) {
            CWnd* w = CWnd::FromHandle(b);
            if (w) {
                CString text;
                w->GetWindowText(text);
                // Grouping commas would stop strtol early: "1,250" has to be read as 1250, not 1.
                text.Remove(',');
                text.Trim();
                char* end = nullptr;
                long v = std::strtol(text.GetString(), &end, 10);
                // If end has not moved there was no number, and the old position stays. The result
                // is not clamped here: with a range of 0 to 100, a typed 500 is returned as 500.
                if (end && end != text.GetString())
                    pos = static_cast<int>(v);
            }
        }
        return pos;
    }

    void WritePos()
    {
        HWND b = Buddy();
        if (b && (m_rec->style & UDS_SETBUDDYINT))
            if (CWnd* w = CWnd::FromHandle(b)) {
                CString text;
                text.Format("%d", pos);
                w->SetWindowText(text);
            }
    }

    // The bounds may be in either order, but std::clamp requires the smaller one first.
    int Clamp(int v) const { return std::clamp(v, std::min(lower, upper), std::max(lower, upper)); }

    void Step(int direction)
    {
        if (!m_rec->alive)
            return;
        // Starts from what the user may have typed into the buddy, not from the last step.
        int current = ReadPos();
        // The up arrow moves towards the upper bound, whichever way it lies.
        int delta = upper >= lower ? direction : -direction;
        NMUPDOWN nm{};
        nm.iPos = current;
        nm.iDelta = delta;
        // The token is taken before notifying because the parent's handler may destroy this
        // control; afterwards it tells whether the members may still be touched. A nonzero answer
        // from the parent cancels the step.
        auto alive = m_rec->wnd ? m_rec->wnd->GetAliveToken() : nullptr;
        if (SendNotify(m_rec, UDN_DELTAPOS, &nm.hdr) || (alive && !*alive))
            return;
        // Uses the delta as the parent left it, so a handler can change the step size.
        int next = current + nm.iDelta;
        int lo = std::min(lower, upper), hi = std::max(lower, upper);
        // Wrapping lands on the opposite bound however far the step overshot: in 0 to 10, a step
        // of 1 from 10 gives 11 and so 0. Without UDS_WRAP it stays at 10.
        if (next < lo || next > hi) {
            if (m_rec->style & UDS_WRAP)
                next = next < lo ? hi : lo;
            else
                next = Clamp(next);
        }
        // Position and buddy are updated before the parent is told, so its handler sees the new
        // value in both.
        pos = next;
        WritePos();
        if (m_rec->parentRec && m_rec->parentRec->alive && m_rec->parentRec->wnd) {
            UINT msg = (m_rec->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
            CWnd* parent = m_rec->parentRec->wnd;
            parent->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(m_rec->Handle()));
            // The first message may have closed either window, so both are asked again before the
            // second.
            if (m_rec->alive && m_rec->parentRec && m_rec->parentRec->alive)
                parent->SendMessage(msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(m_rec->Handle()));
        }
    }
};

} // namespace

QWidget* CreateUpDownWidget(WindowRecord* rec)
{
    return new UpDown(rec);
}

LRESULT UpDownProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* ud = ControlWidget<UpDown>(rec);
    if (!ud) {
        handled = false;
        return 0;
    }
    switch (message) {
    case UDM_SETRANGE:
        // The lower bound is in the high word and the upper in the low word, each a signed 16-bit
        // number. The position is clamped to the new range, but the buddy's text is not rewritten.
        ud->lower = static_cast<short>(HIWORD(lParam));
        ud->upper = static_cast<short>(LOWORD(lParam));
        ud->pos = ud->Clamp(ud->pos);
        return 0;
    case UDM_GETRANGE:
        // Each bound is cut to 16 bits; GetRange32 gives them whole.
        return MAKELONG(static_cast<WORD>(ud->upper), static_cast<WORD>(ud->lower));
    case UDM_SETRANGE + 10: // the 32-bit range message
        ud->lower = static_cast<int>(wParam);
        ud->upper = static_cast<int>(lParam);
        ud->pos = ud->Clamp(ud->pos);
        return 0;
    case UDM_SETPOS: {
        // Must be read before the write below, which replaces the buddy's text that it may come
        // from.
        int old = ud->ReadPos();
        ud->pos = ud->Clamp(static_cast<short>(LOWORD(lParam)));
        ud->WritePos();
        return old;
    }
    case UDM_SETPOS + 10: { // 32-bit position
        int old = ud->ReadPos();
        ud->pos = ud->Clamp(static_cast<int>(lParam));
        ud->WritePos();
        return old;
    }
    case UDM_GETPOS:
        return ud->ReadPos();
    case UDM_SETBUDDY: {
        // Asked before the fields change, so that a buddy found automatically is also returned as
        // the previous one.
        HWND old = ud->Buddy();
        ud->buddy = reinterpret_cast<HWND>(wParam);
        ud->buddyResolved = true;
        // The new buddy shows the current position at once if UDS_SETBUDDYINT is set.
        ud->WritePos();
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(ud->Buddy());
    default:
        handled = false;
        return 0;
    }
}

} // namespace platform

namespace {
// These must equal the matching case labels in UpDownProc; otherwise SetRange32 and SetPos32 would
// fall into its default case.
constexpr UINT kSetRange32 = UDM_SETRANGE + 10;
constexpr UINT kSetPos32 = UDM_SETPOS + 10;
} // namespace

CSpinButtonCtrl::CSpinButtonCtrl()
{
    platform::RegisterCommonControls();
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_updown32", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    // Packed the way UDM_SETRANGE unpacks it: 0 to 100 puts 100 in the low word and 0 in the high
    // word.
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    SendMessage(kSetRange32, static_cast<WPARAM>(nLower), static_cast<LPARAM>(nUpper));
}

DWORD CSpinButtonCtrl::GetRange() const
{
    return static_cast<DWORD>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETRANGE));
}

void CSpinButtonCtrl::GetRange32(int& nLower, int& nUpper) const
{
    // Reads the widget's fields, as UDM_GETRANGE has room for only 16 bits a bound. Without a
    // widget both results are 0.
    auto* ud = platform::ControlWidget<platform::UpDown>(GetSafeHwnd());
    nLower = ud ? ud->lower : 0;
    nUpper = ud ? ud->upper : 0;
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    // Uses the 32-bit message so that positions beyond 32767 survive, and returns the previous
    // position.
    return static_cast<int>(SendMessage(kSetPos32, 0, static_cast<LPARAM>(nPos)));
}

int CSpinButtonCtrl::GetPos() const
{
    return static_cast<int>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETPOS));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    // A null pWndBuddy detaches the buddy and also rules out a later automatic search.
    HWND old = reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->GetSafeHwnd() : nullptr)));
    return CWnd::FromHandle(old);
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETBUDDY)));
}
