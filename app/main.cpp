#include "foundation/ui/FoundationUiServices.h"
#include "platform/resources/EmbeddedFiles.h"
#include "shell/MentoraApp.h"

CMentoraApp theApp;

int main(int argc, char** argv)
{
    RegisterEmbeddedResources();
    // The lower layers reach the window layer through these services.
    const FoundationServicesInstaller foundationServices(MakeFoundationUiServices());
    return AfxWinMain(argc, argv);
}
