/*
 * Gives a QTextEdit the behaviour of a window control that reads and writes RTF, runs numbered
 * commands and reports to its owner through notify. FromRtf replaces the document and all that
 * goes with it; InsertRtf and paste read into a scratch document, move its pictures over under
 * fresh names and then insert the result. Styles and bookmarks live beside the document and are
 * joined with it again in ToRtf. Picture memory is a running count, m_heldBytes, that has to be
 * set before each read. Command acts only on what CommandEnable allows, and its cases rely on
 * that.
 */
#include "platform/richtext/TerEdit.h"

#include "platform/core/Codepage.h"
#include "platform/core/Modal.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/TerBars.h"
#include "platform/richtext/TerOverlay.h"
#include "platform/richtext/TerStyleEditor.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowRecord.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QInputDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace platform::richtext {

namespace {

// One indent step of the paragraph commands: half an inch.
constexpr double kIndentStep = 48.0;

// Cuts by bytes and always ends the text with a zero. The room must be at least 1, since room - 1
// would wrap round at 0: a room of 8 holds seven bytes and the zero.
void CopyCut(char* out, size_t room, const QString& text)
{
    std::string bytes = FromUtf8Replacing(text.toStdString()).str();
    size_t n = std::min(bytes.size(), room - 1);
    std::memcpy(out, bytes.data(), n);
    out[n] = 0;
}

// A document for what comes from outside (a paste, a drop, an RTF file):
// it holds only the pictures the input carries, each asked of the check by
// its size before it is decoded. A picture the input only names (a file, a
// network address, a relative path) and style sheets it names are never
// read or fetched.
class CarriedPictures : public QTextDocument {
public:
    // An empty function takes every picture.
    explicit CarriedPictures(std::function<bool(int, int)> take) : m_take(std::move(take)) {}

    // Pictures the check refused.
    int leftOut = 0;

protected:
    // Qt calls this for a resource the document does not hold yet. compare gives 0 only for the
    // scheme "data", so every other scheme and every type but images ends here with nothing.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource || name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive))
            return QVariant();
        // data:[<kind>][;base64],<bytes>
        const QByteArray all = name.path(QUrl::FullyEncoded).toLatin1();
        const qsizetype comma = all.indexOf(',');
        if (comma < 0)
            return QVariant();
        // Percent signs are undone before base64, because the characters +, / and = of base64 may
        // themselves be percent-encoded in the address.
        QByteArray bytes = QByteArray::fromPercentEncoding(all.mid(comma + 1));
        if (all.left(comma).toLower().endsWith(";base64"))
            bytes = QByteArray::fromBase64(bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The size is asked before the pixels are decoded, so a refused picture never takes its
        // full memory. A picture whose size cannot be told this way is left out without being
        // counted.
        const QSize size = reader.size();
        if (!size.isValid())
            return QVariant();
        if (m_take && !m_take(size.width(), size.height())) {
            ++leftOut;
            return QVariant();
        }
        QImage image;
        if (!reader.read(&image))
            return QVariant();
        return image;
    }

private:
    std::function<bool(int, int)> m_take;
};

} // namespace

TerEdit::TerEdit(WindowRecord* record) : m_record(record)
{
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    document()->setUndoRedoEnabled(true);
    m_overlay = new TerOverlay(document());
    m_overlay->linkColor = FromColorRef(linkColor);
    // The first change after the owner last cleared the mark is told. The
    // document's own modified state is left alone: Qt joins typed
    // characters into one undo step only while the document is modified.
    QObject::connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (m_reading || m_changed)
            return;
        m_changed = true;
        if (notify)
            notify(Handle(), TER_MODIFIED, 0, nullptr);
    });
}

TerEdit::~TerEdit()
{
    // The bars' handlers of the edit's own signals go before the bars.
    QObject::disconnect(this, nullptr, this, nullptr);
    delete m_bars;
}

void TerEdit::resizeEvent(QResizeEvent* e)
{
    QTextEdit::resizeEvent(e);
    if (m_bars)
        m_bars->Layout();
}

HWND TerEdit::Handle() const
{
    return m_record ? m_record->Handle() : nullptr;
}

// A bookmark is held as a cursor, which moves along with edits, so its position is read only now.
// Marks that belong to the window alone stay out of the file.
std::string TerEdit::ToRtf() const
{
    DocumentExtras extras;
    extras.styles = styles;
    for (const Mark& m : bookmarks)
        if (!m.windowOnly)
            extras.bookmarks.push_back(Bookmark{m.name, m.cursor.position()});
    return RtfWriter::Write(*document(), extras);
}

// Asks the owner's check with the bytes held so far, then adds four bytes for each pixel: 1000 by
// 500 adds 2,000,000. So the pictures of one read count against each other, and a refused one adds
// nothing. The 4ull makes the product 64 bits wide.
bool TerEdit::TakesPicture(int width, int height)
{
    if (pictureCheck && !pictureCheck(Handle(), width, height, m_heldBytes))
        return false;
    m_heldBytes += 4ull * static_cast<unsigned>(width) * static_cast<unsigned>(height);
    return true;
}

// Counts the pictures that the text shows now, each name once, because a picture shown twice is
// stored once. One that was deleted from the text no longer counts, and a name without an image
// adds 0.
unsigned long long TerEdit::HeldPictureBytes() const
{
    std::set<QString> names;
    unsigned long long bytes = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() || !names.insert(f.toImageFormat().name()).second)
                continue;
            const QImage image =
                qvariant_cast<QImage>(document()->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())));
            bytes += 4ull * static_cast<unsigned>(image.width()) * static_cast<unsigned>(image.height());
        }
    return bytes;
}

void TerEdit::TellLeftOut(int count, const char* from)
{
    if (count > 0 && notify)
        notify(Handle(), TER_PICTURES_LEFT_OUT, static_cast<WPARAM>(count), const_cast<char*>(from));
}

