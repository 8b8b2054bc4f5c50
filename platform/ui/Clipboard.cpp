/*
 * Carries the Windows clipboard calls over to Qt's clipboard. SetClipboardData turns a block or
 * bitmap into a Qt value in one shared ClipboardState, and Publish then hands that whole state to
 * the desktop. GetClipboardData goes the other way but reads from the desktop's clipboard, not
 * from the state, so data put there by other programs is found too. Setting, getting and emptying
 * need OpenClipboard first. A writer normally empties the clipboard after opening it, since
 * formats set earlier stay in the state and are published again.
 */
#include "platform/ui/Clipboard.h"

#include "platform/core/Codepage.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/GuiApplication.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <map>
#include <string>

namespace {

struct ClipboardState {
    bool open = false;
    HWND owner = nullptr;
    // What GetClipboardData gave out, by format; freed when replaced, when
    // the clipboard is emptied and when it is closed.
    std::map<UINT, HANDLE> given;
    // What was put on since the clipboard was last emptied: the desktop's
    // clipboard takes one set of data at a time, so each format added
    // hands it all again.
    QString text;
    // Tells an empty text that was put on from no text at all, which text.isEmpty() could not.
    bool hasText = false;
    QImage image;
    // Formats registered by name, with their bytes.
    std::map<QString, QByteArray> named;
};

// The names of registered formats, by number.
std::map<UINT, QString>& Registered()
{
    static std::map<UINT, QString> names;
    return names;
}

QString RegisteredName(UINT format)
{
    // Uses find and not operator[], because a lookup that added an entry would change the map's
    // size, from which RegisterClipboardFormat takes the next number.
    auto it = Registered().find(format);
    return it == Registered().end() ? QString() : it->second;
}

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

void FreeGiven(UINT format, HANDLE h)
{
    if (!h)
        return;
    // A bitmap is a GDI object, while the other formats are handled as global memory blocks, so
    // the format decides how the handle is freed.
    if (format == CF_BITMAP)
        ::DeleteObject(h);
    else
        ::GlobalFree(h);
}

void FreeAllGiven()
{
    for (auto& [format, h] : State().given)
        FreeGiven(format, h);
    State().given.clear();
}

QClipboard* Board()
{
    // Qt's clipboard needs an application object, so one must exist before the clipboard is asked
    // for.
    platform::EnsureGuiApplication();
    return QGuiApplication::clipboard();
}

// The desktop keeps lines with LF alone; the program's text has CR LF.
QString TextFromBytes(const char* bytes, size_t length)
{
    std::string lf;
    lf.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // Drops a CR only when an LF follows: "a\r\nb\r" becomes "a\nb\r". The length test keeps
        // the look ahead inside the buffer.
        if (bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n')
            continue;
        lf += bytes[i];
    }
    return QString::fromStdString(platform::ToUtf8(lf));
}

std::string BytesFromText(const QString& text)
{
    CString s = platform::FromUtf8(text.toStdString());
    std::string crlf;
    const std::string& lf = s.str();
    crlf.reserve(lf.size() + 16);
    for (size_t i = 0; i < lf.size(); ++i) {
        // Adds a CR only where one is missing, so "a\nb\r\n" becomes "a\r\nb\r\n" and not
        // "a\r\nb\r\r\n".
        if (lf[i] == '\n' && (i == 0 || lf[i - 1] != '\r'))
            crlf += '\r';
        crlf += lf[i];
    }
    return crlf;
}

void Publish()
{
    ClipboardState& s = State();
    // setMimeData takes ownership of the object, so a new one is made for each call and it is not
    // deleted here.
    auto* data = new QMimeData;
    if (s.hasText)
        data->setText(s.text);
    if (!s.image.isNull())
        data->setImageData(s.image);
    for (const auto& [name, bytes] : s.named)
        data->setData(name, bytes);
    Board()->setMimeData(data);
}

QImage ImageFromDib(HGLOBAL hDib)
{
    const SIZE_T size = ::GlobalSize(hDib);
    const auto* packed = static_cast<const unsigned char*>(::GlobalLock(hDib));
    if (!packed)
        return QImage();
    // Stays null when the check fails or no bitmap can be made; SetClipboardData takes a null
    // image as unusable data.
    QImage img;
    size_t bitsOffset = 0;
    if (platform::CheckPackedDib(packed, size, &bitsOffset)) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(packed);
        HBITMAP bmp = ::CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, packed + bitsOffset, info,
                                       DIB_RGB_COLORS);
        if (bmp) {
            img = platform::BitmapToImage(bmp);
            ::DeleteObject(bmp);
        }
    }
    ::GlobalUnlock(hDib);
    return img;
}

