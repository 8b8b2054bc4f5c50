/*
 * Drives a QProgressBar through Windows-style messages. CreateProgressWidget builds the widget,
 * ProgressProc answers the PBM_ messages, and the CProgressCtrl getters and setters pack their
 * arguments into those messages and cast the replies. Range, position, step and colour live on the
 * widget, so the CProgressCtrl object holds no copy that could go stale.
 */
#include "platform/ui/ProgressCtrl.h"

#include "platform/ui/CommonControlsInternal.h"

#include <QProgressBar>

namespace platform {

namespace {
QProgressBar* Bar(WindowRecord* rec)
{
    return ControlWidget<QProgressBar>(rec);
}
} // namespace

QWidget* CreateProgressWidget(WindowRecord* rec)
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setOrientation((rec->style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    // QProgressBar has no step of its own, so a dynamic property on the widget carries it between
    // PBM_SETSTEP and PBM_STEPIT.
    bar->setProperty("brevalStep", 10);
    return bar;
}

// Clears handled when there is no QProgressBar or the message is not listed; otherwise the flag
// stays as the caller set it.
LRESULT ProgressProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    QProgressBar* bar = Bar(rec);
    if (!bar) {
        handled = false;
        return 0;
    }
    // Clamps to the range and returns the position before the change: in 0..100, setting 150 from
    // 40 shows 100 and returns 40.
    auto setPos = [bar](int pos) {
        int old = bar->value();
        bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
        return static_cast<LRESULT>(old);
    };
    switch (message) {
    case PBM_SETRANGE: {
        LRESULT old = MAKELONG(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum()));
        // The words are read as signed, so a limit of -10, sent as 0xFFF6, arrives as -10.
        bar->setRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return old;
    }
    // The reply keeps just the low 16 bits of each old limit; PBM_GETRANGE gives wider ones whole.
    case PBM_SETRANGE32: {
        LRESULT old = MAKELONG(static_cast<WORD>(bar->minimum()), static_cast<WORD>(bar->maximum()));
        bar->setRange(static_cast<int>(wParam), static_cast<int>(lParam));
        return old;
    }
    case PBM_GETRANGE:
        return wParam ? bar->minimum() : bar->maximum();
    case PBM_SETPOS:
        return setPos(static_cast<int>(wParam));
    case PBM_DELTAPOS:
        return setPos(bar->value() + static_cast<int>(wParam));
    case PBM_GETPOS:
        return bar->value();
    case PBM_SETSTEP: {
        int old = bar->property("brevalStep").toInt();
        bar->setProperty("brevalStep", static_cast<int>(wParam));
        return old;
    }
    case PBM_STEPIT: {
        // Stepping past the end starts again from the beginning.
        int next = bar->value() + bar->property("brevalStep").toInt();
        // The excess carries over: in 0..100 with step 10, 95 becomes 105 and then 5, while
        // landing exactly on 100 stays there.
        if (next > bar->maximum())
            next = bar->minimum() + (next - bar->maximum());
        if (next < bar->minimum())
            next = bar->maximum() - (bar->minimum() - next);
        // One wrap may not be enough for a long step, so setPos clamps the rest: 0 plus 250 wraps
        // to 150 and ends at 100.
        return setPos(next);
    }
    case PBM_SETBARCOLOR: {
        QPalette pal = bar->palette();
        COLORREF c = static_cast<COLORREF>(lParam);
        pal.setColor(QPalette::Highlight, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        bar->setPalette(pal);
        return 0;
    }
    default:
        handled = false;
        return 0;
    }
}

} // namespace platform

CProgressCtrl::CProgressCtrl()
{
    platform::RegisterCommonControls();
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_progress32", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper)));
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), static_cast<LPARAM>(nUpper));
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    auto* self = const_cast<CProgressCtrl*>(this);
    nLower = static_cast<int>(self->SendMessage(PBM_GETRANGE, TRUE, 0));
    nUpper = static_cast<int>(self->SendMessage(PBM_GETRANGE, FALSE, 0));
}

int CProgressCtrl::GetPos() const
{
    return static_cast<int>(const_cast<CProgressCtrl*>(this)->SendMessage(PBM_GETPOS));
}

int CProgressCtrl::SetPos(int nPos)
{
    return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos)));
}

// Stops at the limits of the range, where StepIt wraps around.
int CProgressCtrl::OffsetPos(int nPos)
{
    return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(nPos)));
}

int CProgressCtrl::SetStep(int nStep)
{
    return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep)));
}

int CProgressCtrl::StepIt()
{
    return static_cast<int>(SendMessage(PBM_STEPIT));
}

COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar)
{
    return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(clrBar)));
}