// Moves the pictures of scratch into this document and renames them in scratch to match, so it
// must run before scratch's content is inserted. The places are collected first and changed
// afterwards, since a change would disturb the walk over the fragments.
void TerEdit::TakePicturesFrom(QTextDocument& scratch)
{
    struct Run {
        int position;
        int length;
        QString name; // empty: taken out
    };
    std::map<QString, QString> names; // scratch's name -> ours
    std::vector<Run> runs;
    for (QTextBlock b = scratch.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            const QString name = f.charFormat().toImageFormat().name();
            auto found = names.find(name);
            // Each name is looked up once. A picture used three times becomes one resource, and a
            // name that gave no image is remembered as empty, so it is not tried again. In a
            // CarriedPictures document this lookup may be what decodes the picture.
            if (found == names.end()) {
                const QImage image = qvariant_cast<QImage>(scratch.resource(QTextDocument::ImageResource, QUrl(name)));
                QString ours;
                if (!image.isNull()) {
                    // Names of their own: a name the input uses may stand
                    // for another picture here.
                    ours = QStringLiteral("kitpict:%1").arg(++m_pictureSerial);
                    document()->addResource(QTextDocument::ImageResource, QUrl(ours), image);
                }
                found = names.emplace(name, ours).first;
            }
            runs.push_back(Run{f.position(), f.length(), found->second});
        }
    // From the end, so the positions before stay where they are.
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        QTextCursor c(&scratch);
        c.setPosition(r->position);
        c.setPosition(r->position + r->length, QTextCursor::KeepAnchor);
        if (r->name.isEmpty()) {
            c.removeSelectedText();
            continue;
        }
        // The existing format is kept and only its name replaced, so the shown width and height
        // survive.
        QTextImageFormat f = c.charFormat().toImageFormat();
        f.setName(r->name);
        c.setCharFormat(f);
    }
}

// Replaces text, styles, bookmarks and picture count in one go. A false result means the input was
// damaged or not RTF; what could be read is in place even then.
bool TerEdit::FromRtf(const char* data, size_t size, const char* from)
{
    QTextDocument* doc = document();
    bool wasEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    // A document read in is no change of the author's.
    m_reading = true;
    bookmarks.clear();
    // Switching undo off drops the old steps, which would not fit the new text, and keeps the load
    // itself from becoming a step.
    doc->setUndoRedoEnabled(false);
    DocumentExtras extras;
    RtfLimits limits;
    // The document read replaces all there was.
    m_heldBytes = 0;
    // The picture check is asked only when a source is named; without one, the empty takePicture
    // lets all pictures in.
    if (from)
        limits.takePicture = [this](int width, int height) { return TakesPicture(width, height); };
    RtfReadResult r = RtfReader::Read(data, size, doc, &extras, limits);
    doc->setUndoRedoEnabled(true);
    styles = std::move(extras.styles);
    const int last = std::max(0, doc->characterCount() - 1);
    for (const Bookmark& b : extras.bookmarks) {
        QTextCursor c(doc);
        // A bookmark beyond the text is held at the last place a cursor can stand.
        c.setPosition(std::clamp(b.position, 0, last));
        bookmarks.push_back(Mark{b.name, c});
    }
    readProblems.clear();
    for (const std::string& p : r.problems)
        readProblems += (readProblems.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromStdString(p);
    // Both marks are reset while m_reading is still set, so nothing about the load itself reaches
    // the owner as a change.
    doc->setModified(false);
    m_changed = false;
    m_reading = false;
    setTextCursor(QTextCursor(doc));
    setUpdatesEnabled(wasEnabled && painting);
    // The owner is told last, when text, styles and bookmarks are in place.
    TellLeftOut(r.picturesLeftOut, from);
    return r.ok;
}

bool TerEdit::InsertRtf(const char* data, size_t size, QTextCursor cursor, const char* from)
{
    // The scratch document gets no check of its own: the reader already asks through takePicture,
    // and a second question would count a picture twice.
    CarriedPictures scratch(nullptr);
    scratch.setDefaultFont(document()->defaultFont());
    DocumentExtras extras;
    RtfLimits limits;
    // What is already in the text stays, so the count starts from it and not from 0 as in FromRtf.
    m_heldBytes = HeldPictureBytes();
    limits.takePicture = [this](int width, int height) { return TakesPicture(width, height); };
    RtfReadResult r = RtfReader::Read(data, size, &scratch, &extras, limits);
    // Pictures live in the document they are shown in.
    TakePicturesFrom(scratch);
    const int at = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(&scratch));
    for (const Bookmark& b : extras.bookmarks) {
        QTextCursor c(document());
        // Positions in the input count from its own start: a bookmark at 5, inserted at 100, lands
        // on 105.
        c.setPosition(std::clamp(at + b.position, 0, std::max(0, document()->characterCount() - 1)));
        // A name stands for one place only, so a bookmark that comes in replaces the one here of
        // the same name.
        bookmarks.erase(std::remove_if(bookmarks.begin(), bookmarks.end(), [&](const Mark& m) { return m.name == b.name; }),
                        bookmarks.end());
        bookmarks.push_back(Mark{b.name, c});
    }
    readProblems.clear();
    for (const std::string& p : r.problems)
        readProblems += (readProblems.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromStdString(p);
    TellLeftOut(r.picturesLeftOut, from);
    return r.ok;
}

// A line is a whole paragraph here, not a wrapped line on the screen; Position and LineColumn
// count the same way.
int TerEdit::LineCount() const
{
    return document()->blockCount();
}

// Line and column count from 0. A column past the end is held at the paragraph's end: with ten
// letters, column 50 gives the place after the tenth. A line that does not exist or a negative
// column gives -1.
int TerEdit::Position(int line, int column) const
{
    QTextBlock b = document()->findBlockByNumber(line);
    if (!b.isValid() || column < 0)
        return -1;
    return b.position() + std::min(column, b.length() - 1);
}

void TerEdit::LineColumn(int position, int* line, int* column) const
{
    position = std::clamp(position, 0, std::max(0, document()->characterCount() - 1));
    QTextBlock b = document()->findBlock(position);
    if (line)
        *line = b.isValid() ? b.blockNumber() : 0;
    if (column)
        *column = b.isValid() ? position - b.position() : 0;
}

// Tells whether the range from..to holds a protected character. The ends may come in either order,
// an empty range is never refused, and TEROPT_DELETE_PROTECTED switches the whole check off.
bool TerEdit::Refused(int from, int to) const
{
    if (options & TEROPT_DELETE_PROTECTED)
        return false;
    if (from > to)
        std::swap(from, to);
    QTextCursor c(document());
    for (int p = from; p < to; ++p) {
        // A cursor reports the format of the character before it, so the one at p is asked from p
        // + 1.
        c.setPosition(p + 1);
        if (c.charFormat().boolProperty(kProtected))
            return true;
    }
    return false;
}

// Finds the shown link text round position and the hidden code next to it, all within one
// paragraph; the ends are exclusive. With "Help" shown at 10 and two hidden letters behind it, the
// result is 10..14 and 14..16. A link without code gives an empty hidden range at its start. The
// four results are set only when the answer is true.
bool TerEdit::LinkAt(int position, int* start, int* end, int* hiddenStart, int* hiddenEnd) const
{
    QTextDocument* doc = document();
    auto formatAt = [&](int p) {
        QTextCursor c(doc);
        c.setPosition(p + 1);
        return c.charFormat();
    };
    const int count = doc->characterCount() - 1;
    if (position < 0 || position >= count)
        return false;
    QTextBlock block = doc->findBlock(position);
    const int blockStart = block.position();
    const int blockEnd = blockStart + block.length() - 1;
    // The bounds are tested before the format, so stepping to s - 1 at the very start never places
    // a cursor outside the text.
    auto isLink = [&](int p) { return p >= blockStart && p < blockEnd && formatAt(p).boolProperty(kLink) && !formatAt(p).boolProperty(kHidden); };
    auto isHidden = [&](int p) { return p >= blockStart && p < blockEnd && formatAt(p).boolProperty(kHidden); };
    int p = position;
    if (!isLink(p)) {
        // A click on the hidden code of a shown link counts as the link.
        return false;
    }
    int s = p, e = p + 1;
    while (isLink(s - 1))
        --s;
    while (isLink(e))
        ++e;
    // Code behind the link text goes first; text in front is looked at only when there is none
    // behind.
    int hs = e, he = e;
    while (isHidden(he))
        ++he;
    if (he == hs) {
        // The code may stand in front of the visible text.
        hs = he = s;
        while (isHidden(hs - 1))
            --hs;
    }
    *start = s;
    *end = e;
    *hiddenStart = hs;
    *hiddenEnd = he;
    return true;
}

void TerEdit::ApplyBkColor()
{
    QPalette pal = viewport()->palette();
    if (options2 & TEROPT2_TRANSPARENT) {
        pal.setColor(QPalette::Base, Qt::transparent);
        viewport()->setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // A text made opaque again fills its background once more.
        setAttribute(Qt::WA_TranslucentBackground, false);
        viewport()->setAutoFillBackground(true);
        pal.setColor(QPalette::Base, FromColorRef(bkColor));
    }
    // Only the viewport takes the colour: the scroll bars keep the shared
    // palette, under which the style keeps their pictures once for all
    // texts (a palette of each text's own would make them anew for each).
    viewport()->setPalette(pal);
}

// Only the two flags for marks change; the document's other text options are read and put back as
// they were.
void TerEdit::ApplyView()
{
    QTextOption opt = document()->defaultTextOption();
    QTextOption::Flags flags = opt.flags();
    if (paragraphMarks)
        flags |= QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators;
    else
        flags &= ~(QTextOption::ShowTabsAndSpaces | QTextOption::ShowLineAndParagraphSeparators);
    opt.setFlags(flags);
    document()->setDefaultTextOption(opt);
}

// The overlay works from its own copies of these settings, so they are handed over before it is
// told to run again.
void TerEdit::Rehighlight()
{
    m_overlay->showHidden = showHidden;
    m_overlay->linkColor = FromColorRef(linkColor);
    m_overlay->rehighlight();
}

// For a selection the first selected character decides, whichever end the caret is on. The toggles
// and the check states both start from this, so they agree on text of mixed format.
QTextCharFormat TerEdit::CaretFormat() const
{
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        QTextCursor first(document());
        first.setPosition(c.selectionStart() + 1);
        return first.charFormat();
    }
    return c.charFormat();
}

