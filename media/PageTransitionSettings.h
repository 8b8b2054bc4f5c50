// CPageTransitionSettings: the transition settings a page keeps, in the
// form the course model holds them (CPageTransition), so that a page comes
// onto the screen through the effects. RunOnWindow draws the page's colour
// onto its view through them.
#pragma once

#include "media/TransitionSettings.h"
#include "store/model/PageTransition.h"

class CWnd;

class CPageTransitionSettings : public CPageTransition {
public:
    void SetPlayCount(int nCount) override
    {
        CPageTransition::SetPlayCount(nCount);
        m_Settings.SetPlayCount(nCount);
    }

    CTransitionSettings m_Settings;

    // A picture of the window's client size filled with crFill, brought
    // onto the window through the transition (a plain copy for a transition
    // of the model's own kind); lowers the play count.
    static void RunOnWindow(CWnd* pWnd, CPageTransition& transition, COLORREF crFill, BOOL bForce);
    // The page's settings when the transition is of this kind, else null.
    static CTransitionSettings* SettingsOf(CPageTransition* pTransition);
};
