/*
 * Implements the kit's flat, handle-based interface on top of the TerEdit widget. TerStaticInit
 * registers the window class, so it has to run before a window of that class is created; CreateTer
 * then builds the widget and TerProc turns window messages into its commands and scrolling. The
 * functions that take a window look up its TerEdit through Edit(), turn line and column into a
 * document position, work through a QTextCursor and report failure by their return value when the
 * window or place does not exist. The default options, the spelling hook and one style sheet are
 * shared by the whole process. Styles cross the interface as fixed-size byte records, which
 * ToRecord and FromRecord convert. The last part writes the document out as HTML with its look
 * spelled out in inline CSS.
 */
#include "platform/richtext/TerKit.h"

// WindowRecord.h uses QEvent whole.
#include <QEvent>

#include "platform/core/Codepage.h"
#include "platform/core/Path.h"
#include "platform/gdi/GuiInit.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/TerEdit.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/CommonControlsInternal.h"
#include "platform/ui/WindowRecord.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QSaveFile>
#include <QFontInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

using platform::WindowRecord;
using platform::richtext::TerEdit;
namespace rt = platform::richtext;

namespace {

DWORD g_options = 0;
// Copied into a window's own word by CreateTer; a later change here does not reach windows that
// already exist.
DWORD g_options2 = 0;
// Null until SetTerSpellHook is called; TerCheckWord then passes any word as correct.
TERSPELLPROC g_spellHook = nullptr;
// Documents and files larger than this are refused rather than read.
constexpr qint64 kMaxFileBytes = 256LL << 20;

// The callers in this file take a null result as "no editor here" and return their failure value
// before touching anything.
TerEdit* Edit(HWND hWnd)
{
    return platform::ControlWidget<TerEdit>(hWnd);
}

// Converts by way of UTF-8. Null text gives an empty string, so callers that must tell null from
// empty test the pointer first.
QString Q(LPCSTR s) { return s ? QString::fromStdString(platform::ToUtf8(s)) : QString(); }

// Moves the cursor to a line and column, or leaves it at the caret when
// both are negative; false when the place is not in the text.
bool MoveToLineColumn(TerEdit* e, int line, int column, QTextCursor& c)
{
    if (line < 0 || column < 0)
        return true;
    int p = e->Position(line, column);
    if (p < 0)
        return false;
    // Moving without KeepAnchor drops any selection the cursor copy carried, so text inserted at a
    // given place replaces nothing.
    c.setPosition(p);
    return true;
}

// A request made while painting is off is dropped, not remembered; SetTerPainting redraws the
// whole view when it is turned on again.
void Repaint(TerEdit* e, BOOL repaint)
{
    if (repaint && e->painting)
        e->viewport()->update();
}

QWidget* CreateTer(WindowRecord* rec)
{
    auto* e = new TerEdit(rec);
    // Set before ApplyBkColor, the same order SetTerOptions2 keeps: first the option word, then
    // the background that goes with it.
    e->options2 = g_options2;
    e->setFrameShape((rec->style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
    e->ApplyBkColor();
    return e;
}

// Answers WM_COMMAND with 0 when the command was carried out and 1 when it was not. Scroll
// messages are passed to the Qt scroll bars. Whatever is left gets handled = false, which hands it
// back to the caller.
LRESULT TerProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM, bool& handled)
{
    auto* e = platform::ControlWidget<TerEdit>(rec);
    if (message == WM_COMMAND && e) {
        return e->Command(LOWORD(wParam)) ? 0 : 1;
    }
    if ((message == WM_VSCROLL || message == WM_HSCROLL) && e) {
        QScrollBar* bar = message == WM_VSCROLL ? e->verticalScrollBar() : e->horizontalScrollBar();
        switch (LOWORD(wParam)) {
        case SB_LINEUP: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case SB_LINEDOWN: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case SB_PAGEUP: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case SB_PAGEDOWN: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case SB_THUMBPOSITION:
        // The position travels in the high word of wParam, so it cannot exceed 65535. The scroll
        // bar cuts a value outside its range to the nearest end.
        case SB_THUMBTRACK: bar->setValue(HIWORD(wParam)); break;
        case SB_TOP: bar->setValue(bar->minimum()); break;
        case SB_BOTTOM: bar->setValue(bar->maximum()); break;
        default: break;
        }
        // The window's scroll position is the text's.
        rec->scrollRange[message == WM_VSCROLL ? SB_VERT : SB_HORZ] = {bar->minimum(), bar->maximum()};
        // Read back after the action rather than taken from the message, because the bar may have
        // cut the value: with a maximum of 500, a thumb position of 800 is recorded as 500.
        rec->scrollPos[message == WM_VSCROLL ? SB_VERT : SB_HORZ] = bar->value();
        return 0;
    }
    handled = false;
    return 0;
}

// ---- The global style sheet ----

struct StyleSheet {
    // Raw records in the order they were added. The index callers use is the place in this vector,
    // and it stays valid until NewTerStyleSheet empties the sheet.
    std::vector<std::array<BYTE, TERSTYLE_SIZE>> records;
    int capacity = TERSTYLE_MAX;
};
StyleSheet& Sheet()
{
    // Built on first use, so no other static object can meet it before it exists.
    static StyleSheet sheet;
    return sheet;
}

// Writes the low byte first, whatever the host's byte order or the alignment of the field:
// 0x01020304 becomes 04 03 02 01.
void PutInt(BYTE* rec, int offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        rec[offset + i] = static_cast<BYTE>(v >> (8 * i));
}
uint32_t GetInt(const BYTE* rec, int offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(rec[offset + i]) << (8 * i);
    // The cast to uint32_t comes before the shift because a BYTE would otherwise be promoted to a
    // signed int, where 0xFF shifted by 24 does not fit.
    return v;
}
// room counts the terminating zero, so a field of 32 holds at most 31 bytes of text, counted in
// the code page and not in characters. The rest of the field is zeroed, which both ends the text
// and leaves no old bytes in it.
void PutText(BYTE* rec, int offset, int room, const QString& s)
{
    std::string bytes = platform::FromUtf8Replacing(s.toStdString()).str();
    size_t n = std::min(bytes.size(), static_cast<size_t>(room - 1));
    std::memcpy(rec + offset, bytes.data(), n);
    std::memset(rec + offset + n, 0, static_cast<size_t>(room) - n);
}
QString GetText(const BYTE* rec, int offset, int room)
{
    const char* p = reinterpret_cast<const char*>(rec + offset);
    // Stops at the end of the field when a record carries no terminator, so the read never runs
    // into the next field.
    size_t n = strnlen(p, static_cast<size_t>(room));
    return QString::fromStdString(platform::ToUtf8(std::string_view(p, n)));
}

// The offsets are a fixed layout that FromRecord reads back, so the two must change together: name
// at 4, kind at 68, typeface at 72, size at 104, style bits at 108, colours at 112 and 116,
// alignment at 120, five measures from 124 to 140, number at 148. Bytes not written here stay
// zero.
std::array<BYTE, TERSTYLE_SIZE> ToRecord(const rt::NamedStyle& s)
{
    std::array<BYTE, TERSTYLE_SIZE> r{};
    PutInt(r.data(), 0, 1);
    PutText(r.data(), 4, 64, s.name);
    PutInt(r.data(), 68, s.paragraph ? TERSTYLE_PARA : TERSTYLE_CHAR);
    const QTextCharFormat& cf = s.charFormat;
    QStringList fam = cf.fontFamilies().toStringList();
    PutText(r.data(), 72, 32, fam.isEmpty() ? QString() : fam.first());
    // Kept in half points so that 10.5 points survives as 21. A style without a size gives 0,
    // which FromRecord reads as "not set".
    PutInt(r.data(), 104, static_cast<uint32_t>(std::lround(cf.fontPointSize() * 2)));
    PutInt(r.data(), 108, rt::StyleBits(cf));
    // CLR_INVALID stands for "no colour of its own", since 0 is a real colour, black.
    PutInt(r.data(), 112, cf.hasProperty(QTextFormat::ForegroundBrush) ? rt::ToColorRef(cf.foreground().color()) : CLR_INVALID);
    PutInt(r.data(), 116, cf.hasProperty(QTextFormat::BackgroundBrush) ? rt::ToColorRef(cf.background().color()) : CLR_INVALID);
    const QTextBlockFormat& bf = s.blockFormat;
    Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    // 0 covers left and anything else that is not centre, right or justify; FromRecord sets no
    // alignment for it.
    PutInt(r.data(), 120, (a & Qt::AlignHCenter) ? 1 : (a & Qt::AlignRight) ? 2 : (a & Qt::AlignJustify) ? 3 : 0);
    PutInt(r.data(), 124, static_cast<uint32_t>(rt::PixelsToTwips(bf.leftMargin())));
    PutInt(r.data(), 128, static_cast<uint32_t>(rt::PixelsToTwips(bf.rightMargin())));
    // A hanging indent is negative. It is stored as its unsigned bit pattern, and FromRecord turns
    // it back through int32_t.
    PutInt(r.data(), 132, static_cast<uint32_t>(rt::PixelsToTwips(bf.textIndent())));
    PutInt(r.data(), 136, static_cast<uint32_t>(rt::PixelsToTwips(bf.topMargin())));
    PutInt(r.data(), 140, static_cast<uint32_t>(rt::PixelsToTwips(bf.bottomMargin())));
    PutInt(r.data(), 148, static_cast<uint32_t>(s.number));
    return r;
}

rt::NamedStyle FromRecord(const BYTE* r)
{
    rt::NamedStyle s;
    s.name = GetText(r, 4, 64);
    // Any kind other than TERSTYLE_CHAR, a zeroed field included, is read as a paragraph style.
    s.paragraph = GetInt(r, 68) != TERSTYLE_CHAR;
    s.number = static_cast<int>(GetInt(r, 148));
    QString face = GetText(r, 72, 32);
    if (!face.isEmpty())
        s.charFormat.setFontFamilies(QStringList{face});
    int half = static_cast<int>(GetInt(r, 104));
    // The largest value taken is 3276 half points, that is 1638 points, the same limit
    // SetTerPointSize has. Zero, and values that turn negative in the cast, leave the size unset.
    if (half > 0 && half < 3277)
        s.charFormat.setFontPointSize(half / 2.0);
    // Bits outside kStyleKnown are dropped, as the record comes from the caller and may hold
    // anything.
    rt::ApplyStyleBits(s.charFormat, GetInt(r, 108) & rt::kStyleKnown, true);
    if (GetInt(r, 112) != CLR_INVALID)
        s.charFormat.setForeground(rt::FromColorRef(GetInt(r, 112)));
    if (GetInt(r, 116) != CLR_INVALID)
        s.charFormat.setBackground(rt::FromColorRef(GetInt(r, 116)));
    // For a character style the fields from 120 to 140 are ignored, even when they are filled.
    if (s.paragraph) {
        switch (GetInt(r, 120)) {
        case 1: s.blockFormat.setAlignment(Qt::AlignHCenter); break;
        case 2: s.blockFormat.setAlignment(Qt::AlignRight); break;
        case 3: s.blockFormat.setAlignment(Qt::AlignJustify); break;
        default: break;
        }
        // Limits a measure to 22 inches either way (31680 twips at 1440 to the inch), so that a
        // wild number in a record cannot push the text out of reach.
        auto twips = [&](int off) { return rt::TwipsToPixels(std::clamp(static_cast<int32_t>(GetInt(r, off)), -31680, 31680)); };
        // A zero field sets no property at all, so the format reads as saying nothing about that
        // margin rather than as asking for none.
        if (GetInt(r, 124)) s.blockFormat.setLeftMargin(twips(124));
        if (GetInt(r, 128)) s.blockFormat.setRightMargin(twips(128));
        if (GetInt(r, 132)) s.blockFormat.setTextIndent(twips(132));
        if (GetInt(r, 136)) s.blockFormat.setTopMargin(twips(136));
        if (GetInt(r, 140)) s.blockFormat.setBottomMargin(twips(140));
    }
    return s;
}

bool ReadWholeFile(LPCSTR path, QByteArray& out)
{
    if (!path || !*path)
        return false;
    QFile f(QString::fromStdString(platform::NativePath(path)));
    // The size is tested before anything is read, so a file over the limit costs no memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes)
        return false;
    out = f.readAll();
    // readAll returns what it got even when reading broke off, so the error state tells a whole
    // file from a partial one.
    return f.error() == QFile::NoError;
}

} // namespace

// ---- Set-up ----

BOOL TerStaticInit(HINSTANCE, int, int)
{
    static std::once_flag once;
    // Registers the class once however many callers there are, from whichever thread.
    std::call_once(once, [] {
        platform::RegisterWindowClass(TER_CLASS, platform::WindowClassInfo{CreateTer, TerProc, CLR_INVALID, {}});
    });
    // Looks the class up instead of remembering a result, so later calls also report whether the
    // class is really there.
    return platform::FindWindowClass(TER_CLASS) != nullptr;
}

BOOL TerInit()
{
    TerStaticInit(nullptr, 0, 0);
    return TRUE;
}

BOOL SetTerNotify(HWND hWnd, TERNOTIFYPROC proc)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    e->notify = proc;
    return TRUE;
}