// The new value is the opposite of what CaretFormat shows. m holds only the changed properties and
// is merged, so a selection in several fonts keeps them while it turns bold as a whole.
void TerEdit::ToggleCharStyle(UINT bit)
{
    QTextCharFormat f = CaretFormat();
    QTextCharFormat m;
    switch (bit) {
    case 648: m.setFontWeight(f.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold); break;
    // Plain and double underline must not contradict each other: choosing plain clears the double
    // mark, while command 688 below sets or clears both together.
    case 649: m.setFontUnderline(!f.fontUnderline()); m.setProperty(kDoubleUnderline, false); break;
    case 650: m.setFontItalic(!f.fontItalic()); break;
    case 651: m.setFontStrikeOut(!f.fontStrikeOut()); break;
    case 652:
        m.setVerticalAlignment(f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? QTextCharFormat::AlignNormal
                                                                                         : QTextCharFormat::AlignSuperScript);
        break;
    case 653:
        m.setVerticalAlignment(f.verticalAlignment() == QTextCharFormat::AlignSubScript ? QTextCharFormat::AlignNormal
                                                                                       : QTextCharFormat::AlignSubScript);
        break;
    case 688: {
        bool on = !f.boolProperty(kDoubleUnderline);
        m.setProperty(kDoubleUnderline, on);
        m.setFontUnderline(on);
        break;
    }
    case 690: m.setProperty(kProtected, !f.boolProperty(kProtected)); break;
    default: return;
    }
    mergeCurrentCharFormat(m);
}

// Asking for the style the caret's list already has takes the paragraphs out of their lists; any
// other case makes a new list of that style. The edit block makes it one undo step.
void TerEdit::ToggleList(int style)
{
    QTextCursor c = textCursor();
    QTextList* list = c.currentList();
    c.beginEditBlock();
    if (list && list->format().style() == style) {
        // Off: the paragraphs leave the list.
        QTextBlock b = document()->findBlock(c.selectionStart());
        QTextBlock last = document()->findBlock(c.selectionEnd());
        for (;; b = b.next()) {
            if (QTextList* l = b.textList())
                l->remove(b);
            QTextCursor bc(b);
            QTextBlockFormat bf = b.blockFormat();
            // Qt turns the list's indent into one of the paragraph when it leaves the list; 0
            // brings the text back to the margin.
            bf.setIndent(0);
            bc.setBlockFormat(bf);
            if (b == last || !b.isValid())
                break;
        }
    } else {
        QTextListFormat lf;
        lf.setStyle(static_cast<QTextListFormat::Style>(style));
        c.createList(lf);
    }
    c.endEditBlock();
}

