/*
 * Builds an RTF document from a QTextDocument in one pass over its root frame. The body text is
 * gathered first, and the fonts, colours and lists met on the way are numbered as they turn up.
 * The header tables must stand before the body in the output but are known only after it, so Run
 * makes the body, then the style sheet (which may add more fonts and colours), and joins the parts
 * last. Bookmarks are taken from a sorted list by an index that only moves forward, so blocks have
 * to be written in document order. The tables and the body are never reset: a Writer serves one
 * Run.
 */
#include "platform/richtext/RtfWriter.h"

#include "platform/core/Codepage.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

namespace platform::richtext {

namespace {

// Width of a table column without a width of its own, and of the text area
// that percentage widths refer to (A4 with the usual margins).
constexpr int kTextWidthTwips = 9638;

class Writer {
public:
    Writer(const QTextDocument& doc, const DocumentExtras& extras) : m_doc(doc), m_extras(extras)
    {
        m_bookmarks = extras.bookmarks;
        // The walk over the bookmarks needs ascending positions. The stable sort keeps bookmarks
        // that share a position in the order they were given.
        std::stable_sort(m_bookmarks.begin(), m_bookmarks.end(),
                         [](const Bookmark& a, const Bookmark& b) { return a.position < b.position; });
    }

    std::string Run();

private:
    // The number handed out is the place in m_fonts and also the N of the \fN that Run writes for
    // that entry, so entries must not be reordered or removed once given out.
    int FontIndex(const QString& family)
    {
        auto it = m_fontIndex.find(family);
        if (it != m_fontIndex.end())
            return it->second;
        int i = static_cast<int>(m_fonts.size());
        m_fonts.push_back(family);
        m_fontIndex.emplace(family, i);
        return i;
    }
    // Colour numbers start at 1, because entry 0 of the RTF colour table is the empty one Run
    // writes for the automatic colour. The colour numbered n is therefore m_colors[n - 1].
    int ColorIndex(const QColor& c)
    {
        QRgb rgb = c.rgb() & 0xFFFFFF;
        auto it = m_colorIndex.find(rgb);
        if (it != m_colorIndex.end())
            return it->second;
        int i = static_cast<int>(m_colors.size()) + 1;
        m_colors.push_back(rgb);
        m_colorIndex.emplace(rgb, i);
        return i;
    }
    // Lists are told apart by their QTextList object, not by style, so two separate decimal lists
    // get two numbers and each counts for itself. Numbers start at 1 and serve as \ls, and as
    // \listid in the tables Run writes.
    int ListIndex(QTextList* list)
    {
        auto it = m_listIndex.find(list);
        if (it != m_listIndex.end())
            return it->second;
        int i = static_cast<int>(m_lists.size()) + 1;
        m_lists.push_back(list->format().style());
        m_listIndex.emplace(list, i);
        return i;
    }

    // No delimiter follows the number. The caller must go on with a backslash, a space or a line
    // break, since a digit placed right after it would be read as part of the number.
    void Num(std::string& out, const char* word, long long n)
    {
        out += '\\';
        out += word;
        out += std::to_string(n);
    }
    void Text(std::string& out, const QString& s);
    void CharProps(std::string& out, const QTextCharFormat& f);
    void ParaProps(std::string& out, const QTextBlockFormat& f);
    void Bookmarks(int upTo);
    void WriteBlock(const QTextBlock& block, bool inTable, bool lastInCell);
    void WriteFrameContent(QTextFrame::iterator it, bool inTable, QTextFrame* cellFrame, int cellEnd);
    void WriteTable(QTextTable* table);
    void WritePicture(const QTextImageFormat& f);