BOOL SetTerPictureCheck(HWND hWnd, TERPICTUREPROC proc)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    e->pictureCheck = proc;
    return TRUE;
}

BOOL SetTerUserData(HWND hWnd, void* data)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    e->userData = data;
    return TRUE;
}

void* GetTerUserData(HWND hWnd)
{
    TerEdit* e = Edit(hWnd);
    // Null means either that no data was set or that the window has no editor; the two cannot be
    // told apart here.
    return e ? e->userData : nullptr;
}

// ---- The document ----

HGLOBAL GetTerBuffer(HWND hWnd, DWORD* size)
{
    // Cleared first, so that each failure return below leaves the caller with a size of 0.
    if (size)
        *size = 0;
    TerEdit* e = Edit(hWnd);
    if (!e)
        return nullptr;
    std::string rtf = e->ToRtf();
    // The block passes to the caller, who has to free it. It holds the bare RTF with no
    // terminating zero, so its length must be taken from size; GlobalSize may report more than was
    // asked for.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, rtf.size());
    if (!h)
        return nullptr;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, rtf.data(), rtf.size());
        GlobalUnlock(h);
    }
    if (size)
        *size = static_cast<DWORD>(rtf.size());
    return h;
}

// Passes no path to FromRtf, so the input is treated as the program's own and not as coming from
// outside, unlike in ReadTerFile.
BOOL SetTerBuffer(HWND hWnd, HGLOBAL block, DWORD size, LPCSTR, BOOL takeOwnership)
{
    TerEdit* e = Edit(hWnd);
    BOOL ok = FALSE;
    if (e && block) {
        // A size larger than the block is cut to what the block really holds: a claim of 5000
        // bytes on a block of 1200 reads 1200.
        size = static_cast<DWORD>(std::min<SIZE_T>(size, GlobalSize(block)));
        const char* p = static_cast<const char*>(GlobalLock(block));
        ok = e->FromRtf(p, p ? size : 0) ? TRUE : FALSE;
        GlobalUnlock(block);
    }
    // Done on failure too, and even when the window has no editor. A caller that hands over
    // ownership must not use the block again, whatever the result.
    if (takeOwnership && block)
        GlobalFree(block);
    return ok;
}