void TerEdit::ApplyDocStyle(const NamedStyle& style)
{
    QTextCursor c = textCursor();
    c.beginEditBlock();
    if (style.paragraph) {
        // Works on a copy, so that the number marks the text but is not written into the stored
        // style. EditStyle later finds the text of a style by this number.
        QTextBlockFormat bf = style.blockFormat;
        bf.setProperty(kParaStyle, style.number);
        c.mergeBlockFormat(bf);
        QTextCursor all = c;
        // A paragraph style formats the letters of every paragraph the selection touches, from the
        // start of the first to the end of the last, even if only a caret stands there. The second
        // cursor leaves the user's selection alone.
        all.setPosition(document()->findBlock(c.selectionStart()).position());
        QTextBlock last = document()->findBlock(c.selectionEnd());
        all.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        all.mergeCharFormat(style.charFormat);
    } else {
        QTextCharFormat cf = style.charFormat;
        cf.setProperty(kCharStyle, style.number);
        c.mergeCharFormat(cf);
    }
    c.endEditBlock();
}

namespace {

// The zeros clear the whole field, so no old bytes remain behind the text.
void CopyField(char* dest, size_t room, const QString& text)
{
    std::memset(dest, 0, room);
    CopyCut(dest, room, text);
}

// The field may be full to its last byte without an ending zero; strnlen keeps the reading inside
// it.
QString Field(const char* text, size_t room)
{
    return QString::fromStdString(ToUtf8(std::string_view(text, strnlen(text, room))));
}

constexpr UINT kEditorEffects = kStyleBold | kStyleItalic | kStyleUnderline | kStyleStrike;

} // namespace

// Picks the style to edit, runs the dialog on a plain record of it, then stores the answer and
// updates the text that uses it. A cancelled dialog or a blank name returns false with nothing
// changed. out may be null; otherwise it receives the style as stored, number included.
bool TerEdit::EditStyle(bool newStyle, bool applyNew, NamedStyle* out)
{
    QTextCursor c = textCursor();
    // The style at the caret: the paragraph's, else the characters'.
    int index = -1;
    if (!newStyle) {
        const QTextBlockFormat bf = c.blockFormat();
        const QTextCharFormat cf = CaretFormat();
        for (size_t i = 0; i < styles.size() && index < 0; ++i)
            if (styles[i].paragraph && bf.hasProperty(kParaStyle) && bf.intProperty(kParaStyle) == styles[i].number)
                index = static_cast<int>(i);
        for (size_t i = 0; i < styles.size() && index < 0; ++i)
            if (!styles[i].paragraph && cf.hasProperty(kCharStyle) && cf.intProperty(kCharStyle) == styles[i].number)
                index = static_cast<int>(i);
    }

    TERSTYLEEDIT edit{};
    const QFont docFont = document()->defaultFont();
    // A new style starts from the look of the text at the caret, an existing one from its own
    // formats.
    QTextCharFormat from = index >= 0 ? styles[static_cast<size_t>(index)].charFormat : CaretFormat();
    QTextBlockFormat fromBlock = index >= 0 ? styles[static_cast<size_t>(index)].blockFormat : c.blockFormat();
    edit.isNew = index < 0;
    edit.kind = index >= 0 && !styles[static_cast<size_t>(index)].paragraph ? TERSTYLE_CHAR : TERSTYLE_PARA;
    if (index >= 0)
        CopyField(edit.name, sizeof edit.name, styles[static_cast<size_t>(index)].name);
    const QStringList families = from.fontFamilies().toStringList();
    CopyField(edit.face, sizeof edit.face, families.isEmpty() ? docFont.family() : families.first());
    const double points = from.hasProperty(QTextFormat::FontPointSize) ? from.fontPointSize() : docFont.pointSizeF();
    // The dialog takes whole points: 10.5 becomes 11, and a size of 0 or less becomes 12.
    edit.pointSize = points > 0 ? static_cast<int>(points + 0.5) : 12;
    edit.style = StyleBits(from) & kEditorEffects;
    // CLR_INVALID stands for "no colour set". It is tested again after the dialog, so such a style
    // leaves the colour of its text alone.
    edit.text = from.hasProperty(QTextFormat::ForegroundBrush) ? ToColorRef(from.foreground().color()) : CLR_INVALID;
    const Qt::Alignment a = fromBlock.alignment() & Qt::AlignHorizontal_Mask;
    // These numbers are the places in kAlign below; both must keep the same order.
    edit.alignment = (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : (a & Qt::AlignJustify) ? 3 : 0;

    if (!RunStyleEditor(edit, this))
        return false;
    const QString name = Field(edit.name, sizeof edit.name).trimmed();
    if (name.isEmpty())
        return false;

    NamedStyle style;
    style.paragraph = edit.kind != TERSTYLE_CHAR;
    style.name = name;
    const QString face = Field(edit.face, sizeof edit.face);
    if (!face.isEmpty())
        style.charFormat.setFontFamilies(QStringList{face});
    if (edit.pointSize > 0)
        style.charFormat.setFontPointSize(std::min(edit.pointSize, 1638));
    // Every effect is set either way, so that an edited style also takes
    // effects away from its text.
    style.charFormat.setFontWeight((edit.style & kStyleBold) ? QFont::Bold : QFont::Normal);
    style.charFormat.setFontItalic((edit.style & kStyleItalic) != 0);
    style.charFormat.setFontUnderline((edit.style & kStyleUnderline) != 0);
    style.charFormat.setFontStrikeOut((edit.style & kStyleStrike) != 0);
    if (edit.text != CLR_INVALID)
        style.charFormat.setForeground(FromColorRef(edit.text));
    if (style.paragraph) {
        static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        style.blockFormat.setAlignment(kAlign[std::clamp(edit.alignment, 0, 3)]);
    }

    // A new style of a name the document has (in the same kind) replaces it.
    if (index < 0)
        for (size_t i = 0; i < styles.size(); ++i)
            if (styles[i].name == name && styles[i].paragraph == style.paragraph)
                index = static_cast<int>(i);
    const bool added = index < 0;
    if (added) {
        // Both kinds of style share one row of numbers, so a number is used once in the document:
        // after 3 and 7 comes 8, and the first style gets 1.
        int highest = 0;
        for (const NamedStyle& d : styles)
            highest = std::max(highest, d.number);
        style.number = highest + 1;
        styles.push_back(style);
    } else {
        NamedStyle& old = styles[static_cast<size_t>(index)];
        // Number and kind stay with the old entry, because the text refers to the style by number.
        // The name may change freely.
        style.number = old.number;
        style.paragraph = old.paragraph;
        if (!old.paragraph)
            style.blockFormat = QTextBlockFormat();
        old = style;
        // The text already in the style takes its new formats.
        QTextCursor all(document());
        all.beginEditBlock();
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            if (style.paragraph) {
                if (!b.blockFormat().hasProperty(kParaStyle) || b.blockFormat().intProperty(kParaStyle) != style.number)
                    continue;
                QTextCursor bc(b);
                bc.mergeBlockFormat(style.blockFormat);
                bc.setPosition(b.position());
                // The selection stops before the paragraph's separator and so covers just its
                // letters.
                bc.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
                bc.mergeCharFormat(style.charFormat);
                continue;
            }
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid() || !f.charFormat().hasProperty(kCharStyle) ||
                    f.charFormat().intProperty(kCharStyle) != style.number)
                    continue;
                QTextCursor fc(document());
                fc.setPosition(f.position());
                fc.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                fc.mergeCharFormat(style.charFormat);
            }
        }
        all.endEditBlock();
    }
    // A style that is added but not applied touches no text, so the document has to be marked as
    // modified here.
    document()->setModified(true);
    // Only a new style is applied; for an existing one the loop above has already changed its
    // text.
    if (added && applyNew && !isReadOnly())
        ApplyDocStyle(style);
    if (out)
        *out = style;
    return true;
}

