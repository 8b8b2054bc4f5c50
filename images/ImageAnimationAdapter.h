// CImageAnimationAdapter: an animator of the presentation code as the image
// element's animation. The element's folder cannot name that code, so the
// program instantiates this with it where both are known:
//     CImage::SetAnimatorFactory(&CImageAnimationAdapter<Animator>::Make);
// Animator is constructed from the element's window and offers Start(record),
// Stop(), OnTimer(id) and IsShownAtStart(show command).
#pragma once

#include "images/ImageAnimation.h"

#include <memory>

class CWnd;

template <class Animator>
class CImageAnimationAdapter : public CImageAnimation {
public:
    explicit CImageAnimationAdapter(CWnd& window) : m_animator(window) {}

    static std::unique_ptr<CImageAnimation> Make(CWnd& window)
    {
        return std::make_unique<CImageAnimationAdapter>(window);
    }

    void Start(CDataChunk& record) override { m_animator.Start(record); }
    void Stop() override { m_animator.Stop(); }
    void OnTimer(UINT_PTR nId) override { m_animator.OnTimer(nId); }
    int IsShownAtStart(int nShowCommand) const override { return m_animator.IsShownAtStart(nShowCommand); }

    Animator m_animator;
};
