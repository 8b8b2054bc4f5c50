// The author's road through the shell: Save As from the File menu and its
// key, a chapter added through the table of contents, and the stacking order
// of a page's elements across a save.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/ui/Menu.h"
#include "resources/ids/PageAttributesDlg.h"
#include "resources/ids/TocDlg.h"
#include "shell/TocDlg.h"
#include "store/model/NavObjBase.h"

#include <filesystem>

namespace {

using namespace road;

class ShellRoad : public AuthorRoad {
protected:
    // The File menu's item of a command: its text, or nothing when the
    // author's menu has no such item.
    std::optional<std::string> FileMenuItem(UINT nID)
    {
        CMenu* menu = Frame()->GetMenu();
        if (!menu || menu->GetMenuItemCount() == 0)
            return std::nullopt;
        CMenu* file = menu->GetSubMenu(0);
        for (int i = 0; file && i < file->GetMenuItemCount(); ++i) {
            if (file->GetMenuItemID(i) != nID)
                continue;
            CString text;
            file->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            return std::string(text.GetString());
        }
        return std::nullopt;
    }
    std::vector<std::string> TrashFiles() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(user.file("data/Trash/files"), ec))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Ctrl+Shift+S typed in a window of the program.
    static void CtrlShiftS(HWND hWnd)
    {
        platform::SimulateKey(hWnd, 'S', true, "", MK_CONTROL | MK_SHIFT);
        platform::SimulateKey(hWnd, 'S', false, "", MK_CONTROL | MK_SHIFT);
        AfxPumpPendingMessages();
    }
};

TEST_F(ShellRoad, SaveAsWritesACopyUnderANewNameThatOpensAgainAndTheCourseThenNamesIt)
{
    const std::string first = user.file("Erste.QXC");
    const std::string copy = user.file("Kopie.QXC");

    Start(TRUE);
    NewCourse();
    ASSERT_TRUE(SaveAs(first));
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Original");
    ASSERT_TRUE(Save());
    const std::string firstBytes = FileBytes(first);

    // The author's File menu offers Save As, enabled, below Save.
    const auto item = FileMenuItem(ID_FILE_SAVE_AS);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->substr(0, 11), "Save &As...");
    EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));

    // More text, then Ctrl+Shift+S with a new name typed into the dialog.
    Click(text, POINT{20, 20});
    Type(text, "Changed");
    answers.files.push_back(copy);
    CtrlShiftS(text);
    EXPECT_TRUE(answers.files.empty()) << "Ctrl+Shift+S showed no file dialog";
    ASSERT_EQ(std::string(Doc()->GetPathName().GetString()), copy);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(std::string(Doc()->GetTitle().GetString()).rfind("Kopie", 0), 0u) << Doc()->GetTitle().GetString();
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
    // The first file is as last saved; the copy holds the change.
    EXPECT_TRUE(FileBytes(first) == firstBytes);
    bool bChanged = false;
    for (const auto& [name, records] : PageRecords(copy))
        bChanged = bChanged || HoldsText(records, "Changed");
    EXPECT_TRUE(bChanged);

    // Save now writes the new file, never the old one.
    Click(text, POINT{20, 20});
    Type(text, "Again");
    ASSERT_TRUE(Save());
    EXPECT_TRUE(FileBytes(first) == firstBytes);

    // Save As onto a file that exists: the old one goes to the trash.
    const size_t nTrashed = TrashFiles().size();
    answers.files.push_back(first);
    CtrlShiftS(text);
    EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), first);
    EXPECT_EQ(TrashFiles().size(), nTrashed + 1);
    EXPECT_FALSE(FileBytes(first) == firstBytes);

    // The copy opens again in a fresh program and shows its text.
    Quit();
    Reopen(copy);
    ASSERT_NE(ActiveTextWindow(), nullptr);
    const std::string shown = ShownText(ActiveTextWindow());
    EXPECT_TRUE(Contains(shown, "Changed") && Contains(shown, "Again")) << shown;
    EXPECT_EQ(std::string(Doc()->GetPathName().GetString()), copy);
}