// Offers the names of one kind and applies the one chosen. Without a style of that kind, after a
// cancel, or for a name not on offer it returns false. Of two styles with the same name, the first
// is taken.
bool TerEdit::ChooseStyle(bool paragraph)
{
    QStringList names;
    std::vector<const NamedStyle*> offered;
    for (const NamedStyle& s : styles)
        if (s.paragraph == paragraph) {
            names << s.name;
            offered.push_back(&s);
        }
    if (offered.empty())
        return false;
    QString chosen;
    CancelModes();
    ModalStep step;
    step.kind = ModalKind::Dialog;
    step.caption = "Styles";
    step.text = FromUtf8(names.join('\n').toStdString());
    // When the hook answers, no dialog is shown: it got the names one to a line and gives the
    // chosen one back in step.text.
    if (std::optional<int> answer = AskModalHook(step)) {
        if (*answer != IDOK)
            return false;
        chosen = QString::fromStdString(ToUtf8(step.text.str()));
    } else {
        bool ok = false;
        chosen = QInputDialog::getItem(this, "Styles", paragraph ? "Paragraph style:" : "Character style:", names, 0,
                                       false, &ok);
        if (!ok)
            return false;
    }
    for (const NamedStyle* s : offered)
        if (s->name == chosen) {
            const NamedStyle style = *s;
            ApplyDocStyle(style);
            return true;
        }
    return false;
}