// A 24-bit bottom-up packed DIB, the form every reader of DIBs takes.
HGLOBAL DibFromImage(const QImage& image)
{
    // In this format a pixel is one 32-bit QRgb, which the cast of the scan lines below relies on.
    QImage img = image.convertToFormat(QImage::Format_RGB32);
    const LONG width = img.width(), height = img.height();
    // DIB rows are padded to a multiple of four bytes: 3 pixels need 9 bytes and take 12. GHND
    // zeroes the block, so the padding is zero.
    const DWORD rowBytes = DibRowBytes(width, 24);
    const size_t bitsSize = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    HGLOBAL h = ::GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + bitsSize);
    auto* p = static_cast<unsigned char*>(::GlobalLock(h));
    if (!p) {
        ::GlobalFree(h);
        return nullptr;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A positive height marks the rows as stored bottom-up, which the row order in the loop below
    // must match.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(bitsSize);
    std::memcpy(p, &header, sizeof header);
    unsigned char* bits = p + sizeof header;
    for (LONG y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(static_cast<int>(y)));
        unsigned char* row = bits + static_cast<size_t>(height - 1 - y) * rowBytes;
        for (LONG x = 0; x < width; ++x) {
            // A 24-bit DIB keeps its pixels as blue, green, red.
            row[3 * x] = static_cast<unsigned char>(qBlue(line[x]));
            row[3 * x + 1] = static_cast<unsigned char>(qGreen(line[x]));
            row[3 * x + 2] = static_cast<unsigned char>(qRed(line[x]));
        }
    }
    ::GlobalUnlock(h);
    return h;
}

} // namespace

UINT RegisterClipboardFormat(LPCSTR lpszFormat)
{
    if (!lpszFormat || !*lpszFormat)
        return 0;
    const QString name = QString::fromLatin1(lpszFormat);
    for (const auto& [format, known] : Registered())
        if (known == name)
            return format;
    // The first name gets 0xC000, the second 0xC001. Numbers stay unique because entries are not
    // removed from the map.
    const UINT format = 0xC000 + static_cast<UINT>(Registered().size());
    Registered()[format] = name;
    return format;
}

BOOL OpenClipboard(HWND hWndNewOwner)
{
    ClipboardState& s = State();
    // The same owner may open it again, but opens are not counted: one CloseClipboard ends them
    // all.
    if (s.open && s.owner != hWndNewOwner)
        return FALSE;
    s.open = true;
    s.owner = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    if (!s.open)
        return FALSE;
    s.open = false;
    s.owner = nullptr;
    // What was given out was lent for while the clipboard was open.
    FreeAllGiven();
    return TRUE;
}

HWND GetOpenClipboardWindow()
{
    // A null result does not prove that the clipboard is closed, since it may have been opened
    // with a null owner.
    return State().open ? State().owner : nullptr;
}

