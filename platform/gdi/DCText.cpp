// CDC: text output, measuring and DrawState.
#include "platform/gdi/DC.h"

#include "platform/core/Codepage.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Surface.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

using namespace platform;

namespace {

// Program text as the characters it shows: a character the code page lacks
// (held as an escape) is that character, not the escape's bytes. bytes, when
// given, receives for each UTF-16 unit of the result the first byte and the
// number of bytes of its character (both units of a pair get the whole
// character's bytes).
struct UnitBytes {
    size_t first;
    // This is zero for the second unit of a surrogate pair, so summing advances over the units of
    // a run counts each byte once.
    size_t count;
};
QString ToQString(const char* s, int n, std::vector<UnitBytes>* bytes = nullptr)
{
    // The length n is taken as given and no terminator is looked for, so callers resolve a count
    // of -1 through Length first. Null or empty input returns an empty string and adds nothing to
    // bytes.
    QString out;
    if (!s || n <= 0) return out;
    out.reserve(n);
    ForEachCharacter(std::string_view(s, static_cast<size_t>(n)), [&](char32_t cp, size_t first, size_t count) {
        const QString ch = QString::fromUcs4(&cp, 1);
        out += ch;
        // The vector grows in step with the string, one entry per UTF-16 unit, so an index into
        // the result is also an index into bytes.
        if (bytes)
            for (qsizetype k = 0; k < ch.size(); ++k) bytes->push_back({first, k == 0 ? count : 0});
    });
    return out;
}

// Text as the program holds it again (characters the code page lacks as
// escapes).
CString FromQString(const QString& text)
{
    return FromUtf8(text.toStdString());
}

int Length(const char* s, int n)
{
    // A negative count means the string ends at its NUL. Any other count is passed through
    // unchecked, and a null string has length 0 whatever the count says.
    if (!s) return 0;
    return n < 0 ? static_cast<int>(std::strlen(s)) : n;
}

const FontRecord* CurrentFont(const DCState& st)
{
    // With no font selected the stock system font stands in, so measuring and drawing fall back to
    // the same font.
    return st.a.font ? st.a.font : static_cast<FontRecord*>(StockRecord(SYSTEM_FONT));
}

// The font as drawn on the device: the logical size through the mapping.
QFont DeviceFont(const DCState& st)
{
    // This is a copy, so the record keeps its logical pixel size for the measuring methods, which
    // work in logical units.
    QFont f = CurrentFont(st)->font;
    if (!st.IsIdentityScale()) {
        // The scale can be negative when the mapping's y axis points up, hence the absolute value.
        // A 12 pixel font at a scale of -1.5 becomes 18, and a size that rounds to 0 is raised to
        // 1 because Qt does not accept a pixel size of 0.
        int px = static_cast<int>(std::lround(f.pixelSize() * std::fabs(st.ScaleY())));
        f.setPixelSize(std::max(1, px));
    }
    return f;
}

int Advance(const QFontMetrics& fm, const QString& s, int charExtra)
{
    // The extra spacing is added after every unit, the last one included: five units with an extra
    // of 2 are 10 wider than the plain text.
    return fm.horizontalAdvance(s) + charExtra * static_cast<int>(s.size());
}

// Draws a run of text whose cell's top-left corner is at the device point
// `topLeft`; dx gives per-character advances in device pixels.
void DrawRun(DCState& st, QPointF topLeft, const QString& text, const std::vector<int>* dx, const QRect* clipRect,
             QRgb color, int underlineIndex = -1)
{
    if (text.isEmpty()) return;
    QFont font = DeviceFont(st);
    // These metrics belong to the device font, so the widths and ascent here are device pixels,
    // unlike those the callers measured with the logical font.
    QFontMetrics fm(font);
    const LOGFONT& lf = CurrentFont(st)->lf;
    // Escapement is in tenths of a degree counterclockwise, while QPainter turns clockwise for
    // positive angles. An lfEscapement of 900 therefore becomes -90 degrees.
    const double angle = -lf.lfEscapement / 10.0;
    // All three output routes below share this painting code. Each sets up its painter so that
    // device coordinates land in the right place, and the colour is captured by reference so that
    // the mono route can swap it.
    auto paint = [&](QPainter& p) {
        p.setFont(font);
        p.setPen(QColor(color));
        if (angle != 0.0) {
            // Moving to the corner, turning and moving back makes the top-left corner the pivot.
            // Without the two translations the run would swing around the painter's origin.
            p.translate(topLeft);
            p.rotate(angle);
            p.translate(-topLeft);
        }
        // QPainter places text by its baseline, so the ascent turns the cell's top into the y
        // coordinate it expects.
        const double baseline = topLeft.y() + fm.ascent();
        // Character by character: a pair of surrogates is one character.
        auto charLength = [&](qsizetype i) {
            // A high surrogate without its partner counts as a single unit, so the index never
            // steps past the end of the text.
            return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        };
        // Each character is drawn before its own advance is added, so advances of 7, 5 and 9 put
        // three characters at x, x + 7 and x + 12. The vector is indexed by UTF-16 unit and both
        // units of a pair are added. Where it is too short, the character's natural width is used,
        // counted on its first unit only.
        if (dx) {
            double x = topLeft.x();
            for (qsizetype i = 0; i < text.size();) {
                const qsizetype n = charLength(i);
                const QString ch = text.mid(i, n);
                p.drawText(QPointF(x, baseline), ch);
                for (qsizetype k = i; k < i + n; ++k)
                    x += k < static_cast<qsizetype>(dx->size()) ? (*dx)[static_cast<size_t>(k)]
                                                                : (k == i ? fm.horizontalAdvance(ch) : 0);
                i += n;
            }
        } else if (st.a.charExtra) {
            double x = topLeft.x();
            for (qsizetype i = 0; i < text.size();) {
                const qsizetype n = charLength(i);
                const QString ch = text.mid(i, n);
                p.drawText(QPointF(x, baseline), ch);
                x += fm.horizontalAdvance(ch) + st.a.charExtra;
                i += n;
            }
        } else {
            // With no spacing to apply, the run is drawn in one call, which leaves kerning and
            // shaping to Qt.
            p.drawText(QPointF(topLeft.x(), baseline), text);
        }
        if (underlineIndex >= 0 && underlineIndex < text.size()) {
            // The line starts after the natural width of the text before the marked character and
            // lies one pixel below the baseline. It goes through the same painter, so it turns
            // with a rotated run.
            int ux = static_cast<int>(topLeft.x()) + fm.horizontalAdvance(text.left(underlineIndex));
            int uw = fm.horizontalAdvance(text[underlineIndex]);
            p.fillRect(QRect(ux, static_cast<int>(baseline) + 1, std::max(1, uw), 1), QColor(color));
        }
    };
    // A run placed beyond any surface (a metafile's mapping can put it
    // there) draws nothing; one that starts on it extends at most as far.
    if (!(std::fabs(topLeft.x()) <= kDeviceCoordLimit && std::fabs(topLeft.y()) <= kDeviceCoordLimit)) return;
    // The comparison above is written in the negative so that a NaN coordinate is also rejected.
    // With explicit advances no width is measured, and the estimate below has to come from the
    // font's widest character.
    const int width = dx ? 0 : Advance(fm, text, st.a.charExtra);
    // The product is formed in double so that a long run cannot overflow int. Ten units in a font
    // whose maxWidth is 40 give 400 even if they measure only 75, which leaves room for spread-out
    // advances.
    const double extent =
        std::min<double>(kDeviceCoordLimit, std::max<double>(width, double(fm.maxWidth()) * double(text.size())));
    // The margin of two pixels leaves room for glyph edges that reach outside their cell.
    QRect bounds = QRectF(topLeft, QSizeF(extent, fm.height())).toAlignedRect().adjusted(-2, -2, 2, 2);
    if (angle != 0.0) {
        // A rotated run can point in any direction from its pivot, so the bounds become a square
        // centred on it. Bounds of 200 by 20 give r = 204 and a square with sides of 408.
        int r = std::max(bounds.width(), bounds.height()) + 4;
        bounds = QRect(topLeft.toPoint() - QPoint(r, r), QSize(2 * r, 2 * r));
    }
    if (clipRect) bounds &= *clipRect;
    if (bounds.isEmpty()) return;

    PixelTarget t;
    // Without a pixel target the text goes to the device's own painter, if there is one. That
    // painter outlives this call, so save and restore keep the font, pen, rotation and clip from
    // leaking into later drawing. The bounds serve only as an early exit on this route, so the
    // clip rectangle has to be set separately.
    if (!MakeTarget(st, t)) {
        if (QPainter* p = st.DevicePainter()) {
            p->save();
            if (clipRect) p->setClipRect(*clipRect);
            paint(*p);
            p->restore();
        }
        return;
    }
    if (t.mono) {
        // The target's bounds are in surface coordinates. Shifting them back by the origin lets
        // them be intersected with the device rectangle, and the mask gets no larger than the part
        // that can show.
        QRect area = bounds & t.bounds.translated(-t.origin);
        if (area.isEmpty()) return;
        QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(0);
        {
            // The painter lives in its own block so that it has finished with the mask before
            // ApplyMask reads it.
            QPainter p(&mask);
            p.translate(-area.topLeft());
            QRgb saved = color;
            // The text is painted in opaque white so that the mask carries only coverage. The real
            // colour is put back right after, because ApplyMask needs it.
            color = 0xFFFFFFFFu;
            paint(p);
            color = saved;
        }
        ApplyMask(st, mask, area.topLeft(), nullptr, color, R2_COPYPEN);
        return;
    }
    // The region is built in surface coordinates, so the device bounds are moved by the origin
    // before they are intersected with it.
    QRegion clip;
    for (const QRect& r : t.clip) clip += r;
    clip &= bounds.translated(t.origin);
    if (clip.isEmpty()) return;
    {
        QPainter p(t.image);
        // The clip has to be set before the translation: it is already in surface coordinates and
        // would otherwise be shifted by the origin a second time.
        p.setClipRegion(clip);
        p.translate(t.origin);
        paint(p);
    }
    // The changed area is reported in surface coordinates, and only after the painter's block has
    // closed.
    st.Touched(clip.boundingRect());
}

void FillBackground(DCState& st, const QRect& deviceRect)
{
    // A temporary brush is used so that the brush selected in the context stays as it is.
    BrushRecord solid;
    solid.style = BS_SOLID;
    solid.color = st.a.bkColor;
    FillDeviceRect(st, deviceRect, &solid, PATCOPY);
}

QRgb TextRgb(const DCState& st)
{
    // A COLORREF has no alpha, so full opacity is added here. The colour is resolved by the
    // context before it is converted.
    return 0xFF000000u | RgbFromColorRef(st.ResolveColor(st.a.textColor));
}

// '&' marks the next character as underlined; "&&" is one '&'.
QString StripPrefix(const QString& s, int& underline, bool hide)
{
    QString out;
    underline = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // "&File" gives "File" with index 0, and "A&&B" gives "A&B" with index -1. An '&' at the
        // very end has nothing to mark and stays in the text. If several characters are marked,
        // the last one wins, and the index refers to the stripped string.
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
            if (s[i] != QLatin1Char('&') && !hide) underline = static_cast<int>(out.size());
        }
        out.append(s[i]);
    }
    return out;
}

