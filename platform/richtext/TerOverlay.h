// How a kit window shows runs whose look is not their stored format: hidden
// text takes no room unless hidden text is shown, and links take the
// window's link colour. Drawn over the document as extra formats, so the
// stored formats (and the RTF written from them) stay as they are.
// Internal to platform/.
#pragma once

#include <QColor>
#include <QSyntaxHighlighter>

namespace platform::richtext {

class TerOverlay : public QSyntaxHighlighter {
public:
    explicit TerOverlay(QTextDocument* doc) : QSyntaxHighlighter(doc) {}

    bool showHidden = false;
    QColor linkColor = QColor(255, 0, 0);

protected:
    void highlightBlock(const QString& text) override;
};

} // namespace platform::richtext