// Does not reset the window's change mark; an owner that tracks changes does that itself with
// SetTerModified.
BOOL SaveTerFile(HWND hWnd, LPCSTR path)
{
    TerEdit* e = Edit(hWnd);
    if (!e || !path || !*path)
        return FALSE;
    std::string rtf = e->ToRtf();
    // Written beside the old file and moved over it when complete.
    QSaveFile f(QString::fromStdString(platform::NativePath(path)));
    if (!f.open(QIODevice::WriteOnly))
        return FALSE;
    // A short write counts as a failure. After cancelWriting the temporary file is dropped and the
    // old file stays as it was.
    if (f.write(rtf.data(), static_cast<qint64>(rtf.size())) != static_cast<qint64>(rtf.size())) {
        f.cancelWriting();
        return FALSE;
    }
    // The old file is replaced only here, so a full disk or a refused rename is reported as FALSE
    // with the old file still in place.
    return f.commit() ? TRUE : FALSE;
}

BOOL ReadTerFile(HWND hWnd, LPCSTR path)
{
    TerEdit* e = Edit(hWnd);
    QByteArray data;
    if (!e || !ReadWholeFile(path, data))
        return FALSE;
    // Giving the path marks the input as coming from outside, which turns on the picture check.
    // FALSE can therefore mean a damaged document as well as a file that could not be read.
    return e->FromRtf(data.constData(), static_cast<size_t>(data.size()), path) ? TRUE : FALSE;
}

BOOL InsertTerRtfFile(HWND hWnd, LPCSTR path, int line, int column, BOOL repaint)
{
    TerEdit* e = Edit(hWnd);
    QByteArray data;
    if (!e || !ReadWholeFile(path, data))
        return FALSE;
    QTextCursor c = e->textCursor();
    // Both the file and the place are checked before the document is touched, so a failure up to
    // here changes nothing.
    if (!MoveToLineColumn(e, line, column, c))
        return FALSE;
    BOOL ok = e->InsertRtf(data.constData(), static_cast<size_t>(data.size()), c, path) ? TRUE : FALSE;
    Repaint(e, repaint);
    return ok;
}

// Needs no window: the RTF is read into a document of its own and its visible text collected.
// Paragraphs are joined by CR LF with none after the last, so "a" and "b" give "a\r\nb". A null
// block counts as empty.
CString TerBufferToText(const void* block, DWORD size)
{
    // QTextDocument relies on the font system, which needs the application object to exist, and
    // this function can be called before any window is made.
    platform::EnsureGuiApplication();
    QTextDocument doc;
    rt::RtfReader::Read(static_cast<const char*>(block), block ? size : 0, &doc, nullptr);
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            out += QStringLiteral("\r\n");
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            // Hidden text, such as what sits beside a link, and pictures are left out because the
            // result is meant to be what a reader sees.
            if (!f.isValid() || f.charFormat().boolProperty(rt::kHidden) || f.charFormat().isImageFormat())
                continue;
            QString t = f.text();
            // U+2028 is how Qt stores a line break inside a paragraph; it becomes the same CR LF
            // as a paragraph end.
            t.replace(QChar(0x2028), QStringLiteral("\r\n"));
            out += t;
        }
    }
    // Characters the code page lacks keep their escape form, so words of
    // any script reach the index and the exported page whole.
    return platform::FromUtf8(out.toStdString());
}

CString GetTerReadProblems(HWND hWnd)
{
    TerEdit* e = Edit(hWnd);
    return e ? platform::FromUtf8Replacing(e->readProblems.toStdString()) : CString();
}

// ---- State ----

BOOL SetTerPainting(HWND hWnd, BOOL on)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    e->painting = on != FALSE;
    e->setUpdatesEnabled(e->painting);
    // Makes up for the requests that Repaint dropped while painting was off.
    if (e->painting)
        e->viewport()->update();
    return TRUE;
}

// Returns the state before the call, not success, so a caller can put it back afterwards. A window
// without an editor also gives FALSE.
BOOL SetTerReadOnly(HWND hWnd, BOOL readOnly)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    BOOL was = e->isReadOnly() ? TRUE : FALSE;
    // Has to come before the interaction flags are set, because setReadOnly in Qt sets those flags
    // itself and would undo the choice made below.
    e->setReadOnly(readOnly != FALSE);
    // Links stay clickable and text selectable when read-only.
    e->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                        : Qt::TextEditorInteraction);
    return was;
}

BOOL SetTerModified(HWND hWnd, BOOL modified)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    e->SetChanged(modified != FALSE);
    return TRUE;
}

int SetTerViewMode(HWND hWnd, int mode)
{
    (void)hWnd;
    (void)mode;
    return 0;
}

BOOL SetTerBorderStyle(HWND hWnd, int style)
{
    TerEdit* e = Edit(hWnd);
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    // 0 is no border, 1 a thin line and 2 the sizing frame; any other value is refused before
    // anything changes.
    if (!e || !rec || style < 0 || style > 2)
        return FALSE;
    // Style 2 is the author's window: a sizing frame, raised, by which it
    // is moved and resized.
    if (style == 2) {
        e->setFrameStyle(QFrame::Panel | QFrame::Raised);
        e->setLineWidth(GetSystemMetrics(SM_CXFRAME));
    } else {
        e->setFrameStyle(style == 0 ? QFrame::NoFrame : QFrame::Box | QFrame::Plain);
        e->setLineWidth(1);
    }
    // The Qt frame above draws the border, while the window style bits are changed here so that
    // both agree. This is skipped for a handle with no CWnd attached.
    if (CWnd* w = rec->wnd) {
        // WS_CAPTION includes the WS_BORDER bit. That works out because ModifyStyle removes first
        // and adds afterwards: style 2 ends with the whole caption, and style 1 loses the caption
        // but gets its border bit back.
        if (style == 2)
            w->ModifyStyle(WS_BORDER, WS_CAPTION | WS_THICKFRAME, SWP_FRAMECHANGED);
        else
            w->ModifyStyle(WS_CAPTION | WS_THICKFRAME | (style == 0 ? WS_BORDER : 0), style == 1 ? WS_BORDER : 0,
                           SWP_FRAMECHANGED);
    }
    return TRUE;
}