int TabbedWidth(const QFontMetrics& fm, const QString& s, int tabWidth, const std::vector<int>& stops, int charExtra)
{
    int x = 0;
    QString run;
    for (QChar c : s) {
        if (c == QLatin1Char('\t')) {
            x += Advance(fm, run, charExtra);
            run.clear();
            int next = -1;
            // Stops are measured from the start of the string, and the first one listed beyond x
            // is taken. Text that ends exactly on a stop therefore moves on to the next one.
            for (int stop : stops)
                if (stop > x) {
                    next = stop;
                    break;
                }
            if (next < 0) {
                // A single stop acts as a repeating interval: with a stop at 100, a tab at 130
                // goes to 200. Past the end of a longer list the default spacing applies, so with
                // a tabWidth of 56 a tab at 60 goes to 112.
                int w = stops.size() == 1 ? stops[0] : tabWidth;
                if (w <= 0) w = tabWidth;
                next = (x / w + 1) * w;
            }
            x = next;
        } else {
            run.append(c);
        }
    }
    return x + Advance(fm, run, charExtra);
}

// The top left of a run w wide for the context's text alignment, from the
// reference point x, y or the current position; the current position moves
// past the run when the alignment updates it.
// The run's top left corner, in a wide type: a position and a width from a
// metafile may each be near the ends of int.
std::pair<long long, long long> PlaceRun(DCState& st, long long x, long long y, long long w, const QFontMetrics& fm)
{
    const UINT align = st.a.textAlign;
    // When the alignment uses the current position, the x and y passed in are ignored.
    if (align & TA_UPDATECP) {
        x = st.a.curPos.x();
        y = st.a.curPos.y();
    }
    long long left = x;
    // TA_CENTER contains the TA_RIGHT bit, so all of its bits are compared first; testing TA_RIGHT
    // first would treat centred text as right-aligned. TA_BASELINE and TA_BOTTOM overlap in the
    // same way below.
    if ((align & TA_CENTER) == TA_CENTER) left = x - w / 2;
    else if (align & TA_RIGHT) left = x - w;
    long long top = y;
    if ((align & TA_BASELINE) == TA_BASELINE) top = y - fm.ascent();
    else if (align & TA_BOTTOM) top = y - fm.height();
    if ((align & TA_UPDATECP) && (align & TA_CENTER) != TA_CENTER)
        st.a.curPos.setX(LogicalCoord(double((align & TA_RIGHT) ? x - w : x + w)));
    // Only the x position has moved, and centred text leaves it alone. From a reference x of 100
    // and a width of 40, left-aligned text moves it to 140 and right-aligned text to 60.
    return {left, top};
}

} // namespace

