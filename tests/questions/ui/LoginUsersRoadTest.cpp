// An author adds a user in Edit Users with the mouse and the keyboard, the
// list is saved with the course, and the user logs in with exactly the
// values typed, after the course is opened again.
#include "questions/LoginDlg.h"
#include "questions/PageLoginUsers.h"

#include "platform/core/Modal.h"
#include "platform/core/Path.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SimulatedInput.h"
#include "resources/ids/LoginConfigPages.h"
#include "store/PmtStore.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A click of the left button in the middle of a control.
void ClickControl(CWnd& dialog, int nId)
{
    CWnd* pControl = dialog.GetDlgItem(nId);
    ASSERT_NE(pControl, nullptr) << nId;
    CRect rc;
    pControl->GetClientRect(&rc);
    const POINT at {rc.Width() / 2, rc.Height() / 2};
    platform::SimulateMouseButton(pControl->GetSafeHwnd(), WM_LBUTTONDOWN, at);
    platform::SimulateMouseButton(pControl->GetSafeHwnd(), WM_LBUTTONUP, at);
    AfxPumpPendingMessages();
}

// A click into an edit field, then the text key by key.
void TypeInto(CWnd& dialog, int nId, const std::string& text)
{
    ClickControl(dialog, nId);
    const HWND hEdit = dialog.GetDlgItem(nId)->GetSafeHwnd();
    for (char c : text) {
        const char typed[2] = {c, 0};
        // Letters and digits are their own keys; punctuation goes by its
        // text on a key of no command of its own (its character code may
        // be one: '.' is Delete's, '(' the Down arrow's).
        const unsigned char u = static_cast<unsigned char>(c);
        const UINT vk = c == ' ' ? VK_SPACE : std::isalnum(u) ? static_cast<UINT>(std::toupper(u)) : 0xDE;
        const UINT modifiers = std::isupper(static_cast<unsigned char>(c)) ? MK_SHIFT : 0;
        platform::SimulateKey(hEdit, vk, true, typed, modifiers);
        platform::SimulateKey(hEdit, vk, false, "", modifiers);
    }
    AfxPumpPendingMessages();
}

class LoginUsersRoad : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.file("Übungen"));
        path = platform::ProgramPath(dir.file("Übungen/Kürs.QXC"));
        ASSERT_TRUE(store.CreateFile(path, 64, 1024, 512));
        OpenStore();
        // Four fields shown, the first two required.
        CLoginRecordFile config;
        config.Add("\"First\", \"Last\", \"Note\", \"Other\", \"\", \"\", \"\", \"\"");
        config.Add("\"1\", \"1\", \"\", \"\", \"\", \"\", \"\", \"\"");
        config.Add("\"1\", \"1\", \"1\", \"1\", \"\", \"\", \"\", \"\"");
        config.Add("\"0\", \"0\", \"0\", \"0\", \"\", \"\", \"\", \"\"");
        ASSERT_TRUE(config.SaveToStore(&store, LOGIN_CONFIG_FILE));
    }
    void OpenStore()
    {
        ASSERT_TRUE(store.Open(path, TRUE));
        ASSERT_TRUE(store.LoadTables());
    }
    // Edit Users in a sheet of its own; the script runs while it is up,
    // then the sheet is cancelled. Message boxes are recorded and answered
    // OK; a file dialog is answered by fileChosen.
    void EditUsers(const std::function<void(CPageLoginUsers&)>& script)
    {
        CPageLoginUsers page;
        page.m_pStore = &store;
        CPropertySheet sheet("Course Settings");
        sheet.AddPage(&page);
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                boxes.push_back(std::string(step.text));
                return IDOK;
            }
            if (step.kind == platform::ModalKind::FileDialog) {
                step.text = platform::ProgramPath(fileChosen);
                return IDOK;
            }
            script(page);
            return IDCANCEL;
        });
        sheet.DoModal();
    }

    testsupport::TempDir dir;
    std::string fileChosen;
    CString path;
    CPmtStore store;
    std::vector<std::string> boxes;
};

class TestLoginDlg : public CLoginDlg {
public:
    bool Ended() const { return m_bEnded; }
    int EndCode() const { return m_nEndCode; }
};

