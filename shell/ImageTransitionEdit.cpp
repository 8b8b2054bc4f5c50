/*
 * Runs the transition dialog on a copy of the picture's values and copies the result back only
 * when it was accepted.
 */
#include "shell/ImageTransitionEdit.h"

#include "images/Image.h"
#include "images/ImageEffectSettings.h"
#include "media/TransitionSettings.h"
#include "platform/core/Modal.h"

int EditImageTransition(CImage&, ImageTransition& transition)
{
    CTransitionSettings settings;
    settings.m_nMode = transition.nMode;
    settings.m_nEffect = transition.nEffect;
    settings.m_nDirection = transition.nDirection;
    settings.m_dDuration = transition.dDuration;
    // Any result but 1 leaves the transition as it was.
    if (settings.Edit() != 1)
        return IDCANCEL;
    transition.nMode = settings.m_nMode;
    transition.nEffect = settings.m_nEffect;
    transition.nDirection = settings.m_nDirection;
    return IDOK;
}
