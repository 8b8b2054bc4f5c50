// Loads the print module (see PrintSupportInternal.h) when printing is
// first needed.
#include "platform/print/PrintSupportInternal.h"

#include "platform/core/Modal.h"
#include "platform/core/ModuleLoader.h"
#include "platform/ui/WindowApi.h"

#include <QtGlobal>

#include <mutex>

namespace platform::print {

namespace {

std::once_flag g_once;
const PrintApi* g_api = nullptr;

void Load()
{
    std::string error;
    g_api = LoadModuleApi<PrintApi>(BREVAL_PRINT_MODULE_NAME, BREVAL_PRINT_MODULE_PATH, "BrevalPrintApi", error);
    if (g_api != nullptr)
        return;
    // When the loader leaves no error text, a sentence of our own fills in, so the message still
    // gives a reason.
    const std::string text = "Printing is not available: the print module (" BREVAL_PRINT_MODULE_NAME
                             ") could not be loaded.\n" +
                             (error.empty() ? std::string("It offers no print functions.") : error);
    qWarning("%s", text.c_str());
    ::MessageBox(nullptr, text.c_str(), "Print", MB_OK | MB_ICONSTOP);
}

} // namespace

const PrintApi* LoadPrint()
{
    // Callers on other threads wait here until the first load has ended. A failure is not retried:
    // g_api stays null for the rest of the process, and later calls return null without a new
    // message.
    std::call_once(g_once, Load);
    return g_api;
}

bool PrintLoaded()
{
    return g_api != nullptr;
}

} // namespace platform::print