// Returns true when the command was carried out. The enable check at the top is what lets the
// table cases below use currentTable() without testing it for null.
bool TerEdit::Command(UINT id)
{
    if (CommandEnable(id) != TERCMD_ENABLED)
        return false;
    QTextCursor c = textCursor();
    switch (id) {
    case 606:
        c.removeSelectedText();
        return true;
    case 625: selectAll(); return true;
    case 628: cut(); return true;
    case 629: copy(); return true;
    case 630: paste(); return true;
    case 638: undo(); return true;
    case 647: {
        // Plain characters; what makes links and protected runs stays.
        QTextCharFormat base = CaretFormat();
        QTextCharFormat f;
        for (int p : {int(kHidden), int(kProtected), int(kLink)})
            if (base.hasProperty(p))
                f.setProperty(p, base.property(p));
        // setCharFormat replaces where a merge would add, so every property not copied into f is
        // dropped.
        if (c.hasSelection())
            c.setCharFormat(f);
        setCurrentCharFormat(f);
        return true;
    }
    case 648: case 649: case 650: case 651: case 652: case 653: case 688: case 690:
        ToggleCharStyle(id);
        return true;
    case 654:
    case 711: {
        QTextCharFormat f = CaretFormat();
        // Without a colour of its own, text starts the dialog at black and a background at white.
        COLORREF cur = id == 654 ? (f.hasProperty(QTextFormat::ForegroundBrush) ? ToColorRef(f.foreground().color()) : 0)
                                 : (f.hasProperty(QTextFormat::BackgroundBrush) ? ToColorRef(f.background().color()) : 0xFFFFFF);
        CColorDialog dlg(cur, 0, m_record ? m_record->wnd : nullptr);
        if (dlg.DoModal() != IDOK)
            return false;
        QTextCharFormat m;
        if (id == 654)
            m.setForeground(FromColorRef(dlg.GetColor()));
        else
            m.setBackground(FromColorRef(dlg.GetColor()));
        mergeCurrentCharFormat(m);
        return true;
    }
    case 656: {
        // The empty format replaces the whole paragraph format: indents, spacing and tab stops go
        // as well as the alignment.
        c.setBlockFormat(QTextBlockFormat());
        return true;
    }
    case 657: case 658: case 663: {
        Qt::Alignment want = id == 657 ? Qt::AlignHCenter : id == 658 ? Qt::AlignRight : Qt::AlignJustify;
        QTextBlockFormat bf;
        // The same command given again returns the paragraph to the left.
        bf.setAlignment(CommandCheck(id) ? Qt::AlignLeft : want);
        c.mergeBlockFormat(bf);
        return true;
    }
    case 659: case 660: case 662: {
        // The step is added to the caret paragraph's value, and the sum goes to all selected
        // paragraphs.
        QTextBlockFormat cur = c.blockFormat();
        QTextBlockFormat bf;
        if (id == 659)
            bf.setLeftMargin(cur.leftMargin() + kIndentStep);
        else if (id == 660)
            bf.setRightMargin(cur.rightMargin() + kIndentStep);
        else if (cur.textIndent() < 0) {
            // Toggling keeps the first line where it is. From margin 0 the hanging indent gives
            // margin 48 and indent -48; switching it off gives 48 - 48 = 0 again. The max stops a
            // margin from going negative.
            bf.setTextIndent(0);
            bf.setLeftMargin(std::max(0.0, cur.leftMargin() + cur.textIndent()));
        } else {
            bf.setTextIndent(-kIndentStep);
            bf.setLeftMargin(cur.leftMargin() + kIndentStep);
        }
        c.mergeBlockFormat(bf);
        return true;
    }
    case 661: {
        QTextBlockFormat bf;
        if (CommandCheck(id))
            bf.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        else
            bf.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
        c.mergeBlockFormat(bf);
        return true;
    }
    case 666: case 667: {
        QTextBlockFormat bf = c.blockFormat();
        QList<QTextOption::Tab> tabs = bf.tabPositions();
        // 666 takes away the last tab stop, 667 all of them.
        if (id == 667 || tabs.size() <= 1)
            tabs.clear();
        else
            tabs.removeLast();
        bf.setTabPositions(tabs);
        c.setBlockFormat(bf);
        return true;
    }
    case 680: case 681: case 682:
        if (id == 680)
            ruler = !ruler;
        else if (id == 681)
            toolbar = !toolbar;
        else
            statusRibbon = !statusRibbon;
        // The bars are made when first shown.
        if (!m_bars && (ruler || toolbar || statusRibbon))
            m_bars = new TerBars(this);
        if (m_bars)
            m_bars->Layout();
        return true;
    case 686:
        showHidden = !showHidden;
        Rehighlight();
        return true;
    case 692:
        paragraphMarks = !paragraphMarks;
        ApplyView();
        return true;
    case 695: {
        QTextTable* t = c.currentTable();
        // The new row goes below the one the caret is in.
        t->insertRows(t->cellAt(c).row() + 1, 1);
        return true;
    }
    case 696: {
        QTextTable* t = c.currentTable();
        QTextTableCell cell = t->cellAt(c);
        // Undoes a merge; CommandEnable lets only cells that span more than one place come here.
        t->splitCell(cell.row(), cell.column(), 1, 1);
        return true;
    }
    case 697: {
        c.currentTable()->mergeCells(c);
        return true;
    }
    case 698: {
        QTextTable* t = c.currentTable();
        int r0 = 0, nr = 0, c0 = 0, nc = 0;
        if (c.hasComplexSelection())
            c.selectedTableCells(&r0, &nr, &c0, &nc);
        else
            r0 = t->cellAt(c).row(), nr = 1;
        // At least one row has to stay, as a table cannot exist without rows.
        if (nr >= t->rows())
            return false;
        t->removeRows(r0, nr);
        return true;
    }
    case 699: guidelines = !guidelines; return true;
    case 710: viewOption = !viewOption; return true;
    case 723: {
        QTextBlockFormat bf;
        bf.setProperty(kKeepTogether, !c.blockFormat().boolProperty(kKeepTogether));
        c.mergeBlockFormat(bf);
        return true;
    }
    case 729: ToggleList(QTextListFormat::ListDisc); return true;
    case 748: ToggleList(QTextListFormat::ListDecimal); return true;
    case 730:
        return EditStyle(false, true, nullptr);
    case 731:
    case 732:
        return ChooseStyle(id == 732);
    case 751: {
        QTextTable* t = c.currentTable();
        QTextTableCell cell = t->cellAt(c);
        QTextCursor sel(document());
        // A selection whose ends lie in different cells is a rectangle of cells to Qt, so top and
        // bottom cell together select the column.
        sel.setPosition(t->cellAt(0, cell.column()).firstPosition());
        sel.setPosition(t->cellAt(t->rows() - 1, cell.column()).lastPosition(), QTextCursor::KeepAnchor);
        setTextCursor(sel);
        return true;
    }
    default:
        return false;
    }
}

// The menu state of a command and also the gate of Command itself: loosening a condition here lets
// the command run in that state.
int TerEdit::CommandEnable(UINT id) const
{
    const QTextCursor c = textCursor();
    const bool editable = !isReadOnly();
    const bool sel = c.hasSelection();
    const bool inTable = c.currentTable() != nullptr;
    auto state = [](bool on) { return on ? TERCMD_ENABLED : TERCMD_DISABLED; };
    switch (id) {
    case 606:
    case 628:
        // Cut and delete need a selection free of protected characters, unless the option allows
        // deleting them.
        return state(editable && sel && !Refused(c.selectionStart(), c.selectionEnd()));
    case 629: return state(sel);
    case 630: return state(editable && canPaste());
    case 638: return state(editable && document()->isUndoAvailable());
    // These change the view or the selection but not the text, so they work in read-only text too.
    case 625: case 680: case 681: case 682: case 686: case 692: case 699: case 710:
        return TERCMD_ENABLED;
    case 647: case 648: case 649: case 650: case 651: case 652: case 653: case 654: case 655: case 688: case 711:
    case 656: case 657: case 658: case 659: case 660: case 661: case 662: case 663: case 723: case 729: case 748:
        return state(editable);
    case 666: case 667:
        return state(editable && !c.blockFormat().tabPositions().isEmpty());
    case 690: return state(editable && sel);
    case 730: return state(editable);
    case 731: case 732: {
        const bool paragraph = id == 732;
        const bool any = std::any_of(styles.begin(), styles.end(),
                                     [paragraph](const NamedStyle& s) { return s.paragraph == paragraph; });
        return state(editable && any);
    }
    case 695: case 751: return state(editable && inTable);
    case 696: {
        if (!editable || !inTable)
            return TERCMD_DISABLED;
        QTextTableCell cell = c.currentTable()->cellAt(c);
        return state(cell.rowSpan() > 1 || cell.columnSpan() > 1);
    }
    case 697: return state(editable && inTable && c.hasComplexSelection());
    case 698: return state(editable && inTable && c.currentTable()->rows() > 1);
    default:
        // The kit's own dialogs (find, replace, tables, styles, pictures,
        // frames, spacing, borders) are not offered.
        return TERCMD_DISABLED;
    }
}

