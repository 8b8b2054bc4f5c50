// CActionPopupText: the popup text window a "Display a popup text window"
// action opens: a bordered 250 x 150 rich-text window on the view showing
// the action's text, closed when the action stops. The reader closes it by
// clicking it or anywhere else on the program's window, or pressing Escape,
// and the next popup or answer feedback takes its place: one popup text
// stands on the view at a time.
#pragma once

#include "text/ActionOutput.h"

#include <functional>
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
    // window cannot be made. onDismiss stops the action that opened it (which
    // deletes this object); it runs when the reader closes the popup.
    BOOL Open(CWnd* pView, const CMemoryBuffer& text, std::function<void()> onDismiss);
    void Stop() override;
    CTer* GetWindow() const { return m_pTer.get(); }

    // Closes every popup text that is open, as the reader closing it does;
    // TRUE when there was one.
    static BOOL DismissOpen();
    // A click of the reader's ended on hWnd: every popup text open now that
    // hWnd is not part of closes once the click has done what it does (a
    // link or a button acts, and a second click on the popup's own owner
    // closes it as ever, without opening it again).
    static void DismissAfterClickOn(HWND hWnd);

private:
    void Dismiss();

    std::unique_ptr<CTer> m_pTer;
    std::function<void()> m_onDismiss;
};
