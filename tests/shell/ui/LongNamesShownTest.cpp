// A course whose names run to 200,000 characters: its books, chapters and
// pages, its questions' report names and its test's title. Every window that
// lists or labels such a name shows it cut, with an ellipsis, and opens at
// once; a box that edits a name holds it whole, and the course keeps every
// name whole through a save.
#include "tests/shell/ui/SampleQuizRun.h"

#include "foundation/ShownName.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/TextFit.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/PageAttributesDlg.h"
#include "resources/ids/ScoreDlg.h"
#include "resources/ids/TestConfigDlg.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"
#include "store/model/NavObjBase.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using shelltest::PumpFor;

constexpr size_t kLong = 200000;

// A long name: a word that tells it apart, then letters up to kLong.
std::string Long(const std::string& word) { return word + " " + std::string(kLong - word.size() - 1, 'n'); }

// What follows each question's report name.
const std::string kQuestionTail = " " + std::string(kLong, 'q');
std::string ReportName(const std::string& word) { return word + kQuestionTail; }

// The longest text a window may show for a name: the name cut, with the
// words a list row or a label puts round it.
constexpr int kLongestShown = 4 * kShownNameChars;

void Click(CWnd& wnd, int nId) { wnd.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); }

class LongNames : public shelltest::SampleQuizRun {
protected:
    void Adjust(samplecourse::CourseSpec& spec) override
    {
        for (samplecourse::BookSpec& book : spec.books) {
            book.name = Long(book.name);
            for (samplecourse::PageSpec& page : book.pages) {
                page.name = Long(page.name);
                if (!page.chapter.empty())
                    page.chapter = Long(page.chapter);
            }
        }
        // Room for the names: every book file lists its pages' names.
        spec.storeSectors = 16384;
        spec.testTitle = Long("The Short Test");
        spec.questionNameTail = kQuestionTail;
        made = spec;
    }
public:
    // The learner starts the sample's short test from its page.
    void StartTheShortTest()
    {
        GoTo(3, 4);
        ASSERT_NO_FATAL_FAILURE(Choose(Question(0), "Start the short test"));
        ASSERT_TRUE(shelltest::PumpUntil([&] { return v->m_nTestLevel == 1; }));
    }

    samplecourse::CourseSpec made;
};

struct ShownCase;
class LongNamesShown : public LongNames, public ::testing::WithParamInterface<ShownCase> {};

struct ShownCase {
    const char* what;
    BOOL bWriter;
    // The window that must show on the way, by its template.
    UINT nTemplate;
    // A long name the window shows (cut).
    std::string name;
    std::function<void(LongNames& run, CMentoraView& view, CWnd& frame)> open;
    // What to do in a window of this template before it closes.
    std::map<UINT, std::function<void(CWnd&)>> inside = {};
};

std::ostream& operator<<(std::ostream& os, const ShownCase& c) { return os << c.what; }

