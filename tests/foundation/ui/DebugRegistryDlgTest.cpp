/*
 * Opens the settings dialog in real modal runs and checks its list, its edit field and what the
 * Modify command stores. Run hands the open dialog to a lambda; inside it, Select and Modify send
 * the command messages the controls would send, and Lines, IndexOf and EditText read back what the
 * dialog shows. The settings are globals shared by the tests, so SetUp initialises them again
 * before each test, and the expected lines rely on the values they have after that. Stored values
 * go to the fixture's own profile.
 */
#include "foundation/ui/DebugRegistryDlg.h"

#include "foundation/ProtectedSettings.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/profile/Profile.h"
#include "platform/resources/EmbeddedFiles.h"
#include "resources/ids/DebugRegistryDlg.h"
#include "tests/foundation/RegistryTestSupport.h"
#include "tests/support/ListBoxLines.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fallback for reading the profile. It differs from all expected values, so an entry that was not
// written cannot pass for a written one.
constexpr int kMissingInt = -987654;

class DebugRegistryDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        // Comes before InitRegistrySettings, so the settings are initialised with the secret
        // service already off.
        foundation::EnableSecretService(FALSE);
        InitRegistrySettings();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so m_profile still exists at
        // this point.
        registrytest::KeepSettingsFromWriting();
    }

    // Runs the dialog; act sees it after its initialisation.
    static void Run(const std::function<void(CDebugRegistryDlg&)>& act)
    {
        CDebugRegistryDlg dlg;
        // Proves that act was reached. Without it, a run that never got to the hook would pass
        // with none of act's expectations evaluated.
        bool ran = false;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            // Another modal window, such as a message box, is answered with OK and does not reach
            // act, which must run for the dialog itself.
            if (step.kind != platform::ModalKind::Dialog)
                return IDOK;
            // A failing ASSERT inside act returns only from act, so ran is still set and the
            // dialog still closes with IDOK.
            act(dlg);
            ran = true;
            return IDOK;
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_TRUE(ran);
    }

    static std::vector<std::string> Lines(const CDebugRegistryDlg& dlg)
    {
        return testsupport::ListBoxLines(dlg.m_listSettings);
    }

    // Searches the whole list from its start for a complete line, value included. The result is
    // negative when there is no such line, hence the checks against 0.
    static int IndexOf(const CDebugRegistryDlg& dlg, const char* line)
    {
        return dlg.m_listSettings.FindStringExact(-1, line);
    }

    // Selects a line as the user does: the list tells the dialog.
    static void Select(CDebugRegistryDlg& dlg, int nIndex)
    {
        // SetCurSel sends no LBN_SELCHANGE when called from code, so the notification has to
        // follow by hand or the dialog would not update its edit field.
        dlg.m_listSettings.SetCurSel(nIndex);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEV_LIST, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(dlg.m_listSettings.GetSafeHwnd()));
    }

    // Replaces the edit's text and presses the button. SendMessage returns after the handler has
    // finished, so callers can check list, setting and profile right away.
    static void Modify(CDebugRegistryDlg& dlg, const char* text)
    {
        dlg.m_editValue.SetWindowText(text);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_REGISTRY_MODIFY, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_REGISTRY_MODIFY)->GetSafeHwnd()));
    }

    static CString EditText(const CDebugRegistryDlg& dlg)
    {
        CString text;
        dlg.m_editValue.GetWindowText(text);
        return text;
    }

    // Constructed before SetUp runs, so the settings are already initialised against the isolated
    // profile.
    testsupport::IsolatedProfile m_profile;
};

TEST_F(DebugRegistryDlgTest, ListsEverySettingSortedWithItsNumberAndHidesPasswords)
{
    // Both passwords are set before the dialog opens and share a piece of text, so one search
    // through the lines finds either of them if it is shown.
    g_regDistribPassword = "s3cret-mail";
    g_regDistribFtpPassword = "s3cret-ftp";
    Run([](CDebugRegistryDlg& dlg) {
        int count = 0;
        GetRegistrySettingRows(&count);
        std::vector<std::string> lines = Lines(dlg);
        ASSERT_EQ(static_cast<int>(lines.size()), count);
        // The order ignores case. The casts are needed because tolower is undefined for negative
        // char values.
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
            });
        }));

        EXPECT_GE(IndexOf(dlg, "[Markers] BkgColor = 12632256"), 0);
        EXPECT_GE(IndexOf(dlg, "[DistribWiz] Password = ********"), 0);
        EXPECT_GE(IndexOf(dlg, "[DistribWiz] FtpPassword = ********"), 0);
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;

        // Each line's number finds its own setting in list order.
        int k = 0;
        // An integer setting's item data is its zero-based place in the section's linked list, not
        // its place in the sorted list box.
        for (CRegIntSetting* p = g_regSettingsSection.GetFirstIntSetting(); p; p = p->m_pNext, ++k) {
            CString line;
            line.Format("[%s] %s = %i", p->GetSection().GetString(), p->GetEntry().GetString(), p->GetValue());
            int nIndex = IndexOf(dlg, line);
            ASSERT_GE(nIndex, 0) << line.GetString();
            EXPECT_EQ(dlg.m_listSettings.GetItemData(nIndex), static_cast<DWORD_PTR>(k));
        }
        k = 0;
        for (CRegStringSetting* p = g_regSettingsSection.GetFirstStringSetting(); p; p = p->m_pNext, ++k) {
            // A secret's line holds asterisks instead of its value, so it cannot be looked up this
            // way. The continue still advances k, which keeps the numbers of the later settings
            // right.
            if (p->IsSecret())
                continue;
            CString line;
            line.Format("[%s] %s = %s", p->GetSection().GetString(), p->GetEntry().GetString(),
                        p->GetValue().GetString());
            int nIndex = IndexOf(dlg, line);
            ASSERT_GE(nIndex, 0) << line.GetString();
            // String settings count from 32768, which keeps them apart from the integers: the
            // third string setting carries 32770, the third integer setting 2.
            EXPECT_EQ(dlg.m_listSettings.GetItemData(nIndex), static_cast<DWORD_PTR>(32768 + k));
        }
    });
}

