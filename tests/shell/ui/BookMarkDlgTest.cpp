// The BookMark dialog and the view's Bookmarks command: adding one bookmark
// per opening, deleting, Goto with its save, Close with auto save, and the
// view going to the chosen page.
#include "tests/shell/ui/ShellTestSupport.h"

#include "resources/ids/BookMarkDlg.h"
#include "resources/ids/ViewCommands.h"
#include "platform/core/Path.h"
#include "platform/ui/CommonControls.h"
#include "tests/support/DialogControls.h"
#include "shell/BookMarkDlg.h"
#include "tests/support/FileFaults.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace shelltest;

class BookMarks : public SampleCourseRun {
protected:
    void SetUp() override
    {
        SampleCourseRun::SetUp();
        if (!HasFatalFailure())
            Start(FALSE);
    }
    void OnDialog(const std::function<int(CBookMarkDlg&)>& work)
    {
        script.onDialog = [work](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_BOOKMARK)
                return std::nullopt;
            return work(*static_cast<CBookMarkDlg*>(step.window));
        };
    }
    static bool Enabled(CBookMarkDlg& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
};

TEST_F(BookMarks, AddOnceThenGotoFromTheViewsCommand)
{
    EXPECT_EQ(CString(user.file("Sample.BMK").c_str()), v->GetBookmarkPath());
    // First opening on Welcome: add a bookmark, close (auto save).
    OnDialog([](CBookMarkDlg& d) {
        EXPECT_TRUE(Enabled(d, IDC_BOOKMARK_ADD));
        EXPECT_FALSE(Enabled(d, IDC_BOOKMARK_DELETE));
        EXPECT_FALSE(Enabled(d, IDC_BOOKMARK_GOTO));
        d.SetDlgItemText(IDC_BOOKMARK_PAGE, "My page");
        d.SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD, 0);
        EXPECT_FALSE(Enabled(d, IDC_BOOKMARK_ADD));
        EXPECT_TRUE(Enabled(d, IDC_BOOKMARK_DELETE));
        d.OnCancel();
        return IDCANCEL;
    });
    v->OnBookmarks();
    // Move on, then Goto the bookmark.
    v->SetCurrentBook(v->FindBookById(2));
    v->GoToPage(2);
    OnDialog([](CBookMarkDlg& d) {
        EXPECT_EQ(1u, d.m_Marks.size());
        EXPECT_EQ("My page", d.m_Marks[0]->m_strPageName);
        EXPECT_EQ("Lessons", d.m_strBook);
        d.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        d.UpdateControls();
        EXPECT_TRUE(Enabled(d, IDC_BOOKMARK_GOTO));
        d.SendMessage(WM_COMMAND, IDC_BOOKMARK_GOTO, 0);
        return IDOK;
    });
    v->OnBookmarks();
    EXPECT_EQ("Introduction", v->GetCurrentBook()->GetName());
    EXPECT_EQ(0, v->GetShownPageIndex());
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(BookMarks, DeleteAndAnEmptyPath)
{
    std::vector<std::unique_ptr<CBookMark>> marks;
    for (const char* name : {"a", "b", "c"}) {
        marks.push_back(std::make_unique<CBookMark>());
        marks.back()->m_strPageName = name;
    }
    const CString file = user.file("three.bmk").c_str();
    ASSERT_TRUE(CBookMark::SaveFile(file, marks));
    CBookMarkDlg dlg;
    dlg.m_strPath = file;
    dlg.m_bAutoSave = 0;
    OnDialog([&](CBookMarkDlg& d) {
        EXPECT_EQ(3, d.m_list.GetItemCount());
        d.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        d.m_list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        d.SendMessage(WM_COMMAND, IDC_BOOKMARK_DELETE, 0);
        EXPECT_EQ(1u, d.m_Marks.size());
        EXPECT_EQ("b", d.m_Marks[0]->m_strPageName);
        EXPECT_EQ("b", d.m_list.GetItemText(0, 1));
        d.SetDlgItemText(IDC_BOOKMARK_PATH, "");
        d.UpdateControls();
        EXPECT_FALSE(Enabled(d, IDC_BOOKMARK_SAVE));
        d.OnCancel();
        return IDCANCEL;
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // Without auto save the file keeps its three bookmarks.
    std::vector<std::unique_ptr<CBookMark>> read;
    EXPECT_TRUE(CBookMark::LoadFile(file, read));
    EXPECT_EQ(3u, read.size());
}

// A course in a folder that takes no new file keeps its bookmarks in the
// user's own data folder: a bookmark file planted under the course's name
// in the shared temporary folder is not read, and what the reader adds
// goes to the private file and comes back from it.
TEST_F(BookMarks, ACourseInAReadOnlyFolderKeepsItsBookmarksInTheUsersDataFolder)
{
    const std::string folder = user.file("shelf");
    std::filesystem::create_directories(folder);
    path = folder + "/Sample.QXC";
    ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    const std::string temp = user.file("tmp");
    std::filesystem::create_directories(temp);
    ScopedEnv tmpdir("TMPDIR", temp);
    {
        std::vector<std::unique_ptr<CBookMark>> planted;
        planted.push_back(std::make_unique<CBookMark>());
        planted.back()->m_strPageName = "planted";
        ASSERT_TRUE(CBookMark::SaveFile(CString((temp + "/Sample.BMK").c_str()), planted));
    }
    testsupport::ReadOnlyFolder readOnly(folder);
    if (!readOnly.Available())
        GTEST_SKIP() << "no read-only folder can be made here";
    Start(FALSE);
    const std::string bookmarks = v->GetBookmarkPath().GetString();
    EXPECT_EQ(bookmarks.rfind(user.file("data") + "/", 0), 0u) << bookmarks;
    OnDialog([](CBookMarkDlg& d) {
        EXPECT_TRUE(d.m_Marks.empty());
        d.SetDlgItemText(IDC_BOOKMARK_PAGE, "Mine");
        d.SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD, 0);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        return IDCANCEL;
    });
    v->OnBookmarks();
    EXPECT_TRUE(script.messages.empty());
    OnDialog([](CBookMarkDlg& d) {
        EXPECT_EQ(1u, d.m_Marks.size());
        if (!d.m_Marks.empty()) {
            EXPECT_EQ("Mine", d.m_Marks[0]->m_strPageName);
        }
        return IDCANCEL;
    });
    v->OnBookmarks();
    EXPECT_TRUE(std::filesystem::is_regular_file(bookmarks));
    // The folder is the user's alone.
    struct stat st{};
    ASSERT_EQ(::stat(std::filesystem::path(bookmarks).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// Closing with auto save on a file that cannot be written says so.
TEST_F(BookMarks, AFailedSaveOnCloseIsSaid)
{
    OnDialog([&](CBookMarkDlg& d) {
        d.SetDlgItemText(IDC_BOOKMARK_PATH, CString(user.file("gone/Sample.BMK").c_str()));
        d.SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD, 0);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        return IDCANCEL;
    });
    v->OnBookmarks();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], "Error saving bookmark file");
}

// Closing the dialog keeps its list in the bookmark file beside the course.
// With no bookmarks and no file there, there is nothing to keep and no file
// is made; a file that was there takes the emptied list (a count of 0), as
// it always did. Closed with the Close button or with Escape.
TEST_F(BookMarks, ClosingWithNothingToKeepMakesNoFileAndEmptiesOneThatWasThere)
{
    const std::string folder = user.file("\xC3\x9C"
                                         "bungen");
    std::filesystem::create_directories(folder);
    path = folder + "/K\xC3\xBC"
                    "rs.QXC";
    ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).GetString(), samplecourse::SampleSpec()));
    Start(FALSE);
    const std::string file = path.substr(0, path.size() - 3) + "BMK";
    ASSERT_EQ(platform::NativePath(v->GetBookmarkPath().GetString()), file);

    const auto add = [](CBookMarkDlg& d) { testsupport::NotifyControl(&d, IDC_BOOKMARK_ADD); };
    const auto deleteLast = [](CBookMarkDlg& d) {
        d.m_list.SetItemState(d.m_list.GetItemCount() - 1, LVIS_SELECTED, LVIS_SELECTED);
        testsupport::NotifyControl(&d, IDC_BOOKMARK_DELETE);
    };
    struct Row {
        const char* name;
        int nBefore; // bookmarks in the file before; -1: no file
        std::function<void(CBookMarkDlg&)> act;
        bool bEscape; // closed with Escape, else with the Close button
        int nAfter;   // bookmarks in the file after; -1: no file
    };
    const Row rows[] = {
        {"no file, opened and closed", -1, [](CBookMarkDlg&) {}, false, -1},
        {"no file, opened and left with Escape", -1, [](CBookMarkDlg&) {}, true, -1},
        {"no file, one added and deleted again", -1, [&](CBookMarkDlg& d) {
             add(d);
             deleteLast(d);
         }, false, -1},
        {"no file, one added", -1, add, false, 1},
        {"one bookmark, deleted", 1, deleteLast, false, 0},
        {"one bookmark, all deleted, left with Escape", 1,
         [](CBookMarkDlg& d) { testsupport::NotifyControl(&d, IDC_BOOKMARK_DELETE_ALL); }, true, 0},
        {"an empty file, opened and closed", 0, [](CBookMarkDlg&) {}, false, 0},
        {"one bookmark, opened and closed", 1, [](CBookMarkDlg&) {}, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(file);
        if (row.nBefore >= 0) {
            std::vector<std::unique_ptr<CBookMark>> marks;
            for (int i = 0; i < row.nBefore; ++i)
                marks.push_back(std::make_unique<CBookMark>());
            ASSERT_TRUE(CBookMark::SaveFile(platform::ProgramPath(file), marks));
        }
        bool shown = false;
        OnDialog([&](CBookMarkDlg& d) -> int {
            shown = true;
            row.act(d);
            if (row.bEscape) {
                MSG msg{};
                msg.hwnd = d.m_list.GetSafeHwnd();
                msg.message = WM_KEYDOWN;
                msg.wParam = VK_ESCAPE;
                EXPECT_TRUE(d.PreTranslateMessage(&msg));
            } else {
                testsupport::NotifyControl(&d, IDCANCEL);
            }
            return IDCANCEL;
        });
        running->frame()->SendMessage(WM_COMMAND, ID_BOOKMARKS, 0);
        AfxPumpPendingMessages();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        if (row.nAfter < 0) {
            EXPECT_EQ(names, std::vector<std::string>{"K\xC3\xBC"
                                                      "rs.QXC"});
            continue;
        }
        EXPECT_EQ(names, (std::vector<std::string>{"K\xC3\xBC"
                                                   "rs.BMK",
                                                   "K\xC3\xBC"
                                                   "rs.QXC"}));
        std::vector<std::unique_ptr<CBookMark>> read;
        EXPECT_TRUE(CBookMark::LoadFile(platform::ProgramPath(file), read));
        EXPECT_EQ(read.size(), static_cast<size_t>(row.nAfter));
        if (row.nAfter == 0) {
            EXPECT_EQ(std::filesystem::file_size(file), 2u);
        }
    }
}

