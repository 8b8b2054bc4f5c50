#include "platform/richtext/TerOverlay.h"

#include "platform/richtext/RichTextFormats.h"

#include <QFontMetricsF>
#include <QTextBlock>

namespace platform::richtext {

void TerOverlay::highlightBlock(const QString&)
{
    const QTextBlock block = currentBlock();
    const int start = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat f = frag.charFormat();
        const bool hidden = f.boolProperty(kHidden) && !showHidden;
        const bool link = f.boolProperty(kLink);
        if (!hidden && !link)
            continue;
        QTextCharFormat look;
        if (hidden) {
            // As narrow as the engine draws anything, and invisible; the
            // spacing takes back the run's own average advance, so that the
            // run as a whole takes no room (a fixed spacing would pull the
            // text after a long code back over the link, or leave a gap).
            QFont tiny = f.font();
            tiny.setPointSize(1);
            tiny.setStretch(1);
            const QFontMetricsF metrics(tiny);
            const qreal advance = metrics.horizontalAdvance(frag.text()) / qMax(1, frag.length());
            look.setFontPointSize(1);
            look.setFontStretch(1);
            look.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            look.setFontLetterSpacing(-advance);
            look.setForeground(QColor(0, 0, 0, 0));
        } else {
            look.setForeground(linkColor);
        }
        setFormat(frag.position() - start, frag.length(), look);
    }
}

} // namespace platform::richtext
