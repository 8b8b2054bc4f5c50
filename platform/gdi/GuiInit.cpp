/*
 * Creates a QApplication when the process has none, and carries out Qt's deferred deletions on
 * request.
 */
#include "platform/gdi/GuiInit.h"

#include <QApplication>

namespace platform {

void EnsureGuiApplication()
{
    if (QCoreApplication::instance()) return;
    // Qt keeps referring to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "brevalincoursia";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

void DeleteDestroyedWindows()
{
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace platform