// A null window selects the process-wide word. The result is the word after the change, so a call
// with no bits simply reads it: from 0x5, turning off 0x4 gives 0x1. A window without an editor
// gives 0.
DWORD SetTerOptions(HWND hWnd, BOOL on, DWORD bits)
{
    DWORD* word = &g_options;
    if (hWnd) {
        TerEdit* e = Edit(hWnd);
        if (!e)
            return 0;
        word = &e->options;
    }
    *word = on ? (*word | bits) : (*word & ~bits);
    return *word;
}

DWORD SetTerOptions2(HWND hWnd, BOOL on, DWORD bits)
{
    DWORD* word = &g_options2;
    // Stays null when the process-wide word is changed, since there is then no window to recolour.
    TerEdit* e = nullptr;
    if (hWnd) {
        e = Edit(hWnd);
        if (!e)
            return 0;
        word = &e->options2;
    }
    *word = on ? (*word | bits) : (*word & ~bits);
    // TEROPT2_TRANSPARENT lives in this word and decides whether the window has a background
    // colour, so the background is applied again after a change.
    if (e)
        e->ApplyBkColor();
    return *word;
}

// ---- Text, selection and caret ----

BOOL InsertTerText(HWND hWnd, LPCSTR text, int line, int column, BOOL repaint)
{
    // With no place given the text goes in at the caret and replaces the selection, if there is
    // one.
    TerEdit* e = Edit(hWnd);
    if (!e || !text)
        return FALSE;
    QTextCursor c = e->textCursor();
    if (!MoveToLineColumn(e, line, column, c))
        return FALSE;
    QString t = Q(text);
    // CR LF has to be folded first. Were the lone CRs replaced first, "a\r\nb" would turn into
    // "a\n\nb" and gain an empty paragraph.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    c.insertText(t);
    // The insertion moved only the copy of the cursor; setting it back puts the window's caret
    // behind the new text.
    e->setTextCursor(c);
    Repaint(e, repaint);
    return TRUE;
}

BOOL SelectTerRange(HWND hWnd, int line1, int column1, int line2, int column2, BOOL repaint)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    QTextCursor c = e->textCursor();
    // Four zeros are the call for "no selection". The caret stays where it is and does not go to
    // the start of the text.
    if (line1 == 0 && column1 == 0 && line2 == 0 && column2 == 0) {
        c.clearSelection();
        e->setTextCursor(c);
        Repaint(e, repaint);
        return TRUE;
    }
    int a = e->Position(line1, column1);
    int b = e->Position(line2, column2);
    if (a < 0 || b < 0)
        return FALSE;
    // The anchor goes to the first place and the caret to the second, so a second place before the
    // first gives a selection that runs backwards.
    c.setPosition(a);
    c.setPosition(b, QTextCursor::KeepAnchor);
    e->setTextCursor(c);
    Repaint(e, repaint);
    return TRUE;
}

BOOL SetTerCaret(HWND hWnd, long position, int, BOOL repaint)
{
    TerEdit* e = Edit(hWnd);
    if (!e || position < 0)
        return FALSE;
    QTextCursor c(e->document());
    // characterCount includes the end mark of the last paragraph, so the last valid position is
    // one less: "abc" counts 4 and the caret can stand at 3 at most. Positions beyond that are cut
    // to it.
    c.setPosition(std::min<long>(position, e->document()->characterCount() - 1));
    e->setTextCursor(c);
    Repaint(e, repaint);
    return TRUE;
}

BOOL DeleteTerLink(HWND hWnd, int line, int column, BOOL repaint)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    int p = (line < 0 && column < 0) ? e->textCursor().position() : e->Position(line, column);
    if (p < 0)
        return FALSE;
    int s = 0, en = 0, hs = 0, he = 0;
    // The second try, one position back, catches a caret that stands just behind the last
    // character of a link.
    if (!e->LinkAt(p, &s, &en, &hs, &he) && !e->LinkAt(p - 1, &s, &en, &hs, &he))
        return FALSE;
    // The hidden text can stand before or after the visible link text, so the range spans both: a
    // link at 10 to 15 with hidden text at 15 to 30 is deleted from 10 to 30. Leaving the hidden
    // part would strand it unseen in the document.
    int from = std::min(s, hs), to = std::max(en, he);
    // Checked on the whole range before anything is removed, so a refused link is left complete.
    if (e->Refused(from, to))
        return FALSE;
    QTextCursor c(e->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    e->setTextCursor(c);
    Repaint(e, repaint);
    return TRUE;
}

BOOL GetTerField(HWND hWnd, TERFIELD* field)
{
    TerEdit* e = Edit(hWnd);
    // The caller must fill in size before the call. It shows that both sides mean the same
    // structure, since the whole of it is overwritten next.
    if (!e || !field || field->size != static_cast<int32_t>(sizeof(TERFIELD)))
        return FALSE;
    std::memset(field, 0, sizeof *field);
    field->size = sizeof(TERFIELD);
    QTextCursor c = e->textCursor();
    int line = 0, col = 0;
    e->LineColumn(c.position(), &line, &col);
    field->curLine = line;
    field->bkColor = e->bkColor;
    // Without a selection the zeros from memset stay, and hilightType 0 tells SetTerField there is
    // none.
    if (c.hasSelection()) {
        field->hilightType = 1;
        e->LineColumn(c.selectionStart(), &field->hilightBegRow, &field->hilightBegCol);
        e->LineColumn(c.selectionEnd(), &field->hilightEndRow, &field->hilightEndCol);
    }
    field->member680 = e->member680;
    field->member684 = e->member684;
    field->member912 = e->member912;
    field->linkStyle = e->linkStyle;
    field->linkColor = e->linkColor;
    return TRUE;
}

// Meant for a record first filled by GetTerField and then changed, because every member applied
// here overwrites the window's value. curLine is not applied; the caret moves only through the
// selection members.
BOOL SetTerField(HWND hWnd, const TERFIELD* field)
{
    TerEdit* e = Edit(hWnd);
    if (!e || !field || field->size != static_cast<int32_t>(sizeof(TERFIELD)))
        return FALSE;
    e->bkColor = field->bkColor & 0xFFFFFF;
    e->ApplyBkColor();
    e->member680 = field->member680;
    e->member684 = field->member684;
    e->member912 = field->member912;
    e->linkStyle = field->linkStyle;
    // Compared before the member is overwritten, so the text is recoloured only when the link
    // colour really differs. Both sides use 24 bits, so a stray high byte does not count as a
    // change.
    bool colourChanged = e->linkColor != (field->linkColor & 0xFFFFFF);
    e->linkColor = field->linkColor & 0xFFFFFF;
    if (colourChanged)
        e->Rehighlight();
    QTextCursor c = e->textCursor();
    if (field->hilightType == 0) {
        if (c.hasSelection()) {
            c.clearSelection();
            e->setTextCursor(c);
        }
    } else {
        int a = e->Position(field->hilightBegRow, field->hilightBegCol);
        int b = e->Position(field->hilightEndRow, field->hilightEndCol);
        // The selection is set only when it differs. Otherwise, putting back an unchanged record
        // would turn round a selection made backwards, with the anchor at 9 and the caret at 4,
        // and move the caret to 9.
        if (a >= 0 && b >= 0 && (a != c.selectionStart() || b != c.selectionEnd())) {
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            e->setTextCursor(c);
        }
    }
    return TRUE;
}

