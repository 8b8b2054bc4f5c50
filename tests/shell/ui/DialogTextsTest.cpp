// The program's message boxes and small dialogs show their texts whole:
// every control's text fits its rectangle in the program's font, and the
// caption fits beside the title bar's buttons. And the About box and the
// password prompt say what they should.
#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/ui/AppMessageBox.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/TextFit.h"
#include "platform/resources/Resources.h"
#include "resources/ids/AboutDlg.h"
#include "resources/ids/CourseSettingsDlg.h"
#include "shell/AboutDlg.h"
#include "shell/EnterPasswordDlg.h"
#include "tests/support/ScopedModalHook.h"

#include <functional>

namespace {

using namespace shelltest;

// Runs a modal step and checks the dialog it shows; act may look further.
// The step ends with answer unless act ended it.
template <class Run>
std::vector<std::string> CutTextsOf(Run run, const std::function<void(CWnd&)>& act = {}, int answer = IDCANCEL)
{
    std::vector<std::string> cut;
    int shown = 0;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog)
            return platform::DefaultMessageBoxAnswer(step.type);
        ++shown;
        auto* dlg = static_cast<CWnd*>(step.window);
        for (const CString& line : platform::CutTexts(dlg->GetSafeHwnd()))
            cut.emplace_back(line.GetString());
        if (act)
            act(*dlg);
        return answer;
    });
    run();
    EXPECT_EQ(shown, 1);
    return cut;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

class DialogTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureGui(); }
    IsolatedUser user;
};

