#include "foundation/ui/FoundationUiServices.h"
#include "media/MediaElementKinds.h"
#include "media/PresentationMode.h"
#include "platform/resources/EmbeddedFiles.h"
#include "questions/QuestionElement.h"
#include "shell/MentoraApp.h"
#include "shell/ProgramMode.h"
#include "store/ui/StoreUiServices.h"
#include "text/ActionServices.h"
#include "text/EditorElement.h"
#include "text/ExtendedTextDlg.h"

CMentoraApp theApp;

int main(int argc, char** argv)
{
    RegisterEmbeddedResources();
    // The lower layers reach the window layer through these services.
    const FoundationServicesInstaller foundationServices(MakeFoundationUiServices());
    const StoreServicesInstaller storeServices(MakeStoreUiServices());
    // The page makes its question elements through these kinds.
    const auto questionKinds = CQuestionElement::RegisterKinds();
    // Page backgrounds and transitions come from the presentation code.
    const CMediaElementKinds mediaKinds;
    SetPresentationWriterModeQuery([] { return IsWriterMode(); });
    // The page's element kinds.
    const CElementKindRegistration textElements(CEditorElement::MakeKind());
    // What actions open: the Extended Text window.
    ActionServices actionServices = GetActionServices();
    actionServices.showExtendedText = &CExtendedTextDlg::ShowText;
    const ActionServicesInstaller actionServicesInstaller(actionServices);
    return AfxWinMain(argc, argv);
}