TEST_P(LoginUsersRoad, AUserLogsInWithTheValuesTyped)
{
    const std::string value = GetParam();
    // The four fields a login asks for: the value under test among others
    // (the first two are required, so never empty).
    const std::string typed[4] = {value.empty() ? "Ada" : value, "Lovelace", value, value + "!"};
    EditUsers([&](CPageLoginUsers& page) {
        ClickControl(page, IDC_LOGIN_ADD);
        for (int i = 0; i < 4; ++i)
            if (!typed[i].empty())
                TypeInto(page, CLoginDlg::s_EditIds[i], typed[i]);
        ClickControl(page, IDC_LOGIN_SAVE);
        EXPECT_TRUE(page.SaveUsers());
    });
    ASSERT_TRUE(store.Close());

    // The course opened again: the editor shows each value in its field.
    OpenStore();
    EditUsers([&](CPageLoginUsers& page) {
        for (int i = 0; i < 4; ++i) {
            CString shown;
            page.GetDlgItemText(CLoginDlg::s_EditIds[i], shown);
            EXPECT_EQ(std::string(shown.GetString()), typed[i]) << i;
        }
    });

    // The restricted test's login with exactly those values.
    TestLoginDlg dlg;
    dlg.m_pStore = &store;
    dlg.m_bCheckUsers = 1;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox) {
            boxes.push_back(std::string(step.text));
            return IDOK;
        }
        for (int i = 0; i < 4; ++i)
            if (!typed[i].empty())
                TypeInto(dlg, CLoginDlg::s_EditIds[i], typed[i]);
        ClickControl(dlg, IDOK);
        return dlg.Ended() ? dlg.EndCode() : IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

const char* const kValueNames[] = {"Comma", "Formula", "Quotes", "LoneQuote", "Commas", "Empty"};
std::string ValueName(const ::testing::TestParamInfo<const char*>& info) { return kValueNames[info.index]; }

INSTANTIATE_TEST_SUITE_P(Values, LoginUsersRoad,
                         ::testing::Values("Smith, John", "=HYPERLINK(\"http://x.test\",\"y\")", "say \"hi\"",
                                           "\"", "a,b,,c", ""),
                         ValueName);

// A user list written by hand in UTF-8 is imported through Edit Users: the
// page shows its letters as written, a user of fewer fields has the rest
// empty, and the user logs in. A file with a line longer than one user may
// take is refused in one message naming it, the list as it was; a user
// typed with values too long to log in with is not saved but told.
class LoginUsersImportRoad : public LoginUsersRoad {
protected:
    // Edit Users with the file dialog answered by the given path.
    void ImportWith(const std::string& file, const std::function<void(CPageLoginUsers&)>& after,
                    int nButton = IDC_LOGIN_IMPORT)
    {
        fileChosen = file;
        EditUsers([&](CPageLoginUsers& page) {
            ClickControl(page, nButton);
            after(page);
        });
    }
    std::vector<std::string> Shown(CPageLoginUsers& page)
    {
        std::vector<std::string> shown;
        for (int id : CLoginDlg::s_EditIds) {
            CString text;
            page.GetDlgItemText(id, text);
            shown.push_back(text.GetString());
        }
        return shown;
    }
};