// Output.

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    DCState* st = GetState();
    if (!st) return FALSE;
    nCount = Length(lpszString, nCount);
    QString text = ToQString(lpszString, nCount);
    // The box is measured with the logical font and then mapped to the device. DrawRun picks the
    // scaled font by itself.
    QFontMetrics fm(CurrentFont(*st)->font);
    const int w = Advance(fm, text, st->a.charExtra);
    const int h = fm.height();
    // PlaceRun may move the current position, so it must be called exactly once per output call.
    const auto [left, top] = PlaceRun(*st, x, y, w, fm);
    QRect box = st->ToDeviceRect(left, top, left + w, top + h);
    // The background goes first, since it would otherwise cover the text.
    if (st->a.bkMode == OPAQUE) FillBackground(*st, box);
    DrawRun(*st, st->ToDeviceF(left, top), text, nullptr, nullptr, TextRgb(*st));
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return TextOut(x, y, str.GetString(), str.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, int* lpDxWidths)
{
    DCState* st = GetState();
    if (!st) return FALSE;
    QRect clip;
    if (lpRect) {
        clip = st->ToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
        if (nOptions & ETO_OPAQUE) FillBackground(*st, clip);
    }
    // This check comes after the fill on purpose: a call with ETO_OPAQUE and no text still paints
    // the rectangle.
    if (!lpszString || nCount == 0) return TRUE;
    std::vector<UnitBytes> units;
    QString text = ToQString(lpszString, static_cast<int>(nCount), &units);
    QFontMetrics fm(CurrentFont(*st)->font);
    std::vector<int> dx;
    int w = 0;
    if (lpDxWidths) {
        // Advances from a metafile may be anything: their sum is kept in
        // range rather than overflowing. They are given a byte each: a
        // character held in several bytes advances by their sum.
        long long sum = 0;
        for (const UnitBytes& u : units) {
            long long advance = 0;
            for (size_t b = u.first; b < u.first + u.count && b < nCount; ++b) advance += lpDxWidths[b];
            // Bytes are summed before scaling, so each character is rounded once. A character held
            // in two bytes with advances of 5 each, at a scale of 2, advances 20 device pixels.
            dx.push_back(static_cast<int>(std::lround(double(advance) * std::fabs(st->ScaleX()))));
        }
        // This total stays in logical units because it feeds PlaceRun and the background box,
        // while dx is already in device pixels.
        for (UINT i = 0; i < nCount; ++i) sum += lpDxWidths[i];
        w = static_cast<int>(std::clamp<long long>(sum, INT_MIN / 2, INT_MAX / 2));
    } else {
        w = Advance(fm, text, st->a.charExtra);
    }
    const int h = fm.height();
    const auto [left, top] = PlaceRun(*st, x, y, w, fm);
    QRect box = st->ToDeviceRect(left, top, left + w, top + h);
    const bool clipped = lpRect && (nOptions & ETO_CLIPPED);
    // If ETO_OPAQUE has already filled the rectangle, the run's own box is not filled again.
    // Otherwise the box is filled, cut to the rectangle when clipping is asked for.
    if (st->a.bkMode == OPAQUE && !(lpRect && (nOptions & ETO_OPAQUE))) FillBackground(*st, clipped ? box & clip : box);
    DrawRun(*st, st->ToDeviceF(left, top), text, lpDxWidths ? &dx : nullptr, clipped ? &clip : nullptr, TextRgb(*st));
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, int* lpDxWidths)
{
    return ExtTextOut(x, y, nOptions, lpRect, str.GetString(), static_cast<UINT>(str.GetLength()), lpDxWidths);
}

