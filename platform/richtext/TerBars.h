// The kit's own bars round the text of a "Ter32Class" window: a tool bar of
// character and paragraph buttons at the top, a ruler under it with the
// caret paragraph's indents and tab stops, and a status ribbon at the
// bottom with the caret's line and column. Each shows while its view toggle
// is on; the text takes the room that is left. Internal to platform/.
#pragma once

#include <QPointer>

class QLabel;
class QToolButton;
class QWidget;

namespace platform::richtext {

class TerEdit;

class TerBars {
public:
    explicit TerBars(TerEdit* edit);

    // Shows the bars the edit's toggles ask for, sets the text's margins
    // and places the bars; refreshes what they show.
    void Layout();
    // The buttons' check states and the ribbon's text follow the caret.
    void Refresh();

    static constexpr int kToolbarHeight = 24;
    static constexpr int kRulerHeight = 18;
    static constexpr int kRibbonHeight = 18;

private:
    TerEdit* m_edit;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_ruler;
    QPointer<QLabel> m_ribbon;
    struct Button {
        QPointer<QToolButton> button;
        unsigned id;
    };
    Button m_buttons[6];
};

} // namespace platform::richtext
