/*
 * Translates between the kit's style-bit mask and Qt character formats: StyleBits reads the mask
 * out of a format, ApplyStyleBits writes chosen bits back and leaves the other attributes alone.
 */
#include "platform/richtext/RichTextFormats.h"

namespace platform::richtext {

unsigned StyleBits(const QTextCharFormat& f)
{
    unsigned bits = 0;
    // The mask has one underline bit, so a double underline is reported through it as well.
    if (f.fontUnderline() || f.boolProperty(kDoubleUnderline))
        bits |= kStyleUnderline;
    if (f.fontWeight() >= QFont::Bold)
        bits |= kStyleBold;
    if (f.fontItalic())
        bits |= kStyleItalic;
    if (f.fontStrikeOut())
        bits |= kStyleStrike;
    if (f.boolProperty(kHidden))
        bits |= kStyleHidden;
    if (f.boolProperty(kProtected))
        bits |= kStyleProtected;
    if (f.boolProperty(kLink))
        bits |= kStyleLink;
    return bits;
}

void ApplyStyleBits(QTextCharFormat& f, unsigned bits, bool on)
{
    if (bits & kStyleUnderline) {
        f.setFontUnderline(on);
        // Without this the double-underline mark would keep StyleBits reporting the bit just
        // cleared.
        if (!on)
            f.setProperty(kDoubleUnderline, false);
    }
    if (bits & kStyleBold)
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    if (bits & kStyleItalic)
        f.setFontItalic(on);
    if (bits & kStyleStrike)
        f.setFontStrikeOut(on);
    if (bits & kStyleHidden)
        f.setProperty(kHidden, on);
    if (bits & kStyleProtected)
        f.setProperty(kProtected, on);
    if (bits & kStyleLink)
        f.setProperty(kLink, on);
}

} // namespace platform::richtext