// The character commands follow CaretFormat, the paragraph ones the caret's own paragraph.
// Commands without a state give 0, the same as unchecked.
int TerEdit::CommandCheck(UINT id) const
{
    const QTextCursor c = textCursor();
    const QTextCharFormat f = CaretFormat();
    const QTextBlockFormat bf = c.blockFormat();
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    bool on = false;
    switch (id) {
    case 648: on = f.fontWeight() >= QFont::Bold; break;
    case 649: on = f.fontUnderline() && !f.boolProperty(kDoubleUnderline); break;
    case 650: on = f.fontItalic(); break;
    case 651: on = f.fontStrikeOut(); break;
    case 652: on = f.verticalAlignment() == QTextCharFormat::AlignSuperScript; break;
    case 653: on = f.verticalAlignment() == QTextCharFormat::AlignSubScript; break;
    case 688: on = f.boolProperty(kDoubleUnderline); break;
    case 690: on = f.boolProperty(kProtected); break;
    case 657: on = (a & Qt::AlignHCenter) != 0; break;
    case 658: on = (a & Qt::AlignRight) != 0; break;
    case 663: on = (a & Qt::AlignJustify) != 0; break;
    // Command 661 sets 200 percent; the limit of 199 leaves room for rounding, for instance after
    // a trip through RTF.
    case 661: on = bf.lineHeightType() == QTextBlockFormat::ProportionalHeight && bf.lineHeight() >= 199; break;
    case 662: on = bf.textIndent() < 0; break;
    case 659: on = bf.leftMargin() > 0; break;
    case 660: on = bf.rightMargin() > 0; break;
    case 723: on = bf.boolProperty(kKeepTogether); break;
    case 729: on = c.currentList() && c.currentList()->format().style() == QTextListFormat::ListDisc; break;
    case 748: on = c.currentList() && c.currentList()->format().style() == QTextListFormat::ListDecimal; break;
    case 680: on = ruler; break;
    case 681: on = toolbar; break;
    case 682: on = statusRibbon; break;
    case 686: on = showHidden; break;
    case 692: on = paragraphMarks; break;
    case 699: on = guidelines; break;
    case 710: on = viewOption; break;
    case 731: on = f.hasProperty(kCharStyle); break;
    case 732: on = bf.hasProperty(kParaStyle); break;
    default: break;
    }
    return on ? TERCMD_CHECKED : 0;
}

bool TerEdit::event(QEvent* e)
{
    // Mouse input handed to the editor itself rather than to its viewport
    // (as the test input and some window moves deliver it) is taken as the
    // viewport's.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        // The mouse handlers expect viewport coordinates, which differ from the editor's by the
        // bars' margins and the frame.
        QPointF p = viewport()->mapFrom(this, me->position().toPoint());
        QMouseEvent mapped(me->type(), p, me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                           me->modifiers());
        if (e->type() == QEvent::MouseButtonPress)
            mousePressEvent(&mapped);
        else if (e->type() == QEvent::MouseButtonRelease)
            mouseReleaseEvent(&mapped);
        else if (e->type() == QEvent::MouseButtonDblClick)
            mouseDoubleClickEvent(&mapped);
        else
            mouseMoveEvent(&mapped);
        e->setAccepted(true);
        return true;
    }
    default:
        return QTextEdit::event(e);
    }
}

void TerEdit::keyPressEvent(QKeyEvent* e)
{
    // Copy, cut, paste and undo belong to the window's owner, which runs
    // them as the text menu does (with the text's own format at the caret).
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) ||
        e->matches(QKeySequence::Undo)) {
        e->accept();
        return;
    }
    if (!isReadOnly()) {
        QTextCursor c = textCursor();
        int from = c.selectionStart(), to = c.selectionEnd();
        const bool typing = !e->text().isEmpty() && (e->text()[0].isPrint() || e->key() == Qt::Key_Return ||
                                                     e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab);
        bool edits = typing;
        if (e->key() == Qt::Key_Backspace) {
            edits = true;
            // Without a selection Backspace removes the character before the caret and Delete the
            // one behind it, so the range to test grows by one on that side. At either end of the
            // text it stays empty.
            if (from == to)
                from = std::max(0, from - 1);
        } else if (e->key() == Qt::Key_Delete) {
            edits = true;
            if (from == to)
                to = std::min(document()->characterCount() - 1, to + 1);
        }
        if (edits) {
            bool refused = Refused(from, to);
            if (!refused && from == to && typing && !(options & TEROPT_DELETE_PROTECTED)) {
                // Typing inside a protected run.
                refused = from > 0 && Refused(from - 1, from) && Refused(from, from + 1);
            }
            if (refused) {
                MessageBeep(0);
                e->accept();
                return;
            }
            if (typing) {
                // New text does not continue a link, its code or protection.
                QTextCharFormat f = c.charFormat();
                if (f.boolProperty(kLink) || f.boolProperty(kHidden) || f.boolProperty(kProtected)) {
                    f.clearProperty(kLink);
                    f.clearProperty(kHidden);
                    f.clearProperty(kProtected);
                    c.setCharFormat(f);
                    // c is a copy of the caret. Without a selection its new format reaches the
                    // next letter only if the copy is set back as the text cursor.
                    if (!c.hasSelection())
                        setTextCursor(c);
                    else
                        setCurrentCharFormat(f);
                }
            }
        }
    }
    QTextEdit::keyPressEvent(e);
}

