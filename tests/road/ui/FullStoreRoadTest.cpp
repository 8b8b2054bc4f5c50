// The author's road on a course whose store is all but full: whatever fills
// it (a page brought in with Insert > File, pages pasted in the contents,
// text typed on a page, pictures and a film put on a page with Insert) goes in, the course saves at once, as often as the
// author likes, and the saved course opens again with everything in it and
// nothing that points at nothing. No close and reopen is asked for.
#include "tests/road/ui/AuthorRoad.h"

#include "resources/ids/TocDlg.h"
#include "shell/ProgramSetup.h"
#include "shell/TocDlg.h"
#include "store/model/NavObjBase.h"
#include "store/model/Page.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TimerHand.h"

#include <filesystem>
#include <optional>

namespace {

using namespace road;
namespace fs = std::filesystem;

// The sectors of the course file's store in use, and its free ones.
std::pair<int, int> StoreUse(const std::string& path)
{
    CPmtStore store;
    if (!store.Open(path.c_str(), FALSE) || !store.LoadTables())
        return {-1, -1};
    return {store.GetSectorCount() - store.CountFreeSectors(), store.CountFreeSectors()};
}

class FullStoreRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        EnsureGui();
        course = user.file("Übungen/Kürs.QXC");
        // A new element is placed with a click on the page.
        answers.onTracking = [this](platform::ModalStep&) -> std::optional<int> {
            return ClickToPlace(hand, placements, View()->GetSafeHwnd(), POINT{300, 250});
        };
    }
    // The sample course on a store with two sectors free: made once to
    // learn what it takes, then again on a store just that large.
    void MakeFullCourse()
    {
        fs::create_directories(user.file("Übungen"));
        const std::string made = user.file("made.QXC");
        samplecourse::CourseSpec sample;
        ASSERT_NO_FATAL_FAILURE(SampleWithSectorsToSpare(made, 2, sample));
        ASSERT_TRUE(samplecourse::MakeCourse(made, sample));
        ASSERT_EQ(2, StoreUse(made).second);
        fs::rename(made, course);
    }
    void TearDown() override
    {
        AuthorRoad::TearDown();
        answers.onDialog = nullptr;
    }

    // Insert > File with an interchange file written into the user's folder.
    void InsertNewFile(const std::string& name, const std::string& text)
    {
        const std::string file = user.file(name);
        std::ofstream(file, std::ios::binary) << text;
        InsertFile(file);
    }
    // Table of Contents: the first page of the shown book copied, and
    // pasted after it as often as asked.
    void PasteFirstPage(int nTimes)
    {
        CNavObjBase* book = View()->GetCurrentBook();
        answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_TOC)
                return std::nullopt;
            auto* toc = static_cast<CTocDlg*>(step.window);
            CTreeCtrl& tree = toc->m_tree;
            auto click = [&](HTREEITEM h) { ClickTreeItem(tree, h); };
            click(toc->FindPageItem(book, 0));
            toc->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOC_COPY, BN_CLICKED), 0);
            for (int i = 0; i < nTimes; ++i) {
                click(toc->FindPageItem(book, 0));
                toc->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOC_PASTE, BN_CLICKED), 0);
                AfxPumpPendingMessages();
            }
            return IDCANCEL;
        };
        Command(ID_EDIT_TOC);
        answers.onDialog = nullptr;
    }
    // Nothing said the course was full or could not be saved.
    void ExpectNoComplaint()
    {
        for (const std::string& m : answers.messages) {
            EXPECT_EQ(std::string::npos, m.find("Full")) << m;
            EXPECT_EQ(std::string::npos, m.find("Can't")) << m;
            EXPECT_EQ(std::string::npos, m.find("could not")) << m;
            EXPECT_EQ(std::string::npos, m.find("close and reopen")) << m;
        }
    }
    // The pages of the saved course as text, all in one.
    std::string AllPages()
    {
        std::string all;
        for (const auto& [name, records] : PageRecords(platform::ProgramPath(course).GetString()))
            all += records;
        return all;
    }

    // Insert > Image or Video with the file chosen in the file dialog,
    // placed with a click.
    void InsertMedia(UINT nCommand, const std::string& file)
    {
        const PageSlotTable table = nCommand == ID_INSERT_VIDEO ? PageSlotTable::Videos : PageSlotTable::Images;
        const int before = View()->GetCurrentPage()->GetCount(table);
        placements = 1;
        answers.files.push_back(platform::ProgramPath(file).GetString());
        Command(nCommand);
        EXPECT_EQ(View()->GetCurrentPage()->GetCount(table), before + 1)
            << file << (answers.messages.empty() ? "" : ": " + answers.messages.back());
        placements = 0;
    }

    std::string course;
    // The program's element kinds, for what Insert puts on the page.
    std::optional<CProgramSetup> program;
    testsupport::TimerHand hand;
    int placements = 0;
};

