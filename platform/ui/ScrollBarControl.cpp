/*
 * Backs scroll bar windows with a Qt scroll bar. CreateScrollBar makes the widget and reports user
 * actions to the parent window, while ScrollBarProc answers the SBM_ messages. Qt's maximum is the
 * last reachable position, so the range maximum and page as set by the program are kept as
 * properties on the window record, and Qt's value is derived from them.
 */
#include "platform/ui/StandardControlsInternal.h"

#include "platform/core/Codepage.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/ui/WindowApi.h"

#include <QScrollBar>

#include <cstring>

namespace platform::stdctl {

// ---------------------------------------------------------------------------
// SCROLLBAR

QWidget* CreateScrollBar(WindowRecord* rec)
{
    auto* bar = new QScrollBar((rec->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // The handlers can outlast the record, so they hold it weakly and send nothing once it is
    // gone.
    QPointer<WindowRecord> guard(rec);
    auto send = [guard, bar](UINT code, int pos) {
        CWnd* parent = guard && guard->alive ? ParentWnd(guard) : nullptr;
        if (!parent)
            return;
        UINT msg = bar->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        // The position has only 16 bits here: 70000 arrives as 4464. SBM_GETSCROLLINFO with
        // SIF_TRACKPOS gives the full value.
        parent->SendMessage(msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                            reinterpret_cast<LPARAM>(guard->Handle()));
    };
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, send](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: send(SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderSingleStepSub: send(SB_LINEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: send(SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: send(SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderToMinimum: send(SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: send(SB_BOTTOM, 0); break;
        // Qt has moved the slider position but not yet the value at this point, so the slider
        // position is the one to report.
        case QAbstractSlider::SliderMove: send(SB_THUMBTRACK, bar->sliderPosition()); break;
        default: return;
        }
        // A drag is ended by the sliderReleased handler below instead, after the final position.
        if (action != QAbstractSlider::SliderMove)
            send(SB_ENDSCROLL, 0);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [bar, send]() {
        send(SB_THUMBPOSITION, bar->sliderPosition());
        send(SB_ENDSCROLL, 0);
    });
    return bar;
}

LRESULT ScrollBarProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    if (message == WM_GETDLGCODE)
        return DLGC_WANTARROWS;
    auto* bar = qobject_cast<QScrollBar*>(rec->inner.data());
    if (!bar) {
        handled = false;
        return 0;
    }
    // The platform's maximum is the last position plus the page less one.
    int page = rec->property("brevalPage").toInt();
    // Both properties read as 0 until a range or page has been set.
    int rangeMax = rec->property("brevalMax").toInt();
    auto apply = [&](int min, int max, int pg) {
        rec->setProperty("brevalMax", max);
        rec->setProperty("brevalPage", pg);
        QSignalBlocker block(bar);
        // Range 0 to 99 with page 10 gives 99 - 10 + 1 = 90. A page larger than the range, such as
        // 10 on 0 to 5, would give -4 and is held at the minimum.
        bar->setRange(min, std::max(min, max - std::max(pg, 1) + 1));
        bar->setPageStep(std::max(pg, 1));
    };
    switch (message) {
    case SBM_SETPOS: {
        int old = bar->value();
        QSignalBlocker block(bar);
        bar->setValue(static_cast<int>(wParam));
        return old;
    }
    case SBM_GETPOS:
        return bar->value();
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = bar->value();
        apply(static_cast<int>(wParam), static_cast<int>(lParam), page);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = bar->minimum();
        // The stored maximum, since Qt's own is already reduced by the page.
        if (lParam)
            *reinterpret_cast<int*>(lParam) = rangeMax;
        return 0;
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return bar->value();
        // Parts missing from the mask keep their present values.
        int min = (si->fMask & SIF_RANGE) ? si->nMin : bar->minimum();
        int max = (si->fMask & SIF_RANGE) ? si->nMax : rangeMax;
        int pg = (si->fMask & SIF_PAGE) ? static_cast<int>(si->nPage) : page;
        apply(min, max, pg);
        // Set after the range, because Qt clamps the value to it: position 95 on the range above
        // ends at 90.
        if (si->fMask & SIF_POS) {
            QSignalBlocker block(bar);
            bar->setValue(si->nPos);
        }
        return bar->value();
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si)
            return FALSE;
        if (si->fMask & SIF_RANGE) {
            si->nMin = bar->minimum();
            si->nMax = rangeMax;
        }
        if (si->fMask & SIF_PAGE)
            si->nPage = static_cast<UINT>(page);
        if (si->fMask & SIF_POS)
            si->nPos = bar->value();
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = bar->sliderPosition();
        return TRUE;
    }
    case SBM_ENABLE_ARROWS:
        return TRUE;
    default:
        break;
    }
    handled = false;
    return 0;
}

} // namespace platform::stdctl
