// CTransitionPresenter: while it lives, every step an effect draws on the
// window is pushed to the screen at once (the window's surface is repainted
// outside the message loop), at most once per display frame; the last
// picture always shows when it goes out of scope.
#pragma once

#include "media/TransitionPacing.h"
#include "platform/core/Types.h"

class CWnd;

class CTransitionPresenter {
public:
    explicit CTransitionPresenter(CWnd* pWnd);
    ~CTransitionPresenter();
    CTransitionPresenter(const CTransitionPresenter&) = delete;
    CTransitionPresenter& operator=(const CTransitionPresenter&) = delete;

private:
    CWnd* m_pWnd;
    ULONGLONG m_qwLast = 0;
    CTransitionPacing::Presenter m_previous;
};
