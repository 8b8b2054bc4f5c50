// The program started without a course: its main frame with the menu of the
// document resource and the About box from its dialog template.
#include "shell/MentoraApp.h"
#include "platform/core/Modal.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/AboutDlg.h"
#include "resources/ids/MainFrame.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Item ids and texts of a menu, popups as their titles followed by their
// items.
void Flatten(CMenu* menu, std::vector<std::string>& out)
{
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        CString text;
        menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        // The id goes in front of the text, so two menus compare equal only when both agree: id 5
        // with the text Open gives "5 Open".
        out.push_back(std::to_string(menu->GetMenuItemID(i)) + " " + text.GetString());
        // Only a popup has a submenu, so plain items end the recursion.
        if (CMenu* sub = menu->GetSubMenu(i))
            Flatten(sub, out);
    }
}

// Gives each test a freshly started application and its main frame. SetUp keeps an order: the GUI
// layer and the embedded resources must be ready before InitInstance builds the frame and its
// menu.
class AppStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(std::string());
        app = std::make_unique<CMentoraApp>();
        // No WinMain passes a show state here, so it is set by hand before InitInstance; the menu
        // test expects a visible frame.
        app->m_nCmdShow = SW_SHOWNORMAL;
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when there may be no main window
        // yet.
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        // Cleared before the application is destroyed, so that it does not end with a pointer to a
        // window already gone.
        app->m_pMainWnd = nullptr;
        app.reset();
        // Destroying the main window can leave a quit request behind, which would end the message
        // loop of a later test in the same process.
        platform::ResetQuit();
    }

    // Declared before app, so the profile exists before the application starts and outlives it.
    testsupport::IsolatedProfile profile;
    std::unique_ptr<CMentoraApp> app;
    CFrameWnd* frame = nullptr;
};

TEST_F(AppStart, MainFrameShowsTheMenuOfItsResource)
{
    EXPECT_TRUE(frame->IsWindowVisible());
    CString caption;
    frame->GetWindowText(caption);
    EXPECT_EQ(caption, "Untitled - Brevalincoursia"); // the empty document of a plain start

    ASSERT_NE(frame->GetMenu(), nullptr);
    CMenu resource;
    ASSERT_TRUE(resource.LoadMenu(IDR_MENTORATYPE));
    std::vector<std::string> shown, expected;
    Flatten(frame->GetMenu(), shown);
    Flatten(&resource, expected);
    EXPECT_EQ(shown, expected);
    // An ASSERT, because the lines below use position 2, the third menu.
    ASSERT_EQ(frame->GetMenu()->GetMenuItemCount(), 3);
    CString help;
    frame->GetMenu()->GetMenuString(2, help, MF_BYPOSITION);
    EXPECT_EQ(help, "&Help");
    EXPECT_NE(frame->m_hAccelTable, nullptr);

    // The About item is enabled when its menu opens: the application
    // handles it.
    CMenu* helpMenu = frame->GetMenu()->GetSubMenu(2);
    ASSERT_NE(helpMenu, nullptr);
    // Sends the message a menu sends as it opens, so the frame updates the items without a real
    // popup; 2 is the popup's position.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(helpMenu), 2);
    // The mask leaves only the grayed bit. For an unknown id GetMenuState returns all bits set, so
    // an absent item fails here too.
    EXPECT_EQ(helpMenu->GetMenuState(ID_APP_ABOUT, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(AppStart, AboutCommandOpensTheTemplateDialog)
{
    std::vector<UINT> templates;
    CString aboutCaption, okText;
    bool hasVersionText = false;
    // Answers modal steps in place of a user. The controls must be read inside the hook, while the
    // dialog still exists; the returned IDOK closes it. Steps of another kind are cancelled and
    // not recorded.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog)
            return IDCANCEL;
        templates.push_back(step.templateId);
        auto* dlg = static_cast<CDialog*>(step.window);
        dlg->GetWindowText(aboutCaption);
        if (CWnd* ok = dlg->GetDlgItem(IDOK))
            ok->GetWindowText(okText);
        hasVersionText = dlg->GetDlgItem(IDC_ABOUT_VERSION) != nullptr;
        return IDOK;
    });
    frame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    // SendMessage returns only after the dialog has closed, so the captured values are complete.
    // Comparing the whole vector also proves that exactly one dialog opened.
    EXPECT_EQ(templates, std::vector<UINT>{IDD_ABOUTBOX});
    EXPECT_EQ(aboutCaption, "About Mentora");
    EXPECT_EQ(okText, "OK");
    EXPECT_TRUE(hasVersionText);
    // The frame is still there after the box closed.
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
}

} // namespace
