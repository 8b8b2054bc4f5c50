// What the rich-text kit keeps in Qt's text formats beyond Qt's own
// attributes (hidden, protected and link runs, paragraph keeps, style
// numbers), the document side data that RTF carries and Qt does not
// (bookmarks, named styles), and the character style bits of the kit.
// Internal to platform/: includes Qt.
#pragma once

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>

#include <cstdint>
#include <vector>

namespace platform::richtext {

// Character and paragraph properties of our own.
enum Property : int {
    kHidden = QTextFormat::UserProperty + 1,
    kProtected,
    kLink,
    kDoubleUnderline,
    kCharStyle,    // RTF \csN of a run
    kParaStyle,    // RTF \sN of a paragraph
    kKeepTogether, // \keep
    kKeepNext,     // \keepn
};

// Character style bits of the kit.
constexpr unsigned kStyleUnderline = 0x1;
constexpr unsigned kStyleBold = 0x2;
constexpr unsigned kStyleItalic = 0x4;
constexpr unsigned kStyleStrike = 0x8;
constexpr unsigned kStyleHidden = 0x40;
constexpr unsigned kStyleProtected = 0x200;
constexpr unsigned kStyleLink = 0x4000;
constexpr unsigned kStyleKnown =
    kStyleUnderline | kStyleBold | kStyleItalic | kStyleStrike | kStyleHidden | kStyleProtected | kStyleLink;

unsigned StyleBits(const QTextCharFormat& f);
// Sets (on) or clears (off) the given bits in f.
void ApplyStyleBits(QTextCharFormat& f, unsigned bits, bool on);

// A bookmark: a named position in the document.
struct Bookmark {
    QString name;
    int position = 0;
};

// A named style of the document's RTF style sheet.
struct NamedStyle {
    bool paragraph = true; // \sN, else a character style \csN
    int number = 0;
    QString name;
    QTextCharFormat charFormat;
    QTextBlockFormat blockFormat;
};

// What a document holds besides its text and formats.
struct DocumentExtras {
    std::vector<Bookmark> bookmarks;
    std::vector<NamedStyle> styles;
};

// RTF lengths are twips; Qt's document lengths are pixels at 96 per inch,
// 15 twips each.
inline double TwipsToPixels(int twips) { return twips / 15.0; }
inline int PixelsToTwips(double px) { return static_cast<int>(px * 15.0 + (px < 0 ? -0.5 : 0.5)); }

inline uint32_t ToColorRef(const QColor& c)
{
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}
inline QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

} // namespace platform::richtext
