/*
 * Builds, places and feeds the tool bar, ruler and status ribbon round a TerEdit. The bars keep no
 * state of the text: each Refresh asks the edit again for check states, enabled commands and the
 * caret's line, and the ruler reads the caret paragraph whenever it paints. Layout has to run
 * after a view toggle or the edit's size changes, and it ends in a Refresh; caret and format
 * signals call Refresh alone. The widgets are children of the edit, which deletes them, so they
 * are held by guarded pointers.
 */
#include "platform/richtext/TerBars.h"

#include "platform/richtext/TerEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QToolButton>

namespace platform::richtext {

namespace {

// The ruler: inch marks with eighths, the caret paragraph's left indent,
// first-line indent and right indent, and its tab stops.
class Ruler : public QWidget {
public:
    explicit Ruler(TerEdit* edit, QWidget* parent) : QWidget(parent), m_edit(edit) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 255, 255));
        p.setPen(QColor(128, 128, 128));
        p.drawLine(0, height() - 1, width(), height() - 1);
        // The zero mark stands where the text begins: at the viewport's left edge plus the
        // document's margin.
        const int left = m_edit->viewport()->x() + static_cast<int>(m_edit->document()->documentMargin());
        // A resolution of 0 would keep x at the same spot, and the loop below would never reach
        // the right edge; 96 stands in for it.
        const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0));
        for (int i = 0;; ++i) {
            // Multiplying before dividing keeps rounding from adding up: at 100 dpi the eighth
            // mark falls on 100, while eight steps of 12 would end at 96.
            const int x = left + i * dpi / 8;
            if (x >= width())
                break;
            // This is the top of the line, so a smaller value makes a longer mark: 4 for halves, 8
            // for quarters, 10 for eighths. Full inches show their number instead, except at zero.
            const int tick = i % 8 == 0 ? 0 : i % 4 == 0 ? 4 : i % 2 == 0 ? 8 : 10;
            if (i % 8 == 0 && i > 0)
                p.drawText(QRect(x - 10, 0, 20, 10), Qt::AlignCenter, QString::number(i / 8));
            else
                p.drawLine(x, tick + 1, x, height() - 4);
        }
        const QTextBlockFormat bf = m_edit->textCursor().blockFormat();
        const int indent = left + static_cast<int>(bf.leftMargin());
        // The first-line indent counts from the left indent. With a margin of 48 and an indent of
        // -48, the upper marker stands at the text's edge, 48 pixels left of the lower one.
        const int first = indent + static_cast<int>(bf.textIndent());
        const int right = m_edit->viewport()->x() + m_edit->viewport()->width() -
                          static_cast<int>(m_edit->document()->documentMargin() + bf.rightMargin());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(64, 64, 64));
        const int b = height() - 2;
        p.drawPolygon(QPolygon({QPoint(first - 4, 0), QPoint(first + 4, 0), QPoint(first, 5)}));
        p.drawPolygon(QPolygon({QPoint(indent - 4, b), QPoint(indent + 4, b), QPoint(indent, b - 5)}));
        p.drawPolygon(QPolygon({QPoint(right - 4, b), QPoint(right + 4, b), QPoint(right, b - 5)}));
        p.setPen(QColor(0, 0, 0));
        for (const QTextOption::Tab& tab : bf.tabPositions()) {
            const int x = left + static_cast<int>(tab.position);
            p.drawLine(x, b - 6, x, b);
            p.drawLine(x, b, x + 5, b);
        }
    }

private:
    TerEdit* m_edit;
};

} // namespace

