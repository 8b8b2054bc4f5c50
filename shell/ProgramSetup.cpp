#include "shell/ProgramSetup.h"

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
#include "platform/ui/WinApp.h"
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
#include <vector>

namespace {

// The lower layers' resources come from the program's embedded files;
// done first, as the members below may read them.
struct ResourcesRegistered {
    ResourcesRegistered() { RegisterEmbeddedResources(); }
};


ActionServices ProgramActionServices()
{
    ActionServices services = GetActionServices();
    // What actions open: the Extended Text window and the Image Viewer.
    services.showExtendedText = &CExtendedTextDlg::ShowText;
    services.showImage = &CImageViewerDlg::ShowImage;
    services.markModified = [](CPageHost* pView) {
        auto* pMentoraView = dynamic_cast<CMentoraView*>(pView);
        if (CMentoraDoc* pDoc = pMentoraView != nullptr ? pMentoraView->GetDocument() : nullptr)
            pDoc->SetModifiedFlag(TRUE);
    };
    // The Answer page lists the questions of the page the view shows.
    services.pageQuestions = [](CPageHost* pView) {
        auto* pMentoraView = dynamic_cast<CMentoraView*>(pView);
        return ListPageQuestions(pMentoraView != nullptr ? pMentoraView->GetCurrentPage() : nullptr);
    };
    // Media actions play on the program's players; without an audio device
    // they play on the silent output, so the wave device is always there.
    services.createPlayer = &MakeMediaActionPlayer;
    services.hasWaveOutDevice = [] { return TRUE; };
    services.isMidiSequencerOpen = &IsMidiSequencerOpen;
    services.playAudioWithControls = &PlayAudioWithControls;
    return services;
}

// Images come onto the screen through their transitions.
void RunImageTransition(CWnd* pWnd, CDC* pDest, CDC* pSource, const CRect& rc, ImageTransition& transition)
{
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
}

} // namespace

// Members are made in this order and go in the reverse one.
struct CProgramSetup::Held {
    Held()
        : foundationServices(MakeFoundationUiServices()), storeServices(MakeStoreUiServices()),
          imageKind(CImageElement::RegisterKind()), buttonKind(RegisterFunctionButtonKind()),
          questionKinds(CQuestionElement::RegisterKinds()),
          textElements(CEditorElement::MakeKind()), actionServices(ProgramActionServices())
    {
    }
    const ResourcesRegistered resources;
    // The lower layers reach the window layer through these services.
    const FoundationServicesInstaller foundationServices;
    const StoreServicesInstaller storeServices;
    // The page makes its pictures, buttons and questions through these
    // kinds, registered for as long as the program runs.
    const std::unique_ptr<CElementKindRegistration> imageKind;
    const std::unique_ptr<CElementKindRegistration> buttonKind;
    const std::vector<std::unique_ptr<CElementKindRegistration>> questionKinds;
    // Page backgrounds and transitions come from the presentation code.
    const CMediaElementKinds mediaKinds;
    const CElementKindRegistration textElements;
    const ActionServicesInstaller actionServices;
    WriterModeQuery previousWriterModeQuery;
    CImage::TransitionRunner previousRunner;
    CImage::TransitionEditor previousEditor;
    CImage::AnimatorFactory previousAnimatorFactory;
    CImage::FilmFactory previousFilmFactory;
    CTrackingButton::FacePictureReader previousFaceReader;
    CTrackingButton::FaceFilmMaker previousFilmMaker;
};

CProgramSetup::CProgramSetup()
    : m_pHeld(std::make_unique<Held>())
{
    m_pHeld->previousWriterModeQuery = SetPresentationWriterModeQuery([] { return IsWriterMode(); });
    m_pHeld->previousRunner = CImage::SetTransitionRunner(&RunImageTransition);
    // A picture's Transition command edits its effect in the Edit Effect dialog.
    m_pHeld->previousEditor = CImage::SetTransitionEditor(&EditImageTransition);
    // Images appear, disappear and fly in and out on their schedules.
    m_pHeld->previousAnimatorFactory =
        CImage::SetAnimatorFactory(&CImageAnimationAdapter<CWndElementAnimator>::Make);
    m_pHeld->previousFilmFactory = CImage::SetFilmFactory(&CImageFilmAdapter<CAviWindow>::Make);
    // Buttons show picture faces through the picture readers.
    m_pHeld->previousFaceReader = CTrackingButton::SetFacePictureReader(&ReadFacePicture);
    m_pHeld->previousFilmMaker = CTrackingButton::SetFaceFilmMaker(&CFaceFilmWnd::Make);
}

CProgramSetup::~CProgramSetup()
{
    CTrackingButton::SetFaceFilmMaker(m_pHeld->previousFilmMaker);
    CTrackingButton::SetFacePictureReader(m_pHeld->previousFaceReader);
    CImage::SetFilmFactory(m_pHeld->previousFilmFactory);
    CImage::SetAnimatorFactory(m_pHeld->previousAnimatorFactory);
    CImage::SetTransitionEditor(m_pHeld->previousEditor);
    CImage::SetTransitionRunner(m_pHeld->previousRunner);
    SetPresentationWriterModeQuery(m_pHeld->previousWriterModeQuery);
}

int ProgramMain(int argc, char** argv)
{
    // The usage needs no window (nor a display).
    if (IsUsageRequest(argc, argv)) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    const CProgramSetup setup;
    return AfxWinMain(argc, argv);
}