BOOL EmptyClipboard()
{
    if (!State().open)
        return FALSE;
    FreeAllGiven();
    State().text.clear();
    State().hasText = false;
    State().image = QImage();
    State().named.clear();
    Board()->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    if (!hMem)
        return nullptr;
    if (!State().open) {
        FreeGiven(uFormat, hMem);
        return nullptr;
    }
    bool done = false;
    switch (uFormat) {
    case CF_TEXT: {
        const SIZE_T size = ::GlobalSize(hMem);
        if (const auto* bytes = static_cast<const char*>(::GlobalLock(hMem))) {
            // The text ends at its NUL, or at the end of the block.
            const size_t length = strnlen(bytes, size);
            State().text = TextFromBytes(bytes, length);
            State().hasText = true;
            ::GlobalUnlock(hMem);
            done = true;
        }
        break;
    }
    case CF_DIB: {
        // CF_DIB and CF_BITMAP share one image slot, so the one set later replaces the other, and
        // readers can ask for either form.
        QImage img = ImageFromDib(hMem);
        if (!img.isNull()) {
            State().image = img;
            done = true;
        }
        break;
    }
    case CF_BITMAP: {
        QImage img = platform::BitmapToImage(static_cast<HBITMAP>(hMem));
        if (!img.isNull()) {
            State().image = img;
            done = true;
        }
        break;
    }
    default:
        // Numbers without a registered name, CF_PALETTE among them, end here with done still
        // false.
        if (const QString name = RegisteredName(uFormat); !name.isEmpty()) {
            if (const auto* bytes = static_cast<const char*>(::GlobalLock(hMem))) {
                // Copies the block at its full size; unlike CF_TEXT, a zero byte does not end the
                // data.
                State().named[name] = QByteArray(bytes, static_cast<qsizetype>(::GlobalSize(hMem)));
                ::GlobalUnlock(hMem);
                done = true;
            }
        }
        break;
    }
    // Unusable data leaves both the state and the desktop's clipboard as they were.
    if (done)
        Publish();
    // The clipboard owns the data now; it keeps its own copy.
    FreeGiven(uFormat, hMem);
    // The handle has been freed by now, so the caller may test it against null but must not use
    // it.
    return done ? hMem : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    const QMimeData* data = Board()->mimeData();
    if (!data)
        return FALSE;
    switch (format) {
    case CF_TEXT:
        return data->hasText() ? TRUE : FALSE;
    case CF_BITMAP:
    case CF_DIB:
        return data->hasImage() ? TRUE : FALSE;
    default: {
        const QString name = RegisteredName(format);
        return !name.isEmpty() && data->hasFormat(name) ? TRUE : FALSE;
    }
    }
}

HANDLE GetClipboardData(UINT uFormat)
{
    ClipboardState& s = State();
    if (!s.open || !IsClipboardFormatAvailable(uFormat))
        return nullptr;
    HANDLE h = nullptr;
    switch (uFormat) {
    case CF_TEXT: {
        const std::string bytes = BytesFromText(Board()->text());
        // The extra byte is the closing NUL, already zero through GHND: "ab" takes 3 bytes.
        h = ::GlobalAlloc(GHND, bytes.size() + 1);
        if (auto* p = static_cast<char*>(::GlobalLock(h))) {
            std::memcpy(p, bytes.data(), bytes.size());
            ::GlobalUnlock(h);
        }
        break;
    }
    case CF_DIB:
        h = DibFromImage(Board()->image());
        break;
    case CF_BITMAP: {
        QImage img = Board()->image();
        if (!img.isNull())
            h = platform::BitmapFromImage(img.convertToFormat(QImage::Format_RGB32));
        break;
    }
    default: {
        const QByteArray bytes = Board()->mimeData()->data(RegisteredName(uFormat));
        // Empty data still gets a one-byte block, so that there is a handle to give out.
        h = ::GlobalAlloc(GHND, bytes.isEmpty() ? 1 : static_cast<SIZE_T>(bytes.size()));
        if (auto* p = static_cast<char*>(::GlobalLock(h))) {
            std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
            ::GlobalUnlock(h);
        }
        break;
    }
    }
    if (!h)
        return nullptr;
    // The earlier handle for this format is freed only once the new one exists; after a failed
    // request it stays valid.
    auto it = s.given.find(uFormat);
    if (it != s.given.end())
        FreeGiven(uFormat, it->second);
    s.given[uFormat] = h;
    return h;
}
