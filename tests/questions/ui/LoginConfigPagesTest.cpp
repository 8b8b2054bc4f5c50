#include "questions/PageLoginCfg.h"
#include "questions/PageLoginUsers.h"

#include "platform/core/Modal.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PropertySheet.h"
#include "resources/ids/LoginConfigPages.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/questions/CourseStoreFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class LoginConfigPagesTest : public CourseStoreFixture {
protected:
    void Click(CWnd& page, int nId) { page.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); }
    // Shows the page in a sheet, runs the script while it is up, then
    // cancels the sheet; other prompts are answered OK.
    void RunInSheet(CPropertyPage& page, const std::function<void()>& script)
    {
        CPropertySheet sheet("Login");
        sheet.AddPage(&page);
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog)
                return IDOK;
            script();
            return IDCANCEL;
        });
        sheet.DoModal();
    }
};

TEST_F(LoginConfigPagesTest, FieldNamesCoupleRequiredAndShownAndSaveTheConfiguration)
{
    CPageLoginCfg page;
    page.m_pStore = &store;
    RunInSheet(page, [&] {
        EXPECT_TRUE(page.IsDlgButtonChecked(CPageLoginCfg::s_RequiredIds[0]));
        EXPECT_FALSE(page.IsDlgButtonChecked(CPageLoginCfg::s_ShowIds[4]));
        page.CheckDlgButton(CPageLoginCfg::s_RequiredIds[5], 1);
        Click(page, CPageLoginCfg::s_RequiredIds[5]);
        EXPECT_TRUE(page.IsDlgButtonChecked(CPageLoginCfg::s_ShowIds[5]));
        page.CheckDlgButton(CPageLoginCfg::s_ShowIds[1], 0);
        Click(page, CPageLoginCfg::s_ShowIds[1]);
        EXPECT_FALSE(page.IsDlgButtonChecked(CPageLoginCfg::s_RequiredIds[1]));
        EXPECT_TRUE(page.SaveConfig());
    });
    CLoginRecordFile config;
    ASSERT_TRUE(config.LoadFromStore(&store, LOGIN_CONFIG_FILE));
    ASSERT_EQ(config.GetSize(), 4);
    EXPECT_EQ(config.GetField(LOGIN_LINE_NAMES, 0), CString("Field One"));
    EXPECT_EQ(config.GetField(LOGIN_LINE_REQUIRED, 5), CString("1"));
    EXPECT_EQ(config.GetField(LOGIN_LINE_SHOW, 5), CString("1"));
    EXPECT_EQ(config.GetField(LOGIN_LINE_REQUIRED, 1), CString(""));
    EXPECT_EQ(config.GetField(LOGIN_LINE_SHOW, 1), CString(""));
}

TEST_F(LoginConfigPagesTest, EditUsersAddsCancelsAndSaves)
{
    CPageLoginUsers page;
    page.m_pStore = &store;
    RunInSheet(page, [&] {
        CString strText;
        page.GetDlgItemText(IDC_LOGIN_RECORD, strText);
        EXPECT_EQ(strText, CString("No Records"));
        EXPECT_FALSE(page.GetDlgItem(IDC_LOGIN_EDIT)->IsWindowEnabled());
        Click(page, IDC_LOGIN_ADD);
        EXPECT_TRUE(page.GetDlgItem(IDC_LOGIN_SAVE)->IsWindowEnabled());
        Click(page, IDC_LOGIN_CANCEL_EDIT);
        EXPECT_EQ(page.m_List.GetCount(), 0);
        Click(page, IDC_LOGIN_ADD);
        page.SetDlgItemText(945, "Ada");
        Click(page, IDC_LOGIN_SAVE);
        page.GetDlgItemText(IDC_LOGIN_RECORD, strText);
        EXPECT_EQ(strText, CString("1 of 1"));
        EXPECT_TRUE(page.SaveUsers());
    });
    CLoginRecordFile users;
    ASSERT_TRUE(users.LoadFromStore(&store, LOGIN_USERS_FILE));
    ASSERT_EQ(users.GetSize(), 1);
    EXPECT_EQ(users.GetField(0, 0), CString("Ada"));
}

} // namespace
