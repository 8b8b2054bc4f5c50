// CMediaElementKinds: puts the presentation code into the page for its own
// lifetime: the "GRADIENT" background and "VIDEO" film and sound clip kinds
// with the element factory, and
// the transition settings every new page gets. The application keeps one
// for its whole run; tests make their own.
#pragma once

#include "store/model/ElementFactory.h"

#include <memory>

class CMediaElementKinds {
public:
    CMediaElementKinds();
    ~CMediaElementKinds();
    CMediaElementKinds(const CMediaElementKinds&) = delete;
    CMediaElementKinds& operator=(const CMediaElementKinds&) = delete;

private:
    std::unique_ptr<CElementKindRegistration> m_pGradient;
    std::unique_ptr<CElementKindRegistration> m_pVideo;
    CElementFactory::TransitionMaker m_previousMaker;
};
