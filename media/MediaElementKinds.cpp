/*
 * Registers the gradient and video kinds and swaps in a maker of page transitions; the destructor
 * puts the previous maker back, so objects that overlap must end in reverse order.
 */
#include "media/MediaElementKinds.h"

#include "media/GradientElement.h"
#include "media/MciElement.h"
#include "media/PageTransitionSettings.h"

CMediaElementKinds::CMediaElementKinds()
    : m_pGradient(std::make_unique<CElementKindRegistration>(CGradientElement::Kind())),
      m_pVideo(std::make_unique<CElementKindRegistration>(CMciElement::Kind()))
{
    m_previousMaker = CElementFactory::SetTransitionMaker(
        [] { return std::unique_ptr<CPageTransition>(std::make_unique<CPageTransitionSettings>()); });
}

CMediaElementKinds::~CMediaElementKinds()
{
    CElementFactory::SetTransitionMaker(std::move(m_previousMaker));
}
