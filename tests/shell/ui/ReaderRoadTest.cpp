// The reader's road through a course opened on the command line: the page
// keys, the commands the main bar keeps for readers in the menu-less
// window, the word index of a course that is only read, a file that is no
// course, and the recent-file list seen from another folder.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/core/Path.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/ToolBar.h"
#include "resources/ids/IndexDlg.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ViewCommands.h"
#include "shell/IndexDlg.h"
#include "store/PmtStore.h"
#include "store/model/NavObjBase.h"
#include "text/EditorElement.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using namespace shelltest;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReaderRoad : public SampleCourseRun {
protected:
    void Press(HWND hWnd, UINT vk)
    {
        platform::SimulateKey(hWnd, vk, true);
        platform::SimulateKey(hWnd, vk, false);
        // What the key posted (a page turned) has been carried out.
        EXPECT_TRUE(WaitForJump(v));
    }

    // The first page's text is a text element.
    CElementKindRegistration textKind{CEditorElement::MakeKind()};
};

TEST_F(ReaderRoad, ThePageKeysMoveThroughTheCourse)
{
    Start(FALSE);
    struct Step {
        UINT vk;
        const char* name;
        int page; // in "Introduction"; page 2 is hidden
    };
    const Step steps[] = {
        {VK_NEXT, "Page Down", 1}, {VK_RIGHT, "Right", 3}, {VK_DOWN, "Down", 4}, {VK_PRIOR, "Page Up", 3},
        {VK_LEFT, "Left", 1},      {VK_UP, "Up", 0},       {VK_END, "End", 4},   {VK_HOME, "Home", 0},
    };
    ASSERT_EQ(Where(), std::make_pair(std::string("Introduction"), 0));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Press(v->m_hWnd, s.vk);
        EXPECT_TRUE(ShowsPage(v, "Introduction", s.page));
    }
    // The key reaches the view from the main window as well (nothing inside
    // it has the focus).
    Press(running->frame()->m_hWnd, VK_NEXT);
    EXPECT_TRUE(ShowsPage(v, "Introduction", 1));
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(ReaderRoad, AnElementThatTakesTheKeyKeepsItAndWriterModeHasNoPageKeys)
{
    Start(FALSE);
    // An edit box keeps the page keys.
    CEdit answer;
    ASSERT_TRUE(answer.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 40), v, 4321));
    answer.SetWindowText("answer");
    answer.SetSel(3, 3);
    Press(answer.m_hWnd, VK_RIGHT);
    Press(answer.m_hWnd, VK_LEFT);
    Press(answer.m_hWnd, VK_END);
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 0));
    answer.DestroyWindow();
    // A list keeps every arrow.
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(10, 10, 200, 80), v, 4322));
    list.AddString("one");
    list.AddString("two");
    Press(list.m_hWnd, VK_DOWN);
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 0));
    list.DestroyWindow();

    Start(TRUE);
    Press(v->m_hWnd, VK_NEXT);
    EXPECT_EQ(Where(), std::make_pair(std::string("Introduction"), 0));
}

TEST_F(ReaderRoad, WithoutTheMenuTheBarCarriesTheReadersCommandsEnabled)
{
    Start(FALSE);
    ASSERT_EQ(running->frame()->GetMenu(), nullptr);
    CToolBar& bar = running->frame()->m_wndToolBar;
    running->frame()->OnIdleUpdateCmdUI();
    struct Button {
        UINT id;
        const char* name;
    };
    const Button buttons[] = {
        {ID_PAGE_FIRST, "First"},   {ID_PAGE_LAST, "Last"},          {ID_EDIT_TOC, "Table of Contents"},
        {ID_FIND_WORD, "Find"},     {ID_BUILD_INDEX, "Build Index"}, {ID_BOOKMARKS, "Bookmarks"},
        {ID_NEXT_PAGE, "Next"},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.name);
        const int nIndex = bar.CommandToIndex(b.id);
        ASSERT_GE(nIndex, 0);
        EXPECT_EQ(bar.GetButtonStyle(nIndex) & TBBS_DISABLED, 0u);
    }
    // The page buttons move the reader.
    running->frame()->SendMessage(WM_COMMAND, ID_PAGE_LAST, 0);
    EXPECT_TRUE(ShowsPage(v, "Introduction", 4));
    running->frame()->SendMessage(WM_COMMAND, ID_PAGE_FIRST, 0);
    EXPECT_TRUE(ShowsPage(v, "Introduction", 0));
}

