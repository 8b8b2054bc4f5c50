/*
 * Shortens messages until they fit the screen, and examines the widgets of a window for texts that
 * do not fit their place. FitMessageToScreen treats each line as one row: it drops middle lines
 * first, then trims the width of those left. CutWrappedMessageInFont is for boxes that wrap: it
 * counts the rows each paragraph needs, shares out the rows there are, then lays each paragraph
 * out within its share. ShownTexts and CutTexts walk the widgets below a handle and change nothing
 * in them. The functions keep no state between calls; what is not passed in is read from the
 * application font, the screen or the widgets.
 */
#include "platform/ui/TextFit.h"
#include "platform/ui/TextFitInternal.h"

#include "platform/core/Codepage.h"
#include "platform/ui/WindowRecord.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>

#include <algorithm>

namespace platform {

namespace {

CString Describe(QWidget* widget, const QString& text, QSize needed, QSize has)
{
    // A widget without a window record is reported as control 0.
    WindowRecord* rec = WindowRecord::FromWidget(widget);
    const int id = rec ? rec->id : 0;
    CString line;
    line.Format("control %d \"%s\": %d x %d in %d x %d", id, FromUtf8(text.toStdString()).GetString(),
                needed.width(), needed.height(), has.width(), has.height());
    return line;
}

// Doubled marks are parked as \x01 while the single ones are removed, then come back as one &:
// "Save && &Close" becomes "Save & Close". Removing every & at once would lose the one that is
// shown.
QString Plain(QString text)
{
    // Mnemonic marks take no room.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace('\x01', '&');
    return text;
}

// The width is that of the widest line and the height counts every line, empty ones too, so an
// empty text is still one line high.
QSize TextSize(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split('\n');
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return QSize(width, fm.height() * static_cast<int>(lines.size()));
}

// CaptionWidth and CutTexts both measure with this font, so a window made as wide as CaptionWidth
// says passes the caption test in CutTexts.
QFont TitleFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

} // namespace

CString CutMessageLines(const CString& strText, int nMaxLines)
{
    nMaxLines = std::max(nMaxLines, 2);
    // Offsets of each line's first character. A newline at the very end opens one more, empty
    // line.
    std::vector<int> starts{0};
    for (int i = 0; i < strText.GetLength(); ++i)
        if (strText[i] == '\n')
            starts.push_back(i + 1);
    const int nLines = static_cast<int>(starts.size());
    if (nLines <= nMaxLines)
        return strText;
    // Up to three closing lines stay, and at least as many opening ones.
    const int nRoom = nMaxLines - 1;
    // For 100 lines and a limit of 10, one line goes to the count, 3 to the tail and 6 to the
    // head, and 91 are left out. With a limit of 2 there is no tail: the first line and the count
    // remain. At least 2 lines are left out whenever the text is cut.
    const int nTail = std::min(3, nRoom / 2);
    const int nHead = nRoom - nTail;
    const int nLeftOut = nLines - nHead - nTail;
    // The head ends with its own newline, so the count starts on a fresh line.
    CString strOut = strText.Left(starts[nHead]);
    CString strCount;
    strCount.Format("\x85 and %d more", nLeftOut);
    strOut += strCount;
    if (nTail > 0)
        strOut += "\n" + strText.Mid(starts[nLines - nTail]);
    return strOut;
}

int MessageLinesOnScreen(int nLineHeight, int nOtherHeight)
{
    int nScreen = 768;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        nScreen = screen->availableGeometry().height();
    // Division drops a partly visible line: (1040 - 140) / 15 gives 60. The floor of 2 matches the
    // least CutMessageLines works with, and a line height of 0 counts as 1.
    return std::max(2, (nScreen - nOtherHeight) / std::max(1, nLineHeight));
}

namespace {

CString CutLineWidths(const CString& strText, const QFont& font, int nWidth)
{
    nWidth = std::max(nWidth, 1);
    const QFontMetrics fm(font);
    // No glyph is narrower than a pixel: a line is measured on no more
    // characters than the width holds, however long it is.
    const int nMaxChars = nWidth + 1;
    CString strOut;
    int at = 0;
    const int nLength = strText.GetLength();
    // The test is <= so that an empty text, or the empty line after a final newline, still gets
    // its pass; at then becomes nLength + 1 and the loop ends.
    while (at <= nLength) {
        int end = at;
        while (end < nLength && strText[end] != '\n')
            ++end;
        const int nLine = end - at;
        const CString strLine = strText.Mid(at, std::min(nLine, nMaxChars));
        const QString line = QString::fromStdString(ToUtf8(strLine.str()));
        // For a line of more than nMaxChars just the beginning was measured, so it is not taken as
        // fitting. It goes to elidedText with an ellipsis already added, which marks it as cut
        // even if the measured part alone would fit.
        if (nLine <= nMaxChars && fm.horizontalAdvance(line) <= nWidth) {
            strOut += strLine;
        } else {
            // Cut where the ellipsis still fits after it.
            const QString cut = fm.elidedText(nLine > nMaxChars ? line + QChar(0x2026) : line, Qt::ElideRight, nWidth);
            strOut += FromUtf8(cut.toStdString());
        }
        if (end < nLength)
            strOut += "\n";
        at = end + 1;
    }
    return strOut;
}

} // namespace

namespace {

// The lines a paragraph takes as the box wraps it, counted up to nCap.
int WrappedLineCount(const QString& line, const QFontMetrics& fm, int nWrapWidth, int nWordWidth, int nCap)
{
    // Words are placed greedily. With a blank of 4, a wrap width of 70 and three words of 30, two
    // take 64 and the third would reach 98, so the result is 2.
    const int space = fm.horizontalAdvance(' ');
    int nLines = 1, x = 0;
    for (const QString& part : line.split(' ')) {
        // A word wider than nWordWidth counts as nWordWidth, because CutWrappedMessageInFont
        // shortens it to that.
        const int w = std::min(fm.horizontalAdvance(part), nWordWidth);
        // x > 0 keeps a word wider than the wrap width from leaving an empty line before it.
        if (x > 0 && x + space + w > nWrapWidth) {
            if (++nLines >= nCap)
                return nCap;
            x = 0;
        }
        x += (x > 0 ? space : 0) + w;
    }
    return nLines;
}

// The screen's lines shared out: each paragraph takes what it needs while
// the lines last; those that need more share the rest evenly.
std::vector<int> ShareLines(const std::vector<int>& needs, int nMaxLines)
{
    std::vector<int> shares(needs.size(), 0);
    std::vector<size_t> open(needs.size());
    for (size_t i = 0; i < needs.size(); ++i)
        open[i] = i;
    // Raised to the number of paragraphs, so that each gets at least one line even when that
    // exceeds nMaxLines.
    int nLeft = std::max(nMaxLines, static_cast<int>(needs.size()));
    // Needs of 1, 2, 10 and 10 with 15 lines: the even share is 3, so the first two are served and
    // 12 lines stay. The next even share is 6, which serves neither of the others, so both get 6.
    while (!open.empty()) {
        const int nEven = std::max(1, nLeft / static_cast<int>(open.size()));
        std::vector<size_t> still;
        int nGiven = 0;
        for (size_t i : open) {
            if (needs[i] <= nEven) {
                shares[i] = needs[i];
                nGiven += needs[i];
            } else {
                still.push_back(i);
            }
        }
        // Needs are at least 1, so nothing given means that no open paragraph fits the even share.
        // In any other round at least one paragraph leaves the list, so the loop ends.
        if (nGiven == 0) {
            for (size_t i : still)
                shares[i] = nEven;
            break;
        }
        nLeft -= nGiven;
        open.swap(still);
    }
    return shares;
}

} // namespace

// Works in two passes that must wrap alike: WrappedLineCount finds what each paragraph needs, and
// the layout below follows the same rule within the share granted. If the two differed, a
// paragraph that fits could be cut. Wrapping positions are not written into the result, which has
// just the message's own newlines; the box wraps the text again itself.
CString CutWrappedMessageInFont(const CString& strText, const QFont& font, int nWrapWidth, int nWordWidth,
                                int nMaxLines)
{
    nWrapWidth = std::max(nWrapWidth, 1);
    nWordWidth = std::max(nWordWidth, nWrapWidth);
    nMaxLines = std::max(nMaxLines, 1);
    const QFontMetrics fm(font);
    const QChar ellipsis(0x2026);
    // No glyph, a blank included, is narrower than a pixel: a paragraph of
    // the screen's lines holds no more characters than this.
    const int nMaxChars = nMaxLines * (nWrapWidth + 1) + 1;
    // at and length describe the whole paragraph in strText, while line holds no more than its
    // first nMaxChars characters.
    struct Paragraph {
        int at, length;
        QString line;
    };
    std::vector<Paragraph> paragraphs;
    std::vector<int> needs;
    const int nLength = strText.GetLength();
    for (int at = 0; at <= nLength;) {
        int end = at;
        while (end < nLength && strText[end] != '\n')
            ++end;
        const int nLine = end - at;
        Paragraph p{at, nLine, QString::fromStdString(ToUtf8(strText.Mid(at, std::min(nLine, nMaxChars)).str()))};
        // Counting goes one past nMaxLines to tell a paragraph that fills the screen from one that
        // exceeds it: with 10 lines, a need of 10 is met in full, while a need of 40 is recorded
        // as 11 and gets cut.
        needs.push_back(nLine > nMaxChars ? nMaxLines + 1
                                          : WrappedLineCount(p.line, fm, nWrapWidth, nWordWidth, nMaxLines + 1));
        paragraphs.push_back(std::move(p));
        at = end + 1;
    }
    // Every sentence is shown whole while the screen holds them all; only
    // what it cannot hold is cut, and no more of it than it must.
    const std::vector<int> shares = ShareLines(needs, nMaxLines);
    CString strOut;
    for (size_t k = 0; k < paragraphs.size(); ++k) {
        const Paragraph& p = paragraphs[k];
        const int nShare = std::max(1, shares[k]);
        // Laid out as the box wraps it: word after word, a word that does not
        // fit beside the ones before it beginning a line of its own.
        QString shown;
        int nLines = 1, x = 0;
        // bCut means that the end is missing and an ellipsis must follow; bChanged means that the
        // text differs in some way, which a shortened word alone also causes.
        bool bCut = p.length > nMaxChars, bChanged = bCut, bFirst = true;
        const int space = fm.horizontalAdvance(' ');
        for (const QString& part : p.line.split(' ')) {
            QString word = part;
            int w = fm.horizontalAdvance(word);
            if (w > nWordWidth) {
                word = fm.elidedText(word, Qt::ElideRight, nWordWidth);
                w = fm.horizontalAdvance(word);
                bChanged = true;
            }
            if (x > 0 && x + space + w > nWrapWidth) {
                // Leaves before x is reset, so x still holds the width of the last line kept,
                // which the ellipsis step below relies on.
                if (++nLines > nShare) {
                    bCut = bChanged = true;
                    break;
                }
                x = 0;
            }
            if (!bFirst)
                shown += ' ';
            bFirst = false;
            shown += word;
            x += (x > 0 ? space : 0) + w;
        }
        if (bCut) {
            // The ellipsis in the room the last line has left.
            while (!shown.isEmpty() && x + fm.horizontalAdvance(ellipsis) > nWrapWidth && x > 0) {
                // Characters go one by one until the ellipsis fits: with a wrap width of 100, a
                // line of 96, an ellipsis of 10 and characters of 5, two go and 86 + 10 fits.
                x -= fm.horizontalAdvance(shown.back());
                shown.chop(1);
            }
            shown += ellipsis;
        }
        // An unchanged paragraph is copied from the message itself, so that it does not pass
        // through Unicode and back.
        strOut += bChanged ? FromUtf8(shown.toStdString()) : strText.Mid(p.at, p.length);
        if (k + 1 < paragraphs.size())
            strOut += "\n";
    }
    return strOut;
}

// Counts by the same rule and with the same width limits as CutWrappedMessageInFont. The result
// stops at nCap, so a caller that must tell "exactly 20 lines" from "more" has to pass 21. An
// empty message counts as one line.
int WrappedMessageLines(const CString& strText, const QFont& font, int nWrapWidth, int nWordWidth, int nCap)
{
    nWrapWidth = std::max(nWrapWidth, 1);
    nWordWidth = std::max(nWordWidth, nWrapWidth);
    const QFontMetrics fm(font);
    const int nMaxChars = nCap * (nWrapWidth + 1) + 1;
    int nLines = 0;
    const int nLength = strText.GetLength();
    for (int at = 0; at <= nLength && nLines < nCap;) {
        int end = at;
        while (end < nLength && strText[end] != '\n')
            ++end;
        const int nLine = end - at;
        nLines += nLine > nMaxChars ? nCap
                                    : WrappedLineCount(QString::fromStdString(ToUtf8(strText.Mid(at, nLine).str())), fm,
                                                       nWrapWidth, nWordWidth, nCap);
        at = end + 1;
    }
    // The last paragraph can overshoot: 15 lines and then 12 more under a cap of 20 give 20.
    return std::min(nLines, nCap);
}

CString CutMessageLineWidths(const CString& strText, HFONT hFont, int nWidth)
{
    return CutLineWidths(strText, FontFromHandle(hFont), nWidth);
}

int MessageWidthOnScreen(int nOtherWidth)
{
    int nScreen = 1024;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        nScreen = screen->availableGeometry().width();
    // A work area 1920 wide less 160 leaves 1760; the floor of 40 keeps the width usable when the
    // box's own room exceeds the screen.
    return std::max(40, nScreen - nOtherWidth);
}

// Lines are dropped before widths are measured, so just the lines that stay, the counting line
// among them, cost any measuring.
CString FitMessageToScreen(const CString& strText, int nLineHeight, int nOtherHeight, HFONT hFont, int nOtherWidth)
{
    return CutMessageLineWidths(CutMessageLines(strText, MessageLinesOnScreen(nLineHeight, nOtherHeight)), hFont,
                                MessageWidthOnScreen(nOtherWidth));
}

int CaptionWidth(const CString& strCaption)
{
    const QString caption = QString::fromStdString(ToUtf8(strCaption.str()));
    return QFontMetrics(TitleFont()).horizontalAdvance(caption) + kTitleBarRoom;
}

namespace {

// Goes depth first: a row's first column, then everything below it, then its other columns. Qt
// models by convention hang children under column 0, so the descent starts there alone.
void ItemTexts(const QAbstractItemModel& model, const QModelIndex& parent, std::vector<CString>& out)
{
    for (int row = 0; row < model.rowCount(parent); ++row)
        for (int column = 0; column < model.columnCount(parent); ++column) {
            const QModelIndex index = model.index(row, column, parent);
            const QString text = model.data(index, Qt::DisplayRole).toString();
            if (!text.isEmpty())
                out.push_back(FromUtf8(text.toStdString()));
            if (column == 0)
                ItemTexts(model, index, out);
        }
}

} // namespace

std::vector<CString> ShownTexts(HWND hWnd)
{
    std::vector<CString> out;
    QWidget* top = WidgetOf(hWnd);
    if (!top)
        return out;
    auto add = [&](const QString& text) {
        if (!text.isEmpty())
            out.push_back(FromUtf8(text.toStdString()));
    };
    add(top->windowTitle());
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on, and the handle may itself be a label or
    // a button.
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        if (auto* label = qobject_cast<QLabel*>(w))
            add(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            add(group->title());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model())
            ItemTexts(*view->model(), view->rootIndex(), out);
    }
    return out;
}