    const QTextDocument& m_doc;
    const DocumentExtras& m_extras;
    std::vector<Bookmark> m_bookmarks;
    // Index of the first bookmark not yet in m_body; those before it are written.
    size_t m_nextBookmark = 0;
    std::vector<QString> m_fonts;
    std::map<QString, int> m_fontIndex;
    std::vector<QRgb> m_colors;
    std::map<QRgb, int> m_colorIndex;
    std::vector<QTextListFormat::Style> m_lists;
    std::map<QTextList*, int> m_listIndex;
    // Paragraphs, tables, pictures and bookmarks collect here before any of the header exists.
    std::string m_body;
};

// Appends s with RTF's own characters escaped, so that the result is plain 7-bit ASCII. It works
// on UTF-16 units, one at a time. The space after words such as \tab ends the word and is
// swallowed by a reader; it is not part of the text.
void Writer::Text(std::string& out, const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = s[i].unicode();
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '{': out += "\\{"; continue;
        case '}': out += "\\}"; continue;
        case '\t': out += "\\tab "; continue;
        case 0x2028: out += "\\line "; continue;
        case 0x00A0: out += "\\~"; continue;
        case 0x2011: out += "\\_"; continue;
        case 0xFFFC: continue; // objects are written by the caller
        default: break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        // Tab was handled above; the other control characters have no place in RTF text and are
        // dropped.
        if (c < 0x20)
            continue;
        unsigned char b = 0;
        static const char hex[] = "0123456789abcdef";
        if (c == 0x7F)
            continue;
        // A character that code page 1252 has is written as its byte in two hex digits: U+00E9,
        // byte E9 there, becomes \'e9. This fits the \ansicpg1252 in the header.
        if (CodePointTo1252(c, b)) {
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
            continue;
        }
        out += "\\u";
        out += std::to_string(static_cast<int>(static_cast<int16_t>(c)));
        out += '?';
    }
}

// Writes only what is switched on and never an "off" word. That works because callers open a group
// first, and the closing brace ends the formatting. The last word may end in a number, so callers
// add a space before any text.
void Writer::CharProps(std::string& out, const QTextCharFormat& f)
{
    QStringList families = f.fontFamilies().toStringList();
    QString family = families.isEmpty() ? m_doc.defaultFont().family() : families.first();
    Num(out, "f", FontIndex(family));
    // fontPointSize gives 0 for a format that sets no size, hence the test for the property. A
    // default font sized in pixels reports -1 points; such a size falls back to 12.
    double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : m_doc.defaultFont().pointSizeF();
    if (pt <= 0)
        pt = 12;
    // \fs counts half points: 10.5 pt is written as \fs21.
    Num(out, "fs", std::lround(pt * 2));
    if (f.fontWeight() >= QFont::Bold)
        out += "\\b";
    if (f.fontItalic())
        out += "\\i";
    // Double underline is asked first because the editor sets the plain underline along with it;
    // the other order would lose the double one.
    if (f.boolProperty(kDoubleUnderline))
        out += "\\uldb";
    else if (f.fontUnderline())
        out += "\\ul";
    if (f.fontStrikeOut())
        out += "\\strike";
    if (f.boolProperty(kHidden))
        out += "\\v";
    if (f.boolProperty(kProtected))
        out += "\\protect";
    if (f.boolProperty(kLink))
        out += "\\brvlink";
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out += "\\super";
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out += "\\sub";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        Num(out, "cf", ColorIndex(f.foreground().color()));
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        Num(out, "chcbpat", ColorIndex(f.background().color()));
    if (f.hasProperty(kCharStyle))
        Num(out, "cs", f.intProperty(kCharStyle));
}

// Values of zero and left alignment are left out, since they are RTF's defaults. This relies on
// the \pard that WriteBlock puts in front, or on the fresh group of a style; without it a
// paragraph would inherit from the one before.
void Writer::ParaProps(std::string& out, const QTextBlockFormat& f)
{
    if (f.hasProperty(kParaStyle))
        Num(out, "s", f.intProperty(kParaStyle));
    Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        out += "\\qc";
    else if (a & Qt::AlignRight)
        out += "\\qr";
    else if (a & Qt::AlignJustify)
        out += "\\qj";
    if (int v = PixelsToTwips(f.leftMargin()))
        Num(out, "li", v);
    if (int v = PixelsToTwips(f.rightMargin()))
        Num(out, "ri", v);
    if (int v = PixelsToTwips(f.textIndent()))
        Num(out, "fi", v);
    if (int v = PixelsToTwips(f.topMargin()))
        Num(out, "sb", v);
    if (int v = PixelsToTwips(f.bottomMargin()))
        Num(out, "sa", v);
    if (f.hasProperty(QTextFormat::LineHeight) && f.lineHeight() > 0) {
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // With \slmult1, 240 stands for one line, so 150 percent becomes \sl360.
            Num(out, "sl", std::lround(f.lineHeight() * 240.0 / 100.0));
            out += "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            Num(out, "sl", PixelsToTwips(f.lineHeight()));
            out += "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            // In \sl a positive height is a minimum, and a negative one is kept exactly; the sign
            // is all that separates this case from the one above.
            Num(out, "sl", -PixelsToTwips(f.lineHeight()));
            out += "\\slmult0";
            break;
        default:
            break;
        }
    }
    // The alignment word applies to the \tx that follows it, so it has to come first. A left tab
    // needs none.
    for (const QTextOption::Tab& t : f.tabPositions()) {
        if (t.type == QTextOption::RightTab)
            out += "\\tqr";
        else if (t.type == QTextOption::CenterTab)
            out += "\\tqc";
        else if (t.type == QTextOption::DelimiterTab)
            out += "\\tqdec";
        Num(out, "tx", PixelsToTwips(t.position));
    }
    if (f.boolProperty(kKeepTogether))
        out += "\\keep";
    if (f.boolProperty(kKeepNext))
        out += "\\keepn";
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += "\\pagebb";
}