TEST_F(ShellRoad, CtrlBIAndUFormatTheSelectedTextAsTheToolbarDoes)
{
    struct Case {
        char key;
        const char* word;
        const char* rtf;
    };
    const Case cases[] = {{'B', "Heavy", "\\b Heavy"}, {'I', "Leaning", "\\i Leaning"}, {'U', "Lined", "\\ul Lined"}};
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Formats.QXC");
    ASSERT_TRUE(SaveAs(path));
    for (const Case& c : cases) {
        HWND text = AddTextBox();
        ASSERT_NE(text, nullptr);
        Click(text, POINT{20, 20});
        Type(text, c.word);
        CtrlKey(text, 'A');
        const std::string before = ShownText(text);
        CtrlKey(text, c.key);
        // The key formats; it types nothing.
        EXPECT_EQ(before, ShownText(text)) << c.key;
    }
    ASSERT_TRUE(Save());
    std::string all;
    for (const auto& [name, records] : PageRecords(path))
        all += records;
    for (const Case& c : cases)
        EXPECT_TRUE(HoldsText(all, c.rtf)) << c.key;
}

TEST_F(ShellRoad, AChapterAddedThroughTheContentsDialogIsSavedAndFoundAgain)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Chapters.QXC");
    ASSERT_TRUE(SaveAs(path));
    CNavObjBase* book = View()->GetCurrentBook();
    ASSERT_NE(book, nullptr);
    // A new course's first page starts a named chapter.
    EXPECT_TRUE(book->IsChapterStart(0));
    EXPECT_EQ(std::string(book->GetChapterName(0).GetString()), "Chapter Name");

    // Contents > the page > Add, ticking Chapter and naming both.
    answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId == IDD_TOC) {
            auto& toc = *static_cast<CTocDlg*>(step.window);
            toc.m_tree.SelectItem(toc.FindPageItem(book, 0));
            toc.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOC_ADD, BN_CLICKED),
                            reinterpret_cast<LPARAM>(toc.GetDlgItem(IDC_TOC_ADD)->m_hWnd));
            toc.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return IDOK;
        }
        if (step.templateId == IDD_PAGE_ATTRIBUTES) {
            auto& dlg = *static_cast<CDialog*>(step.window);
            // A click on the box: it is ticked, and the dialog hears of it.
            dlg.CheckDlgButton(IDC_PAGE_CHAPTER, BST_CHECKED);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_CHAPTER, BN_CLICKED),
                            reinterpret_cast<LPARAM>(dlg.GetDlgItem(IDC_PAGE_CHAPTER)->m_hWnd));
            EXPECT_TRUE(dlg.GetDlgItem(IDC_PAGE_CHAPTER_NAME)->IsWindowEnabled());
            dlg.SetDlgItemText(IDC_PAGE_CHAPTER_NAME, "Zweites Kapitel");
            dlg.SetDlgItemText(IDC_PAGE_NAME, "Aufgaben");
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return IDOK;
        }
        return std::nullopt;
    };
    Command(ID_EDIT_TOC);
    answers.onDialog = nullptr;
    ASSERT_EQ(book->GetPageCount(), 2);
    ASSERT_TRUE(Save());
    Quit();

    Reopen(path);
    book = View()->GetCurrentBook();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 2);
    EXPECT_TRUE(book->IsChapterStart(1));
    EXPECT_EQ(std::string(book->GetChapterName(1).GetString()), "Zweites Kapitel");
    EXPECT_EQ(std::string(book->GetPageName(1).GetString()), "Aufgaben");
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
}

TEST_F(ShellRoad, UndoAllTakesBackTheStarWhenNothingElseChanged)
{
    Start(TRUE);
    NewCourse();
    const std::string path = user.file("Undo.QXC");
    ASSERT_TRUE(SaveAs(path));
    HWND text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Kept");
    ASSERT_TRUE(Save());
    const std::string bytes = FileBytes(path);

    // Typing, then Page > Undo All (OK to its warning): as saved, no star.
    text = ActiveTextWindow();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Dropped");
    EXPECT_TRUE(Contains(Doc()->GetTitle().GetString(), "Undo *"));
    Command(ID_PAGE_UNDO_ALL);
    EXPECT_TRUE(answers.Saw("Warning: you will lose all changes"));
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_FALSE(Contains(Doc()->GetTitle().GetString(), "*")) << Doc()->GetTitle().GetString();
    CloseCourse(IDCANCEL);
    EXPECT_FALSE(answers.Saw("Save changes"));
    EXPECT_TRUE(FileBytes(path) == bytes);

    // A change elsewhere in the course keeps the star.
    Reopen(path);
    Command(ID_PAGE_NEW);
    ASSERT_TRUE(WaitForPage());
    text = AddTextBox();
    ASSERT_NE(text, nullptr);
    Click(text, POINT{20, 20});
    Type(text, "Other");
    Command(ID_PAGE_UNDO_ALL);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(Contains(Doc()->GetTitle().GetString(), "Undo *"));
}

} // namespace
