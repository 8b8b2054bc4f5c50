// A box or dialog that opens while a window holds the mouse (a tracker, a
// drag, a pressed button) ends that mode first: the window hears
// WM_CANCELMODE, whose default handling releases the mouse, so that the box
// takes the clicks. (The mouse used to stay with the window: a click on the
// box's OK went to the window beneath, and only keys closed the box.)
#include "platform/core/Modal.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FontDialog.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"
#include "tests/support/ScopedModalHook.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const char kScript[] = R"(#include "brevalincoursia.rc"
9101 DIALOGEX 0, 0, 120, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Asked"
FONT 8, "MS Sans Serif"
BEGIN
    DEFPUSHBUTTON   "OK", IDOK, 35, 35, 50, 14
END
)";

constexpr UINT WM_OPEN_BOX = WM_APP + 1;
constexpr UINT_PTR kGiveUpTimer = 1;

// A window that notes the mode messages it hears and, asked to, opens a box
// from within its own handling (as a film that fails while it is placed).
class ModalWnd : public CWnd {
public:
    std::vector<UINT> heard;
    std::function<void()> open;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CANCELMODE || message == WM_CAPTURECHANGED)
            heard.push_back(message);
        if (message == WM_OPEN_BOX && open)
            open();
        if (message == WM_TIMER && wParam == kGiveUpTimer) {
            // Still waiting for input: the test ends the loop as a key would.
            KillTimer(kGiveUpTimer);
            platform::SimulateKey(m_hWnd, VK_ESCAPE, true);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class CancelMode : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::EnsureApp();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(kScript);
    }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }

    void SetUp() override
    {
        ASSERT_TRUE(top.CreateEx(0, nullptr, "Page", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(view.Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(10, 10, 280, 150), &top, 1));
        ASSERT_TRUE(field.Create(nullptr, "field", WS_CHILD | WS_VISIBLE, CRect(10, 155, 100, 175), &top, 2));
        top.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (CWnd::GetCapture())
            ReleaseCapture();
        top.DestroyWindow();
    }

    ModalWnd top, view, field;
};

struct Opener {
    const char* name;
    std::function<void(CWnd*)> open;
};

const std::vector<Opener>& Openers()
{
    static const std::vector<Opener> openers = {
        {"message box", [](CWnd*) { AfxMessageBox("The film cannot be shown.", MB_OK | MB_ICONEXCLAMATION); }},
        {"dialog",
         [](CWnd* parent) {
             CDialog dlg(9101, parent);
             dlg.DoModal();
         }},
        {"file dialog",
         [](CWnd* parent) {
             CFileDialog dlg(TRUE, nullptr, nullptr, 0, nullptr, parent);
             dlg.DoModal();
         }},
        {"colour dialog",
         [](CWnd* parent) {
             CColorDialog dlg(0, 0, parent);
             dlg.DoModal();
         }},
        {"font dialog",
         [](CWnd* parent) {
             CFontDialog dlg(nullptr, CF_EFFECTS | CF_SCREENFONTS, nullptr, parent);
             dlg.DoModal();
         }},
    };
    return openers;
}

// Each box or dialog: the window that holds the mouse hears WM_CANCELMODE
// before the box is asked, and loses the mouse; the window with the focus
// hears it too.
TEST_F(CancelMode, AWindowHoldingTheMouseLetsItGoWhenABoxOrDialogOpens)
{
    for (const Opener& opener : Openers()) {
        SCOPED_TRACE(opener.name);
        view.heard.clear();
        field.heard.clear();
        field.SetFocus();
        view.SetCapture();
        ASSERT_EQ(CWnd::GetCapture(), &view);
        CWnd* captureWhenAsked = &view;
        testsupport::ScopedModalHook hook([&](platform::ModalStep&) -> std::optional<int> {
            captureWhenAsked = CWnd::GetCapture();
            return IDCANCEL;
        });
        opener.open(&top);
        EXPECT_EQ(captureWhenAsked, nullptr);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_EQ(view.heard, (std::vector<UINT>{WM_CANCELMODE, WM_CAPTURECHANGED}));
        EXPECT_EQ(field.heard, (std::vector<UINT>{WM_CANCELMODE}));
    }
}

// A loop of the window's own that holds the mouse (a placement, a move)
// and waits for input: a box opened from within it (a posted message's
// handling) ends the mode, and the loop hears at once that the mouse is
// gone, without waiting for the next input.
TEST_F(CancelMode, ATrackingLoopEndsWhenABoxOpensInIt)
{
    bool boxShown = false;
    view.open = [&] {
        boxShown = true;
        AfxMessageBox("The film cannot be shown.", MB_OK | MB_ICONEXCLAMATION);
        // Should the loop not have heard, a key ends it after all.
        top.SetTimer(kGiveUpTimer, 3000, nullptr);
    };
    // The loop waits for input (no answer to the tracking step); the box is
    // answered.
    testsupport::ScopedModalHook hook([](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::Tracking)
            return std::nullopt;
        return IDOK;
    });
    view.SetCapture();
    view.PostMessage(WM_OPEN_BOX);
    std::vector<UINT> got;
    MSG msg{};
    while (CWnd::GetCapture() == &view && ::GetMessage(&msg, nullptr, 0, 0)) {
        got.push_back(msg.message);
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        ::DispatchMessage(&msg);
    }
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    for (UINT m : got)
        EXPECT_NE(m, static_cast<UINT>(WM_KEYDOWN)) << "the loop went on waiting for input after the box";
    top.KillTimer(kGiveUpTimer);
}

} // namespace