// A line here is a whole paragraph, however many rows it is wrapped into on the screen.
int GetTerLine(HWND hWnd, int line, LPSTR buffer, int bufferSize)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return -1;
    QTextBlock b = e->document()->findBlockByNumber(line);
    if (line < 0 || !b.isValid())
        return -1;
    std::string bytes = platform::FromUtf8Replacing(b.text().toStdString()).str();
    // Without a buffer the full length in bytes is returned, so a caller can ask first and then
    // allocate one byte more for the terminator.
    if (!buffer || bufferSize <= 0)
        return static_cast<int>(bytes.size());
    // Text that does not fit is cut: with a buffer of 5, "abcdefg" is stored as "abcd" and 4 is
    // returned.
    size_t n = std::min(bytes.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, bytes.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// line and column are the starting place on entry and the place found on return; when nothing is
// found they keep their values. To go on to the next match, call again with column moved past the
// last one.
BOOL FindTerText(HWND hWnd, LPCSTR text, int* line, int* column, int* length)
{
    TerEdit* e = Edit(hWnd);
    if (!e || !text || !line || !column || *line < 0 || *column < 0)
        return FALSE;
    // The document's own characters, not the one-byte line text: a letter
    // the code page lacks is matched as itself.
    const QString needle = Q(text);
    if (needle.isEmpty())
        return FALSE;
    int from = *column;
    // The starting column holds for the first paragraph alone; from the next one on the search
    // begins at 0. Paragraphs are searched one at a time, so a text that spans two is not found.
    for (QTextBlock b = e->document()->findBlockByNumber(*line); b.isValid(); b = b.next(), from = 0) {
        const qsizetype at = b.text().indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        *line = b.blockNumber();
        *column = static_cast<int>(at);
        // Counted in UTF-16 units like the column, and not in the bytes of the text passed in.
        if (length)
            *length = static_cast<int>(needle.size());
        return TRUE;
    }
    return FALSE;
}

long TerLineColToPos(HWND hWnd, int line, int column)
{
    TerEdit* e = Edit(hWnd);
    return e ? e->Position(line, column) : -1;
}

BOOL TerPosToLineCol(HWND hWnd, long position, int* line, int* column)
{
    TerEdit* e = Edit(hWnd);
    // A position equal to characterCount is already outside the text, as valid positions run from
    // 0 to one less.
    if (!e || position < 0 || position >= e->document()->characterCount())
        return FALSE;
    e->LineColumn(static_cast<int>(position), line, column);
    return TRUE;
}

BOOL IsTerBlankAt(HWND hWnd, POINT client)
{
    TerEdit* e = Edit(hWnd);
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!e || !rec)
        return FALSE;
    QWidget* area = e->viewport();
    // mapFrom below is defined only when the record's widget is an ancestor of the viewport.
    if (!rec->isAncestorOf(area))
        return FALSE;
    const QPoint at = area->mapFrom(rec, QPoint(client.x, client.y));
    if (!area->isVisible() || !area->rect().contains(at))
        return FALSE;
    // From the viewport to the document: what has been scrolled away is added, so a point 10 down
    // in a view scrolled by 200 lies at 210 in the text.
    const QPointF inDocument(at.x() + e->horizontalScrollBar()->value(), at.y() + e->verticalScrollBar()->value());
    // With ExactHit the layout answers -1 for a point that lies on no text, and that is what
    // counts as blank.
    return e->document()->documentLayout()->hitTest(inDocument, Qt::ExactHit) < 0;
}

// ---- Fonts and styles ----

int GetTerCurFont(HWND hWnd)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return -1;
    QTextCursor c = e->textCursor();
    QTextCharFormat f;
    if (c.hasSelection()) {
        QTextCursor first(e->document());
        // charFormat of a cursor describes the character before it, so the cursor goes one past
        // the start to read the first character of the selection.
        first.setPosition(c.selectionStart() + 1);
        f = first.charFormat();
    } else {
        f = c.charFormat();
    }
    TerEdit::FontEntry entry;
    QStringList fam = f.fontFamilies().toStringList();
    // Text that names no typeface or size is reported with the document's default font, which is
    // what it is drawn in.
    entry.face = fam.isEmpty() ? e->document()->defaultFont().family() : fam.first();
    double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : e->document()->defaultFont().pointSizeF();
    entry.pointSize = static_cast<int>(std::lround(pt));
    entry.style = rt::StyleBits(f);
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        entry.text = rt::ToColorRef(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        entry.background = rt::ToColorRef(f.background().color());
    // The same look always finds the same entry, so two calls on equally formatted text return the
    // same number while the table lasts.
    auto it = std::find(e->fonts.begin(), e->fonts.end(), entry);
    if (it != e->fonts.end())
        return static_cast<int>(it - e->fonts.begin());
    // Keeps the table from growing without end. Numbers handed out earlier lose their meaning at
    // this point, so a caller should look a number up soon after getting it and not store it.
    if (e->fonts.size() >= 4096)
        e->fonts.clear();
    e->fonts.push_back(entry);
    return static_cast<int>(e->fonts.size()) - 1;
}

BOOL GetTerFontParams(HWND hWnd, int fontId, CString& face, int* pointSize, UINT* style)
{
    TerEdit* e = Edit(hWnd);
    if (!e || fontId < 0 || fontId >= static_cast<int>(e->fonts.size()))
        return FALSE;
    const TerEdit::FontEntry& f = e->fonts[static_cast<size_t>(fontId)];
    face = platform::FromUtf8Replacing(f.face.toStdString());
    if (pointSize)
        *pointSize = f.pointSize;
    if (style)
        *style = f.style;
    return TRUE;
}

// Text with no colours of its own is reported through the defaults of FontEntry, black on white.
BOOL GetTerFontColors(HWND hWnd, int fontId, COLORREF* text, COLORREF* background)
{
    TerEdit* e = Edit(hWnd);
    if (!e || fontId < 0 || fontId >= static_cast<int>(e->fonts.size()))
        return FALSE;
    const TerEdit::FontEntry& f = e->fonts[static_cast<size_t>(fontId)];
    if (text)
        *text = f.text;
    if (background)
        *background = f.background;
    return TRUE;
}

namespace {

// Changes only the properties that are set in m; the rest of the formatting under the selection,
// which may vary from run to run, is kept.
BOOL MergeOnSelection(HWND hWnd, const QTextCharFormat& m, BOOL repaint)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    QTextCursor c = e->textCursor();
    c.mergeCharFormat(m);
    // With no selection the merge alters just the format the cursor carries. Handing the cursor
    // back makes the next typed text use it.
    if (!c.hasSelection())
        e->setTextCursor(c);
    Repaint(e, repaint);
    return TRUE;
}

} // namespace

BOOL SetTerCharStyle(HWND hWnd, UINT style, BOOL on, BOOL repaint)
{
    QTextCharFormat m;
    rt::ApplyStyleBits(m, style, on != FALSE);
    return MergeOnSelection(hWnd, m, repaint);
}