std::vector<CString> CutTexts(HWND hWnd)
{
    std::vector<CString> cut;
    QWidget* top = WidgetOf(hWnd);
    if (!top)
        return cut;
    // For a child's handle this is the window around it, so the caption checked is the one in the
    // title bar.
    QWidget* window = top->window();
    const QString caption = window->windowTitle();
    if (!caption.isEmpty()) {
        const int needed = QFontMetrics(TitleFont()).horizontalAdvance(caption) + kTitleBarRoom;
        if (needed > window->width())
            cut.push_back(Describe(top, caption, QSize(needed, 0), window->size()));
    }
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show once the window does, so a dialog can be
        // checked before it is on screen.
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label that holds a picture has no text to measure.
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect room = label->contentsRect();
            QSize needed = TextSize(fm, label->text());
            if (label->wordWrap()) {
                // Wrapped at blanks; a word longer than the line still sticks out.
                needed.setHeight(label->heightForWidth(room.width()));
                int longest = 0;
                for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+"))))
                    longest = std::max(longest, fm.horizontalAdvance(word));
                // Wrapping cannot narrow a label below its longest word: a word of 130 pixels in a
                // room of 100 is reported even if the height is enough.
                needed.setWidth(longest);
            }
            if (needed.width() > room.width() || needed.height() > room.height())
                cut.push_back(Describe(label, label->text(), needed, room.size()));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            if (button->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(button);
            const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
            // The mark and the gap beside it come from the button's own style. A 13-pixel mark, a
            // gap of 6 and a text of 100 need 119 pixels, so a button 110 wide is reported.
            const int mark = button->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                                           &option, button) +
                             button->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing
                                                                : QStyle::PM_RadioButtonLabelSpacing,
                                                          &option, button);
            const QSize text = TextSize(fm, Plain(button->text()));
            const QSize needed(mark + text.width(), text.height());
            if (needed.width() > button->width() || needed.height() > button->height())
                cut.push_back(Describe(button, button->text(), needed, button->size()));
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            if (push->text().isEmpty())
                continue;
            // The frame and a little air on either side of the text.
            const QSize text = TextSize(fm, Plain(push->text()));
            const QSize needed(text.width() + 6, text.height() + 2);
            if (needed.width() > push->width() || needed.height() > push->height())
                cut.push_back(Describe(push, push->text(), needed, push->size()));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty())
                continue;
            // The width alone decides here; the height just goes into the report line.
            const QSize needed(fm.horizontalAdvance(Plain(group->title())) + 16, fm.height());
            if (needed.width() > group->width())
                cut.push_back(Describe(group, group->title(), needed, group->size()));
        }
    }
    return cut;
}

} // namespace platform
