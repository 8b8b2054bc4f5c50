// The book and page attribute dialogs and the appended-file demo dialog,
// run headless: each test acts on the dialog once it is set up and answers
// the message boxes it shows.
#include "store/ui/AppendFileDemoDlg.h"
#include "store/ui/BookAttributesDlg.h"
#include "store/ExeHeader.h"
#include "store/ui/PageAttributesDlg.h"

#include "platform/core/Modal.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/SimulatedInput.h"
#include "store/RecordLimits.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "resources/ids/AppendFileDemoDlg.h"
#include "resources/ids/BookAttributesDlg.h"
#include "resources/ids/PageAttributesDlg.h"
#include "tests/store/ProbeProcess.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Shared setup for the dialog tests. A test hands Run a dialog and a function that plays the user;
// the message boxes shown meanwhile are collected in messages, to be compared afterwards.
class AttributeDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    // Runs the dialog modally with a hook that calls act when this very dialog comes up; the value
    // act returns is the answer to the modal step. Any other modal step, such as a message box
    // raised by OnOK while act is still running, is recorded and given its default answer, so no
    // test waits for a person.
    template <class Dlg>
    INT_PTR Run(Dlg& dlg, const std::function<int(Dlg&)>& act)
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::Dialog && step.window == &dlg)
                return act(dlg);
            messages.push_back(step.text.GetString());
            return platform::DefaultMessageBoxAnswer(step.type);
        });
        const INT_PTR result = dlg.DoModal();
        return result;
    }
    static CString Text(CWnd& wnd, int nId)
    {
        CString s;
        wnd.GetDlgItemText(nId, s);
        return s;
    }
    static BOOL Enabled(CWnd& wnd, int nId) { return wnd.GetDlgItem(nId)->IsWindowEnabled(); }
    // Sends the parent the command that a pressed button would send. It does not change a check
    // box's state, so tests call CheckDlgButton first and then Click to let the handler see the
    // new state.
    static void Click(CWnd& wnd, int nId)
    {
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(wnd.GetDlgItem(nId)->GetSafeHwnd()));
    }

    testsupport::IsolatedProfile profile;
    // Texts in the order shown. They pile up over several runs in one test, so loops clear them
    // before each case.
    std::vector<std::string> messages;
};

// Each act presses OK and then answers IDCANCEL: the run gives IDOK when
// OK closed the dialog, IDCANCEL when it stayed open.

TEST_F(AttributeDialogs, BookNameIsExchangedAndRefusesABackslash)
{
    // The C++ literal "Unit\\2" holds a single backslash.
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"Unit 2", true},
        {"Unit\\2", false},
        {"", true}, // an empty name is the caller's to answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        CBookAttributesDlg dlg;
        dlg.m_strBookName = "Old Book";
        const INT_PTR result = Run<CBookAttributesDlg>(dlg, [&](CBookAttributesDlg& d) {
            EXPECT_STREQ("Old Book", Text(d, IDC_BOOK_NAME).GetString());
            CString title;
            d.GetWindowText(title);
            EXPECT_STREQ("Edit Book Attributes", title.GetString());
            d.SetDlgItemText(IDC_BOOK_NAME, c.typed);
            Click(d, IDC_BOOK_TECH_INFO); // does nothing
            d.OnOK();
            return IDCANCEL;
        });
        if (c.accepted) {
            EXPECT_EQ(IDOK, result);
            EXPECT_STREQ(c.typed, dlg.m_strBookName.GetString());
            EXPECT_TRUE(messages.empty());
        } else {
            // The refusal leaves the dialog open, so the IDCANCEL returned by the act becomes the
            // result.
            EXPECT_EQ(IDCANCEL, result);
            EXPECT_EQ(std::vector<std::string>{"Book names can not use the '\\' character."}, messages);
        }
    }
}

TEST_F(AttributeDialogs, NewBookTitleAndFortyCharacterName)
{
    CBookAttributesDlg dlg;
    dlg.m_bNewBook = TRUE;
    EXPECT_EQ(IDOK, Run<CBookAttributesDlg>(dlg, [&](CBookAttributesDlg& d) {
                  CString title;
                  d.GetWindowText(title);
                  EXPECT_STREQ("New Book Attributes.", title.GetString());
                  // Inserting 50 characters goes through the edit control's limit, which keeps 40.
                  // The later comparison shows that the same 40 reach the member.
                  d.m_editName.ReplaceSel(CString('n', 50));
                  EXPECT_EQ(40, Text(d, IDC_BOOK_NAME).GetLength());
                  d.OnOK();
                  return IDCANCEL;
              }));
    EXPECT_EQ(CString('n', 40), dlg.m_strBookName);
}

