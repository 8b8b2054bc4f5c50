// The sample course that ./run.sh opens, as a newcomer tours it: every
// element kind the program has stands on a page whose line says what to do
// with it, the picture page's hot spot is where its line says, and Find
// works without building the index first.
#include "tests/road/ui/AuthorRoad.h"

#include "platform/ui/WindowApi.h"
#include "resources/ids/IndexDlg.h"
#include "shell/IndexDlg.h"
#include "shell/ProgramSetup.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace {

using namespace road;

// Whether a page's record dump holds an object (a record, or a record nested
// in one) of that name.
bool HoldsObject(const std::string& records, const std::string& name)
{
    const std::string head = "OBJECT:" + name;
    for (size_t at = records.find(head); at != std::string::npos; at = records.find(head, at + 1)) {
        const size_t end = at + head.size();
        if (end == records.size() || !std::isalnum(static_cast<unsigned char>(records[end])))
            return true;
    }
    return false;
}

class SampleTour : public AuthorRoad {
protected:
    void SetUp() override
    {
        AuthorRoad::SetUp();
        path = user.file("Sample.QXC");
        std::filesystem::copy_file(SAMPLE_COURSE_FILE, path);
    }

    bool ShowPage(int nBookId, const std::string& name)
    {
        CNavObjBase* book = View()->GetCourse().FindBookById(nBookId);
        if (!book)
            return false;
        for (int i = 0; i < book->GetPageCount(); ++i)
            if (book->GetPageName(i).GetString() == name) {
                View()->SetCurrentBook(book);
                View()->GoToPage(i);
                return WaitForPage() && View()->GetShownPageIndex() == i;
            }
        return false;
    }

    // Clicks the view's page at a point of the page, on whatever window lies
    // there, as the mouse does.
    HWND ClickPage(CPoint at)
    {
        CPoint screen = at;
        View()->ClientToScreen(&screen);
        HWND under = ::WindowFromPoint(screen);
        if (!under)
            return nullptr;
        CPoint local = screen;
        ::ScreenToClient(under, &local);
        Click(under, POINT{local.x, local.y});
        // A jump the click asked for has been carried out.
        EXPECT_TRUE(WaitForJump(View()));
        return under;
    }

    std::string path;
    CProgramSetup program;
};

// Each kind is on a page whose line (its text records) tells the newcomer
// what to do with it.
TEST_F(SampleTour, EveryElementKindStandsOnAPageThatSaysWhatToDoWithIt)
{
    struct Kind {
        const char* record;
        const char* what;       // the element kind, for the failure message
        const char* pageLine;   // a piece of the line of a page that shows it
    };
    const Kind kinds[] = {
        {"TERTEXT", "rich text with links", "links"},
        {"IMAGE", "a picture", "picture"},
        {"BKGIMG", "a background picture", "full-page picture"},
        {"GRADIENT", "a colour or gradient background", ""},
        {"FCNBT", "a function button", "buttons"},
        {"VIDEO", "a film or a sound clip", "film"},
        {"MC", "multiple choice", "click an answer"},
        {"TF", "true/false", "true/false"},
        {"MMC", "several answers", "click every right one"},
        {"ORDER", "an ordered question", "click them in turn"},
        {"FIB", "fill in the blank", "type the answer"},
        {"MATCH", "matching", "capital"},
        {"LIST", "a list question", "list question"},
        {"SCORE", "the score display", "score display"},
        {"EXPLORER", "a web browser", "Right-click"},
        {"WEBMEDIA", "streaming media", "plays the clip"},
    };
    const std::map<std::string, std::string> pages = PageRecords(path);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        bool found = false;
        bool told = false;
        for (const auto& [name, records] : pages)
            if (HoldsObject(records, kind.record)) {
                found = true;
                told = told || HoldsText(records, kind.pageLine);
            }
        EXPECT_TRUE(found) << "no page holds " << kind.record;
        EXPECT_TRUE(told) << "no page with " << kind.record << " says \"" << kind.pageLine << "\"";
    }
    // A picture carries a marker (its hot spot is clicked below).
    bool marker = false;
    for (const auto& [name, records] : pages)
        marker = marker || HoldsObject(records, "MARKER");
    EXPECT_TRUE(marker);
}

