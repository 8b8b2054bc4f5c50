// The sample course read by a newcomer: every page says in a line what it
// shows, every question is asked by a text above it, and a right answer
// shows the feedback its record holds.
#include "tests/shell/ui/SampleQuizRun.h"

#include "questions/FibQuestionPage.h"
#include "questions/QuestionHolder.h"
#include "text/EditorElement.h"
#include "tools/samplecourse/CourseText.h"
#include "tools/samplecourse/SampleImages.h"
#include "tools/samplecourse/SampleQuestions.h"
#include "tools/samplecourse/SampleText.h"

#include <set>

namespace {

using namespace shelltest;

// The books and pages of the sample course that ./run.sh opens.
samplecourse::CourseSpec RealSample()
{
    // The read comes first and fills the spec; the three Add calls then extend the same object. A
    // function that returns a value can't use ASSERT_TRUE, so a failed read is only recorded as a
    // failure and the caller still gets a spec.
    samplecourse::CourseSpec spec;
    std::string problem;
    EXPECT_TRUE(samplecourse::ReadCourseText(SAMPLE_TEXT_DIR "/Sample.kxf", &spec, &problem)) << problem;
    samplecourse::AddSampleHolderElements(spec);
    samplecourse::AddSampleQuiz(spec);
    samplecourse::AddPictureBook(spec);
    return spec;
}

TEST(SampleCourseReading, EveryPageHasItsLineAndNoTwoPagesShareOne)
{
    // Declared outside both loops, so a line must be unique over the whole course and not just
    // within its book.
    std::set<std::string> lines;
    // The loop binds to a member of the temporary that RealSample returns, which keeps the whole
    // spec alive until the loop ends. Reaching the books through a function that returns a
    // reference would not.
    for (const samplecourse::BookSpec& book : RealSample().books)
        for (const samplecourse::PageSpec& page : book.pages) {
            SCOPED_TRACE(book.name + " / " + page.name);
            const std::vector<CDataChunk> records = samplecourse::PageLineRecords(page.name);
            // Fatal, because records[0] is read next. A page without a line, or with two, ends the
            // test here.
            ASSERT_EQ(records.size(), 1u);
            CDataChunk line = records[0];
            int length = 0;
            const void* bytes = nullptr;
            ASSERT_TRUE(line.GetCharArray(1401, &length, &bytes));
            // The string is built from pointer and length, so it needs no terminating zero. The
            // second member of insert's result is false when an earlier page already gave the same
            // text.
            EXPECT_TRUE(lines.insert(std::string(static_cast<const char*>(bytes), static_cast<size_t>(length))).second);
        }
}

class SampleReading : public SampleQuizRun {
protected:
    // SetUp calls this after adding the quiz and before MakeCourse, so the page lines are already
    // in the course file when the program opens it.
    void Adjust(samplecourse::CourseSpec& spec) override { spec.pageLines = true; }