// The handlers below capture this object but are tied to the edit's lifetime, so the edit has to
// disconnect its own signals before it deletes the bars.
TerBars::TerBars(TerEdit* edit) : m_edit(edit)
{
    m_toolbar = new QWidget(edit);
    m_toolbar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(1);
    const struct {
        const char* text;
        unsigned id;
        const char* tip;
    } buttons[] = {{"B", 648, "Bold"},     {"I", 650, "Italic"}, {"U", 649, "Underline"},
                   {"L", 656, "Left"},     {"C", 657, "Center"}, {"R", 658, "Right"}};
    int i = 0;
    for (const auto& b : buttons) {
        auto* button = new QToolButton(m_toolbar);
        button->setText(QString::fromLatin1(b.text));
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setCheckable(true);
        button->setAutoRaise(true);
        // The caret and the selection stay in the text.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(kToolbarHeight - 2, kToolbarHeight - 2);
        QFont f = button->font();
        f.setBold(b.id == 648);
        f.setItalic(b.id == 650);
        f.setUnderline(b.id == 649);
        button->setFont(f);
        const unsigned id = b.id;
        // A checkable button flips itself when clicked. The Refresh at the end sets it back to
        // what the text really has, also when the command was refused.
        QObject::connect(button, &QToolButton::clicked, edit, [this, id] {
            if (m_edit->CommandEnable(id) == TERCMD_ENABLED)
                m_edit->Command(id);
            Refresh();
        });
        row->addWidget(button);
        // m_buttons has six places, as many as the list above; a longer list needs a larger array.
        m_buttons[i++] = Button{button, b.id};
    }
    row->addStretch(1);
    m_ruler = new Ruler(edit, edit);
    m_ribbon = new QLabel(edit);
    m_ribbon->setAutoFillBackground(true);
    m_ribbon->setContentsMargins(4, 0, 4, 0);
    QObject::connect(edit, &QTextEdit::cursorPositionChanged, edit, [this] { Refresh(); });
    QObject::connect(edit, &QTextEdit::currentCharFormatChanged, edit, [this] { Refresh(); });
    Layout();
}

void TerBars::Layout()
{
    if (!m_toolbar || !m_ruler || !m_ribbon)
        return;
    // Only bars that are shown take room: tool bar and ruler together give 24 + 18 = 42 pixels.
    const int top = (m_edit->toolbar ? kToolbarHeight : 0) + (m_edit->ruler ? kRulerHeight : 0);
    const int bottom = m_edit->statusRibbon ? kRibbonHeight : 0;
    m_edit->SetBarMargins(top, bottom);
    const QRect r = m_edit->contentsRect();
    int y = r.top();
    m_toolbar->setVisible(m_edit->toolbar);
    if (m_edit->toolbar) {
        m_toolbar->setGeometry(r.left(), y, r.width(), kToolbarHeight);
        y += kToolbarHeight;
    }
    m_ruler->setVisible(m_edit->ruler);
    if (m_edit->ruler)
        m_ruler->setGeometry(r.left(), y, r.width(), kRulerHeight);
    m_ribbon->setVisible(m_edit->statusRibbon);
    // QRect's bottom is the last row inside it, hence the + 1: in a rectangle of rows 0 to 99 the
    // ribbon starts at 82 and ends on 99.
    if (m_edit->statusRibbon)
        m_ribbon->setGeometry(r.left(), r.bottom() + 1 - kRibbonHeight, r.width(), kRibbonHeight);
    Refresh();
}

void TerBars::Refresh()
{
    if (m_edit->toolbar)
        for (const Button& b : m_buttons)
            if (b.button) {
                b.button->setChecked(m_edit->CommandCheck(b.id) == TERCMD_CHECKED);
                b.button->setEnabled(m_edit->CommandEnable(b.id) == TERCMD_ENABLED);
            }
    if (m_edit->ruler && m_ruler)
        m_ruler->update();
    if (m_edit->statusRibbon && m_ribbon) {
        // LineColumn counts from 0, the ribbon shows counts from 1.
        int line = 0, column = 0;
        m_edit->LineColumn(m_edit->textCursor().position(), &line, &column);
        m_ribbon->setText(QStringLiteral("Line %1   Col %2").arg(line + 1).arg(column + 1));
    }
}

} // namespace platform::richtext
