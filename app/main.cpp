#include "foundation/ui/FoundationUiServices.h"
#include "platform/resources/EmbeddedFiles.h"
#include "questions/QuestionElement.h"
#include "shell/MentoraApp.h"
#include "store/ui/StoreUiServices.h"

CMentoraApp theApp;

int main(int argc, char** argv)
{
    RegisterEmbeddedResources();
    // The lower layers reach the window layer through these services.
    const FoundationServicesInstaller foundationServices(MakeFoundationUiServices());
    const StoreServicesInstaller storeServices(MakeStoreUiServices());
    // The page makes its question elements through these kinds.
    const auto questionKinds = CQuestionElement::RegisterKinds();
    return AfxWinMain(argc, argv);
}