// The program's own message boxes, with and without "Do not show this
// message again", short and long, one to three lines and buttons.
TEST_F(DialogTexts, MessageBoxesShowTheirTextsWhole)
{
    struct Case {
        const char* text;
        UINT type;
        const char* name;
    };
    const Case cases[] = {
        {"Confirm Deletion from Book", MB_OKCANCEL | MB_ICONQUESTION, "ImageDeletion"},
        {"At least one parameter is invalid.", MB_OK | MB_ICONINFORMATION, "WAVERR"},
        {"Advance To Next Book?", MB_OKCANCEL | MB_ICONQUESTION, "BookAdvanceNext"},
        {"Do you want to view the first html page now?       ", MB_YESNO | MB_ICONQUESTION, "HTMLPAGE"},
        {"Incorrect Answer, Try Again.", MB_OK | MB_ICONEXCLAMATION, "FIBRetry"},
        {"Confirm Deletion of Question.", MB_OKCANCEL | MB_ICONEXCLAMATION, "DeleteMCQuestion"},
        {"This course is best authored with a\nWindows display size larger than 1024 x 768", MB_OK,
         "AuthorScreenSize"},
        {"It appears that this computer is running in\n256 color mode.  Some images may appear washed\nout, and "
         "text window transparancy will be disabled.",
         MB_OK, "ScreenColorDepth256"},
        {"Windows is configured to use a NON-STANDARD system\nfont size. Only Small Font systems are supported.  "
         "All\ndialog box controls will be displayed incorrectly.\nPlease reconfigure Windows to use SMALL FONTS.",
         MB_OK | MB_ICONSTOP, "StrangeFonts"},
        {"Confirm Page Deletion", MB_OKCANCEL | MB_ICONEXCLAMATION, "TOCPageDelete"},
        {"Drag: Chapter One\nDrop: Book Two", MB_OK | MB_ICONEXCLAMATION, "TOCDragAndDrop"},
        {"The word \"brevalincoursia\" will be excluded next time the index is built.", MB_OKCANCEL,
         "ExcludeList"},
        {"Please wait", MB_OK | MB_ICONEXCLAMATION, nullptr},
        {"Save changes?", MB_YESNOCANCEL, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> cut = CutTextsOf([&] { AppMessageBox(c.text, c.type, c.name); });
        EXPECT_EQ(Joined(cut), "");
    }
}

TEST_F(DialogTexts, TheAboutBoxShowsItsValuesAndEnterPressesOK)
{
    CAboutDlg about;
    CString strDisk, strMemory, strMemoryLabel, strWebText, strWebAddress;
    int result = 0;
    const std::vector<std::string> cut = CutTextsOf(
        [&] { result = static_cast<int>(about.DoModal()); },
        [&](CWnd& dlg) {
            dlg.GetDlgItemText(IDC_ABOUT_DISKSPACE, strDisk);
            dlg.GetDlgItemText(IDC_ABOUT_MEMORY, strMemory);
            dlg.GetDlgItemText(IDC_ABOUT_MEMORY_LABEL, strMemoryLabel);
            dlg.GetDlgItemText(IDC_ABOUT_WEBLINK, strWebText);
            strWebAddress = about.m_linkWeb.GetURL();
            // Enter, as the user presses it on the box just shown.
            EXPECT_TRUE(ShowAndSettle(dlg));
            EXPECT_TRUE(WaitForFocusIn(dlg));
            platform::SimulateKeyToFocus(dlg.GetSafeHwnd(), VK_RETURN, true, "\r");
            platform::SimulateKeyToFocus(dlg.GetSafeHwnd(), VK_RETURN, false);
            AfxPumpPendingMessages();
        });
    EXPECT_EQ(Joined(cut), "");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(strMemoryLabel, "Memory Available:");
    // "12,345 MB": a number of megabytes, not the label again.
    EXPECT_NE(strMemory, "Memory Available");
    EXPECT_EQ(strMemory.Right(3), " MB") << strMemory.GetString();
    EXPECT_EQ(strDisk.Left(12), "Disk Space: ") << strDisk.GetString();
    EXPECT_EQ(strDisk.Right(8), " MB free") << strDisk.GetString();
    // The web link opens (and its properties show) the address it shows.
    EXPECT_FALSE(strWebText.IsEmpty());
    EXPECT_EQ(strWebAddress, strWebText);
}

TEST(AboutBox, MegabytesAreGroupedByThousands)
{
    const std::pair<ULONGLONG, const char*> cases[] = {
        {0, "0 MB"}, {1024u * 1024u, "1 MB"}, {999ull << 20, "999 MB"}, {1000ull << 20, "1,000 MB"},
        {1234567ull << 20, "1,234,567 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(CAboutDlg::MegabytesText(bytes), text);
}

// The prompts for the Reader, the Writer and a book's password name which
// one they ask for, whole.
TEST_F(DialogTexts, ThePasswordPromptsNameTheirPasswordWhole)
{
    for (const char* caption : {"Reader Password", "Writer Password", "Book Password"}) {
        SCOPED_TRACE(caption);
        CEnterPasswordDlg dlg(nullptr);
        dlg.m_strCaption = caption;
        CString shown;
        const std::vector<std::string> cut =
            CutTextsOf([&] { dlg.DoModal(); }, [&](CWnd& d) { d.GetWindowText(shown); });
        EXPECT_EQ(Joined(cut), "");
        EXPECT_EQ(shown, caption);
    }
}

} // namespace

namespace {

// Each password page of the course properties names its own password.
TEST(PasswordPages, EachPageNamesItsOwnPassword)
{
    shelltest::EnsureGui();
    const struct {
        UINT templateId;
        const char* check;
    } pages[] = {{IDD_COURSE_READER_PASSWORD, "Course Read Password"}, {IDD_COURSE_WRITER_PASSWORD, "Course Edit Password"}};
    for (const auto& page : pages) {
        const platform::DialogTemplate* t = platform::FindDialogTemplate(platform::ResourceId(page.templateId));
        ASSERT_NE(t, nullptr);
        std::string text;
        for (const platform::DialogItemTemplate& item : t->items)
            if (item.id == IDC_COURSE_PW_ON)
                text = item.text.GetString();
        EXPECT_EQ(text, page.check) << page.templateId;
    }
}

} // namespace
