#include "platform/ui/WindowCapture.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/WindowRecord.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

HBITMAP CaptureOwnWindows(const RECT& rcScreen)
{
    QRect wanted(QPoint(rcScreen.left, rcScreen.top), QPoint(rcScreen.right - 1, rcScreen.bottom - 1));
    QRect screen(0, 0, 1024, 768);
    if (QScreen* scr = QGuiApplication::primaryScreen())
        screen = scr->geometry();
    wanted &= screen;
    if (wanted.isEmpty())
        return nullptr;
    const COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
    QImage image(wanted.size(), QImage::Format_RGB32);
    image.fill(QColor(GetRValue(desktop), GetGValue(desktop), GetBValue(desktop)));
    QPainter painter(&image);
    // Bottom of the stacking order first, so that later windows cover it.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->isMinimized())
            continue;
        const QRect frame = top->geometry();
        if (!frame.intersects(wanted))
            continue;
        const QPixmap picture = top->grab();
        painter.drawPixmap(frame.topLeft() - wanted.topLeft(), picture);
    }
    painter.end();
    return platform::BitmapFromImage(image);
}

namespace {

// Puts the image into pDC at (x, y).
BOOL DrawImageInto(const QImage& image, CDC* pDC, int x, int y)
{
    HBITMAP hBitmap = platform::BitmapFromImage(image);
    if (!hBitmap)
        return FALSE;
    CBitmap picture;
    picture.Attach(hBitmap);
    CDC memory;
    BOOL bDrawn = FALSE;
    if (memory.CreateCompatibleDC(pDC)) {
        CBitmap* pOld = memory.SelectObject(&picture);
        bDrawn = pDC->BitBlt(x, y, image.width(), image.height(), &memory, 0, 0, SRCCOPY);
        memory.SelectObject(pOld);
        memory.DeleteDC();
    }
    picture.DeleteObject();
    return bDrawn;
}

// The record of a window with an area to draw into a context; nullptr when
// either is missing.
platform::WindowRecord* DrawableRecord(CWnd* pWnd, CDC* pDC)
{
    if (!pWnd || !pDC || !pDC->GetSafeHdc())
        return nullptr;
    platform::WindowRecord* rec = platform::WindowRecord::FromHandle(pWnd->GetSafeHwnd());
    return rec && rec->width() > 0 && rec->height() > 0 ? rec : nullptr;
}

} // namespace

BOOL RenderWindowInto(CWnd* pWnd, CDC* pDC, int x, int y)
{
    platform::WindowRecord* rec = DrawableRecord(pWnd, pDC);
    if (!rec)
        return FALSE;
    QImage image(rec->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Each window paints what it holds (pending WM_PAINT work first), and
    // its children over it in their stacking order.
    rec->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return DrawImageInto(image, pDC, x, y);
}

BOOL CopyShownWindowInto(CWnd* pWnd, CDC* pDC, int x, int y)
{
    platform::WindowRecord* rec = DrawableRecord(pWnd, pDC);
    if (!rec)
        return FALSE;
    QWidget* top = rec->window();
    // Pixels shown at once but sent with the next frame (a burst of them)
    // are put on the screen first.
    if (top) {
        QPointer<platform::WindowRecord> guard(rec);
        platform::FlushDeferred(top);
        if (!guard || !rec->alive)
            return FALSE;
    }
    QBackingStore* store = top && rec->painted && rec->isVisible() ? top->backingStore() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    // The part of the window its parents leave in view (its children are
    // part of the picture).
    QRect visible = rec->rect();
    for (QWidget* w = rec; w != top && w->parentWidget(); w = w->parentWidget())
        visible &= w->parentWidget()->rect().translated(-rec->mapTo(w->parentWidget(), QPoint(0, 0)));
    if (device && device->devType() == QInternal::Image && !visible.isEmpty()) {
        const QImage& shown = *static_cast<QImage*>(device);
        const QPoint offset = rec->mapTo(top, QPoint(0, 0));
        if (!shown.isNull() && shown.devicePixelRatio() == 1.0 &&
            shown.rect().contains(visible.translated(offset))) {
            // Only what is on the screen: the rest of the window (beyond its
            // parent's edge) keeps what it holds.
            const QRect source = visible.translated(offset);
            // The pixels are read where they lie, as opaque colours (the
            // top level's picture is opaque): no copy of the window's area
            // is made on the way.
            if (shown.format() == QImage::Format_RGB32 || shown.format() == QImage::Format_ARGB32 ||
                shown.format() == QImage::Format_ARGB32_Premultiplied) {
                const QImage pixels(shown.constScanLine(source.top()) + static_cast<qsizetype>(source.left()) * 4,
                                    source.width(), source.height(), shown.bytesPerLine(), QImage::Format_RGB32);
                return DrawImageInto(pixels, pDC, x + visible.x(), y + visible.y());
            }
            return DrawImageInto(shown.copy(source), pDC, x + visible.x(), y + visible.y());
        }
    }
    return RenderWindowInto(pWnd, pDC, x, y);
}