BOOL SetTerTypeface(HWND hWnd, LPCSTR face, BOOL repaint)
{
    if (!face || !*face)
        return FALSE;
    QTextCharFormat m;
    m.setFontFamilies(QStringList{Q(face)});
    return MergeOnSelection(hWnd, m, repaint);
}

BOOL SetTerPointSize(HWND hWnd, int pointSize, BOOL repaint)
{
    // 1638 points is also the largest size a style record can carry, see FromRecord.
    if (pointSize <= 0 || pointSize > 1638)
        return FALSE;
    QTextCharFormat m;
    m.setFontPointSize(pointSize);
    return MergeOnSelection(hWnd, m, repaint);
}

BOOL SetTerTextColor(HWND hWnd, COLORREF color, BOOL repaint)
{
    QTextCharFormat m;
    m.setForeground(rt::FromColorRef(color));
    return MergeOnSelection(hWnd, m, repaint);
}

BOOL SetTerTextBkColor(HWND hWnd, COLORREF color, BOOL repaint)
{
    QTextCharFormat m;
    m.setBackground(rt::FromColorRef(color));
    return MergeOnSelection(hWnd, m, repaint);
}

BOOL SetTerDefaultFont(HWND hWnd, LPCSTR face, int pointSize, int, int, int)
{
    TerEdit* e = Edit(hWnd);
    if (!e || !face)
        return FALSE;
    QFont f = e->document()->defaultFont();
    // An empty typeface keeps the present family and a size outside 1 to 1638 keeps the present
    // size, so either can be set alone.
    if (*face)
        f.setFamily(Q(face));
    if (pointSize > 0 && pointSize <= 1638)
        f.setPointSize(pointSize);
    e->document()->setDefaultFont(f);
    // New text takes it too.
    QTextCharFormat m;
    m.setFontFamilies(QStringList{f.family()});
    m.setFontPointSize(f.pointSizeF());
    QTextCursor c = e->textCursor();
    // In a document with text the caret keeps the format of the text around it; an empty one has
    // nothing to take a format from.
    if (e->document()->isEmpty()) {
        c.setCharFormat(m);
        e->setTextCursor(c);
    }
    return TRUE;
}

// ---- Commands ----

int GetTerCommandEnable(HWND hWnd, UINT command)
{
    TerEdit* e = Edit(hWnd);
    return e ? e->CommandEnable(command) : TERCMD_DISABLED;
}

int GetTerCommandCheck(HWND hWnd, UINT command)
{
    TerEdit* e = Edit(hWnd);
    return e ? e->CommandCheck(command) : 0;
}

// ---- Bookmarks ----

int GetTerBookmark(HWND hWnd, int index, CString* name)
{
    // Returns the number of bookmarks whatever the index, so a null name just counts them. An
    // index outside the list leaves name untouched. Bookmarks of the window only are counted as
    // well.
    TerEdit* e = Edit(hWnd);
    if (!e)
        return 0;
    int count = static_cast<int>(e->bookmarks.size());
    if (name && index >= 0 && index < count)
        *name = platform::FromUtf8Replacing(e->bookmarks[static_cast<size_t>(index)].name.toStdString());
    return count;
}

namespace {

BOOL InsertBookmark(HWND hWnd, int line, int column, LPCSTR name, bool windowOnly)
{
    TerEdit* e = Edit(hWnd);
    if (!e || !name || !*name)
        return FALSE;
    int p = (line < 0 && column < 0) ? e->textCursor().position() : e->Position(line, column);
    if (p < 0)
        return FALSE;
    // Cut before the comparison below, so that a long name given twice is recognised as the same
    // bookmark.
    QString n = Q(name).left(255);
    auto& marks = e->bookmarks;
    // A name stands for one place: using it again moves the bookmark. The new entry goes to the
    // end of the list, so the indexes of those behind the old one shift down by one.
    marks.erase(std::remove_if(marks.begin(), marks.end(), [&](const TerEdit::Mark& m) { return m.name == n; }),
                marks.end());
    // The mark stores this cursor rather than a number, because Qt moves a cursor along as text
    // before it is added or removed.
    QTextCursor c(e->document());
    c.setPosition(p);
    marks.push_back(TerEdit::Mark{n, c, windowOnly});
    return TRUE;
}

} // namespace

BOOL InsertTerBookmark(HWND hWnd, int line, int column, LPCSTR name)
{
    return InsertBookmark(hWnd, line, column, name, false);
}

BOOL InsertTerWindowBookmark(HWND hWnd, int line, int column, LPCSTR name)
{
    return InsertBookmark(hWnd, line, column, name, true);
}

BOOL GoTerBookmark(HWND hWnd, LPCSTR name, BOOL repaint)
{
    TerEdit* e = Edit(hWnd);
    if (!e || !name)
        return FALSE;
    QString n = Q(name);
    for (const TerEdit::Mark& m : e->bookmarks) {
        if (m.name == n) {
            QTextCursor c(e->document());
            c.setPosition(m.cursor.position());
            e->setTextCursor(c);
            e->ensureCursorVisible();
            Repaint(e, repaint);
            return TRUE;
        }
    }
    return FALSE;
}

// ---- Marks ----

BOOL MarkTerRange(HWND hWnd, int line1, int column1, int line2, int column2, COLORREF text, COLORREF background,
                  BOOL repaint)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    const int a = e->Position(line1, column1);
    const int b = e->Position(line2, column2);
    if (a < 0 || b < 0)
        return FALSE;
    // Marks are extra selections, which the widget paints over the text. The document, its undo
    // history and the saved RTF do not see them.
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(e->document());
    mark.cursor.setPosition(a);
    mark.cursor.setPosition(b, QTextCursor::KeepAnchor);
    mark.format.setForeground(rt::FromColorRef(text));
    mark.format.setBackground(rt::FromColorRef(background));
    // setExtraSelections replaces the whole list, so the present marks are fetched first and the
    // new one added behind them.
    QList<QTextEdit::ExtraSelection> marks = e->extraSelections();
    marks.append(mark);
    e->setExtraSelections(marks);
    Repaint(e, repaint);
    return TRUE;
}

BOOL ClearTerMarks(HWND hWnd, BOOL repaint)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    e->setExtraSelections({});
    Repaint(e, repaint);
    return TRUE;
}

int GetTerMark(HWND hWnd, int index, int* line1, int* column1, int* line2, int* column2, COLORREF* text,
               COLORREF* background)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return 0;
    // Returns the number of marks whatever the index, so a caller can loop up to the first result.
    // An index outside the list leaves the outputs unset.
    const QList<QTextEdit::ExtraSelection> marks = e->extraSelections();
    if (index >= 0 && index < marks.size()) {
        const QTextEdit::ExtraSelection& m = marks.at(index);
        // Start and end come out in text order even when the mark was made with its second place
        // before its first.
        e->LineColumn(m.cursor.selectionStart(), line1, column1);
        e->LineColumn(m.cursor.selectionEnd(), line2, column2);
        if (text)
            *text = rt::ToColorRef(m.format.foreground().color());
        if (background)
            *background = rt::ToColorRef(m.format.background().color());
    }
    return static_cast<int>(marks.size());
}

// ---- Spelling ----

void SetTerSpellHook(TERSPELLPROC proc)
{
    g_spellHook = proc;
}

