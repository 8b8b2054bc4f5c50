#include "platform/ui/SimulatedInput.h"

#include "platform/core/Codepage.h"
#include "platform/ui/WindowRecord.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace platform {

void SimulateMouseMove(HWND hWnd, POINT client)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    QWidget* target = rec->inner ? rec->inner.data() : rec;
    const QPointF local(client.x, client.y);
    const QPointF global = rec->mapToGlobal(QPoint(client.x, client.y));
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

void SimulateMouseLeave(HWND hWnd)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return;
    // The pointer is somewhere else now.
    SetLastCursorPos(rec->mapToGlobal(QPoint(-10000, -10000)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rec, &leave);
}

BOOL SimulateFileDrop(HWND hWnd, const std::vector<CString>& paths, POINT client)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec)
        return FALSE;
    QPoint at(client.x, client.y);
    QWidget* target = rec->childAt(at);
    if (!target)
        target = rec;
    at = target->mapFrom(rec, at);
    while (target && !target->acceptDrops()) {
        at = target->mapToParent(at);
        target = target->isWindow() ? nullptr : target->parentWidget();
    }
    if (!target)
        return FALSE;
    QMimeData data;
    QList<QUrl> urls;
    for (const CString& p : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(ToUtf8(p.str())));
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return FALSE;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? TRUE : FALSE;
}

COLORREF ShownPixel(HWND hWnd, POINT client)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec || !rec->rect().contains(client.x, client.y))
        return CLR_INVALID;
    const QImage img = rec->grab(QRect(client.x, client.y, 1, 1)).toImage();
    if (img.isNull())
        return CLR_INVALID;
    const QRgb c = img.pixel(0, 0);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

namespace {

QAction* FindAction(QMenu* menu, UINT nID)
{
    // Sub-menus are filled when they open.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = FindAction(a->menu(), nID))
                return found;
        } else if (!a->isSeparator() && a->data().toUInt() == nID) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

BOOL SimulateMenuHover(HWND hWnd, UINT nID)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec || !rec->menuBar)
        return FALSE;
    for (QAction* top : rec->menuBar->actions()) {
        if (QMenu* menu = top->menu()) {
            if (QAction* a = FindAction(menu, nID)) {
                a->hover();
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL SimulateMenuClose(HWND hWnd, int nPos)
{
    WindowRecord* rec = WindowRecord::FromHandle(hWnd);
    if (!rec || !rec->menuBar || nPos < 0)
        return FALSE;
    const QList<QAction*> tops = rec->menuBar->actions();
    if (nPos >= tops.size() || !tops[nPos]->menu())
        return FALSE;
    emit tops[nPos]->menu()->aboutToHide();
    return TRUE;
}

} // namespace platform