CSize CDC::TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions, int* lpnTabStopPositions,
                         int nTabOrigin)
{
    DCState* st = GetState();
    if (!st) return CSize();
    nCount = Length(lpszString, nCount);
    QString text = ToQString(lpszString, nCount);
    QFontMetrics fm(CurrentFont(*st)->font);
    std::vector<int> stops;
    // A null array gives no stops, whatever count is passed.
    for (int i = 0; i < nTabPositions && lpnTabStopPositions; ++i) stops.push_back(lpnTabStopPositions[i]);
    const int tabWidth = 8 * fm.averageCharWidth();
    int px = x;
    QString run;
    auto flush = [&]() {
        if (run.isEmpty()) return;
        // The run is turned back into program text because TextOut takes bytes in that form, not
        // UTF-16.
        const CString bytes = FromQString(run);
        UINT saveAlign = st->a.textAlign;
        // Each piece must start at px, so the current position is switched off while it is drawn;
        // with it on, TextOut would ignore px. The other alignment bits stay in force, and the
        // caller's value is restored right after.
        st->a.textAlign = saveAlign & ~TA_UPDATECP;
        TextOut(px, y, bytes.GetString(), bytes.GetLength());
        st->a.textAlign = saveAlign;
        px += Advance(fm, run, st->a.charExtra);
        run.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('\t')) {
            flush();
            // Stops count from nTabOrigin, not from x. With an origin of 0, a tab width of 56 and
            // text ending at 34, the next piece starts at 56.
            int rel = px - nTabOrigin;
            int next = -1;
            if (stops.size() > 1) {
                for (int s : stops)
                    if (s > rel) {
                        next = s;
                        break;
                    }
            }
            if (next < 0) {
                // A single positive stop is used as a repeating interval. A zero or negative one
                // falls back to the default spacing, which also avoids dividing by zero.
                int w = stops.size() == 1 && stops[0] > 0 ? stops[0] : tabWidth;
                next = (rel / w + 1) * w;
            }
            px = nTabOrigin + next;
        } else {
            run.append(c);
        }
    }
    flush();
    // The width runs from x to the end of the last piece, tabs included, and does not depend on
    // the origin.
    return CSize(px - x, fm.height());
}