TEST_F(AttributeDialogs, PageNamesAreCheckedInOrder)
{
    // Two empty names give only the chapter message, which shows that the chapter is checked first
    // and that checking stops at the first fault.
    const struct {
        const char* chapter;
        const char* page;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"Intro", "Welcome", nullptr},
        {"", "", "Invalid Chapter Name"},
        {"", "Welcome", "Invalid Chapter Name"},
        {"Intro", "", "Invalid Page Name"},
        {"In\\tro", "Welcome", "Names can not use the '\\' character."},
        {"Intro", "Wel\\come", "Names can not use the '\\' character."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chapter) + " / " + c.page);
        messages.clear();
        CPageAttributesDlg dlg;
        // Without this the chapter box would start disabled, as the defaults case of the settings
        // test shows.
        dlg.m_bChapterNameEditable = TRUE;
        const INT_PTR result = Run<CPageAttributesDlg>(dlg, [&](CPageAttributesDlg& d) {
            // A new dialog object comes with these placeholder names, which have to appear in the
            // boxes before anything is typed.
            EXPECT_STREQ("Chapter Name", Text(d, IDC_PAGE_CHAPTER_NAME).GetString());
            EXPECT_STREQ("Page Name", Text(d, IDC_PAGE_NAME).GetString());
            d.SetDlgItemText(IDC_PAGE_CHAPTER_NAME, c.chapter);
            d.SetDlgItemText(IDC_PAGE_NAME, c.page);
            d.OnOK();
            return IDCANCEL;
        });
        if (!c.message) {
            EXPECT_EQ(IDOK, result);
            EXPECT_TRUE(messages.empty());
            EXPECT_STREQ(c.chapter, dlg.m_strChapterName.GetString());
            EXPECT_STREQ(c.page, dlg.m_strPageName.GetString());
        } else {
            EXPECT_EQ(IDCANCEL, result);
            EXPECT_EQ(std::vector<std::string>{c.message}, messages);
        }
    }
}