// A page whose name is longer than a line (300 characters, 256 and beyond):
// Add, Close and Goto take it whole, the file keeps it whole, and the
// list shows it cut with an ellipsis. (Each raised "Please enter no more
// than 256 characters.")
TEST_F(BookMarks, APageNameOfAnyLengthIsTakenWholeAndCutOnlyWhereShown)
{
    for (const int nLength : {255, 256, 257, 300, 4000}) {
        SCOPED_TRACE(nLength);
        std::filesystem::remove(user.file("Sample.BMK"));
        CString name;
        for (int i = 0; i < nLength; ++i)
            name += static_cast<char>('a' + i % 26);
        CNavObjBase* book = v->FindBookById(2);
        ASSERT_NE(book, nullptr);
        v->SetCurrentBook(book);
        v->GoToPage(2);
        book->SetPageName(2, name);
        script.messages.clear();
        OnDialog([&](CBookMarkDlg& d) {
            d.SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD, 0);
            EXPECT_FALSE(Enabled(d, IDC_BOOKMARK_ADD));
            EXPECT_EQ(d.m_Marks.size(), 1u);
            CString shown = d.m_list.GetItemText(0, 1);
            EXPECT_LE(shown.GetLength(), std::min(nLength, 100));
            EXPECT_EQ(shown.Left(40), name.Left(40));
            d.OnCancel();
            return IDCANCEL;
        });
        v->OnBookmarks();
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        std::vector<std::unique_ptr<CBookMark>> read;
        EXPECT_TRUE(CBookMark::LoadFile(user.file("Sample.BMK").c_str(), read));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->m_strPageName, name);

        // Elsewhere, then Goto: back on the page, nothing said.
        v->GoToPage(0);
        OnDialog([&](CBookMarkDlg& d) {
            EXPECT_EQ(d.m_Marks.size(), 1u);
            d.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            d.UpdateControls();
            d.SendMessage(WM_COMMAND, IDC_BOOKMARK_GOTO, 0);
            return IDOK;
        });
        v->OnBookmarks();
        EXPECT_TRUE(script.messages.empty()) << script.messages.front();
        EXPECT_EQ(v->GetCurrentBook(), book);
        EXPECT_EQ(v->GetShownPageIndex(), 2);
        read.clear();
        EXPECT_TRUE(CBookMark::LoadFile(user.file("Sample.BMK").c_str(), read));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->m_strPageName, name);
    }
}

} // namespace