// A page whose text and picture are each far larger than the room the
// store has left (the picture, "Gross.bmp", lies beside the file).
std::string LongTextPage(const char* pageName, const std::string& words)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    while (rtf.size() < 300000)
        rtf += words + " ";
    rtf += "}";
    return std::string("OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"") + pageName + "\";\n" +
           "OBJECT:TERTEXT{XPOS=60;YPOS=80;WIDTH=300;HEIGHT=100;TERTEXT=\"" + Hex(rtf) + "\";};\n" +
           "OBJECT:IMAGE{XPOS=400;YPOS=80;WIDTH=200;HEIGHT=200;MEDIA=\"Gross.bmp\";};\n};};};\n";
}

enum class Fill { Import, Paste, Type, Pictures, Film };

struct FillRoad {
    const char* what;
    Fill how;
    std::vector<std::string> held; // texts the saved pages hold
    int pagesAdded;
};

TEST_F(FullStoreRoad, WhateverFillsTheStoreGoesInAndTheCourseSavesAtOnce)
{
    const FillRoad roads[] = {
        {"a long page with a large picture brought in with Insert > File, then a short one", Fill::Import,
         {"Zwischen Bergen und Waeldern", "Ganz kurz", "Gross.bmp"}, 2},
        {"the first page pasted twelve times in the contents", Fill::Paste, {}, 12},
        {"text typed into a new text box", Fill::Type, {"Typed on a full course and kept"}, 0},
        // (Each was refused with "This Media is too large to fit into QXC.",
        // and the course was to be closed and opened again.)
        {"a picture of 690 KB, then one of 2.7 MB, with Insert > Image", Fill::Pictures,
         {"Foto.bmp", "Grosses Foto.bmp"}, 0},
        {"a film with Insert > Video", Fill::Film, {"Film.avi"}, 0},
    };
    for (const FillRoad& road : roads) {
        SCOPED_TRACE(road.what);
        MakeFullCourse();
        answers.messages.clear();
        program.reset();
        if (road.how == Fill::Pictures || road.how == Fill::Film)
            program.emplace();
        Start(TRUE, course);
        ASSERT_TRUE(Doc()->IsEditing());
        const int pagesBefore = View()->GetCurrentBook()->GetPageCount();
        switch (road.how) {
        case Fill::Import:
            testsupport::WriteSolidBmp(user.file("Gross.bmp"), 300, 300, 30, 160, 60);
            InsertNewFile("Lang.kxf", LongTextPage("Lange Seite", "Zwischen Bergen und Waeldern"));
            InsertNewFile("Kurz.kxf", "OBJECT:COURSE{OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"Kurze Seite\";\n"
                                   "OBJECT:TERTEXT{XPOS=60;YPOS=80;WIDTH=300;HEIGHT=100;TERTEXT=\"" +
                                       Hex("{\\rtf1\\ansi Ganz kurz}") + "\";};\n};};};\n");
            break;
        case Fill::Paste:
            PasteFirstPage(12);
            break;
        case Fill::Type: {
            HWND text = AddTextBox();
            ASSERT_NE(nullptr, text);
            Type(text, "Typed on a full course and kept");
            break;
        }
        case Fill::Pictures:
            testsupport::WriteSolidBmp(user.file("Übungen/Foto.bmp"), 480, 480, 30, 160, 60);
            testsupport::WriteSolidBmp(user.file("Übungen/Grosses Foto.bmp"), 950, 950, 160, 30, 60);
            InsertMedia(ID_INSERT_IMAGE, user.file("Übungen/Foto.bmp"));
            InsertMedia(ID_INSERT_IMAGE, user.file("Übungen/Grosses Foto.bmp"));
            break;
        case Fill::Film:
            fs::copy_file(std::string(MEDIA_TEST_DATA) + "/big-1600x1200-mjpeg.avi", user.file("Übungen/Film.avi"));
            InsertMedia(ID_INSERT_VIDEO, user.file("Übungen/Film.avi"));
            break;
        }
        EXPECT_EQ(pagesBefore + road.pagesAdded, View()->GetCurrentBook()->GetPageCount());
        // Saved at once, and again after a further change.
        Doc()->SetModifiedFlag(TRUE);
        bool saved = Save();
        Doc()->SetModifiedFlag(TRUE);
        saved = saved && Save();
        EXPECT_TRUE(saved);
        ExpectNoComplaint();
        QuitAnswering(IDNO);
        if (!saved) {
            fs::remove_all(user.file("Übungen"));
            continue;
        }

        EXPECT_COURSE_WHOLE(course);
        const std::string pages = AllPages();
        for (const std::string& text : road.held)
            EXPECT_TRUE(HoldsText(pages, text)) << text;
        // Every medium a page names is in the course.
        const auto records = Records(platform::ProgramPath(course).GetString());
        for (const auto& [page, text] : PageRecords(platform::ProgramPath(course).GetString()))
            for (const std::string& name : NamedMedia(text))
                EXPECT_EQ(1u, records.count(name)) << page << " names " << name << ", which the course lacks";
        // The course opens again for writing, with every page of the book.
        Reopen(course);
        EXPECT_EQ(pagesBefore + road.pagesAdded, View()->GetCurrentBook()->GetPageCount());
        ExpectNoComplaint();
        Quit();
        fs::remove_all(user.file("Übungen"));
    }
}

} // namespace