// Start and end are written back to back because a bookmark here is a place, not a range. The
// index moves past each one written, so calls whose ranges overlap write none twice.
void Writer::Bookmarks(int upTo)
{
    // Every bookmark up to and including position upTo that is still to be
    // written stands here.
    while (m_nextBookmark < m_bookmarks.size() && m_bookmarks[m_nextBookmark].position <= upTo) {
        const Bookmark& b = m_bookmarks[m_nextBookmark++];
        std::string name;
        Text(name, b.name);
        m_body += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}";
    }
}

// The picture is encoded anew as PNG and written as hex digits, whatever format it came in. A name
// for which the document yields no image writes nothing.
void Writer::WritePicture(const QTextImageFormat& f)
{
    QVariant v = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage image = v.value<QImage>();
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    // The goal size is the size shown in the text. A format without a width or height falls back
    // to the image's own pixels for that side.
    double w = f.width() > 0 ? f.width() : image.width();
    double h = f.height() > 0 ? f.height() : image.height();
    m_body += "{\\pict\\pngblip";
    Num(m_body, "picw", image.width());
    Num(m_body, "pich", image.height());
    Num(m_body, "picwgoal", PixelsToTwips(w));
    Num(m_body, "pichgoal", PixelsToTwips(h));
    m_body += '\n';
    static const char hex[] = "0123456789abcdef";
    // A line break after every 64 bytes (128 digits) keeps lines short; readers skip line breaks
    // between hex digits.
    for (qsizetype i = 0; i < png.size(); ++i) {
        auto b = static_cast<unsigned char>(png[i]);
        m_body += hex[b >> 4];
        m_body += hex[b & 15];
        if (i % 64 == 63)
            m_body += '\n';
    }
    m_body += '}';
}

