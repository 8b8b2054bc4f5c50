#include "foundation/ui/ToolTipManagerDlg.h"

#include "foundation/ProfileTexts.h"
#include "foundation/Registry.h"
#include "platform/core/Modal.h"
#include "platform/profile/Profile.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/GuiApplication.h"
#include "resources/ids/ToolTipManagerDlg.h"
#include "tests/support/ListBoxLines.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class ToolTipManagerDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }

    // Runs the manager; act sees it after OnInitDialog. Message boxes are
    // recorded and answered with m_boxAnswer, file dialogs with m_path.
    INT_PTR Run(const std::function<int(CToolTipManagerDlg&)>& act)
    {
        CToolTipManagerDlg dlg;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            switch (step.kind) {
            case platform::ModalKind::MessageBox:
                m_boxes.push_back(step.text);
                return m_boxAnswer;
            case platform::ModalKind::FileDialog:
                step.text = m_path.c_str();
                return IDOK;
            case platform::ModalKind::Dialog:
                if (step.templateId == IDD_TOOLTIP_MANAGER)
                    return act(*static_cast<CToolTipManagerDlg*>(step.window));
                return IDCANCEL;
            default:
                return IDCANCEL;
            }
        });
        const INT_PTR result = dlg.DoModal();
        return result;
    }

    static std::vector<std::string> Lines(CToolTipManagerDlg& dlg) { return testsupport::ListBoxLines(dlg.m_list); }

    static void Press(CToolTipManagerDlg& dlg, int id)
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(dlg.GetDlgItem(id)->GetSafeHwnd()));
    }

    static void Select(CToolTipManagerDlg& dlg, const char* line)
    {
        dlg.m_list.SetCurSel(dlg.m_list.FindStringExact(-1, line));
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOOLTIP_LIST, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(dlg.m_list.GetSafeHwnd()));
    }

    static void Store(const char* name, const char* text)
    {
        platform::WriteProfileString(PROFILE_SECTION_TOOLTIPS, name, text);
    }

    testsupport::IsolatedProfile m_profile;
    testsupport::TempDir m_dir;
    std::vector<CString> m_boxes;
    int m_boxAnswer = IDOK;
    std::string m_path;
};

TEST_F(ToolTipManagerDlgTest, WithoutTheToolTipKeyItClosesAndWithAnEmptyKeyTheListIsEmpty)
{
    int shown = 0;
    EXPECT_EQ(Run([&](CToolTipManagerDlg&) { return ++shown, IDOK; }), IDCANCEL);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(m_boxes, std::vector<CString>{"Can't Read Registry."});

    Store("English-1", "x");
    platform::DeleteProfileEntry(PROFILE_SECTION_TOOLTIPS, "English-1"); // the key stays
    m_boxes.clear();
    EXPECT_EQ(Run([](CToolTipManagerDlg& d) {
                  EXPECT_EQ(d.m_list.GetCount(), 0);
                  Press(d, IDC_TOOLTIP_EXPORT);
                  return IDCANCEL;
              }),
              IDCANCEL);
    EXPECT_EQ(m_boxes, std::vector<CString>{"List box is empty."});
}

