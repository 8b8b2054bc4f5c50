#include "platform/ui/DragFrame.h"

#include "platform/ui/WindowRecord.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// The frame's face: a widget of the frame's rectangle whose mask is its
// edges, so that Qt draws nothing of it elsewhere and repaints only the
// edges' pixels of what lies beneath as it moves.
class DragFrameWidget : public QWidget {
public:
    explicit DragFrameWidget(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("breval_drag_frame"));
        // Squares of black and white, DASH a side: along each edge they
        // make dashes that alternate whatever the edge's length.
        const int d = CDragFrame::DASH;
        QImage tile(2 * d, 2 * d, QImage::Format_RGB32);
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                tile.setPixel(x, y, ((x / d) + (y / d)) % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
        m_brush = QBrush(tile);
    }

    // Places the frame round the rectangle (parent's coordinates).
    void Place(const QRect& rc)
    {
        const int t = CDragFrame::THICKNESS;
        QRegion edges(QRect(QPoint(0, 0), rc.size()));
        if (rc.width() > 2 * t && rc.height() > 2 * t)
            edges -= QRegion(QRect(t, t, rc.width() - 2 * t, rc.height() - 2 * t));
        if (geometry() != rc)
            setGeometry(rc);
        if (mask() != edges)
            setMask(edges);
        // At the top of the window's children, over whatever came there
        // since it was last placed.
        if (!OnTop())
            raise();
        if (!isVisible())
            show();
    }

protected:
    bool OnTop() const
    {
        const QObjectList& siblings = parentWidget()->children();
        for (qsizetype i = siblings.size() - 1; i >= 0; --i)
            if (siblings[i]->isWidgetType())
                return siblings[i] == this;
        return true;
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        for (const QRect& r : event->region())
            painter.fillRect(r, m_brush);
    }

private:
    QBrush m_brush;
};

} // namespace

struct DragFrameData {
    QPointer<QWidget> widget;
};

} // namespace platform

CDragFrame::CDragFrame(CWnd* pOver)
    : m_hOver(pOver ? pOver->GetSafeHwnd() : nullptr), m_data(std::make_unique<platform::DragFrameData>())
{
}

CDragFrame::~CDragFrame()
{
    delete m_data->widget.data();
}

void CDragFrame::Show(const RECT& rect)
{
    platform::WindowRecord* over = platform::WindowRecord::FromHandle(m_hOver);
    if (!over || !over->alive || over->destroying) {
        Hide();
        return;
    }
    CRect rc(rect);
    rc.NormalizeRect();
    // Within what Qt can place, however far a damaged element reaches.
    const auto bound = [](LONG v) { return std::clamp<LONG>(v, -QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2); };
    const QRect placed(QPoint(bound(rc.left), bound(rc.top)), QPoint(bound(rc.right) - 1, bound(rc.bottom) - 1));
    if (placed.isEmpty()) {
        Hide();
        return;
    }
    if (!m_data->widget)
        m_data->widget = new platform::DragFrameWidget(over);
    static_cast<platform::DragFrameWidget*>(m_data->widget.data())->Place(placed);
}

void CDragFrame::Hide()
{
    if (m_data->widget)
        m_data->widget->hide();
}

BOOL CDragFrame::IsShown() const
{
    return m_data->widget && m_data->widget->isVisible() ? TRUE : FALSE;
}

CRect CDragFrame::GetRect() const
{
    if (!IsShown())
        return CRect();
    const QRect g = m_data->widget->geometry();
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}