CSize CDC::TabbedTextOut(int x, int y, const CString& str, int nTabPositions, int* lpnTabStopPositions, int nTabOrigin)
{
    return TabbedTextOut(x, y, str.GetString(), str.GetLength(), nTabPositions, lpnTabStopPositions, nTabOrigin);
}

// The text passes through fixed stages: splitting into paragraphs, removing prefixes, wrapping,
// ellipsis and measuring. After that DT_CALCRECT returns the size, or the lines are drawn.
// Wrapping, ellipsis and alignment share one measure function, so they agree on widths.
int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    DCState* st = GetState();
    if (!st || !lpRect || !lpszString) return 0;
    nCount = Length(lpszString, nCount);
    const QString all = ToQString(lpszString, nCount);
    const FontRecord* fr = CurrentFont(*st);
    QFontMetrics fm(fr->font);
    const int lineH = fm.height() + ((nFormat & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    // With DT_TABSTOP, bits 8 to 15 of the format hold the tab width in average characters;
    // otherwise it is 8.
    const int tabWidth = ((nFormat & DT_TABSTOP) ? ((nFormat >> 8) & 0xFF) : 8) * fm.averageCharWidth();
    const std::vector<int> noStops;
    const bool expandTabs = (nFormat & DT_EXPANDTABS) != 0;
    auto measure = [&](const QString& s) {
        return expandTabs ? TabbedWidth(fm, s, tabWidth, noStops, st->a.charExtra) : Advance(fm, s, st->a.charExtra);
    };
    const int boxW = lpRect->right - lpRect->left;

    struct Line {
        QString text;
        // An index into text, or -1 when no character is underlined.
        int underline;
    };
    std::vector<Line> lines;
    std::vector<QString> paragraphs;
    if (nFormat & DT_SINGLELINE) {
        QString s = all;
        // Line breaks are removed without a replacement, so "a\r\nb" becomes "ab".
        s.remove(QLatin1Char('\r'));
        s.remove(QLatin1Char('\n'));
        paragraphs.push_back(s);
    } else {
        QString cur;
        for (qsizetype i = 0; i < all.size(); ++i) {
            QChar c = all[i];
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // CR followed by LF is one break, while either of them alone also ends a
                // paragraph.
                if (c == QLatin1Char('\r') && i + 1 < all.size() && all[i + 1] == QLatin1Char('\n')) ++i;
                paragraphs.push_back(cur);
                cur.clear();
            } else {
                cur.append(c);
            }
        }
        // The last paragraph is added even when it is empty, so text ending in a line break has
        // one more, blank, line that counts towards the height.
        paragraphs.push_back(cur);
    }
    for (const QString& para : paragraphs) {
        int ul = -1;
        QString text = (nFormat & DT_NOPREFIX) ? para : StripPrefix(para, ul, (nFormat & DT_HIDEPREFIX) != 0);
        if (!(nFormat & DT_WORDBREAK) || (nFormat & DT_SINGLELINE) || measure(text) <= boxW) {
            lines.push_back({text, ul});
            continue;
        }
        // Greedy breaking at spaces; a word wider than the box keeps its line.
        qsizetype start = 0;
        while (start < text.size()) {
            // lastBreak also records a space that itself no longer fits. In a box that holds eight
            // equally wide characters, "one two three" stops at index 8 with lastBreak 7, so the
            // line is "one two" and the next one starts at "three".
            qsizetype end = start, lastBreak = -1;
            while (end < text.size()) {
                if (text[end] == QLatin1Char(' ')) lastBreak = end;
                // The piece is measured again from its start for each character, because the width
                // of a tab depends on what precedes it.
                if (measure(text.mid(start, end - start + 1)) > boxW) break;
                ++end;
            }
            qsizetype lineEnd, next;
            if (end >= text.size()) {
                lineEnd = next = text.size();
            } else if (lastBreak >= start) {
                lineEnd = lastBreak;
                next = lastBreak + 1;
            } else {
                // No space inside the box: run to the end of the word.
                qsizetype sp = text.indexOf(QLatin1Char(' '), end);
                lineEnd = sp < 0 ? text.size() : sp;
                next = sp < 0 ? text.size() : sp + 1;
            }
            QString piece = text.mid(start, lineEnd - start);
            while (piece.endsWith(QLatin1Char(' '))) piece.chop(1);
            // The underline index moves into the piece that holds it: index 9 in a piece starting
            // at 8 becomes 1. Other pieces get -1.
            int pieceUl = (ul >= start && ul < lineEnd) ? static_cast<int>(ul - start) : -1;
            lines.push_back({piece, pieceUl});
            while (next < text.size() && text[next] == QLatin1Char(' ')) ++next;
            // In each of the three cases next lies beyond start, so the loop ends even if the box
            // is narrower than one character.
            start = next;
            if (start >= text.size()) break;
        }
    }
    if (nFormat & DT_END_ELLIPSIS) {
        // Each line that is too wide is shortened, not just the last. If not even the dots fit,
        // they are kept alone and the line stays wider than the box.
        for (Line& l : lines) {
            if (measure(l.text) <= boxW) continue;
            QString t = l.text;
            while (!t.isEmpty() && measure(t + QStringLiteral("...")) > boxW) t.chop(1);
            l.text = t + QStringLiteral("...");
        }
    }
    int maxW = 0;
    for (const Line& l : lines) maxW = std::max(maxW, measure(l.text));
    // Empty text still has one entry in lines but counts as height 0.
    const int totalH = all.isEmpty() ? 0 : lineH * static_cast<int>(lines.size());

    // Only the right and bottom edges are changed, and nothing is drawn. The width is that of the
    // longest line after wrapping, so it can be smaller or larger than the box passed in.
    if (nFormat & DT_CALCRECT) {
        lpRect->right = lpRect->left + maxW;
        lpRect->bottom = lpRect->top + totalH;
        return totalH;
    }
    int top = lpRect->top;
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER) top = lpRect->top + (lpRect->bottom - lpRect->top - lineH) / 2;
        else if (nFormat & DT_BOTTOM) top = lpRect->bottom - lineH;
    }
    QRect clip = st->ToDeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    const QRect* clipPtr = (nFormat & DT_NOCLIP) ? nullptr : &clip;
    const QRgb color = TextRgb(*st);
    int y = top;
    for (const Line& l : lines) {
        int w = measure(l.text);
        int x = lpRect->left;
        if (nFormat & DT_CENTER) x = lpRect->left + (boxW - w) / 2;
        else if (nFormat & DT_RIGHT) x = lpRect->right - w;
        if (st->a.bkMode == OPAQUE && w > 0) {
            // The sums are made in long long because coordinates near the ends of int would
            // overflow. The fill uses the font height, not lineH, so external leading between
            // lines is left unpainted.
            QRect bg = st->ToDeviceRect(x, y, x + (long long)w, y + (long long)fm.height());
            FillBackground(*st, clipPtr ? bg & clip : bg);
        }
        if (expandTabs && l.text.contains(QLatin1Char('\t'))) {
            // Draw the pieces between tabs at their stops.
            int px = x;
            QString run;
            auto flush = [&]() {
                DrawRun(*st, st->ToDeviceF(px, y), run, nullptr, clipPtr, color);
                px += Advance(fm, run, st->a.charExtra);
                run.clear();
            };
            for (QChar c : l.text) {
                if (c == QLatin1Char('\t')) {
                    flush();
                    int rel = px - x;
                    // Tabs count from the start of the line, as they do in TabbedWidth, so the
                    // drawn width matches the one used for alignment. The lower limit of 1
                    // prevents a division by zero when the tab width is 0.
                    px = x + (rel / std::max(1, tabWidth) + 1) * std::max(1, tabWidth);
                } else {
                    run.append(c);
                }
            }
            flush();
        } else {
            DrawRun(*st, st->ToDeviceF(x, y), l.text, nullptr, clipPtr, color, l.underline);
        }
        y += lineH;
    }
    // For these alignments the result is the distance from the top of the rectangle to the bottom
    // of the line: an offset of 7 and a line of 16 give 23.
    if ((nFormat & DT_SINGLELINE) && (nFormat & (DT_VCENTER | DT_BOTTOM))) return top - lpRect->top + lineH;
    return totalH;
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
}