TEST_P(LongNamesShown, EveryShownEntryIsTheNameCut)
{
    const ShownCase& c = GetParam();
    Start(c.bWriter);
    // The frame's title names the page cut.
    CString title;
    running->frame()->GetWindowText(title);
    EXPECT_LT(title.GetLength(), kLongestShown) << title.Left(200).GetString();

    std::vector<std::string> faults;
    int nShown = 0;
    bool bTemplateSeen = false;
    const std::string cut = std::string(ShownName(c.name.c_str()).GetString());
    ASSERT_LT(cut.size(), c.name.size());
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog || step.window == nullptr)
            return IDCANCEL;
        auto* wnd = dynamic_cast<CWnd*>(static_cast<CCmdTarget*>(step.window));
        if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr)
            return IDCANCEL;
        bTemplateSeen = bTemplateSeen || step.templateId == c.nTemplate;
        wnd->ShowWindow(SW_SHOW);
        PumpFor(10);
        for (const CString& text : platform::ShownTexts(wnd->GetSafeHwnd())) {
            if (text.GetLength() > kLongestShown)
                faults.push_back("template " + std::to_string(step.templateId) + " shows " +
                                 std::to_string(text.GetLength()) + " characters: " + text.Left(80).GetString());
            if (step.templateId == c.nTemplate && std::string(text.GetString()).find(cut) != std::string::npos)
                ++nShown;
        }
        const auto in = c.inside.find(step.templateId);
        if (in != c.inside.end())
            in->second(*wnd);
        return IDCANCEL;
    };
    c.open(*this, *v, *running->frame());
    script.onDialog = nullptr;
    EXPECT_TRUE(bTemplateSeen) << "the window of template " << c.nTemplate << " never showed";
    EXPECT_GT(nShown, 0) << "no entry shows the name " << cut;
    std::string all;
    for (const std::string& f : faults)
        all += f + "\n";
    EXPECT_EQ(all, "");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LongNamesShown,
    ::testing::Values(
        ShownCase{"Table of Contents, Writer: books, chapters and pages", TRUE, IDD_TOC, Long("Welcome"),
                  [](LongNames&, CMentoraView&, CWnd& frame) { frame.SendMessage(WM_COMMAND, ID_EDIT_TOC, 0); }},
        ShownCase{"Table of Contents, Reader", FALSE, IDD_TOC, Long("Getting Started"),
                  [](LongNames&, CMentoraView& view, CWnd&) {
                      int nBookId = 1;
                      CGuidValue guid;
                      CString strBook;
                      view.ChoosePage(nBookId, guid, strBook);
                  }},
        ShownCase{"Test Selection: the tests' titles", TRUE, IDD_TEST_SELECTION, Long("The Short Test"),
                  [](LongNames&, CMentoraView&, CWnd& frame) { frame.SendMessage(WM_COMMAND, ID_CONFIGURE_TESTS, 0); }},
        ShownCase{"Test Configuration: the books", TRUE, IDD_TEST_CONFIG, Long("Practice Questions"),
                  [](LongNames&, CMentoraView&, CWnd& frame) { frame.SendMessage(WM_COMMAND, ID_CONFIGURE_TESTS, 0); },
                  {{IDD_TEST_SELECTION, shelltest::EditTheFirstTest}}},
        ShownCase{"Login: the test's title", FALSE, IDD_LOGIN, Long("The Short Test"),
                  [](LongNames&, CMentoraView& view, CWnd&) {
                      CStringArray fields;
                      view.BeginTest(Long("The Short Test").c_str(), fields, TRUE);
                  }},
        ShownCase{"Questions Left: the questions and their pages", FALSE, IDD_QUESTIONS_LEFT, ReportName("Test: largest ocean"),
                  [](LongNames& run, CMentoraView& view, CWnd&) {
                      run.StartTheShortTest();
                      view.ConfirmLeaveTest();
                  }},
        ShownCase{"Questions Left: the pages", FALSE, IDD_QUESTIONS_LEFT, Long("Question One"),
                  [](LongNames& run, CMentoraView& view, CWnd&) {
                      run.StartTheShortTest();
                      view.ConfirmLeaveTest();
                  }},
        ShownCase{"Score: the questions' report names", FALSE, IDD_SCORE, ReportName("Test: the moon is a planet"),
                  [](LongNames& run, CMentoraView& view, CWnd&) {
                      run.StartTheShortTest();
                      shelltest::AnswerTheShortTest(view);
                  }}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return "Case" + std::to_string(info.index); });

// The page's name in Page Attributes is there to be edited: the box holds
// it whole, and OK without a change keeps it; saved, the course keeps every
// name whole.
TEST_F(LongNames, AnEditBoxHoldsTheWholeNameAndASaveKeepsEveryName)
{
    Start(TRUE);
    const std::string pageName = made.books[0].pages[0].name;
    CString held;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        auto* wnd = step.window ? dynamic_cast<CWnd*>(static_cast<CCmdTarget*>(step.window)) : nullptr;
        if (wnd == nullptr)
            return IDCANCEL;
        if (step.templateId == IDD_TOC) {
            Click(*wnd, IDC_TOC_EDIT);
            return IDCANCEL;
        }
        if (step.templateId == IDD_PAGE_ATTRIBUTES)
            wnd->GetDlgItemText(IDC_PAGE_NAME, held);
        return IDCANCEL;
    };
    running->frame()->SendMessage(WM_COMMAND, ID_EDIT_TOC, 0);
    script.onDialog = nullptr;
    EXPECT_EQ(static_cast<size_t>(held.GetLength()), pageName.size());
    EXPECT_TRUE(std::string(held.GetString()) == pageName) << held.Left(40).GetString();

    // Saved and opened again, every book and page has its whole name.
    running->doc()->SetModifiedFlag(TRUE);
    running->frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_FALSE(running->doc()->IsModified());
    Start(FALSE);
    for (const samplecourse::BookSpec& book : made.books) {
        CNavObjBase* pBook = v->FindBookById(book.bookId);
        ASSERT_NE(pBook, nullptr) << book.bookId;
        EXPECT_TRUE(std::string(pBook->GetName().GetString()) == book.name) << book.bookId;
        ASSERT_EQ(pBook->GetPageCount(), static_cast<int>(book.pages.size()));
        for (int i = 0; i < pBook->GetPageCount(); ++i)
            EXPECT_TRUE(std::string(pBook->GetPageName(i).GetString()) == book.pages[static_cast<size_t>(i)].name)
                << book.bookId << ", page " << i;
    }
}

} // namespace
