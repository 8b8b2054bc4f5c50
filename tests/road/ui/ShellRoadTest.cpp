// The author's road through the shell: Save As from the File menu and its
// key, a chapter added through the table of contents, and the stacking order
// of a page's elements across a save.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/ui/Menu.h"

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

} // namespace
