#include "foundation/ui/FoundationUiServices.h"
#include "images/ImageElement.h"
#include "platform/resources/EmbeddedFiles.h"
#include "shell/MentoraApp.h"
#include "store/ui/StoreUiServices.h"

CMentoraApp theApp;

int main(int argc, char** argv)
{
    RegisterEmbeddedResources();
    // The page makes its elements through the kinds registered here.
    CImageElement::RegisterKind();
    // The lower layers reach the window layer through these services.
    const FoundationServicesInstaller foundationServices(MakeFoundationUiServices());
    const StoreServicesInstaller storeServices(MakeStoreUiServices());
    return AfxWinMain(argc, argv);
}
