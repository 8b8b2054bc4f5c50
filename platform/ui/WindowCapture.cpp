#include "platform/ui/WindowCapture.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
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