void TerEdit::insertFromMimeData(const QMimeData* source)
{
    QTextCursor c = textCursor();
    // A paste replaces the selection, so protected text in it refuses the paste as it would a
    // deletion.
    if (Refused(c.selectionStart(), c.selectionEnd())) {
        MessageBeep(0);
        return;
    }
    if (!source || isReadOnly())
        return;
    // What Qt's own paste takes, in its order, read into a document that
    // holds only the pictures the source carries.
    m_heldBytes = HeldPictureBytes();
    CarriedPictures scratch([this](int width, int height) { return TakesPicture(width, height); });
    scratch.setDefaultFont(document()->defaultFont());
    QTextDocumentFragment fragment;
    bool has = false;
    const QStringList formats = source->formats();
    if (!formats.isEmpty() && formats.first() == QLatin1String("text/markdown")) {
        fragment = QTextDocumentFragment::fromMarkdown(QString::fromUtf8(source->data(QStringLiteral("text/markdown"))));
        has = true;
    } else if (acceptRichText() && source->hasFormat(QStringLiteral("application/x-qrichtext"))) {
        fragment = QTextDocumentFragment::fromHtml(
            QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") +
                QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext"))),
            &scratch);
        has = true;
    } else if (acceptRichText() && source->hasHtml()) {
        fragment = QTextDocumentFragment::fromHtml(source->html(), &scratch);
        has = true;
    }
    if (!has) {
        const QString text = source->text();
        if (text.isNull())
            return;
        fragment = QTextDocumentFragment::fromPlainText(text);
    }
    // The fragment goes into scratch before anything else, so its picture names are resolved
    // there, under the checks of CarriedPictures, and never in this document.
    QTextCursor(&scratch).insertFragment(fragment);
    TakePicturesFrom(scratch);
    // What the pasted text does not say of its letters (plain text says
    // nothing: its font, size, colour) it takes from the text at the caret,
    // as typing would; a link, hidden or protected run is not continued.
    QTextCharFormat caret = c.charFormat();
    // A picture's format would turn the pasted letters into picture text; the paragraph's
    // character format is used in its place.
    if (caret.isImageFormat())
        caret = c.block().charFormat();
    caret.clearProperty(kLink);
    caret.clearProperty(kHidden);
    caret.clearProperty(kProtected);
    // One paste, one undo.
    c.beginEditBlock();
    const int nFrom = c.selectionStart();
    c.insertFragment(QTextDocumentFragment(&scratch));
    const int nTo = c.position();
    // The runs are collected first and changed afterwards, because setting a format rearranges the
    // fragments being walked.
    std::vector<std::tuple<int, int, QTextCharFormat>> runs;
    for (QTextBlock b = document()->findBlock(nFrom); b.isValid() && b.position() < nTo; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Pasted text can join a neighbour of equal format into one fragment; cutting to
            // nFrom..nTo keeps the neighbour unchanged.
            const int s = std::max(f.position(), nFrom), e = std::min(f.position() + f.length(), nTo);
            if (s >= e || f.charFormat().isImageFormat())
                continue;
            QTextCharFormat merged = caret;
            // What the paste says wins over the caret: at a red 12 pt caret, pasted bold 9 pt text
            // becomes bold, 9 pt and red.
            merged.merge(f.charFormat());
            if (merged != f.charFormat())
                runs.emplace_back(s, e, merged);
        }
    for (const auto& [s, e, format] : runs) {
        QTextCursor run(document());
        run.setPosition(s);
        run.setPosition(e, QTextCursor::KeepAnchor);
        run.setCharFormat(format);
    }
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
    // Told after the edit is complete; a paste has no source name to pass.
    TellLeftOut(scratch.leftOut, nullptr);
}

QMimeData* TerEdit::createMimeDataFromSelection() const
{
    // The copy carries its pictures inline: the names they have here mean
    // nothing (or another picture) in any other document.
    const QTextCursor selection = textCursor();
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    QTextCursor(&copy).insertFragment(selection.selection());
    // Each picture of the copy is found first, then renamed. Changing a format moves no text, so
    // the positions stay right in any order.
    std::vector<std::pair<int, int>> pictures;
    for (QTextBlock b = copy.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.emplace_back(it.fragment().position(), it.fragment().length());
    for (const auto& [position, length] : pictures) {
        QTextCursor c(&copy);
        c.setPosition(position);
        c.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextImageFormat f = c.charFormat().toImageFormat();
        // The image is asked of this document, since the copy has only the names. A picture that
        // is not found keeps its name.
        const QImage image =
            qvariant_cast<QImage>(document()->resource(QTextDocument::ImageResource, QUrl(f.name())));
        if (image.isNull())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // This is the form CarriedPictures reads, so a copy pasted back brings its pictures along.
        f.setName(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
        c.setCharFormat(f);
    }
    auto* data = new QMimeData;
    data->setHtml(copy.toHtml());
    data->setText(selection.selection().toPlainText());
    return data;
}

QVariant TerEdit::loadResource(int type, const QUrl& name)
{
    // Every picture the document shows was put into it as it was read or
    // pasted; a name it does not hold stands for nothing.
    Q_UNUSED(type);
    Q_UNUSED(name);
    return QByteArray();
}

void TerEdit::mousePressEvent(QMouseEvent* e)
{
    m_pressed = e->button() == Qt::LeftButton;
    m_pressPos = e->position().toPoint();
    QTextEdit::mousePressEvent(e);
}

void TerEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // A press and release less than 4 pixels apart, across plus down, is a click: 2 and 1 count, 2
    // and 2 are already a drag. Selecting text over a link therefore does not open it.
    const bool click = m_pressed && e->button() == Qt::LeftButton &&
                       (e->position().toPoint() - m_pressPos).manhattanLength() < 4;
    m_pressed = false;
    // Handling the release may run code that deletes the editor; the guard turns null then, and
    // the link is left alone.
    QPointer<TerEdit> guard(this);
    QTextEdit::mouseReleaseEvent(e);
    if (click && guard)
        ClickLink(e->position().toPoint());
}

void TerEdit::contextMenuEvent(QContextMenuEvent* e)
{
    // The window's owner shows its own menu (WM_CONTEXTMENU).
    e->accept();
}

void TerEdit::ClickLink(QPoint pos)
{
    if (!notify)
        return;
    // Only a point on a character counts, not the space beside a line.
    QPointF docPoint(pos.x() + horizontalScrollBar()->value(), pos.y() + verticalScrollBar()->value());
    int p = document()->documentLayout()->hitTest(docPoint, Qt::ExactHit);
    if (p < 0)
        return;
    QTextCursor at(document());
    at.setPosition(p);
    // The hit position is the caret place nearest the point: the character
    // under the point lies before it when the point is left of that place.
    if (pos.x() < cursorRect(at).left() && p > 0)
        --p;
    int s = 0, e = 0, hs = 0, he = 0;
    if (!LinkAt(p, &s, &e, &hs, &he))
        return;
    auto text = [&](int a, int b) {
        QTextCursor c(document());
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        return c.selectedText();
    };
    // The record lives only for the length of the notify call. Texts longer than its fields are
    // cut.
    TERLINKCLICK data{};
    data.size = sizeof data;
    CopyCut(data.hidden, sizeof data.hidden, text(hs, he));
    CopyCut(data.visible, sizeof data.visible, text(s, e));
    notify(Handle(), TER_LINK_CLICKED, 0, &data);
}

} // namespace platform::richtext