TEST_F(AttributeDialogs, PageSettingsDecideWhatCanBeChanged)
{
    // The initializers below follow this order. chapterChecked is the state of the Chapter box;
    // the other members say whether a control is enabled.
    struct Expect {
        BOOL cancel, makeFirst, chapterBox, chapterChecked, chapterEdit, pageEdit, autoBox;
    };
    // Each case starts from a new dialog and changes only the listed settings. Forcing a chapter
    // start checks the Chapter box and disables it. The name box follows m_bChapterNameEditable:
    // disabled in the second case, enabled in the third. Turning off m_bPageNameEditable goes with
    // both the page name box and the auto name box being disabled.
    const struct {
        const char* what;
        std::function<void(CPageAttributesDlg&)> set;
        Expect expect;
    } cases[] = {
        {"defaults", [](CPageAttributesDlg&) {}, {TRUE, FALSE, TRUE, FALSE, FALSE, TRUE, TRUE}},
        {"chapter start forced",
         [](CPageAttributesDlg& d) { d.m_bChapterStartForced = TRUE; },
         {TRUE, FALSE, FALSE, TRUE, FALSE, TRUE, TRUE}},
        {"paste of a chapter (the contents editor's settings)",
         [](CPageAttributesDlg& d) {
             d.m_bNewPage = TRUE;
             d.m_bAllowCancel = TRUE;
             d.m_bChapterStartForced = TRUE;
             d.m_bChapterNameEditable = TRUE;
             d.m_bPageNameEditable = FALSE;
             d.m_bMakeFirstEnabled = FALSE;
         },
         {TRUE, FALSE, FALSE, TRUE, TRUE, FALSE, FALSE}},
        {"no cancel, make first, chapter initially",
         [](CPageAttributesDlg& d) {
             d.m_bAllowCancel = FALSE;
             d.m_bMakeFirstEnabled = TRUE;
             // The box is checked yet disabled, and the chapter name stays disabled too: an
             // initial chapter start alone does not open the name for editing.
             d.m_bChapterStartInitially = TRUE;
             d.m_bChapterBoxEnabled = FALSE;
         },
         {FALSE, TRUE, FALSE, TRUE, FALSE, TRUE, TRUE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPageAttributesDlg dlg;
        // The settings have to be made before DoModal, because the dialog's setup turns them into
        // control states.
        c.set(dlg);
        Run<CPageAttributesDlg>(dlg, [&](CPageAttributesDlg& d) {
            EXPECT_EQ(c.expect.cancel, Enabled(d, IDCANCEL));
            EXPECT_EQ(c.expect.makeFirst, Enabled(d, IDC_PAGE_MAKE_FIRST));
            EXPECT_EQ(c.expect.chapterBox, Enabled(d, IDC_PAGE_CHAPTER));
            EXPECT_EQ(c.expect.chapterChecked, d.IsDlgButtonChecked(IDC_PAGE_CHAPTER) == BST_CHECKED);
            // The member must agree with the box as soon as the dialog is set up, before OK is
            // pressed.
            EXPECT_EQ(c.expect.chapterChecked, d.m_bChapterStart);
            EXPECT_EQ(c.expect.chapterEdit, Enabled(d, IDC_PAGE_CHAPTER_NAME));
            EXPECT_EQ(c.expect.pageEdit, Enabled(d, IDC_PAGE_NAME));
            EXPECT_EQ(c.expect.autoBox, Enabled(d, IDC_PAGE_AUTO_NAME));
            CString title;
            d.GetWindowText(title);
            EXPECT_STREQ(d.m_bNewPage ? "New Page Attributes" : "Edit Page Attributes", title.GetString());
            return IDCANCEL;
        });
    }
}

TEST_F(AttributeDialogs, ChapterAndMakeFirstBoxesDriveTheChapterName)
{
    CPageAttributesDlg dlg;
    dlg.m_strChapterName = "Basics";
    // The name box starts disabled, so the steps below show that checking the Chapter box is what
    // enables it.
    dlg.m_bChapterNameEditable = FALSE;
    const INT_PTR result = Run<CPageAttributesDlg>(dlg, [&](CPageAttributesDlg& d) {
        d.CheckDlgButton(IDC_PAGE_CHAPTER, BST_CHECKED);
        Click(d, IDC_PAGE_CHAPTER);
        EXPECT_TRUE(Enabled(d, IDC_PAGE_CHAPTER_NAME));
        d.SetDlgItemText(IDC_PAGE_CHAPTER_NAME, "Typed");
        // Unchecking throws away "Typed" and brings back "Basics", the name held by the member,
        // since OK has not yet stored the typed text.
        d.CheckDlgButton(IDC_PAGE_CHAPTER, BST_UNCHECKED);
        Click(d, IDC_PAGE_CHAPTER);
        EXPECT_FALSE(Enabled(d, IDC_PAGE_CHAPTER_NAME));
        EXPECT_STREQ("Basics", Text(d, IDC_PAGE_CHAPTER_NAME).GetString()) << "the exchanged name comes back";
        // Make First checks the Chapter box.
        d.CheckDlgButton(IDC_PAGE_MAKE_FIRST, BST_CHECKED);
        Click(d, IDC_PAGE_MAKE_FIRST);
        EXPECT_EQ(BST_CHECKED, d.IsDlgButtonChecked(IDC_PAGE_CHAPTER));
        EXPECT_TRUE(Enabled(d, IDC_PAGE_CHAPTER_NAME));
        d.CheckDlgButton(IDC_PAGE_HIDDEN, BST_CHECKED);
        d.CheckDlgButton(IDC_PAGE_AUTO_NAME, BST_CHECKED);
        d.OnOK();
        return IDCANCEL;
    });
    EXPECT_EQ(IDOK, result);
    // Chapter start was last set through Make First, not by a click on the Chapter box, and still
    // has to arrive in the member on OK.
    EXPECT_TRUE(dlg.m_bChapterStart);
    EXPECT_TRUE(dlg.m_bMakeFirst);
    EXPECT_TRUE(dlg.m_bHidden);
    EXPECT_TRUE(dlg.m_bAutoName);

    // With make first enabled and chapter start forced, Make First leaves the
    // chapter name as it was, disabled.
    CPageAttributesDlg forced;
    forced.m_strChapterName = "Basics";
    forced.m_bMakeFirstEnabled = TRUE;
    forced.m_bChapterStartForced = TRUE;
    Run<CPageAttributesDlg>(forced, [&](CPageAttributesDlg& d) {
        // The program can write into the disabled box. The click on Make First must then put
        // "Basics" back, which proves that the handler restores the name instead of merely leaving
        // the box alone.
        d.SetDlgItemText(IDC_PAGE_CHAPTER_NAME, "Typed");
        d.CheckDlgButton(IDC_PAGE_MAKE_FIRST, BST_CHECKED);
        Click(d, IDC_PAGE_MAKE_FIRST);
        EXPECT_FALSE(Enabled(d, IDC_PAGE_CHAPTER_NAME));
        EXPECT_STREQ("Basics", Text(d, IDC_PAGE_CHAPTER_NAME).GetString());
        return IDCANCEL;
    });
}

// The page and chapter name boxes take every name the course's book can
// keep, as a person types or pastes it: nothing is cut, nothing is said.
TEST_F(AttributeDialogs, PageNamesTypedOrPastedAreKeptWhole)
{
    // What a person pastes: a name far past any screen's width.
    const CString pasted = "Kapitel " + CString('k', 40000);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // CF_TEXT data ends with a null character, so the block needs one byte more than the 40008
    // characters of text: 8 for "Kapitel " and 40000 for the rest.
    HGLOBAL block = GlobalAlloc(GHND, static_cast<SIZE_T>(pasted.GetLength()) + 1);
    std::memcpy(GlobalLock(block), pasted.GetString(), static_cast<size_t>(pasted.GetLength()) + 1);
    GlobalUnlock(block);
    // After a successful call the clipboard owns the block, so it is not freed here. Closing the
    // clipboard next lets the edit box open it for the paste.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();

    CPageAttributesDlg dlg;
    dlg.m_bChapterNameEditable = TRUE;
    // Both names are emptied so that the boxes hold only what is typed or pasted, without the
    // placeholder names in front.
    dlg.m_strChapterName = "";
    dlg.m_strPageName = "";
    messages.clear();
    EXPECT_EQ(IDOK, Run<CPageAttributesDlg>(dlg, [&](CPageAttributesDlg& d) {
                  CWnd* page = d.GetDlgItem(IDC_PAGE_NAME);
                  CWnd* chapter = d.GetDlgItem(IDC_PAGE_CHAPTER_NAME);
                  // The store's own limit, not a box's.
                  EXPECT_EQ(page->SendMessage(EM_GETLIMITTEXT, 0, 0), DC_MAX_STRING_LENGTH);
                  EXPECT_EQ(chapter->SendMessage(EM_GETLIMITTEXT, 0, 0), DC_MAX_STRING_LENGTH);
                  // 300 letters typed, key by key.
                  platform::SimulateFocusIn(page->GetSafeHwnd());
                  for (int i = 0; i < 300; ++i) {
                      // 'P' is the virtual key code, while "p" is the text the key yields; hence
                      // the 300 small letters expected at the end.
                      platform::SimulateKey(page->GetSafeHwnd(), 'P', true, "p");
                      platform::SimulateKey(page->GetSafeHwnd(), 'P', false);
                  }
                  // A long chapter name pasted with Ctrl+V.
                  platform::SimulateFocusIn(chapter->GetSafeHwnd());
                  // The key events carry MK_CONTROL and no text, so V acts as the paste shortcut
                  // and adds no letter of its own.
                  platform::SimulateKey(chapter->GetSafeHwnd(), VK_CONTROL, true, "", MK_CONTROL);
                  platform::SimulateKey(chapter->GetSafeHwnd(), 'V', true, "", MK_CONTROL);
                  platform::SimulateKey(chapter->GetSafeHwnd(), 'V', false, "", MK_CONTROL);
                  platform::SimulateKey(chapter->GetSafeHwnd(), VK_CONTROL, false);
                  EXPECT_EQ(Text(d, IDC_PAGE_NAME).GetLength(), 300);
                  EXPECT_EQ(Text(d, IDC_PAGE_CHAPTER_NAME).GetLength(), pasted.GetLength());
                  d.OnOK();
                  return IDCANCEL;
              }));
    EXPECT_EQ(CString('p', 300), dlg.m_strPageName);
    EXPECT_TRUE(dlg.m_strChapterName == pasted) << dlg.m_strChapterName.GetLength();
    // The streamed front() is evaluated only when the check fails, and then the list has at least
    // one element.
    EXPECT_TRUE(messages.empty()) << messages.front();

    // A name put into the box by the program stays whole too, and more
    // can be typed after it.
    CPageAttributesDlg again;
    again.m_strPageName = CString('n', 50000);
    EXPECT_EQ(IDOK, Run<CPageAttributesDlg>(again, [&](CPageAttributesDlg& d) {
                  CWnd* page = d.GetDlgItem(IDC_PAGE_NAME);
                  platform::SimulateFocusIn(page->GetSafeHwnd());
                  // Equal start and end set the caret behind the last character without selecting
                  // anything, so the typed x is added and replaces nothing: 50001 characters in
                  // all.
                  page->SendMessage(EM_SETSEL, 50000, 50000);
                  platform::SimulateKey(page->GetSafeHwnd(), 'X', true, "x");
                  platform::SimulateKey(page->GetSafeHwnd(), 'X', false);
                  d.OnOK();
                  return IDCANCEL;
              }));
    EXPECT_TRUE(again.m_strPageName == CString('n', 50000) + "x") << again.m_strPageName.GetLength();
}

// This test program carries no appended files: the demo lists none, keeps
// its buttons disabled and says so when they are pressed anyway.
TEST_F(AttributeDialogs, DemoDialogWithoutAppendedFiles)
{
    CAppendFileDemoDlg dlg;
    Run<CAppendFileDemoDlg>(dlg, [&](CAppendFileDemoDlg& d) -> int {
        EXPECT_EQ(0, d.m_comboFiles.GetCount());
        EXPECT_FALSE(Enabled(d, IDC_AFDEMO_GET));
        EXPECT_FALSE(Enabled(d, IDC_AFDEMO_COPY));
        struct stat st;
        // On Linux this path leads to the running program's file, and stat follows the link, so
        // the size is that of the executable which the dialog reports on.
        EXPECT_EQ(0, ::stat("/proc/self/exe", &st));
        EXPECT_EQ(std::to_string(st.st_size), std::string(Text(d, IDC_AFDEMO_EXE_SIZE).GetString()));
        // The handlers are called directly because the disabled buttons could not be pressed. Each
        // call adds one "No file selected" message.
        d.OnGet();
        d.OnCopy();
        Click(d, IDCANCEL); // Exit
        return IDOK;
    });
    EXPECT_EQ((std::vector<std::string>{"No file selected", "No file selected"}), messages);
}

// A copy of the probe program with two files appended runs the demo.
TEST_F(AttributeDialogs, DemoDialogShowsAndCopiesAnAppendedFile)
{
    testsupport::TempDir dir;
    const std::string exe = dir.file("demo.exe");
    // Files are appended to a copy, which leaves the shared probe program unchanged for other
    // tests.
    std::filesystem::copy_file(storetest::ProbePath(), exe);
    ::chmod(exe.c_str(), 0755);
    // The file shown later is the second one appended, so picking the first entry by mistake would
    // give other content, another size and another offset.
    storetest::WriteBytes(dir.file("first.txt"), {'1', '2', '3'});
    storetest::WriteBytes(dir.file("readme.txt"), {'h', 'e', 'l', 'l', 'o'});
    CExeHeader builder;
    // These builder calls return 0 on success.
    ASSERT_EQ(0, builder.Open(exe.c_str()));
    ASSERT_EQ(0, builder.AddAFile(dir.file("first.txt").c_str()));
    ASSERT_EQ(0, builder.AddAFile(dir.file("readme.txt").c_str()));
    const DWORD dwOffset = CExeHeader::EntryOffset(builder.FindEntry("readme.txt"));
    // The builder has to let go of the file before the copy is started, as Linux refuses to
    // execute a file that is open for writing.
    builder.Close();

    // A separate process is needed because the demo reads the files appended to the program it
    // runs in. The probe picks the entry by name, presses Get and Copy, and answers the file
    // dialog with the given path.
    const std::string out = storetest::RunProbe(exe, {"demo", "readme.txt", dir.file("copied.txt")});
    // Both buttons are disabled until an entry is selected. The text is compared as a whole, so a
    // line starting with "message:" would fail the test: showing and copying must raise no message
    // box.
    EXPECT_EQ("files=2 get=0 copy=0\n"
              "size=" + std::to_string(std::filesystem::file_size(exe)) + "\n"
              "selected get=1 copy=1\n"
              "offset=" + std::to_string(dwOffset) + " size=5 content=hello\n"
              "proposed=readme.txt\n",
              out);
    EXPECT_EQ((std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'}), storetest::ReadBytes(dir.file("copied.txt")));
}

} // namespace