BOOL TerCheckWord(HWND hWnd, LPCSTR word)
{
    if (!word)
        return FALSE;
    if (!g_spellHook)
        return TRUE;
    return g_spellHook(hWnd, word, static_cast<int>(std::strlen(word)), nullptr) ? TRUE : FALSE;
}

// ---- The global style sheet ----

void NewTerStyleSheet(int capacity)
{
    // Starts the shared sheet afresh for the whole process; styles already taken into documents
    // are not affected. A capacity of zero or less, like one above the limit, ends up as
    // TERSTYLE_MAX.
    StyleSheet& s = Sheet();
    s.records.clear();
    s.capacity = std::clamp(capacity, 0, TERSTYLE_MAX);
    if (s.capacity == 0)
        s.capacity = TERSTYLE_MAX;
}

int GetTerStyleCount()
{
    return static_cast<int>(Sheet().records.size());
}

BOOL GetTerStyle(int index, BYTE* record)
{
    StyleSheet& s = Sheet();
    if (!record || index < 0 || index >= static_cast<int>(s.records.size()))
        return FALSE;
    std::memcpy(record, s.records[static_cast<size_t>(index)].data(), TERSTYLE_SIZE);
    return TRUE;
}

BOOL AddTerStyle(const BYTE* record)
{
    StyleSheet& s = Sheet();
    if (!record || static_cast<int>(s.records.size()) >= std::max(s.capacity, 1) ||
        static_cast<int>(s.records.size()) >= TERSTYLE_MAX)
        return FALSE;
    std::array<BYTE, TERSTYLE_SIZE> r;
    // The record is copied whole, so the caller must supply all TERSTYLE_SIZE bytes even for a
    // character style.
    std::memcpy(r.data(), record, TERSTYLE_SIZE);
    // The name is always terminated within its field.
    r[4 + 63] = 0;
    // The same for the typeface, whose field runs from 72 to 103.
    r[72 + 31] = 0;
    s.records.push_back(r);
    return TRUE;
}

int GetTerDocStyles(HWND hWnd, BYTE* records, int maxCount)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return 0;
    int n = 0;
    for (const rt::NamedStyle& s : e->styles) {
        // maxCount also limits a call that passes no buffer, so a caller that wants the full
        // number must pass a large enough maxCount.
        if (n >= maxCount)
            break;
        if (records)
            std::memcpy(records + static_cast<size_t>(n) * TERSTYLE_SIZE, ToRecord(s).data(), TERSTYLE_SIZE);
        ++n;
    }
    return n;
}

BOOL ApplyTerStyle(HWND hWnd, int index)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    QTextCursor c = e->textCursor();
    if (index < 0) {
        c.setCharFormat(QTextCharFormat());
        return TRUE;
    }
    StyleSheet& sheet = Sheet();
    if (index >= static_cast<int>(sheet.records.size()))
        return FALSE;
    rt::NamedStyle s = FromRecord(sheet.records[static_cast<size_t>(index)].data());
    // The document keeps the style under a number of its own.
    int number = -1;
    int highest = 0;
    // Name and kind together identify a style, so a paragraph style and a character style of the
    // same name remain two. In the same pass the highest number in use is noted.
    for (const rt::NamedStyle& d : e->styles) {
        highest = std::max(highest, d.number);
        if (d.name == s.name && d.paragraph == s.paragraph)
            number = d.number;
    }
    if (number < 0) {
        // One above the highest, so no existing style is renumbered: with 1, 2 and 5 taken the new
        // one gets 6, and the first style of a document gets 1.
        number = highest + 1;
        s.number = number;
        e->styles.push_back(s);
    }
    // The number read from the sheet's record means nothing in this document, so it is replaced
    // before the style is applied to the selection.
    s.number = number;
    e->ApplyDocStyle(s);
    return TRUE;
}

BOOL EditTerStyle(HWND hWnd, BOOL newStyle, BYTE* record)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return FALSE;
    rt::NamedStyle style;
    // With applyNew false a new style is only added to the document; applying it is left to the
    // caller. On Cancel the record is not written.
    if (!e->EditStyle(newStyle != FALSE, false, &style))
        return FALSE;
    if (record)
        std::memcpy(record, ToRecord(style).data(), TERSTYLE_SIZE);
    return TRUE;
}

// ---- The document as HTML ----

namespace {

QString HtmlColour(const QColor& c)
{
    return QString::asprintf("#%02X%02X%02X", c.red(), c.green(), c.blue());
}

// Pixels with two decimals at most, as CSS reads them.
QString Px(double px)
{
    QString s = QString::number(std::round(px * 100.0) / 100.0, 'f', 2);
    // There are always two decimals here, so stripping zeros stops at the point at the latest:
    // 12.50 gives 12.5 and 10.00 gives 10, not 1.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s + QStringLiteral("px");
}

// Text as markup: the characters HTML reserves and every character beyond
// ASCII as references; line breaks within a paragraph as BR.
QString HtmlText(const QString& text)
{
    QString out;
    // Goes through UTF-32 so that a character beyond the 16-bit range becomes one reference, for
    // example &#128512; for U+1F600, and not two halves.
    const std::u32string chars = text.toStdU32String();
    for (char32_t c : chars) {
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        case U'"': out += QStringLiteral("&quot;"); break;
        case U'\'': out += QStringLiteral("&#39;"); break;
        case 0x2028: case U'\n': out += QStringLiteral("<BR>"); break;
        // Dropped because the line feed of a CR LF already gives the BR.
        case U'\r': break;
        default:
            // Other control characters have no place in HTML text; the tab stays and shows, as
            // GetTerHtml sets white-space to pre-wrap.
            if (c < 0x20 && c != U'\t')
                break;
            if (c < 0x80)
                out += QChar(static_cast<char16_t>(c));
            else
                out += QStringLiteral("&#%1;").arg(static_cast<unsigned>(c));
        }
    }
    return out;
}

// A family name inside a CSS value.
QString CssFamily(const QString& family)
{
    QString name = family;
    // The name ends up in single quotes inside a double-quoted STYLE attribute. Characters that
    // would end either, or start an escape or a new declaration, are taken out: O'Neil becomes
    // ONeil.
    name.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';')).remove(QLatin1Char('<'))
        .remove(QLatin1Char('>')).remove(QLatin1Char('&')).remove(QLatin1Char('\\'));
    return QLatin1Char('\'') + HtmlText(name.trimmed()) + QLatin1Char('\'');
}