// The picture page says: click the middle of the BMP picture to go to the
// first page. A click there goes; a click at its corner does nothing.
TEST_F(SampleTour, ThePicturesHotSpotIsWhereItsLineSays)
{
    bool said = false;
    for (const auto& [name, records] : PageRecords(path))
        said = said || (HoldsText(records, "BMP (its hot spot: click the middle of the picture to go to the first page)") &&
                        HoldsObject(records, "IMAGE"));
    EXPECT_TRUE(said) << "the picture page's line says where its hot spot is";

    Start(FALSE, path);
    ASSERT_TRUE(ShowPage(5, "Pictures"));
    CPage* page = View()->GetCurrentPage();
    ASSERT_NE(page, nullptr);
    CPageElement* bmp = nullptr;
    for (int i = 0; i < page->GetCount(PageSlotTable::Images); ++i)
        if (CPageElement* e = page->GetSlot(PageSlotTable::Images, i); e && e->GetMediaFileName() == "SAMPLE.BMP")
            bmp = e;
    ASSERT_NE(bmp, nullptr);
    const CRect rc = bmp->GetRect();

    ClickPage(rc.TopLeft() + CPoint(6, 6));
    EXPECT_EQ(View()->GetCurrentBook()->GetBookId(), 5);

    ClickPage(rc.CenterPoint());
    EXPECT_TRUE(PumpUntil([this] { return View()->GetCurrentBook()->GetBookId() == 1; }));
    EXPECT_EQ(View()->GetShownPageIndex(), 0);
    Quit();
}

// Find in Reader mode lists the book's words at once: the sample ships with
// its index. A word typed into the search box and Display go to its page.
TEST_F(SampleTour, FindWorksInTheShippedSample)
{
    Start(FALSE, path);
    ASSERT_TRUE(ShowPage(2, "First Lesson"));
    int keywords = 0;
    answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_INDEX)
            return std::nullopt;
        auto* dlg = static_cast<CIndexDlg*>(step.window);
        keywords = dlg->m_keywords.GetCount();
        CWnd* search = dlg->GetDlgItem(IDC_INDEX_SEARCH);
        CWnd* display = dlg->GetDlgItem(IDC_INDEX_DISPLAY);
        if (!search || !display)
            return IDCANCEL;
        Type(search->GetSafeHwnd(), "collects");
        Click(display->GetSafeHwnd(), POINT{4, 4});
        return IDOK;
    };
    Command(ID_FIND_WORD);
    EXPECT_TRUE(WaitForJump(View()));
    EXPECT_FALSE(answers.Saw("Index has not been built."));
    EXPECT_GT(keywords, 20);
    CNavObjBase* book = View()->GetCurrentBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(std::string(book->GetPageName(View()->GetShownPageIndex()).GetString()), "Second Lesson");
    Quit();
}

// A page that tells the newcomer what comes next is followed by that page:
// Next from it shows the page it names.
TEST_F(SampleTour, WhatAPageSaysComesNextIsThePageNextShows)
{
    Start(FALSE, path);
    int nSaid = 0;
    for (int nBookId = 1; nBookId <= 5; ++nBookId) {
        CNavObjBase* book = View()->GetCourse().FindBookById(nBookId);
        ASSERT_NE(book, nullptr) << nBookId;
        for (int i = 0; i < book->GetPageCount(); ++i) {
            const std::string name = book->GetPageName(i).GetString();
            if (book->IsPageHidden(i) || !ShowPage(nBookId, name))
                continue;
            std::string said;
            CPage* page = View()->GetCurrentPage();
            for (int n = 0; n < page->GetCount(PageSlotTable::Editors); ++n)
                if (CPageElement* e = page->GetSlot(PageSlotTable::Editors, n))
                    said += std::string(e->GetText().GetString()) + "\n";
            std::transform(said.begin(), said.end(), said.begin(), [](unsigned char c) { return std::tolower(c); });
            const size_t at = std::min(said.find(" come next"), said.find(" comes next"));
            if (at == std::string::npos)
                continue;
            ++nSaid;
            const std::string promise = said.substr(said.rfind(':', at) == std::string::npos ? 0 : said.rfind(':', at));
            Command(ID_NEXT_PAGE);
            ASSERT_TRUE(WaitForJump(View()));
            std::string next = View()->GetCurrentPage()->GetPageName().GetString();
            std::transform(next.begin(), next.end(), next.begin(), [](unsigned char c) { return std::tolower(c); });
            EXPECT_NE(promise.find(next + " come"), std::string::npos)
                << "\"" << name << "\" says" << promise << ", and Next shows \"" << next << "\"";
        }
    }
    EXPECT_GT(nSaid, 0);
    Quit();
}

} // namespace
