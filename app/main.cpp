#include "foundation/ui/FoundationUiServices.h"
#include "images/FacePictureReader.h"
#include "images/Image.h"
#include "images/ImageAnimationAdapter.h"
#include "images/ImageElement.h"
#include "images/ImageFilmAdapter.h"
#include "images/ImageViewerDlg.h"
#include "media/AviWindow.h"
#include "media/FaceFilm.h"
#include "media/MediaActionPlayers.h"
#include "media/MediaElementKinds.h"
#include "media/PresentationMode.h"
#include "media/TransitionPresenter.h"
#include "media/TransitionSettings.h"
#include "media/WndElementAnimator.h"
#include "platform/resources/EmbeddedFiles.h"
#include "questions/PageQuestionList.h"
#include "questions/QuestionElement.h"
#include "shell/ImageTransitionEdit.h"
#include "shell/MentoraApp.h"
#include "shell/MentoraDoc.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "store/ui/StoreUiServices.h"
#include "text/ActionServices.h"
#include "text/EditorElement.h"
#include "text/ExtendedTextDlg.h"
#include "text/FunctionButtonElement.h"
#include "text/TrackingButton.h"

#include <cstdio>

CMentoraApp theApp;

int main(int argc, char** argv)
{
    // The usage needs no window (nor a display).
    if (IsUsageRequest(argc, argv)) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    RegisterEmbeddedResources();
    // The page makes its elements through the kinds registered here.
    CImageElement::RegisterKind();
    // The lower layers reach the window layer through these services.
    const FoundationServicesInstaller foundationServices(MakeFoundationUiServices());
    const StoreServicesInstaller storeServices(MakeStoreUiServices());
    // The page makes its elements through the element factory.
    RegisterFunctionButtonKind();
    // The page makes its question elements through these kinds.
    const auto questionKinds = CQuestionElement::RegisterKinds();
    // Page backgrounds and transitions come from the presentation code.
    const CMediaElementKinds mediaKinds;
    SetPresentationWriterModeQuery([] { return IsWriterMode(); });
    // Images come onto the screen through their transitions.
    CImage::SetTransitionRunner([](CWnd* pWnd, CDC* pDest, CDC* pSource, const CRect& rc,
                                   ImageTransition& transition) {
        CTransitionSettings settings;
        settings.m_nMode = transition.nMode;
        settings.m_nEffect = transition.nEffect;
        settings.m_nDirection = transition.nDirection;
        settings.m_dDuration = transition.dDuration;
        settings.SetPlayCount(transition.nPlayCount);
        // Drawn outside painting, each step is shown as it is drawn.
        CTransitionPresenter presenter(pWnd);
        settings.Run(pDest, pSource, rc, FALSE);
        transition.nPlayCount = static_cast<int>(settings.GetPlayCount());
    });
    // A picture's Transition command edits its effect in the Edit Effect dialog.
    CImage::SetTransitionEditor(&EditImageTransition);
    // Images appear, disappear and fly in and out on their schedules.
    CImage::SetAnimatorFactory(&CImageAnimationAdapter<CWndElementAnimator>::Make);
    CImage::SetFilmFactory(&CImageFilmAdapter<CAviWindow>::Make);
    // Buttons show picture faces through the picture readers.
    CTrackingButton::SetFacePictureReader(&ReadFacePicture);
    CTrackingButton::SetFaceFilmMaker(&CFaceFilmWnd::Make);
    // The page's element kinds.
    const CElementKindRegistration textElements(CEditorElement::MakeKind());
    // What actions open: the Extended Text window and the Image Viewer.
    ActionServices actionServices = GetActionServices();
    actionServices.showExtendedText = &CExtendedTextDlg::ShowText;
    actionServices.showImage = &CImageViewerDlg::ShowImage;
    actionServices.markModified = [](CPageHost* pView) {
        auto* pMentoraView = dynamic_cast<CMentoraView*>(pView);
        if (CMentoraDoc* pDoc = pMentoraView != nullptr ? pMentoraView->GetDocument() : nullptr)
            pDoc->SetModifiedFlag(TRUE);
    };
    // The Answer page lists the questions of the page the view shows.
    actionServices.pageQuestions = [](CPageHost* pView) {
        auto* pMentoraView = dynamic_cast<CMentoraView*>(pView);
        return ListPageQuestions(pMentoraView != nullptr ? pMentoraView->GetCurrentPage() : nullptr);
    };
    // Media actions play on the program's players; without an audio device
    // they play on the silent output, so the wave device is always there.
    actionServices.createPlayer = &MakeMediaActionPlayer;
    actionServices.hasWaveOutDevice = [] { return TRUE; };
    actionServices.isMidiSequencerOpen = &IsMidiSequencerOpen;
    actionServices.playAudioWithControls = &PlayAudioWithControls;
    const ActionServicesInstaller actionServicesInstaller(actionServices);
    return AfxWinMain(argc, argv);
}
