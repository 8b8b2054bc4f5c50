// Notifications of a control go to the control's own class first: a class
// that handles them keeps them from the parent, one that declines leaves
// them to the parent's handlers.
#include "platform/gdi/Brush.h"
#include "platform/gdi/DC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the button and its host, so the order of entries shows who was asked first.
std::vector<std::string> g_calls;

// A button that logs each notification reflected to it and, by its switches, either keeps it or
// declines it. Declining is FALSE for commands and notifications, and a null brush for colours.
class SelfHandlingButton : public CButton {
public:
    BOOL handleClicks = TRUE;
    BOOL handleNotify = TRUE;
    CBrush brush{RGB(1, 2, 3)};
    BOOL colourItself = TRUE;

protected:
    // BN_CLICKED is 0, so a click is logged as "button 0". Other codes are logged too but always
    // declined.
    BOOL OnReflectedCommand(UINT nCode) override
    {
        g_calls.push_back("button " + std::to_string(nCode));
        return nCode == BN_CLICKED && handleClicks;
    }
    // The result is set to 42 even when the button declines, so the host's 7 in the second row
    // shows that its handler ran later and replaced it.
    BOOL OnReflectedNotify(NMHDR* pNMHDR, LRESULT* pResult) override
    {
        g_calls.push_back("button notify " + std::to_string(static_cast<int>(pNMHDR->code)));
        *pResult = 42;
        return handleNotify;
    }
    HBRUSH CtlColor(CDC*, UINT nCtlColor) override
    {
        g_calls.push_back("button colour " + std::to_string(nCtlColor));
        return colourItself ? static_cast<HBRUSH>(brush) : nullptr;
    }
};

class Host : public CWnd {
public:
    // Both handlers are mapped for control id 5, so the button must be created with that id.
    Host()
    {
        MapControl(BN_CLICKED, 5, &Host::OnClicked);
        MapNotify(NM_CLICK, 5, &Host::OnNmClick);
    }
    CBrush own{RGB(9, 9, 9)};

protected:
    void OnClicked() { g_calls.push_back("host clicked"); }
    void OnNmClick(NMHDR*, LRESULT* pResult)
    {
        g_calls.push_back("host notify");
        *pResult = 7;
    }
    // The base class call is what asks the control's own class. Only when it yields no brush does
    // the host log its entry and give its own, so the call has to come first.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override
    {
        if (HBRUSH b = CWnd::OnCtlColor(pDC, pWnd, nCtlColor))
            return b;
        g_calls.push_back("host colour");
        return own;
    }
};

TEST(Reflection, TheControlsClassDecidesFirst)
{
    uitest::EnsureApp();
    Host host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    SelfHandlingButton button;
    ASSERT_TRUE(button.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 60, 30), &host, 5));

    struct Row {
        BOOL handles;
        std::vector<std::string> calls;
    } clicks[] = {
        {TRUE, {"button 0"}},
        {FALSE, {"button 0", "host clicked"}},
    };
    for (const Row& r : clicks) {
        g_calls.clear();
        button.handleClicks = r.handles;
        // The click makes the button notify its parent, and the host's handler runs only if the
        // button declines.
        button.SendMessage(BM_CLICK);
        EXPECT_EQ(g_calls, r.calls);
    }

    struct NotifyRow {
        BOOL handles;
        LRESULT result;
        std::vector<std::string> calls;
    } notifies[] = {
        {TRUE, 42, {"button notify " + std::to_string(static_cast<int>(NM_CLICK))}},
        {FALSE, 7, {"button notify " + std::to_string(static_cast<int>(NM_CLICK)), "host notify"}},
    };
    for (const NotifyRow& r : notifies) {
        g_calls.clear();
        button.handleNotify = r.handles;
        // NM_CLICK is negative and the code field unsigned. The log and the expected texts both
        // cast back to int, so they agree.
        NMHDR hdr{button.m_hWnd, 5, static_cast<UINT>(NM_CLICK)};
        EXPECT_EQ(host.SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr)), r.result);
        EXPECT_EQ(g_calls, r.calls);
    }

    // The 3 in the expected texts is CTLCOLOR_BTN, the control type that belongs to
    // WM_CTLCOLORBTN.
    struct ColourRow {
        BOOL itself;
        HBRUSH expected;
        std::vector<std::string> calls;
    } colours[] = {
        {TRUE, static_cast<HBRUSH>(button.brush), {"button colour 3"}},
        {FALSE, static_cast<HBRUSH>(host.own), {"button colour 3", "host colour"}},
    };
    CClientDC dc(&button);
    for (const ColourRow& r : colours) {
        g_calls.clear();
        button.colourItself = r.itself;
        // Sent to the host, as a control asks its parent for colours, with the button's handle to
        // say which control is meant.
        const LRESULT got = host.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                             reinterpret_cast<LPARAM>(button.m_hWnd));
        EXPECT_EQ(reinterpret_cast<HBRUSH>(got), r.expected);
        EXPECT_EQ(g_calls, r.calls);
    }
    button.DestroyWindow();
    host.DestroyWindow();
}

} // namespace
