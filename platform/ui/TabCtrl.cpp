/*
 * Builds a tab control from a Qt tab bar laid along the top of a plain widget, and puts the
 * CTabCtrl calls on top of it. The CTabCtrl methods find the widget from their window handle
 * through Tabs and work on its bar directly. A click travels from the bar's currentChanged signal
 * to Changed, which turns it into notifications. Calls that may move the selection from code raise
 * the quiet counter first, so that Changed just records the index in shown. Each tab's data is a
 * two-entry list: the LPARAM, then the image index.
 */
#include "platform/ui/TabCtrl.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CommonControlsInternal.h"
#include "platform/ui/ImageList.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <cstring>

namespace platform {

namespace {
constexpr int kParamRole = 0; // tab data: LPARAM
constexpr int kFrame = 2;
} // namespace

class TabControlBar : public QTabBar {
public:
    explicit TabControlBar(WindowRecord* rec, QWidget* parent) : QTabBar(parent), m_rec(rec)
    {
        // The bar draws no base line, since TabControlWidget::paintEvent outlines the panel below
        // the tabs.
        setDrawBase(false);
        setExpanding(false);
        setUsesScrollButtons(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!(m_rec->style & TCS_OWNERDRAWFIXED) || !m_rec->parentRec || !m_rec->parentRec->wnd) {
            QTabBar::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            // Text and icon are cleared so that the style draws the bare tab shape; the parent's
            // picture supplies the content.
            opt.text.clear();
            opt.icon = QIcon();
            painter.drawControl(QStyle::CE_TabBarTabShape, opt);
            // Inset so that the tab's border stays visible: an 80 x 24 tab gets a 74 x 19 face. A
            // tab too small for a face keeps its bare shape.
            QRect r = tabRect(i).adjusted(3, 3, -3, -2);
            if (r.width() <= 0 || r.height() <= 0)
                continue;
            // The parent draws the tab's face onto a picture of it.
            QImage face(r.size(), QImage::Format_RGB32);
            // Filled first, so that whatever the parent leaves unpainted shows the button color.
            face.fill(palette().color(QPalette::Button));
            {
                // This block ends the CDC's life before the picture is drawn onto the bar.
                CDC dc;
                if (AttachDCToPaintDevice(dc, &face)) {
                    DRAWITEMSTRUCT dis{};
                    dis.CtlType = ODT_TAB;
                    dis.CtlID = static_cast<UINT>(m_rec->id);
                    dis.itemID = static_cast<UINT>(i);
                    dis.itemAction = ODA_DRAWENTIRE;
                    dis.itemState = i == currentIndex() ? ODS_SELECTED : 0;
                    dis.hwndItem = m_rec->Handle();
                    dis.hDC = dc.GetSafeHdc();
                    dis.rcItem = RECT{0, 0, r.width(), r.height()};
                    dis.itemData = static_cast<ULONG_PTR>(tabData(i).toLongLong());
                    m_rec->parentRec->wnd->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(m_rec->id),
                                                       reinterpret_cast<LPARAM>(&dis));
                }
            }
            painter.drawImage(r.topLeft(), face);
        }
    }

private:
    WindowRecord* m_rec;
};

class TabControlWidget : public QWidget {
public:
    explicit TabControlWidget(WindowRecord* rec) : m_rec(rec)
    {
        bar = new TabControlBar(rec, this);
        connect(bar, &QTabBar::currentChanged, this, [this](int index) { Changed(index); });
    }

    TabControlBar* bar;
    HIMAGELIST images = nullptr;
    // Above zero while code moves the selection; a counter, so that such sections may nest.
    int quiet = 0;
    // The last settled tab, -1 for none; Changed goes back to it while it asks whether to switch.
    int shown = -1;

    // Without tabs the height comes from the font, so that the panel and AdjustRect still have a
    // row to leave free: a 14-pixel font gives 24.
    int BarHeight() const { return bar->count() > 0 ? bar->sizeHint().height() : bar->fontMetrics().height() + 10; }

    // Qt reports a click after the bar has switched, so the switch is undone, asked about and done
    // again. For a click from tab 0 to tab 2, the bar goes back to 0 while TCN_SELCHANGING is
    // sent, and a nonzero answer leaves it there. Otherwise it moves to 2 and TCN_SELCHANGE finds
    // 2 current. The quiet sections keep these moves from starting the same exchange again.
    void Changed(int index)
    {
        if (quiet) {
            shown = index;
            return;
        }
        NMHDR nm{};
        // Taken before anything is sent: a handler may destroy the window, and then no member may
        // be touched after SendNotify returns.
        auto alive = m_rec->wnd ? m_rec->wnd->GetAliveToken() : nullptr;
        // TCN_SELCHANGING comes while the old tab is still current.
        int now = index;
        ++quiet;
        bar->setCurrentIndex(shown);
        --quiet;
        if (SendNotify(m_rec, TCN_SELCHANGING, &nm) || (alive && !*alive))
            return;
        ++quiet;
        bar->setCurrentIndex(now);
        --quiet;
        shown = now;
        SendNotify(m_rec, TCN_SELCHANGE, &nm);
    }

