// The help bar: its Help button opens the application's help file at the
// contents finder; the view holds the bar without a window.
#include "platform/ui/CmdTarget.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/HelpBar.h"
#include "shell/HelpBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HelpCall {
    std::string file;
    UINT command;
    ULONG_PTR data;
};

TEST(HelpBar, HelpOpensTheHelpFileAtItsContentsFinder)
{
    CWinApp app("Help Bar Test");
    app.m_pszHelpFilePath = "/opt/course/Brevalincoursia.hlp";
    std::vector<HelpCall> calls;
    platform::HelpViewer previous = platform::SetHelpViewerForTesting([&](const CString& file, UINT command, ULONG_PTR data) {
        calls.push_back({file.GetString(), command, data});
        return true;
    });

    CHelpBar bar;
    EXPECT_EQ(bar.GetSafeHwnd(), nullptr);
    // Only Help has a handler of the bar's own.
    int handler = 0;
    EXPECT_TRUE(bar.CCmdTarget::OnCmdMsg(IDC_HELPBAR_HELP, CN_COMMAND, nullptr, &handler));
    for (UINT other : {IDC_HELPBAR_EXIT, IDC_HELPBAR_NEXT, IDC_HELPBAR_NOTES, IDC_HELPBAR_LIBRARY})
        EXPECT_FALSE(bar.CCmdTarget::OnCmdMsg(other, CN_COMMAND, nullptr, &handler)) << other;
    EXPECT_TRUE(calls.empty());

    EXPECT_TRUE(bar.OnCmdMsg(IDC_HELPBAR_HELP, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, "/opt/course/Brevalincoursia.hlp");
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_FINDER));
    EXPECT_EQ(calls[0].data, 0u);

    // Without a help file there is nothing to open.
    app.m_pszHelpFilePath = nullptr;
    EXPECT_FALSE(bar.OnHelp());
    EXPECT_EQ(calls.size(), 1u);
    platform::SetHelpViewerForTesting(previous);
}

} // namespace
