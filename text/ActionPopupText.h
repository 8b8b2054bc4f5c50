// CActionPopupText: the popup text window a "Display a popup text window"
// action opens: a bordered 250 x 150 rich-text window on the view showing
// the action's text, closed when the action stops.
#pragma once

#include "text/ActionOutput.h"

#include <memory>

class CMemoryBuffer;
class CTer;
class CWnd;

// Where the window stands on the view (an exported page shows the text there
// too).
constexpr int POPUP_TEXT_LEFT = 155;
constexpr int POPUP_TEXT_TOP = 130;
constexpr int POPUP_TEXT_WIDTH = 250;
constexpr int POPUP_TEXT_HEIGHT = 150;

class CActionPopupText : public CActionOutput {
public:
    CActionPopupText();
    ~CActionPopupText() override;

    // Creates the window on the view and shows the text; FALSE when the
    // window cannot be made.
    BOOL Open(CWnd* pView, const CMemoryBuffer& text);
    void Stop() override;
    CTer* GetWindow() const { return m_pTer.get(); }

private:
    std::unique_ptr<CTer> m_pTer;
};
