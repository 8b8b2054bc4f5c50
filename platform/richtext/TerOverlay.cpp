#include "platform/richtext/TerOverlay.h"

#include "platform/richtext/RichTextFormats.h"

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
            // As narrow as the engine draws anything, and invisible.
            look.setFontPointSize(1);
            look.setFontStretch(1);
            look.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            look.setFontLetterSpacing(-1);
            look.setForeground(QColor(0, 0, 0, 0));
        } else {
            look.setForeground(linkColor);
        }
        setFormat(frag.position() - start, frag.length(), look);
    }
}

} // namespace platform::richtext