TEST_F(ReaderRoad, BuildIndexThenFindListsTheWordsOfTheFirstPageAndWritesNothing)
{
    const std::string before = FileBytes(path);
    Start(FALSE);
    std::vector<std::string> words;
    int nDialogs = 0;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_INDEX)
            return std::nullopt;
        ++nDialogs;
        auto* dlg = static_cast<CIndexDlg*>(step.window);
        for (int i = 0; i < dlg->m_keywords.GetCount(); ++i) {
            CString s;
            dlg->m_keywords.GetText(i, s);
            words.emplace_back(s.GetString());
        }
        return IDCANCEL;
    };
    running->frame()->SendMessage(WM_COMMAND, ID_BUILD_INDEX, 0);
    ASSERT_EQ(nDialogs, 1);
    for (const char* w : {"welcome", "sample", "course", "text", "page", "underlined"})
        EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
    EXPECT_EQ(script.messages, std::vector<std::string>{"Do you want to include numbers in the index?"});

    // Find shows the index built in this session again.
    words.clear();
    running->frame()->SendMessage(WM_COMMAND, ID_FIND_WORD, 0);
    ASSERT_EQ(nDialogs, 2);
    EXPECT_NE(std::find(words.begin(), words.end(), "welcome"), words.end());
    script.onDialog = nullptr;
    running.reset();
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(ReaderRoad, AFileThatIsNoCourseIsRefusedAndTheOpenCourseStays)
{
    Start(FALSE);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"notes.QXC", "These are my notes, not a course.\n"},
        {"empty.QXC", ""},
        {"picture.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0')},
    };
    const CString title = running->doc()->GetTitle();
    const CString pathName = running->doc()->GetPathName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = user.file(c.name);
        std::ofstream(file, std::ios::binary) << c.bytes;
        script.messages.clear();
        EXPECT_EQ(running->app->OpenDocumentFile(file.c_str()), nullptr);
        const std::string shown = platform::ProgramPath(file).GetString();
        EXPECT_EQ(script.messages, std::vector<std::string>{shown + "\nis not a course file, so it cannot be opened."});
        EXPECT_EQ(running->doc()->GetTitle(), title);
        EXPECT_EQ(running->doc()->GetPathName(), pathName);
        EXPECT_TRUE(running->doc()->GetPageStore()->IsOpen());
        EXPECT_TRUE(v->IsPageShown());
        // The course still reads: the reader goes on paging.
        running->frame()->SendMessage(WM_COMMAND, ID_NEXT_PAGE, 0);
        EXPECT_TRUE(ShowsPage(v, "Introduction", 1));
        running->frame()->SendMessage(WM_COMMAND, ID_PAGE_FIRST, 0);
        EXPECT_TRUE(ShowsPage(v, "Introduction", 0));
    }
}

TEST_F(ReaderRoad, TheRecentFileListKeepsWholePathsAndAMissingFileIsNamed)
{
    char old[4096];
    ASSERT_NE(::getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(::chdir(user.file("").c_str()), 0);
    {
        ScopedMode reader(FALSE);
        RunningApp app(std::vector<std::string>{"Sample.QXC"});
        ASSERT_TRUE(app.started);
        EXPECT_EQ(app.app->GetRecentFile(0), platform::ProgramPath(path));
        // A second course, opened by its relative name and then removed.
        const std::string other = user.file("Other.QXC");
        std::ofstream(other, std::ios::binary) << FileBytes(path);
        ASSERT_NE(app.app->OpenDocumentFile("Other.QXC"), nullptr);
        EXPECT_EQ(app.app->GetRecentFile(0), platform::ProgramPath(other));
        ::unlink(other.c_str());
        // From another folder, the entry still names its file.
        ASSERT_EQ(::chdir(old), 0);
        script.messages.clear();
        app.frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1, 0);
        EXPECT_EQ(script.messages,
                  std::vector<std::string>{std::string("File Not Found.\n") + platform::ProgramPath(other).GetString()});
        // The first course opens from its entry.
        app.frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1, 0);
        EXPECT_EQ(app.doc()->GetPathName(), platform::ProgramPath(path));
    }
    ASSERT_EQ(::chdir(old), 0);
}

} // namespace
