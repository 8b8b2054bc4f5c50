// A page the author adds while the working copy's disk is full: the page's
// file cannot be written, and the author is told so together with why, by
// New Page, by the table of contents and by Insert > File. The book lists
// no page without its file, and once there is room the same step goes
// through.
#include "tests/road/ui/AuthorRoad.h"

#include "resources/ids/PageAttributesDlg.h"
#include "resources/ids/TocDlg.h"
#include "shell/ProgramSetup.h"
#include "shell/TocDlg.h"
#include "store/model/NavObjBase.h"
#include "tests/support/FileFaults.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>

namespace {

using namespace road;

class CantSaveReason : public SmallCacheRoad {};

TEST_F(CantSaveReason, APageThatCannotBeWrittenOnAFullDiskIsToldWithWhy)
{
    const std::string folder = AuthorsFolder();
    const std::string path = AuthorsCourse();
    // A store with no sector to spare: a new page makes it grow.
    samplecourse::CourseSpec sample;
    ASSERT_NO_FATAL_FAILURE(SampleWithSectorsToSpare(path, 0, sample));
    ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), sample));
    CProgramSetup program;

    const struct {
        const char* what;
        std::function<void()> addPage;
    } roads[] = {
        {"New Page", [&] { Command(ID_PAGE_NEW); }},
        {"the table of contents' Add",
         [&] {
             answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
                 if (step.templateId == IDD_PAGE_ATTRIBUTES)
                     return IDOK;
                 if (step.templateId != IDD_TOC)
                     return std::nullopt;
                 auto* toc = static_cast<CTocDlg*>(step.window);
                 toc->m_tree.SelectItem(toc->FindPageItem(View()->GetCurrentBook(), 0));
                 toc->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOC_ADD, BN_CLICKED), 0);
                 return IDCANCEL;
             };
             Command(ID_EDIT_TOC);
             answers.onDialog = nullptr;
         }},
        {"Insert > File",
         [&] {
             const std::string file = folder + "/Neue Seite.kxf";
             std::ofstream(file, std::ios::binary)
                 << "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"Eingef\xC3\xBCgt\";};};};\n";
             InsertFile(file);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        Start(TRUE, path);
        ASSERT_NE(View(), nullptr);
        CNavObjBase* book = View()->GetCurrentBook();
        const int nPages = book->GetPageCount();
        ASSERT_TRUE(cache->disk.FillLeaving(0));
        answers.messages.clear();
        road.addPage();
        EXPECT_TRUE(PumpUntil([this] { return answers.Saw("Can't save"); }));
        int nCantSave = 0;
        for (const std::string& m : answers.messages) {
            if (m.rfind("Can't save", 0) != 0)
                continue;
            ++nCantSave;
            EXPECT_NE(m.find("\nThe disk is full."), std::string::npos) << m;
        }
        EXPECT_GE(nCantSave, 1) << (answers.messages.empty() ? "no message" : answers.messages.front());
        // The page that has no file is not in the book.
        EXPECT_EQ(book->GetPageCount(), nPages);

        // Room again: the same step adds the page.
        ASSERT_TRUE(cache->Emptied());
        answers.messages.clear();
        road.addPage();
        EXPECT_TRUE(PumpUntil([&] { return book->GetPageCount() == nPages + 1; }));
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
        EXPECT_EQ(book->GetPageCount(), nPages + 1);
        QuitAnswering(IDNO);
    }
}

} // namespace
