// Keyboard navigation in a dialog: Tab and Shift+Tab walk the tab stops in
// template order, skipping disabled, hidden and non-stop controls; the
// arrow keys move within a group of automatic radio buttons and choose
// the one they reach.
#include "platform/core/Modal.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/WindowApi.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const char kScript[] = R"(#include "brevalincoursia.rc"
9301 DIALOG 0, 0, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Keys"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        3001, 7, 7, 80, 14
    LTEXT           "Label", 3002, 7, 25, 40, 8
    EDITTEXT        3003, 7, 36, 80, 14, WS_DISABLED
    AUTORADIOBUTTON "A1", 3004, 100, 7, 40, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "A2", 3005, 100, 19, 40, 10, NOT WS_TABSTOP
    AUTORADIOBUTTON "A3", 3006, 100, 31, 40, 10, NOT WS_TABSTOP
    AUTORADIOBUTTON "B1", 3007, 150, 7, 40, 10, WS_GROUP | WS_TABSTOP
    AUTORADIOBUTTON "B2", 3008, 150, 19, 40, 10, NOT WS_TABSTOP
    EDITTEXT        3009, 7, 55, 80, 14, NOT WS_VISIBLE
    CONTROL         "", 3010, "SysListView32", LVS_REPORT | WS_BORDER, 100, 50, 90, 40
    DEFPUSHBUTTON   "OK", IDOK, 88, 100, 50, 14, WS_GROUP
    PUSHBUTTON      "Cancel", IDCANCEL, 143, 100, 50, 14
END
)";

class KeysDialog : public CDialog {
public:
    KeysDialog() : CDialog(9301) { MapControlRange(BN_CLICKED, 3004, 3008, &KeysDialog::OnRadio); }
    std::vector<UINT> clicked;
    std::function<void(KeysDialog&)> act;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CheckRadioButton(3004, 3006, 3004);
        CheckRadioButton(3007, 3008, 3008);
        return TRUE;
    }
    void OnRadio(UINT id) { clicked.push_back(id); }
};

int FocusId()
{
    CWnd* f = CWnd::GetFocus();
    return f ? f->GetDlgCtrlID() : -1;
}

void Press(CWnd& dlg, UINT vk, const char* text, UINT modifiers = 0)
{
    platform::SimulateKeyToFocus(dlg.m_hWnd, vk, true, text, modifiers);
}

class DialogKeyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(kScript);
    }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }

    void Run(std::function<void(KeysDialog&)> act)
    {
        KeysDialog dlg;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::Dialog)
                act(*static_cast<KeysDialog*>(step.window));
            return IDCANCEL;
        });
        dlg.DoModal();
    }
};

TEST_F(DialogKeyboard, TabWalksTheTabStopsInTemplateOrder)
{
    Run([](KeysDialog& d) {
        d.GetDlgItem(3001)->SetFocus();
        std::vector<int> forward;
        for (int i = 0; i < 5; ++i) {
            Press(d, VK_TAB, "\t");
            forward.push_back(FocusId());
        }
        // The label, the disabled edit, the hidden edit and the list without
        // a tab stop are skipped; a group is entered at its tab stop.
        EXPECT_EQ(forward, (std::vector<int>{3004, 3007, IDOK, IDCANCEL, 3001}));
        std::vector<int> back;
        for (int i = 0; i < 3; ++i) {
            Press(d, VK_TAB, "", MK_SHIFT);
            back.push_back(FocusId());
        }
        EXPECT_EQ(back, (std::vector<int>{IDCANCEL, IDOK, 3007}));
    });
}

TEST_F(DialogKeyboard, ArrowsChooseWithinARadioGroup)
{
    Run([](KeysDialog& d) {
        d.GetDlgItem(3004)->SetFocus();
        struct Step {
            UINT vk;
            int focus;
            int checkedA;
        } steps[] = {
            {VK_DOWN, 3005, 3005},
            {VK_DOWN, 3006, 3006},
            {VK_DOWN, 3004, 3004}, // round within the group, not into the next one
            {VK_UP, 3006, 3006},
            {VK_LEFT, 3005, 3005},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.vk);
            Press(d, s.vk, "");
            EXPECT_EQ(FocusId(), s.focus);
            EXPECT_EQ(d.GetCheckedRadioButton(3004, 3006), s.checkedA);
            EXPECT_EQ(d.GetCheckedRadioButton(3007, 3008), 3008); // the other group keeps its choice
        }
        EXPECT_EQ(d.clicked, (std::vector<UINT>{3005, 3006, 3004, 3006, 3005}));

        // Controls that use the arrows keep them.
        for (int id : {3001, 3010}) {
            d.GetDlgItem(id)->SetFocus();
            Press(d, VK_DOWN, "");
            Press(d, VK_RIGHT, "");
            EXPECT_EQ(FocusId(), id);
        }
    });
}

} // namespace