    void SetIcon(int i, int image)
    {
        QImage pic = ImageListPicture(images, image);
        bar->setTabIcon(i, pic.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pic)));
        // Entry 0 is read back and stored again, so that a new picture leaves the LPARAM as it
        // was.
        bar->setTabData(i, QVariant::fromValue(QList<QVariant>{bar->tabData(i).toList().value(0), image}));
    }

protected:
    void resizeEvent(QResizeEvent*) override { Layout(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // drawRect reaches one pixel past the given width and height: at 200 x 100 with a 24-pixel
        // bar, the outline covers columns 0 to 199 and rows 23 to 99.
        QRect panel(0, BarHeight() - 1, width() - 1, height() - BarHeight());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(panel);
    }

public:
    void Layout() { bar->setGeometry(0, 0, width(), BarHeight()); }

private:
    WindowRecord* m_rec;
};

// The widget has no Qt parent yet, and it keeps the plain rec pointer, so rec must outlive it.
QWidget* CreateTabWidget(WindowRecord* rec)
{
    return new TabControlWidget(rec);
}

} // namespace platform

using platform::TabControlWidget;

namespace {
// The result can be null; the methods below test for that and return their failure value, or a
// default height in AdjustRect.
TabControlWidget* Tabs(const CTabCtrl* c)
{
    return platform::ControlWidget<TabControlWidget>(c->GetSafeHwnd());
}
LPARAM ParamOf(TabControlWidget* t, int i)
{
    return static_cast<LPARAM>(t->bar->tabData(i).toList().value(0).toLongLong());
}
int ImageOf(TabControlWidget* t, int i)
{
    QList<QVariant> l = t->bar->tabData(i).toList();
    return l.size() > 1 ? l[1].toInt() : -1;
}
} // namespace

CTabCtrl::CTabCtrl()
{
    platform::RegisterCommonControls();
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SysTabControl32", nullptr, dwStyle, rect, pParentWnd, nID);
}

LONG CTabCtrl::InsertItem(int nItem, TCITEM* pItem)
{
    TabControlWidget* t = Tabs(this);
    if (!t || !pItem || nItem < 0)
        return -1;
    // A position past the end appends: with 3 tabs, 10 becomes 3.
    nItem = std::min(nItem, t->bar->count());
    // Qt makes the first inserted tab current and emits currentChanged, which must not reach the
    // program as a click.
    ++t->quiet;
    QString text = (pItem->mask & TCIF_TEXT) && pItem->pszText ? platform::ToQ(pItem->pszText) : QString();
    int at = t->bar->insertTab(nItem, text);
    t->bar->setTabData(at, QVariant::fromValue(QList<QVariant>{
                               static_cast<qlonglong>((pItem->mask & TCIF_PARAM) ? pItem->lParam : 0),
                               (pItem->mask & TCIF_IMAGE) ? pItem->iImage : -1}));
    if (pItem->mask & TCIF_IMAGE)
        t->SetIcon(at, pItem->iImage);
    // Read again because a tab inserted at or before the current one shifts it: inserting at 0
    // moves current tab 2 to 3.
    t->shown = t->bar->currentIndex();
    --t->quiet;
    t->Layout();
    t->update();
    return at;
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(nItem, &item);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(nItem, &item);
}

BOOL CTabCtrl::DeleteItem(int nItem)
{
    TabControlWidget* t = Tabs(this);
    if (!t || nItem < 0 || nItem >= t->bar->count())
        return FALSE;
    // Removing the current tab makes Qt select another one; quiet keeps that silent, and shown
    // then takes the new index.
    ++t->quiet;
    t->bar->removeTab(nItem);
    t->shown = t->bar->currentIndex();
    --t->quiet;
    return TRUE;
}

BOOL CTabCtrl::DeleteAllItems()
{
    TabControlWidget* t = Tabs(this);
    if (!t)
        return FALSE;
    ++t->quiet;
    while (t->bar->count() > 0)
        t->bar->removeTab(0);
    t->shown = -1;
    --t->quiet;
    return TRUE;
}

