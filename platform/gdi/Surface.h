// The retained surface of a window that paints itself, and how the window
// layer points a CDC at it. Only platform/ includes this header (Qt).
//
// A window owns one Surface for the part of its client area that can be
// seen (its frame): a window larger than what holds it (an element whose
// record claims 32767 x 32767 on a page of 640 x 480) costs the pixels of
// its visible part only. The frame moves and grows as the window or its
// parents move; what comes into it is painted then. CPaintDC, CClientDC,
// CWindowDC and GetDC derive from or make a CDC and call AttachDCToSurface;
// every drawing operation then writes into surface->Image() (whose top left
// is the frame's top left in the window) and reports the rectangle it
// touched through onDrawn, so that the widget can copy it to
// the screen (update() for ordinary drawing, repaint() for UpdateWindow).
// The Surface must outlive the contexts attached to it; resizing it while a
// context is attached is allowed (the context always uses the current image).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <functional>

#include "platform/core/Types.h"

class CDC;
class QPaintDevice;
class QFont;
struct LOGFONT;

namespace platform {

class Surface {
public:
    Surface() = default;
    // Format_RGB32, or Format_ARGB32_Premultiplied for a window that
    // composes over its parent (untouched pixels stay transparent; every
    // pixel the drawing layer writes is opaque).
    explicit Surface(QSize size, QImage::Format format = QImage::Format_RGB32, QRgb fill = 0xFFFFFFFF);
    // A surface for the part frame of a window of size extent.
    Surface(QRect frame, QSize extent, QImage::Format format = QImage::Format_RGB32, QRgb fill = 0xFFFFFFFF);

    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    QSize Size() const { return m_image.size(); }
    // The part of the window the image holds, in the window's coordinates
    // (the image's size, at the window point of its pixel (0,0)), and the
    // size of the whole window.
    QRect Frame() const { return QRect(m_offset, m_image.size()); }
    QPoint Offset() const { return m_offset; }
    QSize Extent() const { return m_extent.isValid() ? m_extent : m_image.size(); }
    // Keeps the pixels that stay inside; new area is filled with fill. The
    // image is a window onto a buffer that may be larger: shrinking moves
    // no pixel, and growing copies only the kept pixels, and only when the
    // buffer has no room.
    void Resize(QSize size, QRgb fill = 0xFFFFFFFF);
    // Holds another part of a window of size extent (the frame's size
    // bounded as Bounded does): pixels inside both the old and the new
    // frame stay where they are in the window; new area is filled.
    void SetFrame(QRect frame, QSize extent, QRgb fill = 0xFFFFFFFF);
    // The size a surface takes for a window of the given size: at least
    // 1 x 1, no side longer than kMaxSide and no more than kMaxPixels in all
    // (the height is cut), so that a damaged size read from a file cannot
    // ask for gigabytes. What lies beyond is not drawn.
    static constexpr int kMaxSide = 32767;
    static constexpr long long kMaxPixels = 8192LL * 8192;
    static QSize Bounded(QSize size);
    // Gives the pixels back (a destroyed window's surface): a 1 x 1 image
    // stays, so that a context still attached draws nowhere harmful.
    void Release();

    // Called after each drawing operation with the rectangle it touched, in
    // window coordinates (NotifyDrawn takes it in image coordinates).
    std::function<void(const QRect&)> onDrawn;
    void NotifyDrawn(const QRect& rect)
    {
        if (onDrawn && !rect.isEmpty()) onDrawn(rect.translated(m_offset));
    }

private:
    // Makes m_image the top-left size of m_buffer (which it keeps alive).
    void Show(QSize size);
    bool ShowsBuffer() const;

    QImage m_buffer;
    QImage m_image;
    QPoint m_offset;
    QSize m_extent{-1, -1};
};

// Makes dc (which must hold no context yet) a context on surface. origin is
// where the context's device point (0,0) lies in the image (the client
// area's offset for a surface that also holds the non-client area); clip,
// in device coordinates, limits all drawing (a paint DC's update region);
// an empty clip means the whole surface. The context's own clip calls
// (SelectClipRgn, IntersectClipRect, ...) work inside this limit.
bool AttachDCToSurface(CDC& dc, Surface* surface, QPoint origin = QPoint(), const QRegion& clip = QRegion());

// Makes dc a context on a paint device (a printer, a picture): drawing goes
// through one QPainter kept for the context's life; raster operations other
// than plain copies are approximated with Qt's composition modes.
bool AttachDCToPaintDevice(CDC& dc, QPaintDevice* device);

// A screen context (GetDC(NULL)): measures text and reports the display's
// capabilities; copying from it gives a picture of the screen.
HDC CreateScreenDC();

// Drawing objects for widgets.
QFont FontFromHandle(HFONT hFont); // a default font for nullptr or unknown handles
QFont QFontFromLogFont(const LOGFONT& lf);
QImage BitmapToImage(HBITMAP hBitmap); // null image for unknown handles
HBITMAP BitmapFromImage(const QImage& image);
QImage IconToImage(HICON hIcon); // ARGB32
QPoint IconHotspot(HICON hIcon);
HICON IconFromImage(const QImage& image, QPoint hotspot, bool isIcon);
// Reads an ".ico" or ".cur" file image (the entry closest to the wanted size).
HICON IconFromIcoData(const void* data, size_t size, int wantWidth, int wantHeight, bool isIcon);
// An ICON (or, with cursor, CURSOR) resource by name or MAKEINTRESOURCE id;
// nullptr when there is none or its file is damaged.
HICON LoadIconResource(LPCTSTR name, bool cursor);

} // namespace platform
