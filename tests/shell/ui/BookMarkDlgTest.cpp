// The BookMark dialog and the view's Bookmarks command: adding one bookmark
// per opening, deleting, Goto with its save, Close with auto save, and the
// view going to the chosen page.
#include "tests/shell/ui/ShellTestSupport.h"

#include "resources/ids/BookMarkDlg.h"
#include "platform/ui/CommonControls.h"
#include "shell/BookMarkDlg.h"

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

} // namespace