BOOL CTabCtrl::GetItem(int nItem, TCITEM* pItem) const
{
    TabControlWidget* t = Tabs(this);
    if (!t || !pItem || nItem < 0 || nItem >= t->bar->count())
        return FALSE;
    if ((pItem->mask & TCIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        CString s = platform::FromQ(t->bar->tabText(nItem));
        // One place is kept for the terminating zero: with cchTextMax 5, "General" comes back as
        // "Gene".
        int n = std::min(s.GetLength(), pItem->cchTextMax - 1);
        std::memcpy(pItem->pszText, s.GetString(), static_cast<size_t>(n));
        pItem->pszText[n] = 0;
    }
    if (pItem->mask & TCIF_PARAM)
        pItem->lParam = ParamOf(t, nItem);
    if (pItem->mask & TCIF_IMAGE)
        pItem->iImage = ImageOf(t, nItem);
    if (pItem->mask & TCIF_STATE)
        pItem->dwState = 0;
    return TRUE;
}

BOOL CTabCtrl::SetItem(int nItem, TCITEM* pItem)
{
    TabControlWidget* t = Tabs(this);
    if (!t || !pItem || nItem < 0 || nItem >= t->bar->count())
        return FALSE;
    if ((pItem->mask & TCIF_TEXT) && pItem->pszText)
        t->bar->setTabText(nItem, platform::ToQ(pItem->pszText));
    // The image index is carried over, because setTabData replaces the whole list.
    if (pItem->mask & TCIF_PARAM)
        t->bar->setTabData(nItem, QVariant::fromValue(QList<QVariant>{static_cast<qlonglong>(pItem->lParam), ImageOf(t, nItem)}));
    if (pItem->mask & TCIF_IMAGE)
        t->SetIcon(nItem, pItem->iImage);
    return TRUE;
}

int CTabCtrl::GetItemCount() const
{
    TabControlWidget* t = Tabs(this);
    return t ? t->bar->count() : 0;
}

int CTabCtrl::GetCurSel() const
{
    TabControlWidget* t = Tabs(this);
    return t ? t->bar->currentIndex() : -1;
}

// Returns the tab that was current before, or -1 without a change when the index is out of range.
int CTabCtrl::SetCurSel(int nItem)
{
    TabControlWidget* t = Tabs(this);
    if (!t || nItem < 0 || nItem >= t->bar->count())
        return -1;
    int old = t->bar->currentIndex();
    ++t->quiet;
    t->bar->setCurrentIndex(nItem);
    --t->quiet;
    t->shown = nItem;
    return old;
}

// The two directions undo each other. With a 24-pixel bar, the window rectangle (0, 0, 200, 100)
// gives the display area (2, 26, 198, 98), and bLarger turns that back.
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect)
{
    TabControlWidget* t = Tabs(this);
    if (!lpRect)
        return;
    int bar = t ? t->BarHeight() : 24;
    if (bLarger) {
        lpRect->left -= platform::kFrame;
        lpRect->right += platform::kFrame;
        lpRect->top -= bar + platform::kFrame;
        lpRect->bottom += platform::kFrame;
    } else {
        lpRect->left += platform::kFrame;
        lpRect->right -= platform::kFrame;
        lpRect->top += bar + platform::kFrame;
        lpRect->bottom -= platform::kFrame;
    }
}

BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
    TabControlWidget* t = Tabs(this);
    if (!t || !lpRect || nItem < 0 || nItem >= t->bar->count())
        return FALSE;
    QRect r = t->bar->tabRect(nItem);
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    // Tab rectangles are in the bar's coordinates and are mapped to the control's window; HitTest
    // maps the other way.
    QPoint tl = rec ? t->bar->mapTo(rec, r.topLeft()) : r.topLeft();
    *lpRect = RECT{tl.x(), tl.y(), tl.x() + r.width(), tl.y() + r.height()};
    return TRUE;
}

int CTabCtrl::HitTest(TCHITTESTINFO* pInfo) const
{
    TabControlWidget* t = Tabs(this);
    if (!t || !pInfo)
        return -1;
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(m_hWnd);
    QPoint p = rec ? t->bar->mapFrom(rec, QPoint(pInfo->pt.x, pInfo->pt.y)) : QPoint(pInfo->pt.x, pInfo->pt.y);
    int i = t->bar->tabAt(p);
    pInfo->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
    return i;
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    TabControlWidget* t = Tabs(this);
    if (!t)
        return nullptr;
    HIMAGELIST old = t->images;
    // Just the handle is kept, so the list has to live as long as the tabs use it. Tabs with an
    // image index get their icons built anew from the new list.
    t->images = pImageList ? pImageList->GetSafeHandle() : nullptr;
    for (int i = 0; i < t->bar->count(); ++i)
        if (ImageOf(t, i) >= 0)
            t->SetIcon(i, ImageOf(t, i));
    return CImageList::FromHandle(old);
}

CImageList* CTabCtrl::GetImageList() const
{
    TabControlWidget* t = Tabs(this);
    return t ? CImageList::FromHandle(t->images) : nullptr;
}