    // The view's visible child windows.
    int VisibleChildren() const
    {
        int n = 0;
        for (CWnd* p = v->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
            n += p->IsWindowVisible() ? 1 : 0;
        return n;
    }

    // As a member it is constructed with the fixture, before SetUp starts the program on the
    // course. SetUp itself registers just the question kinds.
    CElementKindRegistration textKind{CEditorElement::MakeKind()};
};

TEST_F(SampleReading, EveryQuestionIsAskedByATextAboveIt)
{
    // The practice book (3) and the test book (4): each page's texts carry
    // its line and one question text per question.
    for (int bookId : {3, 4}) {
        CNavObjBase* book = v->FindBookById(bookId);
        ASSERT_NE(book, nullptr);
        // The pages are walked by index until the first one that is not valid.
        for (int i = 0; book->IsValidPage(i); ++i) {
            SCOPED_TRACE(book->GetPageName(i).GetString());
            GoTo(bookId, i);
            CPage* page = v->GetCurrentPage();
            ASSERT_NE(page, nullptr);
            const int questions = page->GetCount(PageSlotTable::Questions);
            // Without this, a page with no questions would skip the loop below and pass unchecked.
            ASSERT_GE(questions, 1);
            // The extra one is the page's own line: a page with two questions must have three
            // texts.
            EXPECT_EQ(page->GetCount(PageSlotTable::Editors), questions + 1);
            for (int q = 0; q < questions; ++q) {
                const CRect question = page->GetSlot(PageSlotTable::Questions, q)->GetRect();
                bool asked = false;
                for (int e = 0; e < page->GetCount(PageSlotTable::Editors); ++e) {
                    const CRect text = page->GetSlot(PageSlotTable::Editors, e)->GetRect();
                    // A text counts when its bottom edge lies from 40 above the question's top to
                    // 2 below it, and the two overlap sideways. For a question whose top is 100, a
                    // bottom of 60 to 102 will do. The strict comparisons leave out a text that
                    // merely touches the question's side.
                    asked = asked || (text.bottom <= question.top + 2 && text.bottom >= question.top - 40 &&
                                      text.left < question.right && text.right > question.left);
                }
                EXPECT_TRUE(asked) << "question " << q;
            }
        }
    }
}

TEST_F(SampleReading, ARightAnswerShowsItsFeedbackAndAWrongOneNone)
{
    struct Case {
        const char* answer;
        bool feedback;
    };
    for (const Case& c : {Case{"Lyon", false}, Case{"Paris", true}}) {
        SCOPED_TRACE(c.answer);
        GoTo(3, 0);
        // Counted anew for each answer, after the jump has finished and before the click, so that
        // only windows the answer brings up make a difference.
        const int before = VisibleChildren();
        Choose(Question(0), c.answer);
        // An ASSERT inside GoTo or Choose returns from that helper alone; this check is what stops
        // the test itself.
        ASSERT_FALSE(HasFatalFailure());
        // The feedback is waited for; where none comes, the time it would
        // take.
        if (c.feedback)
            PumpUntil([&] { return VisibleChildren() == before + 1; });
        else
            PumpFor(1500);
        // The outcome of PumpUntil is not looked at, so this comparison decides in both cases: one
        // more window for the right answer, the same number for the wrong one.
        EXPECT_EQ(VisibleChildren(), before + (c.feedback ? 1 : 0));
    }
}

// The feedback of a right answer pops up where it covers no question and no
// question's text: the learner goes on answering while it shows.
TEST_F(SampleReading, FeedbackCoversNoQuestion)
{
    struct Case {
        int page;
        int question;
        const char* answer;
    };
    const Case cases[] = {{0, 0, "Paris"}, {0, 1, "True"}, {1, 0, "jupiter"}, {1, 1, "blue"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        GoTo(3, c.page);
        // The windows themselves are kept, not their number, because the test needs to find the
        // new one and measure it.
        std::set<CWnd*> before;
        for (CWnd* p = v->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
            if (p->IsWindowVisible())
                before.insert(p);
        CQuestionHolder* question = Question(c.question);
        ASSERT_NE(question, nullptr);
        // The question's own kind picks the way to answer: a fill-in page gets its text set and is
        // checked directly, anything else goes through a button click.
        if (CFibQuestionPage* fib = question->GetFibPage()) {
            fib->GetDlgItem(827)->SetWindowText(c.answer);
            fib->CheckAnswer();
        } else {
            Choose(question, c.answer);
        }
        ASSERT_FALSE(HasFatalFailure());
        CWnd* popup = nullptr;
        // Each call scans the children again and takes a visible one that was not there before the
        // answer. The pointer is captured by reference, so it is still set after the wait.
        PumpUntil([&] {
            for (CWnd* p = v->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
                if (p->IsWindowVisible() && !before.count(p))
                    popup = p;
            return popup != nullptr;
        });
        ASSERT_NE(popup, nullptr) << "no feedback showed";
        CRect shown;
        popup->GetWindowRect(&shown);
        // GetWindowRect gives screen coordinates, while the elements' rectangles are compared in
        // the view's; without this step the overlap test would mean nothing.
        v->ScreenToClient(&shown);
        CPage* page = v->GetCurrentPage();
        for (PageSlotTable slot : {PageSlotTable::Questions, PageSlotTable::Editors})
            for (int i = 0; i < page->GetCount(slot); ++i) {
                CRect covered;
                const CRect element = page->GetSlot(slot, i)->GetRect();
                // IntersectRect is nonzero only when the two share some area, so a popup that just
                // touches an element's edge passes. The page's own line is among the editors, so
                // it must stay uncovered too.
                EXPECT_FALSE(covered.IntersectRect(&shown, &element))
                    << "the feedback covers element " << i << " of kind " << static_cast<int>(slot);
            }
    }
}

} // namespace
