/*
 * Implements the track bar as a QSlider that reports the user's moves to the parent window as
 * scroll messages. An action on the slider first records its TB_ code, and the value change that
 * follows sends it through Scroll. CSliderCtrl holds no state: its methods send TBM_ messages,
 * which TrackBarProc answers from the widget. Changes made that way raise the quiet count, so the
 * parent hears of the user's moves but not of the program's.
 */
#include "platform/ui/SliderCtrl.h"

#include "platform/ui/CommonControlsInternal.h"

#include <QKeyEvent>
#include <QSlider>

namespace platform {

namespace {

class TrackBar : public QSlider {
public:
    explicit TrackBar(WindowRecord* rec) : m_rec(rec)
    {
        setOrientation((rec->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        // The platform's vertical track bar has its minimum at the top.
        setInvertedAppearance((rec->style & TBS_VERT) != 0);
        // Starting values until TBM_ messages replace them. The page step stays 20 when the range
        // changes later.
        setRange(0, 100);
        setPageStep(20);
        setSingleStep(1);
        // The order decides when several styles are set: no ticks wins over both sides, and both
        // sides over top. Ticks below are the fallback because that style has no bit to test.
        if (rec->style & TBS_NOTICKS)
            setTickPosition(QSlider::NoTicks);
        else if (rec->style & TBS_BOTH)
            setTickPosition(QSlider::TicksBothSides);
        else if (rec->style & TBS_TOP)
            setTickPosition(QSlider::TicksAbove);
        else
            setTickPosition(QSlider::TicksBelow);
        // Qt emits actionTriggered before it sets the new value, so only the code can be noted
        // here. The message waits for valueChanged.
        connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
            switch (action) {
            case SliderSingleStepAdd: m_code = TB_LINEDOWN; break;
            case SliderSingleStepSub: m_code = TB_LINEUP; break;
            case SliderPageStepAdd: m_code = TB_PAGEDOWN; break;
            case SliderPageStepSub: m_code = TB_PAGEUP; break;
            case SliderToMinimum: m_code = TB_TOP; break;
            case SliderToMaximum: m_code = TB_BOTTOM; break;
            case SliderMove: m_code = TB_THUMBTRACK; break;
            default: m_code = TB_THUMBPOSITION; break;
            }
            m_userChange = true;
        });
        // Page Down from 0 sends TB_PAGEDOWN with 20, then TB_ENDTRACK. The flag is cleared before
        // sending, because the parent's handler runs inside Scroll and may change the slider
        // again.
        connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
            if (!m_userChange || quiet)
                return;
            m_userChange = false;
            Scroll(m_code, value);
            // While the thumb is dragged the movement has not ended; sliderReleased sends the end
            // instead.
            if (m_code != TB_THUMBTRACK)
                Scroll(TB_ENDTRACK, 0);
        });
        // Ends a drag: the final position goes out first, then the end code.
        connect(this, &QAbstractSlider::sliderReleased, this, [this] {
            Scroll(TB_THUMBPOSITION, value());
            Scroll(TB_ENDTRACK, 0);
        });
    }

    // The platform's keys: Right and Down, Page Down and End go towards
    // the maximum, whichever way the bar lies.
    void keyPressEvent(QKeyEvent* e) override
    {
        SliderAction action = SliderNoAction;
        switch (e->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: action = SliderSingleStepAdd; break;
        case Qt::Key_Left:
        case Qt::Key_Up: action = SliderSingleStepSub; break;
        case Qt::Key_PageDown: action = SliderPageStepAdd; break;
        case Qt::Key_PageUp: action = SliderPageStepSub; break;
        case Qt::Key_Home: action = SliderToMinimum; break;
        case Qt::Key_End: action = SliderToMaximum; break;
        default: QSlider::keyPressEvent(e); return;
        }
        // Takes the same route as a mouse action: actionTriggered notes the code, then the value
        // changes and is reported.
        triggerAction(action);
        e->accept();
    }

    void Scroll(UINT code, int pos)
    {
        // Nothing is sent once this control or its parent is gone, or while the parent has no
        // window object.
        if (!m_rec->alive || !m_rec->parentRec || !m_rec->parentRec->alive || !m_rec->parentRec->wnd)
            return;
        UINT msg = orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        // The position has only 16 bits in this message: 70000 arrives as 4464. TBM_GETPOS gives
        // the full value.
        m_rec->parentRec->wnd->SendMessage(msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                                           reinterpret_cast<LPARAM>(m_rec->Handle()));
    }