TEST_F(LoginUsersImportRoad, AHandWrittenUtf8ListIsReadAsWrittenAndItsUsersLogIn)
{
    const std::string file = dir.file("Übungen/Nutzer.txt");
    std::ofstream(file, std::ios::binary) << "\"Zo\xC3\xAB\", \"M\xC3\xBCller\", \"Chor\"\r\n";
    ImportWith(file, [&](CPageLoginUsers& page) {
        const std::vector<std::string> expected = {"Zo\xEB", "M\xFCller", "Chor", "", "", "", "", ""};
        EXPECT_EQ(Shown(page), expected);
        EXPECT_TRUE(page.SaveUsers());
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(store.Close());
    OpenStore();

    TestLoginDlg dlg;
    dlg.m_pStore = &store;
    dlg.m_bCheckUsers = 1;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox) {
            boxes.push_back(std::string(step.text));
            return IDOK;
        }
        dlg.SetDlgItemText(CLoginDlg::s_EditIds[0], "Zo\xEB");
        dlg.SetDlgItemText(CLoginDlg::s_EditIds[1], "M\xFCller");
        dlg.SetDlgItemText(CLoginDlg::s_EditIds[2], "Chor");
        ClickControl(dlg, IDOK);
        return dlg.Ended() ? dlg.EndCode() : IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A list typed into the dialog without an extension is read by that name
// when it is there so (it was looked for with ".txt" added, and said not
// to be readable); a name there with ".txt" is still read with it.
TEST_F(LoginUsersImportRoad, AListNamedWithoutItsExtensionIsReadByTheNameTyped)
{
    struct Case {
        const char* what;
        std::string typed;
        std::string onDisk;
    };
    const Case cases[] = {
        {"there as typed", dir.file("\xC3\x9C" "bungen/Nutzer"), dir.file("\xC3\x9C" "bungen/Nutzer")},
        {"there with .txt", dir.file("\xC3\x9C" "bungen/Liste"), dir.file("\xC3\x9C" "bungen/Liste.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        std::ofstream(c.onDisk, std::ios::binary) << "\"Zo\xC3\xAB\", \"M\xC3\xBCller\", \"Chor\"\r\n";
        ImportWith(c.typed, [&](CPageLoginUsers& page) {
            const std::vector<std::string> expected = {"Zo\xEB", "M\xFCller", "Chor", "", "", "", "", ""};
            EXPECT_EQ(Shown(page), expected);
        });
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

TEST_F(LoginUsersImportRoad, AListWithALineTooLongIsRefusedAndSaid)
{
    CLoginRecordFile before;
    before.AddRecord("Ada", "Lovelace", "", "", "", "", "", "");
    ASSERT_TRUE(before.SaveToStore(&store, LOGIN_USERS_FILE));
    std::string eightLong = "\"Alan\", \"Turing\"\r\n";
    for (int i = 0; i < 8; ++i)
        eightLong += (i ? ", \"" : "\"") + std::string(70, 'v') + "\"";
    const std::string file = dir.file("Übungen/Lang.txt");
    std::ofstream(file, std::ios::binary) << eightLong << "\r\n";
    ImportWith(file, [&](CPageLoginUsers& page) {
        const std::vector<std::string> expected = {"Ada", "Lovelace", "", "", "", "", "", ""};
        EXPECT_EQ(Shown(page), expected);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Line 2 of"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(platform::ProgramPath(file).GetString()), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Nothing was imported"), std::string::npos) << boxes[0];
}

// A file that cannot be read leaves the list as it was, and a place that
// cannot be written keeps nothing: each is told once, naming the file.
TEST_F(LoginUsersImportRoad, AFileThatCannotBeReadOrWrittenIsToldNamingIt)
{
    CLoginRecordFile before;
    before.AddRecord("Ada", "Lovelace", "", "", "", "", "", "");
    ASSERT_TRUE(before.SaveToStore(&store, LOGIN_USERS_FILE));
    const std::vector<std::string> ada = {"Ada", "Lovelace", "", "", "", "", "", ""};
    struct Case {
        const char* what;
        std::string file;
        int nButton;
        const char* said;
    };
    const Case cases[] = {
        {"import of a file that is not there", dir.file("Übungen/Fehlt.txt"), IDC_LOGIN_IMPORT, "could not be read"},
        {"import of a folder", dir.file("Übungen"), IDC_LOGIN_IMPORT, "could not be read"},
        {"export into a folder that is not there", dir.file("Übungen/Fehlt/Nutzer.txt"), IDC_LOGIN_EXPORT,
         "could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        ImportWith(c.file, [&](CPageLoginUsers& page) { EXPECT_EQ(Shown(page), ada); }, c.nButton);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(platform::ProgramPath(c.file).GetString()), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.said), std::string::npos) << boxes[0];
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("Übungen/Fehlt")));
}

TEST_F(LoginUsersImportRoad, AUserTooLongToLogInIsNotSavedButTold)
{
    EditUsers([&](CPageLoginUsers& page) {
        ClickControl(page, IDC_LOGIN_ADD);
        for (int id : CLoginDlg::s_EditIds)
            TypeInto(page, id, std::string(70, 'v'));
        ClickControl(page, IDC_LOGIN_SAVE);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("could never log in"), std::string::npos) << boxes[0];
        // Still being edited: shortened, it is saved.
        page.SetDlgItemText(CLoginDlg::s_EditIds[7], "");
        page.SetDlgItemText(CLoginDlg::s_EditIds[6], "");
        ClickControl(page, IDC_LOGIN_SAVE);
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(page.SaveUsers());
    });
    CLoginRecordFile users;
    ASSERT_TRUE(users.LoadFromStore(&store, LOGIN_USERS_FILE));
    ASSERT_EQ(users.GetSize(), 1);
    EXPECT_EQ(users.GetField(0, 5), CString(std::string(70, 'v')));
    EXPECT_EQ(users.GetField(0, 6), CString(""));
}

} // namespace
