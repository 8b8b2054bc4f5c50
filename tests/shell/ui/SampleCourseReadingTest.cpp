// The sample course read by a newcomer: every page says in a line what it
// shows, every question is asked by a text above it, and a right answer
// shows the feedback its record holds.
#include "tests/shell/ui/SampleQuizRun.h"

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
    samplecourse::CourseSpec spec;
    std::string problem;
    EXPECT_TRUE(samplecourse::ReadCourseText(SAMPLE_TEXT_DIR "/Sample.kxf", &spec, &problem)) << problem;
    samplecourse::AddSampleQuiz(spec);
    samplecourse::AddPictureBook(spec);
    return spec;
}

TEST(SampleCourseReading, EveryPageHasItsLineAndNoTwoPagesShareOne)
{
    std::set<std::string> lines;
    for (const samplecourse::BookSpec& book : RealSample().books)
        for (const samplecourse::PageSpec& page : book.pages) {
            SCOPED_TRACE(book.name + " / " + page.name);
            const std::vector<CDataChunk> records = samplecourse::PageLineRecords(page.name);
            ASSERT_EQ(records.size(), 1u);
            CDataChunk line = records[0];
            int length = 0;
            const void* bytes = nullptr;
            ASSERT_TRUE(line.GetCharArray(1401, &length, &bytes));
            EXPECT_TRUE(lines.insert(std::string(static_cast<const char*>(bytes), static_cast<size_t>(length))).second);
        }
}

class SampleReading : public SampleQuizRun {
protected:
    void Adjust(samplecourse::CourseSpec& spec) override { spec.pageLines = true; }

    // The view's visible child windows.
    int VisibleChildren() const
    {
        int n = 0;
        for (CWnd* p = v->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT))
            n += p->IsWindowVisible() ? 1 : 0;
        return n;
    }

    CElementKindRegistration textKind{CEditorElement::MakeKind()};
};

TEST_F(SampleReading, EveryQuestionIsAskedByATextAboveIt)
{
    // The practice book (3) and the test book (4): each page's texts carry
    // its line and one question text per question.
    for (int bookId : {3, 4}) {
        CNavObjBase* book = v->FindBookById(bookId);
        ASSERT_NE(book, nullptr);
        for (int i = 0; book->IsValidPage(i); ++i) {
            SCOPED_TRACE(book->GetPageName(i).GetString());
            GoTo(bookId, i);
            CPage* page = v->GetCurrentPage();
            ASSERT_NE(page, nullptr);
            const int questions = page->GetCount(PageSlotTable::Questions);
            ASSERT_GE(questions, 1);
            EXPECT_EQ(page->GetCount(PageSlotTable::Editors), questions + 1);
            for (int q = 0; q < questions; ++q) {
                const CRect question = page->GetSlot(PageSlotTable::Questions, q)->GetRect();
                bool asked = false;
                for (int e = 0; e < page->GetCount(PageSlotTable::Editors); ++e) {
                    const CRect text = page->GetSlot(PageSlotTable::Editors, e)->GetRect();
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
        const int before = VisibleChildren();
        Choose(Question(0), c.answer);
        ASSERT_FALSE(HasFatalFailure());
        PumpFor(1500);
        EXPECT_EQ(VisibleChildren(), before + (c.feedback ? 1 : 0));
    }
}

} // namespace