// Measuring.

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    DCState* st = GetState();
    if (!st) return CSize();
    nCount = Length(lpszString, nCount);
    QFontMetrics fm(CurrentFont(*st)->font);
    // The logical font is used, so the result is in logical units. An empty string has width 0 but
    // still the full line height.
    return CSize(Advance(fm, ToQString(lpszString, nCount), st->a.charExtra), fm.height());
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent(str.GetString(), str.GetLength());
}

CSize CDC::GetOutputTextExtent(LPCTSTR lpszString, int nCount) const
{
    return GetTextExtent(lpszString, nCount);
}

CSize CDC::GetOutputTextExtent(const CString& str) const
{
    return GetTextExtent(str);
}

CSize CDC::GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions, int* lpnTabStopPositions) const
{
    DCState* st = GetState();
    if (!st) return CSize();
    nCount = Length(lpszString, nCount);
    QFontMetrics fm(CurrentFont(*st)->font);
    std::vector<int> stops;
    for (int i = 0; i < nTabPositions && lpnTabStopPositions; ++i) stops.push_back(lpnTabStopPositions[i]);
    // Tabs count from the start of the string, which matches TabbedTextOut when its nTabOrigin
    // equals x.
    return CSize(TabbedWidth(fm, ToQString(lpszString, nCount), 8 * fm.averageCharWidth(), stops, st->a.charExtra),
                 fm.height());
}