TEST_F(DebugRegistryDlgTest, SelectingALineShowsItsValueButNeverAPassword)
{
    g_regDistribPassword = "s3cret-mail";
    Run([](CDebugRegistryDlg& dlg) {
        Select(dlg, IndexOf(dlg, "[Markers] BkgColor = 12632256"));
        EXPECT_STREQ(EditText(dlg).GetString(), "12632256");
        Select(dlg, IndexOf(dlg, "[Programs] NotesApplication = Notepad.exe"));
        EXPECT_STREQ(EditText(dlg).GetString(), "Notepad.exe");
        // The previous selection left "Notepad.exe" in the edit, so an empty edit shows that
        // selecting a password line clears it.
        Select(dlg, IndexOf(dlg, "[DistribWiz] Password = ********"));
        EXPECT_TRUE(EditText(dlg).IsEmpty());
    });
}

TEST_F(DebugRegistryDlgTest, ModifyConvertsIntegersLikeTheCLibraryAndWritesAtOnce)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Leading blanks and a sign are accepted and reading stops at the first other character, so "
    // +12xyz" gives 12. A text without digits gives 0, and a number too large for an int ends at
    // 2147483647.
    const Case cases[] = {
        {"-7", -7}, {"abc", 0}, {"  +12xyz", 12}, {"", 0}, {"99999999999", 2147483647}, {"42", 42},
    };
    Run([&](CDebugRegistryDlg& dlg) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            CString line;
            // Built from the current value, because the previous pass changed the line: the first
            // pass looks for "GridSize = 5", the second for "GridSize = -7". The line must be
            // selected anew each time, since Modify leaves no selection.
            line.Format("[Grid] GridSize = %i", g_regGridSize.GetValue());
            Select(dlg, IndexOf(dlg, line));
            Modify(dlg, c.text);
            EXPECT_EQ(g_regGridSize.GetValue(), c.expected);
            // Read while the dialog is still open, so the value must have been written by Modify
            // and not on closing.
            EXPECT_EQ(static_cast<int>(platform::GetProfileInt("Grid", "GridSize", kMissingInt)), c.expected);
            // The list is rebuilt with the new value, nothing selected and the edit empty.
            line.Format("[Grid] GridSize = %i", c.expected);
            EXPECT_GE(IndexOf(dlg, line), 0);
            EXPECT_EQ(dlg.m_listSettings.GetCurSel(), -1);
            EXPECT_TRUE(EditText(dlg).IsEmpty());
        }
    });
}

TEST_F(DebugRegistryDlgTest, ModifyAssignsTextsCutTo259Characters)
{
    Run([](CDebugRegistryDlg& dlg) {
        Select(dlg, IndexOf(dlg, "[Programs] NotesApplication = Notepad.exe"));
        Modify(dlg, "");
        EXPECT_TRUE(g_regNotesApplication.GetValue().IsEmpty());
        // An empty text is stored as an empty entry; if the entry were absent, "<missing>" would
        // come back.
        EXPECT_TRUE(platform::GetProfileString("Programs", "NotesApplication", "<missing>").IsEmpty());
        EXPECT_GE(IndexOf(dlg, "[Programs] NotesApplication = "), 0);

        // The line has changed with the value, so it is looked up in its new form, with the blank
        // after the equals sign.
        Select(dlg, IndexOf(dlg, "[Programs] NotesApplication = "));
        Modify(dlg, CString('x', 300));
        EXPECT_EQ(g_regNotesApplication.GetValue(), CString('x', 259));
    });
}

TEST_F(DebugRegistryDlgTest, ModifyWithoutASelectionDoesNothing)
{
    Run([](CDebugRegistryDlg& dlg) {
        const std::vector<std::string> before = Lines(dlg);
        // The freshly opened dialog has no selected line, so Modify has no setting to change.
        Modify(dlg, "13");
        EXPECT_EQ(Lines(dlg), before);
        EXPECT_EQ(g_regGridSize.GetValue(), 5);
        // A successful Modify empties the edit; the remaining "13" shows that the command stopped
        // before that.
        EXPECT_STREQ(EditText(dlg).GetString(), "13");
    });
}

} // namespace
