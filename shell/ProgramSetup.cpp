#include "shell/ProgramSetup.h"

#include "foundation/ui/FoundationUiServices.h"
#include "images/FacePictureReader.h"
#include "images/Image.h"
#include "images/ImageAnimationAdapter.h"
#include "images/ImageElement.h"
#include "images/ImageViewerDlg.h"
#include "media/FaceFilm.h"
#include "media/MediaElementKinds.h"
#include "media/PresentationMode.h"
#include "media/TransitionPresenter.h"
#include "media/TransitionSettings.h"
#include "media/WndElementAnimator.h"
#include "questions/PageQuestionList.h"
#include "questions/QuestionElement.h"
#include "shell/MentoraDoc.h"
#include "shell/MentoraView.h"
#include "shell/ProgramMode.h"
#include "store/ui/StoreUiServices.h"
#include "text/ActionServices.h"
#include "text/EditorElement.h"
#include "text/ExtendedTextDlg.h"
#include "text/FunctionButtonElement.h"
#include "text/TrackingButton.h"

#include <vector>

namespace {

ActionServices ProgramActionServices()
{
    ActionServices services = GetActionServices();
    services.showExtendedText = &CExtendedTextDlg::ShowText;
    services.showImage = &CImageViewerDlg::ShowImage;
    services.markModified = [](CPageHost* pView) {
        auto* pMentoraView = dynamic_cast<CMentoraView*>(pView);
        if (CMentoraDoc* pDoc = pMentoraView != nullptr ? pMentoraView->GetDocument() : nullptr)
            pDoc->SetModifiedFlag(TRUE);
    };
    services.pageQuestions = [](CPageHost* pView) {
        auto* pMentoraView = dynamic_cast<CMentoraView*>(pView);
        return ListPageQuestions(pMentoraView != nullptr ? pMentoraView->GetCurrentPage() : nullptr);
    };
    return services;
}

} // namespace

struct CProgramSetup::Held {
    Held()
        : foundationServices(MakeFoundationUiServices()), storeServices(MakeStoreUiServices()),
          questionKinds((RegisterFunctionButtonKind(), CQuestionElement::RegisterKinds())),
          textElements(CEditorElement::MakeKind()), actionServices(ProgramActionServices())
    {
    }
    const FoundationServicesInstaller foundationServices;
    const StoreServicesInstaller storeServices;
    const std::vector<std::unique_ptr<CElementKindRegistration>> questionKinds;
    const CMediaElementKinds mediaKinds;
    const CElementKindRegistration textElements;
    const ActionServicesInstaller actionServices;
    WriterModeQuery previousWriterModeQuery;
    CImage::TransitionRunner previousRunner;
    CImage::AnimatorFactory previousAnimatorFactory;
    CTrackingButton::FacePictureReader previousFaceReader;
    CTrackingButton::FaceFilmMaker previousFilmMaker;
};

CProgramSetup::CProgramSetup()
{
    CImageElement::RegisterKind();
    m_pHeld = std::make_unique<Held>();
    m_pHeld->previousWriterModeQuery = SetPresentationWriterModeQuery([] { return IsWriterMode(); });
    m_pHeld->previousRunner = CImage::SetTransitionRunner([](CWnd* pWnd, CDC* pDest, CDC* pSource, const CRect& rc,
                                   ImageTransition& transition) {
        CTransitionSettings settings;
        settings.m_nMode = transition.nMode;
        settings.m_nEffect = transition.nEffect;
        settings.m_nDirection = transition.nDirection;
        settings.m_dDuration = transition.dDuration;
        settings.SetPlayCount(transition.nPlayCount);
        CTransitionPresenter presenter(pWnd);
        settings.Run(pDest, pSource, rc, FALSE);
        transition.nPlayCount = static_cast<int>(settings.GetPlayCount());
    });
    m_pHeld->previousAnimatorFactory =
        CImage::SetAnimatorFactory(&CImageAnimationAdapter<CWndElementAnimator>::Make);
    m_pHeld->previousFaceReader = CTrackingButton::SetFacePictureReader(&ReadFacePicture);
    m_pHeld->previousFilmMaker = CTrackingButton::SetFaceFilmMaker(&CFaceFilmWnd::Make);
}

CProgramSetup::~CProgramSetup()
{
    CTrackingButton::SetFaceFilmMaker(m_pHeld->previousFilmMaker);
    CTrackingButton::SetFacePictureReader(m_pHeld->previousFaceReader);
    CImage::SetAnimatorFactory(m_pHeld->previousAnimatorFactory);
    CImage::SetTransitionRunner(m_pHeld->previousRunner);
    SetPresentationWriterModeQuery(m_pHeld->previousWriterModeQuery);
}