CSize CDC::GetTabbedTextExtent(const CString& str, int nTabPositions, int* lpnTabStopPositions) const
{
    return GetTabbedTextExtent(str.GetString(), str.GetLength(), nTabPositions, lpnTabStopPositions);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    DCState* st = GetState();
    if (!st || !lpMetrics) return FALSE;
    const FontRecord* fr = CurrentFont(*st);
    QFontMetrics fm(fr->font);
    QFontInfo info(fr->font);
    TEXTMETRIC tm {};
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // Internal leading is what the cell height has beyond the font's pixel size: a height of 16
    // for a 13 pixel font gives 3.
    tm.tmInternalLeading = std::max(0, static_cast<int>(tm.tmHeight) - fr->font.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    // A weight of 0 in a LOGFONT means no preference, so the normal weight is reported.
    tm.tmWeight = fr->lf.lfWeight ? fr->lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = fr->lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = fr->lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = fr->lf.lfStrikeOut ? 1 : 0;
    const bool fixed = info.fixedPitch();
    BYTE family = FF_SWISS;
    // The family is judged by the name of the font Qt actually resolved, not the one requested. A
    // name with "serif" but no "sans" counts as roman, and a fixed pitch or "mono" in the name
    // overrides that.
    QString fam = info.family().toLower();
    if (fam.contains(QLatin1String("serif")) && !fam.contains(QLatin1String("sans"))) family = FF_ROMAN;
    if (fixed || fam.contains(QLatin1String("mono"))) family = FF_MODERN;
    // Despite its name, TMPF_FIXED_PITCH is set for fonts of variable pitch, hence the inverted
    // choice.
    tm.tmPitchAndFamily = static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = fr->lf.lfCharSet;
    *lpMetrics = tm;
    return TRUE;
}

BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    return GetTextMetrics(lpMetrics);
}

int CDC::GetTextFace(int nCount, LPTSTR lpszFacename) const
{
    DCState* st = GetState();
    if (!st || !lpszFacename || nCount <= 0) return 0;
    const char* face = CurrentFont(*st)->lf.lfFaceName;
    // The count includes room for the terminator: with nCount 5, "Arial" is copied as "Aria" and 4
    // is returned. strnlen stops at the size of the array, so a name that fills it needs no NUL.
    int n = std::min(nCount - 1, static_cast<int>(strnlen(face, LF_FACESIZE)));
    std::memcpy(lpszFacename, face, static_cast<size_t>(n));
    lpszFacename[n] = '\0';
    return n;
}

int CDC::GetTextFace(CString& rString) const
{
    // One byte more than the longest face name leaves room for the terminator. The zeroed buffer
    // makes rString empty when the call below fails.
    char buf[LF_FACESIZE + 1] = {};
    int n = GetTextFace(sizeof buf, buf);
    rString = buf;
    return n;
}

BOOL CDC::GetCharWidth(UINT nFirstChar, UINT nLastChar, int* lpBuffer) const
{
    DCState* st = GetState();
    if (!st || !lpBuffer || nLastChar < nFirstChar || nLastChar > 0xFF) return FALSE;
    QFontMetrics fm(CurrentFont(*st)->font);
    // Both ends of the range are included, so the caller's buffer needs nLastChar - nFirstChar + 1
    // entries. Each code is measured as its Windows-1252 character, for example 0x80 as the euro
    // sign, and the context's extra spacing is not added.
    for (UINT c = nFirstChar; c <= nLastChar; ++c)
        lpBuffer[c - nFirstChar] =
            fm.horizontalAdvance(QChar(static_cast<char32_t>(CodePointFrom1252(static_cast<unsigned char>(c)))));
    return TRUE;
}

BOOL CDC::GetOutputCharWidth(UINT nFirstChar, UINT nLastChar, int* lpBuffer) const
{
    return GetCharWidth(nFirstChar, nLastChar, lpBuffer);
}

// DrawState.