// The typeface as named, then the face the screen draws for it, then the
// generic family nearest to it.
QString CssFamilies(const QFont& font)
{
    const QString named = font.families().isEmpty() ? font.family() : font.families().first();
    // QFontInfo gives the font that was really matched, which differs from the one asked for when
    // that is not installed.
    const QFontInfo shown(font);
    QStringList list;
    if (!named.isEmpty())
        list << CssFamily(named);
    if (!shown.family().isEmpty() && shown.family().compare(named, Qt::CaseInsensitive) != 0)
        list << CssFamily(shown.family());
    const QString both = named + QLatin1Char(' ') + shown.family();
    QString generic = QStringLiteral("sans-serif");
    // The order of the tests matters: "DejaVu Sans Mono" must be caught as monospace before "Sans"
    // is looked for, and "MS Sans Serif" as sans-serif before "Serif".
    if (shown.fixedPitch() || both.contains(QLatin1String("Mono"), Qt::CaseInsensitive) ||
        both.contains(QLatin1String("Courier"), Qt::CaseInsensitive))
        generic = QStringLiteral("monospace");
    else if (both.contains(QLatin1String("Sans"), Qt::CaseInsensitive))
        generic = QStringLiteral("sans-serif");
    else if (both.contains(QLatin1String("Serif"), Qt::CaseInsensitive) ||
             both.contains(QLatin1String("Times"), Qt::CaseInsensitive) ||
             both.contains(QLatin1String("Roman"), Qt::CaseInsensitive) ||
             both.contains(QLatin1String("Georgia"), Qt::CaseInsensitive) ||
             both.contains(QLatin1String("Garamond"), Qt::CaseInsensitive))
        generic = QStringLiteral("serif");
    list << generic;
    return list.join(QLatin1Char(','));
}

// A run's look as CSS. Sizes go in pixels as the screen shows them.
QString CharStyle(const QTextCharFormat& f, const QFont& documentFont, double pixelsPerPoint, const QColor& link)
{
    // What the run sets itself wins; the document's font fills in the rest.
    const QFont font = f.font().resolve(documentFont);
    QStringList css;
    css << QStringLiteral("font-family:") + CssFamilies(font);
    // pixelSize is -1 for a font given in points, which is then converted: 12 points on a screen
    // of 96 dots per inch give 12 * 96 / 72 = 16 pixels. A point size set on the run itself
    // overrides both.
    double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * pixelsPerPoint;
    if (f.hasProperty(QTextFormat::FontPointSize))
        pixels = f.fontPointSize() * pixelsPerPoint;
    css << QStringLiteral("font-size:") + Px(pixels);
    css << (font.weight() >= QFont::DemiBold ? QStringLiteral("font-weight:bold") : QStringLiteral("font-weight:normal"));
    css << (font.italic() ? QStringLiteral("font-style:italic") : QStringLiteral("font-style:normal"));
    // Underline and strike-out must share one declaration, since a second text-decoration would
    // replace the first.
    QStringList lines;
    if (font.underline())
        lines << QStringLiteral("underline");
    if (font.strikeOut())
        lines << QStringLiteral("line-through");
    if (!lines.isEmpty())
        css << QStringLiteral("text-decoration:") + lines.join(QLatin1Char(' '));
    // The window's link colour takes precedence over any colour the run has.
    if (f.boolProperty(rt::kLink))
        css << QStringLiteral("color:") + HtmlColour(link);
    else if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        css << QStringLiteral("color:") + HtmlColour(f.foreground().color());
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        css << QStringLiteral("background-color:") + HtmlColour(f.background().color());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        css << QStringLiteral("vertical-align:super");
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        css << QStringLiteral("vertical-align:sub");
    return css.join(QLatin1Char(';'));
}

QString BlockStyle(const QTextBlock& b)
{
    const QTextBlockFormat f = b.blockFormat();
    QStringList css;
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        css << QStringLiteral("text-align:center");
    else if (a & Qt::AlignRight)
        css << QStringLiteral("text-align:right");
    else if (a & Qt::AlignJustify)
        css << QStringLiteral("text-align:justify");
    else
        css << QStringLiteral("text-align:left");
    double left = f.leftMargin();
    // Qt indents a list by its level times the document's indent width, apart from the margin of
    // the paragraph: level 2 at a width of 40 adds 80 pixels.
    if (b.textList())
        left += b.textList()->format().indent() * b.document()->indentWidth();
    // In the order CSS reads four margins: top, right, bottom, left.
    css << QStringLiteral("margin:") + Px(f.topMargin()) + QLatin1Char(' ') + Px(f.rightMargin()) +
               QLatin1Char(' ') + Px(f.bottomMargin()) + QLatin1Char(' ') + Px(left);
    if (f.textIndent() != 0)
        css << QStringLiteral("text-indent:") + Px(f.textIndent());
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        css << QStringLiteral("line-height:%1%").arg(f.lineHeight());
        break;
    case QTextBlockFormat::FixedHeight:
    case QTextBlockFormat::MinimumHeight:
        css << QStringLiteral("line-height:") + Px(f.lineHeight());
        break;
    default:
        break;
    }
    return css.join(QLatin1Char(';'));
}

} // namespace

CString GetTerHtml(HWND hWnd)
{
    TerEdit* e = Edit(hWnd);
    if (!e)
        return CString();
    const QTextDocument* doc = e->document();
    const QFont documentFont = doc->defaultFont();
    // What a point is on this screen: the window draws its points at the
    // screen's logical resolution.
    const double pixelsPerPoint = e->logicalDpiY() / 72.0;
    const QColor link = rt::FromColorRef(e->linkColor);

    QString html;
    QStringList box;
    box << QStringLiteral("padding:") + Px(doc->documentMargin());
    box << QStringLiteral("width:100%;height:100%;box-sizing:border-box;overflow:hidden");
    box << QStringLiteral("white-space:pre-wrap;overflow-wrap:break-word;color:#000000");
    // A transparent window gets no background, so the page behind it shows through as in the
    // program.
    if (!(e->options2 & TEROPT2_TRANSPARENT))
        box << QStringLiteral("background-color:") + HtmlColour(rt::FromColorRef(e->bkColor));
    html += QStringLiteral("<DIV STYLE=\"") + box.join(QLatin1Char(';')) + QStringLiteral("\">");
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        html += QStringLiteral("<DIV STYLE=\"") + BlockStyle(b) + QStringLiteral("\">");
        bool bAny = false;
        // Paragraphs are written as plain DIVs, not as HTML lists, so the bullet or number Qt
        // would draw is put out as text of its own, in the paragraph's character format.
        if (QTextList* list = b.textList(); list && list->itemNumber(b) >= 0) {
            html += QStringLiteral("<SPAN STYLE=\"") +
                    CharStyle(b.charFormat(), documentFont, pixelsPerPoint, link) + QStringLiteral("\">") +
                    HtmlText(list->itemText(b) + QLatin1Char(' ')) + QStringLiteral("</SPAN>");
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.boolProperty(rt::kHidden) || f.isImageFormat())
                continue;
            QString text = frag.text();
            // Object characters of pictures and such show nothing here.
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            html += QStringLiteral("<SPAN STYLE=\"") + CharStyle(f, documentFont, pixelsPerPoint, link) +
                    QStringLiteral("\">") + HtmlText(text) + QStringLiteral("</SPAN>");
            // Set for visible text only. A paragraph that holds just hidden text or pictures, or
            // just a list marker, still gets the line break below.
            bAny = true;
        }
        // An empty paragraph keeps the height of a line of its font.
        if (!bAny)
            html += QStringLiteral("<SPAN STYLE=\"") +
                    CharStyle(b.charFormat(), documentFont, pixelsPerPoint, link) + QStringLiteral("\"><BR></SPAN>");
        html += QStringLiteral("</DIV>");
    }
    html += QStringLiteral("</DIV>");
    // Nothing is lost in this conversion: HtmlText turns each character beyond ASCII into a
    // reference, in the text and in the font names alike, and the rest of the markup is ASCII.
    return CString(html.toLatin1().constData());
}
