// CQuestionPropertyPage: the base of the question windows: a transparent
// child dialog inside its holder that can be moved to a rectangle and
// rescales its controls in proportion.
#pragma once

#include "foundation/ui/ChildLayoutScaler.h"
#include "platform/ui/PropertyPage.h"

class CQuestionPropertyPage : public CPropertyPage {
public:
    CQuestionPropertyPage();
    explicit CQuestionPropertyPage(UINT nIDTemplate);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // First call: records the layout; later calls rescale the recorded
    // children to the rectangle's size. Then moves the window there.
    virtual void MoveAndScale(const CRect& rc, BOOL bRepaint);
    void ScaleTo(int cx, int cy) { m_Scaler.OnParentSize(cx, cy); }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    // A child page is no dialog of its own: Enter and Escape do not end it.
    void OnOK() override {}
    void OnCancel() override {}
    // Tab and Shift+Tab go on through the answer boxes and buttons of every
    // question of the page, top to bottom, not round this one only.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // A question on a page leaves the focus where it is when it is made:
    // its answer box takes the focus when the learner clicks or tabs to it,
    // so the page keys keep turning the page on arrival.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CChildLayoutScaler m_Scaler;
};
