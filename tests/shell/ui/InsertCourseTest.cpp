// Merging another course into the open one: its books and pages come in,
// settings stay behind, a clashing name must change (or the book stays
// out), and a course merged twice or with a used book id is refused.
#include "tests/shell/ui/ShellTestSupport.h"

#include "resources/ids/BookAttributesDlg.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/ui/BookAttributesDlg.h"

namespace {

using namespace shelltest;

// Runs the program in Writer mode on a sample course with two books and merges other course files
// into it through the view's InsertCourse. SetUp writes both course files before the program
// starts, since the first is opened by its path. The tests answer the rename dialog through the
// script's hook, then compare the return value, the messages, the order of the book names and the
// document's modified flag. Names() reads the books afresh from the view on each call.
class InsertCourse : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        other = user.file("Other.QXC");
        samplecourse::CourseSpec spec;
        // Ids 7 and 8 are free in the sample course, so only the name "Introduction" clashes;
        // "Extra" should come in without a question.
        spec.books = {{"Introduction", 7, {{"Imported One", "Imported", false}, {"Imported Two", "", false}}},
                      {"Extra", 8, {{"Extra Page", "X", false}}}};
        ASSERT_TRUE(samplecourse::MakeCourse(other, spec));
        mode = std::make_unique<ScopedMode>(TRUE);
        running = std::make_unique<RunningApp>(std::vector<std::string>{path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
        v = running->view();
        // Drops what was said while starting, so that Saw() finds only messages of the merge.
        script.messages.clear();
    }
    void TearDown() override
    {
        // The program ends while the mode it ran in still holds.
        running.reset();
        mode.reset();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < v->GetCourse().GetSize(); ++i)
            names.emplace_back(v->GetCourse().GetAt(i)->GetName().GetString());
        return names;
    }

    IsolatedUser user;
    ModalScript script;
    std::string path, other;
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
    CMentoraView* v = nullptr;
};

TEST_F(InsertCourse, BooksComeInWithNewNamesForClashes)
{
    std::vector<std::string> offered;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_BOOK_ATTRIBUTES)
            return std::nullopt;
        auto* d = static_cast<CBookAttributesDlg*>(step.window);
        // Recorded before the answer is chosen, so the size is 1 at the first dialog, 2 at the
        // second and 3 at the third.
        offered.emplace_back(d->m_strBookName.GetString());
        // First an empty name, then the book's own again, then a free one.
        const char* name = offered.size() == 1 ? "" : offered.size() == 2 ? "introduction" : "Imported Intro";
        d->SetDlgItemText(IDC_BOOK_NAME, name);
        // The control and the member get the same name, whichever of them is read after IDOK.
        d->m_strBookName = name;
        return IDOK;
    };
    ASSERT_TRUE(v->InsertCourse(other.c_str()));
    EXPECT_EQ((std::vector<std::string> {"Introduction", "Lessons", "Imported Intro", "Extra"}), Names());
    // Two refused names and one accepted. "introduction" is refused too, so case does not make a
    // name different.
    EXPECT_EQ(3u, offered.size());
    EXPECT_TRUE(script.Saw("There is a book name conflict."));
    EXPECT_TRUE(script.Saw("Invalid Book Name"));
    // The renamed book keeps its id 7.
    CNavObjBase* imported = v->FindBookById(7);
    ASSERT_NE(nullptr, imported);
    EXPECT_EQ(2, imported->GetPageCount());
    // Page indexes start at 0, so this is "Imported Two".
    EXPECT_TRUE(CAppFile::SubFileExists(v->GetPageStore(), imported->GetPageFileName(1)));
    EXPECT_TRUE(running->doc()->IsModified());

    // The same course again: its pages are already there.
    script.messages.clear();
    EXPECT_FALSE(v->InsertCourse(other.c_str()));
    EXPECT_TRUE(script.Saw("Error: Pages from this book\nhave already been imported.\nThis is not allowed."));
    EXPECT_EQ(4u, Names().size());
}

TEST_F(InsertCourse, ACancelledRenameLeavesTheBookOut)
{
    script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
        return step.templateId == IDD_BOOK_ATTRIBUTES ? std::optional<int>(IDCANCEL) : std::nullopt;
    };
    // Leaving one book out is not a failure: "Extra" still comes in.
    EXPECT_TRUE(v->InsertCourse(other.c_str()));
    EXPECT_EQ((std::vector<std::string> {"Introduction", "Lessons", "Extra"}), Names());
}

TEST_F(InsertCourse, AUsedBookIdStopsTheMergeBeforeAnyCopy)
{
    const std::string clash = user.file("Clash.QXC");
    samplecourse::CourseSpec spec;
    // The name is free, but the open course already has a book with id 2.
    spec.books = {{"Other", 2, {{"Its Page", "C", false}}}};
    ASSERT_TRUE(samplecourse::MakeCourse(clash, spec));
    EXPECT_FALSE(v->InsertCourse(clash.c_str()));
    EXPECT_TRUE(script.Saw("Error: One or more of the books in the course\nto be imported has already been "
                           "imported.\nThis is not allowed."));
    EXPECT_EQ(2u, Names().size());
    EXPECT_FALSE(running->doc()->IsModified());
    EXPECT_FALSE(v->InsertCourse(user.file("missing.qxc").c_str()));
}

} // namespace
