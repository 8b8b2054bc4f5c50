/*
 * Shows an empty window under the title, converted to UTF-8, and returns the exit code of Qt's
 * event loop.
 */
#include "platform/ui/EmptyMainWindow.h"

#include "platform/core/Codepage.h"

#include <QApplication>
#include <QMainWindow>

int RunEmptyMainWindow(int argc, char** argv, const char* title)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QString::fromStdString(platform::ToUtf8(title)));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