namespace {

// Draws `ink` (device coordinates, ARGB coverage) in one colour.
void DrawInk(DCState& st, const QImage& ink, QPoint pos, COLORREF color)
{
    ApplyMask(st, ink, pos, nullptr, 0xFF000000u | RgbFromColorRef(color), R2_COPYPEN);
}

// The disabled look: the picture's dark parts embossed in highlight and
// shadow colours.
void DrawDisabled(DCState& st, const QImage& picture, QPoint pos)
{
    QImage ink(picture.size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            QRgb c = picture.pixel(x, y);
            // Pixels that are less than half opaque count as background and leave no ink.
            if (qAlpha(c) < 128) continue;
            // This is a weighted brightness from 0 to 255. Pure red gives 76 and becomes ink; a
            // grey of 192 just misses the limit and is left out, as is white.
            int lum = (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100;
            if (lum < 192) ink.setPixel(x, y, 0xFFFFFFFFu);
        }
    // The highlight copy lies one pixel down and to the right and must come first, so that the
    // shadow copy covers it wherever they overlap.
    DrawInk(st, ink, pos + QPoint(1, 1), GetSysColor(COLOR_3DHILIGHT));
    DrawInk(st, ink, pos, GetSysColor(COLOR_3DSHADOW));
}

} // namespace

BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH)
{
    DCState* st = GetState();
    BitmapRecord* bmp = LookupBitmap(hBitmap);
    if (!st || !bmp) return FALSE;
    // This must come before the image is read, so that the copy below includes what the section
    // holds.
    SyncSectionToImage(bmp);
    QImage pic = bmp->image;
    // A given size crops the bitmap or pads it beyond its edges, but never scales it. If either
    // dimension is not positive, the whole bitmap is used.
    if (size.cx > 0 && size.cy > 0) pic = pic.copy(0, 0, size.cx, size.cy);
    QPoint pos = st->ToDevice(pt.x, pt.y);
    if (nFlags & DSS_DISABLED) {
        DrawDisabled(*st, pic.convertToFormat(QImage::Format_ARGB32), pos);
        return TRUE;
    }
    BlitSource bs;
    bs.image = pic.convertToFormat(QImage::Format_ARGB32);
    bs.mono = bmp->mono;
    // Only the position goes through the mapping. The picture keeps its own size in device pixels.
    return BlitToDC(*st, QRect(pos, pic.size()), bs, SRCCOPY) ? TRUE : FALSE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush)
{
    return pBitmap ? DrawState(pt, size, static_cast<HBITMAP>(*pBitmap), nFlags,
                               pBrush ? static_cast<HBRUSH>(*pBrush) : nullptr)
                   : FALSE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH)
{
    DCState* st = GetState();
    if (!st || !hIcon) return FALSE;
    QImage pic = IconToImage(hIcon);
    if (pic.isNull()) return FALSE;
    // Unlike a bitmap, an icon is stretched to the requested size. This scaled picture is used
    // only for the disabled look; the normal route passes the handle and size to DrawIconEx.
    if (size.cx > 0 && size.cy > 0 && pic.size() != QSize(size.cx, size.cy))
        pic = pic.scaled(size.cx, size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (nFlags & DSS_DISABLED) {
        DrawDisabled(*st, pic, st->ToDevice(pt.x, pt.y));
        return TRUE;
    }
    return DrawIconEx(m_hDC, pt.x, pt.y, hIcon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    HBRUSH)
{
    DCState* st = GetState();
    if (!st || !lpszText) return FALSE;
    // A length of 0 here means up to the terminator, whereas TextOut draws nothing for a count of
    // 0.
    nTextLen = nTextLen > 0 ? nTextLen : static_cast<int>(std::strlen(lpszText));
    UINT fmt = DT_SINGLELINE | DT_NOCLIP | (bPrefixText ? 0 : DT_NOPREFIX);
    if (nFlags & DSS_HIDEPREFIX) fmt |= DT_HIDEPREFIX;
    CSize ext = size;
    // If either dimension is missing, both are replaced by the measured size of the text. Since
    // DT_NOCLIP is set, the rectangle places the text but does not cut it off.
    if (ext.cx <= 0 || ext.cy <= 0) ext = GetTextExtent(lpszText, nTextLen);
    int saveMode = st->a.bkMode;
    COLORREF saveText = st->a.textColor;
    // The background must be transparent, or the second pass of the disabled look would wipe out
    // the highlight drawn by the first.
    st->a.bkMode = TRANSPARENT;
    RECT r {pt.x, pt.y, pt.x + ext.cx, pt.y + ext.cy};
    if (nFlags & DSS_DISABLED) {
        // The highlight pass is shifted by one pixel down and to the right. The shared call below
        // then draws the shadow over it at the true position.
        RECT r1 {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        st->a.textColor = GetSysColor(COLOR_3DHILIGHT);
        DrawText(lpszText, nTextLen, &r1, fmt);
        st->a.textColor = GetSysColor(COLOR_3DSHADOW);
    } else if (nFlags & DSS_MONO) {
        st->a.textColor = RGB(0, 0, 0);
    }
    DrawText(lpszText, nTextLen, &r, fmt);
    // The context's own mode and colour are put back, so the changes made for this call do not
    // affect later output.
    st->a.bkMode = saveMode;
    st->a.textColor = saveText;
    return TRUE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    CBrush* pBrush)
{
    return DrawState(pt, size, lpszText, nFlags, bPrefixText, nTextLen, pBrush ? static_cast<HBRUSH>(*pBrush) : nullptr);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    // Zero width and height together with DI_DEFAULTSIZE select the system's default icon size
    // instead of the icon's own.
    return DrawIconEx(m_hDC, x, y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL CDC::DrawIcon(POINT point, HICON hIcon)
{
    return DrawIcon(point.x, point.y, hIcon);
}
