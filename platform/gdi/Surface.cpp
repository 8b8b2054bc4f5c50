#include "platform/gdi/Surface.h"

#include "platform/gdi/GdiInternal.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Buffers grow in steps, so that a window dragged larger a few pixels at a
// time moves its pixels now and then rather than on every step.
int RoundUp(int n)
{
    constexpr int kStep = 64;
    return (n + kStep - 1) / kStep * kStep;
}

void FillRect(QImage& image, int x, int y, int w, int h, QRgb fill)
{
    if (w <= 0 || h <= 0)
        return;
    for (int row = y; row < y + h; ++row) {
        auto* p = reinterpret_cast<quint32*>(image.scanLine(row)) + x;
        std::fill(p, p + w, static_cast<quint32>(fill));
    }
}

} // namespace

QSize Surface::Bounded(QSize size)
{
    const int w = std::clamp(size.width(), 1, kMaxSide);
    int h = std::clamp(size.height(), 1, kMaxSide);
    if (static_cast<long long>(w) * h > kMaxPixels)
        h = static_cast<int>(std::max<long long>(1, kMaxPixels / w));
    return QSize(w, h);
}

Surface::Surface(QSize size, QImage::Format format, QRgb fill) : m_buffer(PooledImage(Bounded(size), format))
{
    m_buffer.fill(fill);
    Show(m_buffer.size());
}

Surface::Surface(QRect frame, QSize extent, QImage::Format format, QRgb fill)
    : m_buffer(PooledImage(Bounded(frame.size()), format)), m_offset(frame.topLeft()), m_extent(extent)
{
    m_buffer.fill(fill);
    Show(m_buffer.size());
}

void Surface::SetFrame(QRect frame, QSize extent, QRgb fill)
{
    m_extent = extent;
    const QRect next(frame.topLeft(), Bounded(frame.size()));
    if (next.topLeft() == m_offset || m_image.isNull() || m_image.depth() != 32) {
        m_offset = next.topLeft();
        Resize(next.size(), fill);
        return;
    }
    // Moved: the pixels both frames hold go to their new place in a new
    // buffer (left room to grow, as a growing frame gets).
    const QRect old = Frame();
    QImage buffer = PooledImage(QSize(RoundUp(next.width()), RoundUp(next.height())), m_image.format());
    if (buffer.isNull())
        return; // out of memory: the surface keeps its frame
    buffer.fill(fill);
    const QRect kept = old.intersected(next);
    for (int y = kept.top(); y <= kept.bottom() && !kept.isEmpty(); ++y)
        std::memcpy(buffer.scanLine(y - next.top()) + static_cast<qsizetype>(kept.left() - next.left()) * 4,
                    m_image.constScanLine(y - old.top()) + static_cast<qsizetype>(kept.left() - old.left()) * 4,
                    static_cast<size_t>(kept.width()) * 4);
    m_buffer = buffer;
    m_offset = next.topLeft();
    Show(next.size());
}

void Surface::Show(QSize size)
{
    // The image shares the buffer's pixels and holds a reference to it,
    // so that a copy of the image taken meanwhile stays valid whatever
    // happens to the buffer later.
    auto* keep = new QImage(m_buffer);
    m_image = QImage(const_cast<uchar*>(m_buffer.constBits()), size.width(), size.height(), m_buffer.bytesPerLine(),
                     m_buffer.format(), [](void* p) { delete static_cast<QImage*>(p); }, keep);
}

bool Surface::ShowsBuffer() const
{
    // Drawing on a shared image may have given it pixels of its own.
    return !m_buffer.isNull() && !m_image.isNull() && m_image.constBits() == m_buffer.constBits() &&
           m_image.bytesPerLine() == m_buffer.bytesPerLine() && m_image.format() == m_buffer.format();
}

void Surface::Resize(QSize size, QRgb fill)
{
    size = Bounded(size);
    if (size == m_image.size())
        return;
    const QImage::Format format = m_image.isNull() ? QImage::Format_RGB32 : m_image.format();
    if (m_image.isNull() || m_image.depth() != 32) {
        QImage next(size, format);
        next.fill(fill);
        if (!m_image.isNull()) {
            QPainter p(&next);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, m_image);
        }
        m_buffer = next;
        Show(size);
        return;
    }
    const QSize old = m_image.size();
    const QSize room = ShowsBuffer() ? m_buffer.size() : QSize();
    const long long nNeeded = static_cast<long long>(size.width()) * size.height();
    const long long nRoom = static_cast<long long>(room.width()) * room.height();
    if (size.width() > room.width() || size.height() > room.height() || nNeeded * 4 < nRoom) {
        // A new buffer: only the pixels that stay are copied into it.
        const bool bGrowing = size.width() > old.width() || size.height() > old.height();
        QImage next = PooledImage(bGrowing ? QSize(RoundUp(size.width()), RoundUp(size.height())) : size, format);
        if (next.isNull())
            return; // out of memory: the surface keeps its size
        const int nKeepWidth = std::min(old.width(), size.width());
        const int nKeepHeight = std::min(old.height(), size.height());
        for (int y = 0; y < nKeepHeight; ++y)
            std::memcpy(next.scanLine(y), m_image.constScanLine(y), static_cast<size_t>(nKeepWidth) * 4);
        m_buffer = next;
    }
    Show(size);
    // What comes into view is new area, whatever the buffer held there.
    FillRect(m_image, old.width(), 0, size.width() - old.width(), std::min(old.height(), size.height()), fill);
    FillRect(m_image, 0, old.height(), size.width(), size.height() - old.height(), fill);
}

void Surface::Release()
{
    const QImage::Format format = m_image.isNull() ? QImage::Format_RGB32 : m_image.format();
    m_buffer = QImage();
    m_image = QImage(1, 1, format);
    m_image.fill(0u);
}

} // namespace platform
