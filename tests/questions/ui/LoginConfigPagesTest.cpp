/*
 * Runs the login configuration and user list pages inside a modal property sheet and checks what
 * ends up in the course store. A modal hook takes control once the sheet is up, works the page's
 * controls and returns the result that ends the sheet. Each page needs its store pointer before
 * the sheet opens. The checks then load the records from the same store into new objects, so they
 * see what was written and not what a page still holds.
 */
#include "questions/PageLoginCfg.h"
#include "questions/PageLoginUsers.h"
#include "questions/LoginDlg.h"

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
    // Sends only the click notification, synchronously, so the page's handler has finished on
    // return. It does not toggle a check box: callers set the new state with CheckDlgButton first.
    void Click(CWnd& page, int nId) { page.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); }
    // Shows the page in a sheet, runs the script while it is up, then
    // cancels the sheet; other prompts are answered OK.
    void RunInSheet(CPropertyPage& page, const std::function<void()>& script)
    {
        CPropertySheet sheet("Login");
        sheet.AddPage(&page);
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            // A message box raised by the script comes through this hook too; answering it here
            // keeps the script from running a second time inside it.
            if (step.kind != platform::ModalKind::Dialog)
                return IDOK;
            script();
            // Ending with cancel means a test's own save call, not the sheet's OK, accounts for
            // what is stored.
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
        // Nothing is stored yet, so these are the defaults: index 0 starts required, index 4
        // starts not shown.
        EXPECT_TRUE(page.IsDlgButtonChecked(CPageLoginCfg::s_RequiredIds[0]));
        EXPECT_FALSE(page.IsDlgButtonChecked(CPageLoginCfg::s_ShowIds[4]));
        page.CheckDlgButton(CPageLoginCfg::s_RequiredIds[5], 1);
        Click(page, CPageLoginCfg::s_RequiredIds[5]);
        // Requiring a field also shows it; the reverse step below, hiding field 1, clears its
        // required box.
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
    // A cleared box is stored as an empty string, not as "0".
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
        // Cancelling the edit drops the record that the add had put in the list.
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
    // The text typed into control 945 comes back as the first field of the only record.
    EXPECT_EQ(users.GetField(0, 0), CString("Ada"));
}

// Both login pages in one sheet, as Course Properties hosts them: each
// shown, the names changed and the Edit Users page visited, then the sheet
// ends without OK. The course gets no configuration and no user list (a
// written default would ask every learner for four required fields); the
// Edit Users labels follow the names typed, before any OK. With OK and no
// change nothing is written either; OK after a change writes it.
TEST_F(LoginConfigPagesTest, LookingAndCancellingWriteNothingAndOkWritesOnlyAChange)
{
    struct Row {
        const char* what;
        bool bChange;
        bool bOk;
    };
    const Row rows[] = {
        {"looked at, cancelled", false, false},
        {"changed, cancelled", true, false},
        {"looked at, OK", false, true},
        {"changed, OK", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh course each time.
        store.Close();
        // The row's index, 0 to 3, names the file, giving course-0.qxc to course-3.qxc. The
        // subtraction needs the loop variable to be a reference into the array; a copy would break
        // it.
        const std::string path = dir.file(std::string("course-") + std::to_string(&row - rows) + ".qxc");
        ASSERT_TRUE(store.CreateFile(path.c_str(), 64, 1024, 512));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE));
        ASSERT_TRUE(store.LoadTables());
        CPageLoginCfg fields;
        CPageLoginUsers users;
        fields.m_pStore = &store;
        users.m_pStore = &store;
        // The users page takes its labels from the other page through this pointer, so that page
        // must stay alive while the sheet runs.
        users.m_pFieldNames = &fields;
        CPropertySheet sheet("Course Properties");
        sheet.AddPage(&fields);
        sheet.AddPage(&users);
        CString strLabel;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog)
                return IDOK;
            sheet.SetActivePage(&fields);
            if (row.bChange)
                fields.SetDlgItemText(CLoginDlg::s_EditIds[0], "Surname");
            sheet.SetActivePage(&users);
            // Read while the sheet is still up and before any button is pressed, so a changed name
            // can only have come from the other page.
            users.GetDlgItemText(CLoginDlg::s_LabelIds[0], strLabel);
            sheet.SetActivePage(&fields);
            sheet.PressButton(row.bOk ? PSBTN_OK : PSBTN_CANCEL);
            return row.bOk ? IDOK : IDCANCEL;
        });
        sheet.DoModal();
        EXPECT_EQ(strLabel, CString(row.bChange ? "Surname" : "Field One"));
        CLoginRecordFile config;
        CLoginRecordFile list;
        // Holds for all four rows: even the OK after a change touches only the field names, so no
        // user list is written.
        EXPECT_FALSE(list.LoadFromStore(&store, LOGIN_USERS_FILE));
        if (!(row.bChange && row.bOk)) {
            EXPECT_FALSE(config.LoadFromStore(&store, LOGIN_CONFIG_FILE));
            continue;
        }
        ASSERT_TRUE(config.LoadFromStore(&store, LOGIN_CONFIG_FILE));
        ASSERT_EQ(config.GetSize(), 4);
        EXPECT_EQ(config.GetField(LOGIN_LINE_NAMES, 0), CString("Surname"));
        // Changing one name writes the whole configuration, with the untouched fields at their
        // defaults.
        EXPECT_EQ(config.GetField(LOGIN_LINE_NAMES, 1), CString("Field Two"));
        EXPECT_EQ(config.GetField(LOGIN_LINE_REQUIRED, 0), CString("1"));
    }
}

} // namespace
