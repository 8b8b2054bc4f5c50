#include "platform/gdi/Surface.h"

#include <QPainter>

namespace platform {

Surface::Surface(QSize size, QImage::Format format, QRgb fill) : m_image(size.expandedTo(QSize(1, 1)), format)
{
    m_image.fill(fill);
}

void Surface::Resize(QSize size, QRgb fill)
{
    size = size.expandedTo(QSize(1, 1));
    if (size == m_image.size()) return;
    QImage::Format format = m_image.isNull() ? QImage::Format_RGB32 : m_image.format();
    QImage next(size, format);
    next.fill(fill);
    if (!m_image.isNull()) {
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, m_image);
    }
    m_image = next;
}

} // namespace platform
