/*
 * Runs the file, colour and font dialogs without a user: a modal hook receives each step that
 * would wait for input and answers it. The hook either fills in the step or the dialog object and
 * returns a button id, or returns no value and leaves the dialog to its own messages. The tests
 * then read the results through the dialog's getters. A hook works only while its object lives, so
 * it is installed before DoModal and kept in a local variable.
 */
#include "platform/ui/ColorDialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FontDialog.h"

#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialog.h"

#include "CommonControlsTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

class CommonDialogTest : public ::testing::Test {
protected:
    // Done once for the whole suite, before the first dialog is made.
    static void SetUpTestSuite() { platform::EnsureGuiApplication(); }
};

// Answers the file dialog with text and records every step asked.
struct FileAnswer {
    CString text;
    int answer = IDOK;
    // Given for every step that is not a file dialog, such as the question whether to overwrite a
    // file.
    int messageBoxAnswer = IDYES;
    std::vector<platform::ModalStep> steps;

    // The hook keeps a pointer to this object, so the FileAnswer must stay where it is and outlive
    // the hook. Declaring the hook after it ensures this, as locals are destroyed in reverse
    // order.
    testsupport::ScopedModalHook Install()
    {
        return testsupport::ScopedModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            // Recorded before the answer is written into the step, so that steps[n].text keeps the
            // path the dialog proposed and not the one it was given.
            steps.push_back(step);
            if (step.kind == platform::ModalKind::FileDialog) {
                step.text = text;
                return answer;
            }
            return messageBoxAnswer;
        });
    }
};