// Writes one paragraph: reset, paragraph properties, list reference, runs, end mark. The last
// paragraph of a cell ends in \cell instead of \par, because \cell ends the paragraph too and a
// \par before it would add an empty one.
void Writer::WriteBlock(const QTextBlock& block, bool inTable, bool lastInCell)
{
    std::string& out = m_body;
    out += "\\pard";
    if (inTable)
        out += "\\intbl";
    ParaProps(out, block.blockFormat());
    if (QTextList* list = block.textList()) {
        int ls = ListIndex(list);
        // Qt's indents count from 1, RTF levels from 0, and the list table has nine levels: indent
        // 1 gives level 0, indent 12 is held at level 8.
        int level = std::clamp(list->format().indent(), 1, 9) - 1;
        // The number or bullet as text, for readers without lists.
        out += "{\\listtext ";
        if (list->format().style() == QTextListFormat::ListDisc || list->format().style() == QTextListFormat::ListCircle ||
            list->format().style() == QTextListFormat::ListSquare)
            out += "\\'95";
        else
            Text(out, list->itemText(block));
        out += "\\tab}";
        Num(out, "ls", ls);
        Num(out, "ilvl", level);
    }
    out += ' ';
    const int start = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        QTextCharFormat f = frag.charFormat();
        const int p0 = frag.position();
        const QString text = frag.text();
        auto emitRun = [&](qsizetype from, qsizetype to) {
            if (to <= from)
                return;
            // Neighbouring pictures of equal format share one fragment, with one object character
            // each, so a fragment of three characters writes three pictures.
            if (f.isImageFormat()) {
                for (qsizetype i = from; i < to; ++i)
                    WritePicture(f.toImageFormat());
                return;
            }
            out += '{';
            CharProps(out, f);
            out += ' ';
            Text(out, text.mid(from, to - from));
            out += '}';
        };
        // Bookmarks split a run where they stand.
        qsizetype from = 0;
        // A bookmark at the fragment's end is left to the next fragment or to the paragraph's end.
        // With a fragment at 10 of length 5 and a bookmark at 12, two characters go out, then the
        // bookmark, then the other three. The lower bound of the clamp places a bookmark already
        // passed at the current spot.
        while (m_nextBookmark < m_bookmarks.size() && m_bookmarks[m_nextBookmark].position < p0 + text.size()) {
            qsizetype at = std::clamp<qsizetype>(m_bookmarks[m_nextBookmark].position - p0, from, text.size());
            emitRun(from, at);
            from = at;
            // This takes every bookmark up to that spot, at least the one the loop looked at, so
            // the loop moves on each time.
            Bookmarks(p0 + static_cast<int>(at));
        }
        emitRun(from, text.size());
    }
    // Bookmarks at the paragraph's end.
    Bookmarks(start + block.length() - 1);
    out += lastInCell ? "\\cell\n" : "\\par\n";
}

void Writer::WriteTable(QTextTable* table)
{
    const int rows = table->rows();
    const int cols = table->columns();
    QList<QTextLength> widths = table->format().columnWidthConstraints();
    // \cellx wants the right edge of each cell, not its width, so widths are summed up. Three
    // columns without widths get 9638 / 3 = 3212 each and edges at 3212, 6424 and 9636.
    std::vector<int> right;
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        int w = kTextWidthTwips / std::max(1, cols);
        if (c < widths.size()) {
            const QTextLength& l = widths[c];
            if (l.type() == QTextLength::FixedLength)
                w = PixelsToTwips(l.rawValue());
            else if (l.type() == QTextLength::PercentageLength)
                w = static_cast<int>(kTextWidthTwips * l.rawValue() / 100.0);
        }
        // At least one twip per column keeps the edges rising even for a width of zero.
        x += std::max(1, w);
        right.push_back(x);
    }
    for (int r = 0; r < rows; ++r) {
        // RTF has no table as such: every row carries its own complete definition.
        m_body += "\\trowd\\trgaph108";
        for (int c = 0; c < cols; ++c)
            Num(m_body, "cellx", right[static_cast<size_t>(c)]);
        m_body += '\n';
        for (int c = 0; c < cols; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            // For a place covered by a span, cellAt returns the spanning cell, whose row and
            // column are those of its top left corner. The comparison therefore writes its content
            // only once.
            if (cell.row() != r || cell.column() != c) {
                // Covered by a spanning cell: an empty cell keeps the grid.
                m_body += "\\pard\\intbl\\cell\n";
                continue;
            }
            // The blocks are collected first so that the last one is known and can close the cell.
            std::vector<QTextBlock> blocks;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (QTextFrame* inner = it.currentFrame()) {
                    // A frame inside a cell is written as its paragraphs.
                    for (QTextBlock b = m_doc.findBlock(inner->firstPosition());
                         b.isValid() && b.position() < inner->lastPosition(); b = b.next())
                        blocks.push_back(b);
                } else {
                    blocks.push_back(it.currentBlock());
                }
            }
            if (blocks.empty()) {
                m_body += "\\pard\\intbl\\cell\n";
                continue;
            }
            for (size_t i = 0; i < blocks.size(); ++i)
                WriteBlock(blocks[i], true, i + 1 == blocks.size());
        }
        m_body += "\\row\n";
    }
}

