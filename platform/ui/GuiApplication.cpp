/*
 * Creates the one QApplication on demand and runs its event loop, with a flag that is set just
 * while the loop runs.
 */
#include "platform/ui/GuiApplication.h"

#include <QApplication>

namespace platform {

void InstallMessageBox();

void EnsureGuiApplication(int argc, char** argv)
{
    if (QCoreApplication::instance())
        return;
    // QApplication keeps references to argc and argv for its lifetime.
    static int s_argc = 1;
    static char s_name[] = "brevalincoursia";
    static char* s_default[] = {s_name, nullptr};
    static char** s_argv = s_default;
    // argc is a parameter and ends with this call, so its value goes into a static; the argv array
    // is not copied and must outlive the application.
    if (argc > 0 && argv) {
        s_argc = argc;
        s_argv = argv;
    }
    new QApplication(s_argc, s_argv);
    InstallMessageBox();
}

namespace {
bool g_loopRunning = false;
} // namespace

int RunGuiEventLoop()
{
    g_loopRunning = true;
    const int nResult = QApplication::exec();
    g_loopRunning = false;
    return nResult;
}

bool GuiEventLoopRunning()
{
    return g_loopRunning;
}

} // namespace platform