TEST_F(CommonDialogTest, FileDialogAnsweredByTheHookReturnsThePath)
{
    testsupport::TempDir dir;
    CString folder = dir.path().c_str();
    FileAnswer fa;
    fa.text = folder + "/lesson.qxc";
    auto hook = fa.Install();
    CFileDialog dlg(FALSE, "qxc", "untitled.qxc", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Courses (*.qxc)|*.qxc|All files (*.*)|*.*||");
    // The structure stores only the pointer, so folder must stay alive and unchanged until the
    // dialog is done.
    dlg.m_ofn.lpstrInitialDir = folder.GetString();
    dlg.m_ofn.lpstrTitle = "Save course";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // One step means that no question followed: lesson.qxc does not exist in the new folder, so
    // the overwrite prompt has nothing to ask.
    ASSERT_EQ(fa.steps.size(), 1u);
    EXPECT_EQ(fa.steps[0].caption, "Save course");
    // The proposal is the initial folder joined with the default name; the getters below must
    // follow the answer instead.
    EXPECT_EQ(fa.steps[0].text, folder + "/untitled.qxc");
    EXPECT_EQ(dlg.GetPathName(), folder + "/lesson.qxc");
    EXPECT_EQ(dlg.GetFileName(), "lesson.qxc");
    EXPECT_EQ(dlg.GetFileExt(), "qxc");
    EXPECT_EQ(dlg.GetFileTitle(), "lesson");
    EXPECT_EQ(dlg.GetFolderPath(), folder);
    EXPECT_STREQ(dlg.m_ofn.lpstrFile, (folder + "/lesson.qxc").GetString());
}

TEST_F(CommonDialogTest, FileDialogChecksTheAnsweredPath)
{
    testsupport::TempDir dir;
    CString folder = dir.path().c_str();
    CString existing = folder + "/there.txt";
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the first dialog looks for it.
    std::ofstream(existing.GetString()) << "x";

    // Each case gives the flags, the path answered, the button for a message box, and the expected
    // result, path and number of boxes. For example, saving over there.txt asks once: IDNO turns
    // the dialog's result into IDCANCEL, IDYES lets the path through. With no flags, "notes"
    // merely gains the default extension and becomes "notes.txt".
    struct Case {
        const char* name;
        BOOL open;
        DWORD flags;
        CString answer;
        int boxAnswer;
        INT_PTR expected;
        CString path;
        size_t boxes;
    } cases[] = {
        {"default extension", FALSE, 0, folder + "/notes", IDYES, IDOK, folder + "/notes.txt", 0},
        {"missing file", TRUE, OFN_FILEMUSTEXIST, folder + "/absent.txt", IDOK, IDCANCEL, "", 1},
        {"existing file", TRUE, OFN_FILEMUSTEXIST, existing, IDOK, IDOK, existing, 0},
        {"missing folder", FALSE, OFN_PATHMUSTEXIST, folder + "/no/such.txt", IDOK, IDCANCEL, "", 1},
        {"overwrite refused", FALSE, OFN_OVERWRITEPROMPT, existing, IDNO, IDCANCEL, "", 1},
        {"overwrite accepted", FALSE, OFN_OVERWRITEPROMPT, existing, IDYES, IDOK, existing, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileAnswer fa;
        fa.text = c.answer;
        fa.messageBoxAnswer = c.boxAnswer;
        auto hook = fa.Install();
        CFileDialog dlg(c.open, "txt", nullptr, c.flags, "Text (*.txt)|*.txt||");
        EXPECT_EQ(dlg.DoModal(), c.expected);
        // The path is compared only after IDOK; for a cancelled dialog the table just holds an
        // empty one.
        if (c.expected == IDOK) {
            EXPECT_EQ(dlg.GetPathName(), c.path);
        }
        size_t boxes = 0;
        for (const platform::ModalStep& s : fa.steps)
            boxes += s.kind == platform::ModalKind::MessageBox;
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST_F(CommonDialogTest, FileDialogCancelAndMultipleSelection)
{
    {
        // The inner block ends the cancelling hook before the next one is installed.
        FileAnswer fa;
        fa.answer = IDCANCEL;
        auto hook = fa.Install();
        CFileDialog dlg(TRUE);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    FileAnswer fa;
    // Several files are answered as one text with a newline after each. The last newline must not
    // produce a third, empty path. The files need not exist, as OFN_FILEMUSTEXIST is not set.
    fa.text = "/tmp/a.txt\n/tmp/b.txt\n";
    auto hook = fa.Install();
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<CString> paths;
    // GetNextPathName moves the position on and makes it null after the last path, which ends the
    // loop.
    POSITION pos = dlg.GetStartPosition();
    while (pos)
        paths.push_back(dlg.GetNextPathName(pos));
    EXPECT_EQ(paths, (std::vector<CString>{"/tmp/a.txt", "/tmp/b.txt"}));
}

TEST_F(CommonDialogTest, ColorAndFontDialogsAnsweredByTheHook)
{
    // The same hook serves both dialogs and tells them apart by caption. It changes the dialog
    // object as a user's choice would, then IDOK accepts it.
    testsupport::ScopedModalHook hook([](platform::ModalStep& step) -> std::optional<int> {
        if (step.caption == "Color")
            static_cast<CColorDialog*>(step.window)->SetCurrentColor(RGB(10, 20, 30));
        if (step.caption == "Font") {
            auto* dlg = static_cast<CFontDialog*>(step.window);
            dlg->m_lf.lfHeight = -16; // 12 points at 96 dots per inch
            dlg->m_lf.lfWeight = FW_BOLD;
            std::strcpy(dlg->m_lf.lfFaceName, "Courier New");
            dlg->m_cf.rgbColors = RGB(200, 0, 0);
        }
        return IDOK;
    });
    CColorDialog color(RGB(1, 2, 3), CC_FULLOPEN);
    EXPECT_EQ(color.GetColor(), RGB(1, 2, 3));
    ASSERT_EQ(color.DoModal(), IDOK);
    EXPECT_EQ(color.GetColor(), RGB(10, 20, 30));
    EXPECT_NE(CColorDialog::GetSavedCustomColors(), nullptr);

    LOGFONT initial{};
    initial.lfHeight = -13;
    std::strcpy(initial.lfFaceName, "Arial");
    CFontDialog font(&initial, CF_EFFECTS | CF_SCREENFONTS);
    EXPECT_EQ(font.GetFaceName(), "Arial");
    ASSERT_EQ(font.DoModal(), IDOK);
    // The size is in tenths of a point: a height of -16 is 16 pixels, 16 * 72 / 96 = 12 points,
    // hence 120. The initial height of -13 has been replaced.
    EXPECT_EQ(font.GetSize(), 120);
    EXPECT_EQ(font.GetFaceName(), "Courier New");
    EXPECT_TRUE(font.IsBold());
    EXPECT_FALSE(font.IsItalic());
    EXPECT_EQ(font.GetWeight(), FW_BOLD);
    EXPECT_EQ(font.GetColor(), RGB(200, 0, 0));
    LOGFONT out{};
    font.GetCurrentFont(&out);
    EXPECT_EQ(out.lfHeight, -16);
}

// The dialog takes the hook as a plain function pointer, which cannot carry a test's own data, so
// what it hears is kept in globals. The test clears the list before it starts.
std::vector<UINT> g_hookMessages;
LPARAM g_initParam = 0;

// Returning 0 passes a message on to the dialog, and any other value marks it as handled. The
// lParam of WM_INITDIALOG is kept to show which structure the hook was given.
UINT_PTR RecordingHook(HWND hDlg, UINT message, WPARAM, LPARAM lParam)
{
    g_hookMessages.push_back(message);
    if (message == WM_INITDIALOG)
        g_initParam = lParam;
    if (message == WM_LBUTTONDOWN) {
        // Handled: the dialog never sees it. Then OK, as a picker would.
        CWnd::FromHandle(hDlg)->SendMessage(WM_COMMAND, IDOK);
        return 1;
    }
    return 0;
}

TEST_F(CommonDialogTest, ColorDialogWithHookRunsTheTemplateAndPassesMessagesToTheHook)
{
    RegisterEmbeddedResources();
    testsupport::ScopedOverride script(platform::SetResourceScriptForTesting, R"(#include "brevalincoursia.rc"
29301 DIALOGEX 0, 0, 100, 40
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Color"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "", 1054, 10, 20, 44, 13, NOT WS_VISIBLE | WS_DISABLED
END
)");
    g_hookMessages.clear();
    CColorDialog color(RGB(10, 20, 30), CC_FULLOPEN | CC_ENABLEHOOK | CC_ENABLETEMPLATE);
    color.m_cc.lpfnHook = RecordingHook;
    color.m_cc.lpTemplateName = MAKEINTRESOURCE(29301);
    int chooserBottom = 0;
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            EXPECT_EQ(step.kind, platform::ModalKind::Dialog);
            EXPECT_EQ(step.templateId, 29301u);
            auto* dlg = static_cast<CDialog*>(step.window);
            // The template's control sits below the chooser, which fills the top.
            CRect rc;
            // The rectangle comes in screen coordinates and is converted, so that its top counts
            // from the dialog's client area.
            dlg->GetDlgItem(1054)->GetWindowRect(&rc);
            dlg->ScreenToClient(&rc);
            chooserBottom = rc.top;
            // SendMessage returns only after RecordingHook has run, and the hook sends IDOK from
            // within it. The modal hook then gives no answer of its own, so the IDOK from DoModal
            // stems from that command.
            dlg->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            return std::nullopt;
        });
        EXPECT_EQ(color.DoModal(), IDOK);
    }
    // The template puts the control at 20 dialog units, far less than 100 pixels down. A larger
    // value shows that it was moved to make room for the chooser.
    EXPECT_GT(chooserBottom, 100);
    ASSERT_FALSE(g_hookMessages.empty());
    // The hook is handed the address of the dialog's own m_cc and not of a copy, so it can reach
    // the caller's settings through it.
    EXPECT_EQ(g_initParam, reinterpret_cast<LPARAM>(&color.m_cc));
    EXPECT_EQ(std::count(g_hookMessages.begin(), g_hookMessages.end(), static_cast<UINT>(WM_INITDIALOG)), 1);
    EXPECT_EQ(std::count(g_hookMessages.begin(), g_hookMessages.end(), static_cast<UINT>(WM_LBUTTONDOWN)), 1);
    EXPECT_EQ(color.GetColor(), RGB(10, 20, 30)); // the chooser's colour, unchanged
}

} // namespace