std::string Writer::Run()
{
    // The default font must come first: \deff0 in the header names font 0.
    FontIndex(m_doc.defaultFont().family());
    QTextFrame* root = m_doc.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                WriteTable(table);
            } else {
                for (QTextBlock b = m_doc.findBlock(frame->firstPosition());
                     b.isValid() && b.position() < frame->lastPosition(); b = b.next())
                    WriteBlock(b, false, false);
            }
        } else {
            WriteBlock(it.currentBlock(), false, false);
        }
    }
    // Bookmarks past the end stand at the end.
    Bookmarks(0x7FFFFFFF);

    std::string out;
    out.reserve(m_body.size() + 4096);
    // Styles refer to fonts and colours, so their text is made first.
    std::string styles;
    if (!m_extras.styles.empty()) {
        styles += "{\\stylesheet";
        for (const NamedStyle& s : m_extras.styles) {
            if (s.paragraph) {
                styles += "{";
                Num(styles, "s", s.number);
                ParaProps(styles, s.blockFormat);
            } else {
                styles += "{\\*";
                Num(styles, "cs", s.number);
                styles += "\\additive";
            }
            // The style's own number is already written above; left in the copy, the property
            // could make CharProps write a second \cs.
            QTextCharFormat cf = s.charFormat;
            cf.clearProperty(kCharStyle);
            CharProps(styles, cf);
            styles += ' ';
            Text(styles, s.name);
            styles += ";}";
        }
        styles += "}\n";
    }
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        Text(out, m_fonts[i]);
        out += ";}";
    }
    out += "}\n";
    // The lone semicolon is the empty entry 0 that makes ColorIndex start at 1.
    out += "{\\colortbl;";
    for (QRgb c : m_colors)
        out += "\\red" + std::to_string(qRed(c)) + "\\green" + std::to_string(qGreen(c)) + "\\blue" +
               std::to_string(qBlue(c)) + ";";
    out += "}\n";
    out += styles;
    if (!m_lists.empty()) {
        out += "{\\*\\listtable";
        for (size_t i = 0; i < m_lists.size(); ++i) {
            // 23 is the bullet; disc, circle, square and styles not listed below keep it.
            int nfc = 23;
            switch (m_lists[i]) {
            case QTextListFormat::ListDecimal: nfc = 0; break;
            case QTextListFormat::ListUpperRoman: nfc = 1; break;
            case QTextListFormat::ListLowerRoman: nfc = 2; break;
            case QTextListFormat::ListUpperAlpha: nfc = 3; break;
            case QTextListFormat::ListLowerAlpha: nfc = 4; break;
            default: break;
            }
            out += "\n{\\list\\listtemplateid" + std::to_string(i + 1);
            // All nine levels are written, since WriteBlock may refer to any from 0 to 8.
            for (int level = 0; level < 9; ++level) {
                out += "{\\listlevel\\levelnfc" + std::to_string(nfc) + "\\levelnfcn" + std::to_string(nfc) +
                       "\\leveljc0\\levelstartat1";
                // In the numbered form, \'02 is the length of the level text: a placeholder for
                // the number, then a dot. \'01 in \levelnumbers says that the placeholder is the
                // first character.
                if (nfc == 23)
                    out += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
                else
                    out += "{\\leveltext\\'02\\'0" + std::to_string(level) + ".;}{\\levelnumbers\\'01;}";
                // Level 0 is indented by 720 twips and level 2 by 2160, with the first line hung
                // back by 360 to make room for the mark.
                out += "\\fi-360\\li" + std::to_string(720 * (level + 1)) + "}";
            }
            out += "\\listid" + std::to_string(i + 1) + "}";
        }
        // Paragraphs refer to an override by \ls, not to a list directly. Each list gets exactly
        // one override of the same number, so the number from ListIndex fits both tables.
        out += "}\n{\\*\\listoverridetable";
        for (size_t i = 0; i < m_lists.size(); ++i)
            out += "{\\listoverride\\listid" + std::to_string(i + 1) + "\\listoverridecount0\\ls" +
                   std::to_string(i + 1) + "}";
        out += "}\n";
    }
    out += m_body;
    out += '}';
    return out;
}

} // namespace

std::string RtfWriter::Write(const QTextDocument& doc, const DocumentExtras& extras)
{
    Writer w(doc, extras);
    return w.Run();
}

} // namespace platform::richtext
