// A page copied and pasted in the table of contents while the disk of the
// working copy is full: whatever step of the paste finds no room (the copy
// of the page's file, or the copy's own record, which must name the copy
// and not the page it came from), the author is told once why, and no page
// is left half pasted (a copy whose record names the page it came from is
// a damaged course); once there is room the paste goes through and the
// course saves whole.
#include "tests/road/ui/AuthorRoad.h"

#include "resources/ids/TocDlg.h"
#include "shell/ProgramSetup.h"
#include "shell/TocDlg.h"
#include "store/model/NavObjBase.h"
#include "tests/store/StoreCheck.h"
#include "tests/support/FileFaults.h"

#include <sys/stat.h>

namespace {

using namespace road;

class FullDiskPaste : public SmallCacheRoad {};

TEST_F(FullDiskPaste, APasteWithoutRoomIsToldWithWhyAndLeavesNoHalfPastedPage)
{
    const std::string path = AuthorsCourse();
    // The sample's store, with sectors to spare, and one made with none to
    // spare.
    const samplecourse::CourseSpec roomy = samplecourse::SampleSpec();
    samplecourse::CourseSpec tight;
    ASSERT_NO_FATAL_FAILURE(SampleWithSectorsToSpare(path, 0, tight));
    CProgramSetup program;

    const struct {
        const char* what;
        const samplecourse::CourseSpec& course;
    } rows[] = {
        {"a store with sectors to spare", roomy},
        {"a store made with no sector to spare", tight},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), row.course));
        Start(TRUE, path);
        ASSERT_NE(View(), nullptr);
        CNavObjBase* book = View()->GetCurrentBook();
        const int nPages = book->GetPageCount();
        // The first page copied, the disk filled (or not), the copy pasted
        // after the last page.
        auto copyAndPaste = [&](bool bFill) {
            answers.messages.clear();
            answers.onDialog = [&, bFill](platform::ModalStep& step) -> std::optional<int> {
                if (step.templateId != IDD_TOC)
                    return std::nullopt;
                auto* toc = static_cast<CTocDlg*>(step.window);
                toc->m_tree.SelectItem(toc->FindPageItem(book, 0));
                toc->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOC_COPY, BN_CLICKED), 0);
                if (bFill)
                    EXPECT_TRUE(cache->disk.FillLeaving(0));
                toc->m_tree.SelectItem(toc->FindPageItem(book, nPages - 1));
                toc->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOC_PASTE, BN_CLICKED), 0);
                return IDCANCEL;
            };
            Command(ID_EDIT_TOC);
            answers.onDialog = nullptr;
            AfxPumpPendingMessages(); // what the paste posted has run
        };
        copyAndPaste(true);
        // Not pasted, and told once why.
        EXPECT_EQ(book->GetPageCount(), nPages);
        EXPECT_EQ(answers.messages,
                  std::vector<std::string> {"The pages could not be copied; nothing was pasted.\nThe disk is full."});

        // Room again: the paste goes through and the course saves whole.
        ASSERT_TRUE(cache->Emptied());
        copyAndPaste(false);
        EXPECT_EQ(answers.messages, std::vector<std::string> {});
        EXPECT_EQ(book->GetPageCount(), nPages + 1);
        EXPECT_TRUE(Save()) << (answers.messages.empty() ? "" : answers.messages.front());
        Quit();
        const std::vector<std::string> problems = storetest::StoreProblems(path);
        EXPECT_TRUE(problems.empty()) << problems.front();
        EXPECT_COURSE_WHOLE(path);
        ::unlink(path.c_str());
    }
}

} // namespace
