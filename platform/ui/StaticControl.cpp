/*
 * Builds the Qt widget behind a "STATIC" window from its style, then answers the window's
 * messages. CreateStatic picks a label, a frame or no widget, and ResourcePicture loads the
 * picture that a template names in the window text. StaticProc later finds the widget through
 * rec->inner, while the text and the handles set by message are kept on the record.
 */
#include "platform/ui/StandardControlsInternal.h"

#include "platform/core/Codepage.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/resources/Resources.h"
#include "platform/ui/WindowApi.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <cstring>

namespace platform::stdctl {

// ---------------------------------------------------------------------------
// STATIC

QPixmap ResourcePicture(WindowRecord* rec, const CString& ref, bool icon)
{
    // The template names the picture by number ("#135") or by name.
    LPCTSTR name = ref.GetString();
    // "#135" gives 135. "#abc" parses to 0, and 0 means that the whole string is looked up as a
    // name.
    UINT number = 0;
    if (ref.GetLength() > 1 && ref[0] == '#')
        number = static_cast<UINT>(std::strtoul(ref.GetString() + 1, nullptr, 10));
    ResourceId id = number ? ResourceId(number) : ResourceId(std::string(name));
    const unsigned char* data = nullptr;
    size_t size = 0;
    if (icon) {
        if (!FindResourceBytes(id, ResourceId(kRtGroupIcon), data, size))
            return QPixmap();
        HICON h = IconFromIcoData(data, size, 32, 32, true);
        if (!h)
            return QPixmap();
        // STM_GETICON answers the icon the template named.
        rec->setProperty("brevalIcon", static_cast<qlonglong>(reinterpret_cast<LPARAM>(h)));
        return QPixmap::fromImage(IconToImage(h));
    }
    // The drawing layer reads the packed DIB of the resource.
    CBitmap bitmap;
    if (!(number ? bitmap.LoadBitmap(number) : bitmap.LoadBitmap(name)))
        return QPixmap();
    return QPixmap::fromImage(BitmapToImage(static_cast<HBITMAP>(bitmap.GetSafeHandle())));
}

QWidget* CreateStatic(WindowRecord* rec)
{
    // The type is one value under the mask, not a set of flags: SS_ICON (3) contains the bit of
    // SS_CENTER (1), so compare whole values.
    DWORD type = rec->style & SS_TYPEMASK;
    switch (type) {
    case SS_OWNERDRAW:
        // Owner-drawn statics get no inner widget; StaticProc paints them through the parent on
        // WM_PAINT.
        return nullptr;
    case SS_ICON:
    case SS_BITMAP: {
        auto* l = new QLabel;
        l->setAlignment((rec->style & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        if (!rec->text.IsEmpty())
            l->setPixmap(ResourcePicture(rec, rec->text, type == SS_ICON));
        return l;
    }
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        auto* f = new QFrame;
        // A child widget does not fill itself with its Window colour by default, so the rectangle
        // would not show without this.
        f->setAutoFillBackground(true);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, type == SS_BLACKRECT ? Qt::black : type == SS_GRAYRECT ? Qt::gray : Qt::white);
        f->setPalette(pal);
        return f;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        auto* f = new QFrame;
        f->setFrameShape(QFrame::Box);
        return f;
    }
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: {
        auto* f = new QFrame;
        f->setFrameShape(type == SS_ETCHEDHORZ ? QFrame::HLine : type == SS_ETCHEDVERT ? QFrame::VLine : QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    }
    default:
        break;
    }
    // WithoutPrefix turns "&Save && Exit" into "Save & Exit"; SS_NOPREFIX keeps the ampersands.
    auto* l = new QLabel((rec->style & SS_NOPREFIX) ? Q(rec->text) : WithoutPrefix(rec->text));
    // Stops Qt from reading tags in the text as markup.
    l->setTextFormat(Qt::PlainText);
    Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    Qt::Alignment v = (rec->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    l->setAlignment(h | v);
    // Other text types, such as SS_LEFTNOWORDWRAP, stay unwrapped.
    l->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    if (rec->style & SS_SUNKEN)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Clicks reach the record, which turns them into messages.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// Cases that return leave handled as the caller set it; those that break reach the end, which
// clears it. A click with SS_NOTIFY therefore notifies the parent and is still reported as not
// handled.
LRESULT StaticProc(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    auto* label = qobject_cast<QLabel*>(rec->inner.data());
    switch (message) {
    case WM_SETTEXT:
        rec->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        // QLabel drops its pixmap when given text, so a label showing a picture only records the
        // new text. An owner-drawn static has no label and is repainted instead.
        if (label && label->pixmap().isNull())
            label->setText((rec->style & SS_NOPREFIX) ? Q(rec->text) : WithoutPrefix(rec->text));
        else if (!label && rec->wnd)
            rec->wnd->Invalidate();
        return TRUE;
    case STM_SETICON:
    case STM_SETIMAGE: {
        bool icon = message == STM_SETICON || wParam == IMAGE_ICON || wParam == IMAGE_CURSOR;
        // STM_SETIMAGE uses wParam for the picture type, so its handle comes in lParam.
        LPARAM handle = message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam;
        const char* key = icon ? "brevalIcon" : "brevalBitmap";
        LRESULT old = static_cast<LRESULT>(rec->property(key).toLongLong());
        rec->setProperty(key, static_cast<qlonglong>(handle));
        if (label) {
            QImage img = icon ? IconToImage(reinterpret_cast<HICON>(handle)) : BitmapToImage(reinterpret_cast<HBITMAP>(handle));
            label->setPixmap(QPixmap::fromImage(img));
        }
        // The earlier handle is not freed here but goes back to the caller, 0 if none was set.
        return old;
    }
    case STM_GETICON:
        return static_cast<LRESULT>(rec->property("brevalIcon").toLongLong());
    case STM_GETIMAGE:
        return static_cast<LRESULT>(rec->property(wParam == IMAGE_BITMAP ? "brevalBitmap" : "brevalIcon").toLongLong());
    case WM_LBUTTONDOWN:
        if (rec->style & SS_NOTIFY)
            Notify(rec, STN_CLICKED);
        break;
    case WM_LBUTTONDBLCLK:
        if (rec->style & SS_NOTIFY)
            Notify(rec, STN_DBLCLK);
        break;
    case WM_PAINT:
        if ((rec->style & SS_TYPEMASK) == SS_OWNERDRAW && rec->wnd) {
            PaintOwnerDrawn(rec, ODT_STATIC, rec->isEnabled() ? 0 : ODS_DISABLED);
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        break;
    }
    handled = false;
    return 0;
}

} // namespace platform::stdctl