TEST_F(ToolTipManagerDlgTest, ListsTheStoredTipsAndSavesAnEditedOneOnOk)
{
    Store("English-1761001", "Starts");
    Store("English-1760895", "Text");
    EXPECT_EQ(Run([](CToolTipManagerDlg& d) {
                  EXPECT_EQ(Lines(d), (std::vector<std::string>{"English-1760895:\tText", "English-1761001:\tStarts"}));
                  EXPECT_FALSE(d.GetDlgItem(IDC_TOOLTIP_DELETE)->IsWindowEnabled());
                  Select(d, "English-1761001:\tStarts");
                  CString shown;
                  d.m_edit.GetWindowText(shown);
                  EXPECT_EQ(shown, "Starts");
                  d.m_edit.SetWindowText("Starts the copy");
                  Press(d, IDC_TOOLTIP_SAVE_ITEM);
                  EXPECT_EQ(Lines(d),
                            (std::vector<std::string>{"English-1760895:\tText", "English-1761001:\tStarts the copy"}));
                  CString selected;
                  d.m_list.GetText(d.m_list.GetCurSel(), selected);
                  EXPECT_EQ(selected, "English-1761001:\tStarts the copy");
                  d.OnOK();
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(GetToolTipText(1761001), "Starts the copy");
    EXPECT_EQ(GetToolTipText(1760895), "Text");
}

TEST_F(ToolTipManagerDlgTest, SaveItemReadsTheNumberAsTheCLibraryDoes)
{
    const struct {
        const char* stored;
        const char* saved;
    } cases[] = {
        {"English-42", "English-42:\tnew"},
        {"English-7x", "English-7:\tnew"},
        {"English-", "English-0:\tnew"},
        {"English-99999999999", "English-2147483647:\tnew"}, // held at the limit
    };
    for (const auto& c : cases) {
        platform::DeleteProfileSection(PROFILE_SECTION_TOOLTIPS);
        Store(c.stored, "old");
        Run([&](CToolTipManagerDlg& d) {
            Select(d, (std::string(c.stored) + ":\told").c_str());
            d.m_edit.SetWindowText("new");
            Press(d, IDC_TOOLTIP_SAVE_ITEM);
            EXPECT_EQ(Lines(d), std::vector<std::string>{c.saved}) << c.stored;
            return IDCANCEL;
        });
    }
}

TEST_F(ToolTipManagerDlgTest, SaveItemOnALineWithoutColonChangesNothing)
{
    Store("English-5", "Five");
    Run([](CToolTipManagerDlg& d) {
        d.m_list.AddString("Broken line");
        Select(d, "Broken line");
        d.m_edit.SetWindowText("new");
        Press(d, IDC_TOOLTIP_SAVE_ITEM);
        EXPECT_EQ(Lines(d), (std::vector<std::string>{"Broken line", "English-5:\tFive"}));
        return IDCANCEL;
    });
    EXPECT_EQ(m_boxes, std::vector<CString>{"Original string is not in correct format.  Delete it manually."});
}

TEST_F(ToolTipManagerDlgTest, DeleteRemovesTheValueOnOkAndNothingOnCancel)
{
    for (int answer : {IDCANCEL, IDOK}) {
        Store("English-1", "One");
        Store("English-2", "Two");
        Run([&](CToolTipManagerDlg& d) {
            Select(d, "English-1:\tOne");
            EXPECT_TRUE(d.GetDlgItem(IDC_TOOLTIP_DELETE)->IsWindowEnabled());
            Press(d, IDC_TOOLTIP_DELETE);
            EXPECT_EQ(Lines(d), std::vector<std::string>{"English-2:\tTwo"});
            EXPECT_FALSE(d.GetDlgItem(IDC_TOOLTIP_DELETE)->IsWindowEnabled());
            if (answer == IDOK)
                d.OnOK();
            return answer;
        });
        EXPECT_EQ(HasProfileText(PROFILE_SECTION_TOOLTIPS, 1), answer == IDCANCEL) << answer;
        EXPECT_EQ(GetToolTipText(2), "Two");
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ToolTipManagerDlgTest, ExportAndImportGiveBackTheSameLines)
{
    Store("English-1760895", "Text: with a colon\tand a tab");
    Store("English-2", "Two");
    Store("English-30", "");
    m_path = m_dir.file("tips.tip");
    WriteAll(m_path, "an older export that is replaced, not appended to\r\n");
    std::vector<std::string> exported;
    Run([&](CToolTipManagerDlg& d) {
        exported = Lines(d);
        Press(d, IDC_TOOLTIP_EXPORT);
        EXPECT_EQ(ReadAll(m_path),
                  "English-1760895:Text: with a colon\tand a tab\r\nEnglish-2:Two\r\nEnglish-30:\r\n");
        for (const auto& entry : std::filesystem::directory_iterator(m_path.substr(0, m_path.rfind('/'))))
            EXPECT_NE(entry.path().filename().string().rfind(m_path.substr(m_path.rfind('/') + 1) + ".", 0), 0u)
                << "left behind beside it: " << entry.path();
        Select(d, "English-2:\tTwo");
        Press(d, IDC_TOOLTIP_DELETE);
        Press(d, IDC_TOOLTIP_IMPORT);
        EXPECT_EQ(Lines(d), exported);
        return IDCANCEL;
    });
    EXPECT_EQ(m_boxes, (std::vector<CString>{"Do not edit the exported file\nwith any kind of text editor.",
                                             "All changes will be lost.\nTo save changes, cancel now, Press OK, and "
                                             "come back in."}));
    EXPECT_EQ(exported.size(), 3u);
}

TEST_F(ToolTipManagerDlgTest, ImportKeepsTheLastCharacterOfAnUnendedLastLine)
{
    Store("English-9", "Old");
    m_path = m_dir.file("hand.tip");
    WriteAll(m_path, "English-5:Hello\r\nNo colon here\r\nEnglish-6:World");
    Run([&](CToolTipManagerDlg& d) {
        Press(d, IDC_TOOLTIP_IMPORT);
        EXPECT_EQ(Lines(d), (std::vector<std::string>{"English-5:\tHello", "English-6:\tWorld"}));
        d.OnOK();
        return IDOK;
    });
    EXPECT_EQ(GetToolTipText(5), "Hello");
    EXPECT_EQ(GetToolTipText(6), "World");
    EXPECT_EQ(GetToolTipText(9), "Old"); // not in the file, but never deleted
}

TEST_F(ToolTipManagerDlgTest, NamesWithAColonAreNotListedAndOverwriteNothing)
{
    Store("English-5", "Real tip");
    Store("English-5:crafted", "Other");
    Run([&](CToolTipManagerDlg& d) {
        EXPECT_EQ(Lines(d), (std::vector<std::string>{"English-5:\tReal tip"}));
        d.OnOK();
        return IDOK;
    });
    EXPECT_EQ(GetToolTipText(5), "Real tip");
}

TEST_F(ToolTipManagerDlgTest, OverLongStoredValueIsShownCutAndHidesNothingAfterIt)
{
    const std::string longText(300, 'L');
    Store("English-1", longText.c_str()); // stored from outside the program
    Store("English-2", "After it");
    Run([&](CToolTipManagerDlg& d) {
        EXPECT_EQ(Lines(d), (std::vector<std::string>{"English-1:\t" + std::string(127, 'L'), "English-2:\tAfter it"}));
        return IDCANCEL;
    });
}

TEST_F(ToolTipManagerDlgTest, ImportLeavesOutDamagedLinesAndCutsOverLongTexts)
{
    const struct {
        const char* name;
        std::string line;
        const char* listed; // nullptr: left out
    } cases[] = {
        {"plain", "English-7:Seven", "English-7:\tSeven"},
        {"colon in the text", "English-8:a:b", "English-8:\ta:b"},
        {"empty text", "English-9:", "English-9:\t"},
        {"no number", "English-:x", nullptr},
        {"letters in the number", "English-12a:x", nullptr},
        {"number beyond 32 bits", "English-99999999999:x", nullptr},
        {"other word", "Deutsch-5:x", nullptr},
        {"nothing before the colon", ":x", nullptr},
        {"binary garbage", std::string("\x01\xff\x7f:zz", 6), nullptr},
        {"over-long text (listed cut, below)", "English-10:" + std::string(500, 'T'), nullptr},
    };
    std::string file;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        file += c.line + "\r\n";
        if (c.listed)
            expected.emplace_back(c.listed);
    }
    expected.push_back("English-10:\t" + std::string(127, 'T'));
    std::sort(expected.begin(), expected.end());
    Store("English-7", "Old seven"); // the manager opens only on a profile that has tool tips
    m_path = m_dir.file("damaged.tip");
    WriteAll(m_path, file);
    Run([&](CToolTipManagerDlg& d) {
        Press(d, IDC_TOOLTIP_IMPORT);
        std::vector<std::string> lines = Lines(d);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, expected);
        d.OnOK();
        return IDOK;
    });
    EXPECT_EQ(GetToolTipText(10), CString(std::string(127, 'T').c_str()));
    // What was stored lists again in full.
    Run([&](CToolTipManagerDlg& d) {
        EXPECT_EQ(Lines(d).size(), expected.size());
        return IDCANCEL;
    });
}

TEST_F(ToolTipManagerDlgTest, CancelledImportAndMissingFileLeaveTheList)
{
    Store("English-9", "Old");
    m_path = m_dir.file("missing.tip");
    Run([&](CToolTipManagerDlg& d) {
        m_boxAnswer = IDCANCEL;
        Press(d, IDC_TOOLTIP_IMPORT);
        EXPECT_EQ(Lines(d), std::vector<std::string>{"English-9:\tOld"});
        m_boxAnswer = IDOK;
        Press(d, IDC_TOOLTIP_IMPORT); // the file is not there
        EXPECT_EQ(Lines(d), std::vector<std::string>{"English-9:\tOld"});
        return IDCANCEL;
    });
    EXPECT_EQ(m_boxes.size(), 3u); // the question twice, then the file error
}

} // namespace