    // Above zero while TrackBarProc changes the slider. It is a count, so that an inner change
    // ending does not lift the silence of an outer one.
    int quiet = 0;

private:
    WindowRecord* m_rec;
    // Code of the latest action, kept from actionTriggered until valueChanged sends it.
    UINT m_code = TB_THUMBPOSITION;
    // Set by a user action and cleared by the value change that reports it.
    bool m_userChange = false;
};

} // namespace

QWidget* CreateTrackBarWidget(WindowRecord* rec)
{
    return new TrackBar(rec);
}

// Sets handled to false for a missing widget or an unknown message; for an answered one it stays
// as the caller had it.
LRESULT TrackBarProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* bar = ControlWidget<TrackBar>(rec);
    if (!bar) {
        handled = false;
        return 0;
    }
    auto quietly = [bar](auto f) {
        ++bar->quiet;
        f();
        --bar->quiet;
    };
    switch (message) {
    case TBM_GETPOS:
        return bar->value();
    case TBM_GETRANGEMIN:
        return bar->minimum();
    case TBM_GETRANGEMAX:
        return bar->maximum();
    case TBM_SETPOS:
        // Qt keeps the value inside the range, so a position beyond the maximum ends at the
        // maximum.
        quietly([&] { bar->setValue(static_cast<int>(lParam)); });
        return 0;
    case TBM_SETRANGE:
        // Minimum in the low word, maximum in the high word. The casts to short keep the sign:
        // 0xFFF6 is read as -10, not 65526.
        quietly([&] { bar->setRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); });
        return 0;
    case TBM_SETRANGEMIN:
        quietly([&] { bar->setMinimum(static_cast<int>(lParam)); });
        return 0;
    case TBM_SETRANGEMAX:
        quietly([&] { bar->setMaximum(static_cast<int>(lParam)); });
        return 0;
    case TBM_SETTICFREQ:
        bar->setTickInterval(static_cast<int>(wParam));
        return 0;
    case TBM_SETPAGESIZE: {
        // Read before it is overwritten, since the message returns the previous size.
        int old = bar->pageStep();
        bar->setPageStep(static_cast<int>(lParam));
        return old;
    }
    case TBM_GETPAGESIZE:
        return bar->pageStep();
    case TBM_SETLINESIZE: {
        int old = bar->singleStep();
        bar->setSingleStep(static_cast<int>(lParam));
        return old;
    }
    case TBM_GETLINESIZE:
        return bar->singleStep();
    default:
        handled = false;
        return 0;
    }
}

} // namespace platform

CSliderCtrl::CSliderCtrl()
{
    // Registers the control classes before Create asks for one by name.
    platform::RegisterCommonControls();
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("msctls_trackbar32", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // Two messages carry full ints, where TBM_SETRANGE has 16 bits for each end. Going from 0..100
    // to 200..300, the first gives 200..200, as Qt lifts the maximum along, and the second
    // 200..300.
    SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
    SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw)
{
    SendMessage(TBM_SETRANGEMIN, bRedraw, nMin);
}

void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw)
{
    SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
}

int CSliderCtrl::GetRangeMin() const
{
    // SendMessage is not const, but this query leaves the control unchanged, so the cast is
    // harmless to callers.
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETRANGEMIN));
}

int CSliderCtrl::GetRangeMax() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETRANGEMAX));
}

int CSliderCtrl::GetPos() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETPOS));
}

void CSliderCtrl::SetPos(int nPos)
{
    // The parent gets no scroll message for this change.
    SendMessage(TBM_SETPOS, TRUE, nPos);
}

void CSliderCtrl::SetTicFreq(int nFreq)
{
    SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq));
}

int CSliderCtrl::SetPageSize(int nSize)
{
    return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize));
}

int CSliderCtrl::GetPageSize() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETPAGESIZE));
}

int CSliderCtrl::SetLineSize(int nSize)
{
    return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, nSize));
}

int CSliderCtrl::GetLineSize() const
{
    return static_cast<int>(const_cast<CSliderCtrl*>(this)->SendMessage(TBM_GETLINESIZE));
}
