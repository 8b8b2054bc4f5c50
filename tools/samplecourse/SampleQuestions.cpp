/*
 * Describes the sample's quizzes in two steps: first as books and pages, then as the element
 * records of those pages. AddSampleQuiz and AddSampleHolderElements give pages the name of a
 * question set, and SampleQuestionRecords turns such a name into text lines and questions, using
 * builders that fill one record each. WriteSampleTest needs the finished books, since it looks
 * them up by id to save the test that the start-test page begins. The steps share the book ids,
 * the set names, the file name QUIZ.TST and the position of the score page.
 */
#include "tools/samplecourse/SampleQuestions.h"

#include "foundation/GuidValue.h"
#include "platform/core/Rect.h"
#include "store/PmtStore.h"
#include "store/model/NavObjArray.h"
#include "store/model/NavObjBase.h"
#include "store/model/TestConfig.h"
#include "tools/samplecourse/SampleText.h"

#include <ctime>
#include <string>

namespace samplecourse {

namespace {

constexpr int kPracticeBook = 3;
constexpr int kTestBook = 4;
// The function code of the answer that starts the test. That answer's jumpName carries the test's
// file name, which has to be the one WriteSampleTest saves under.
constexpr int kStartTestFunction = 260;
// "Your Score", the practice book's hidden page that shows the test's result.
constexpr int kCertificatePage = 5;

struct Answer {
    const char* text;
    int type;   // 0 incorrect, 1 correct, 2 survey
    int points;
    int function = -2;
    const char* jumpName = "";
    const char* feedback = nullptr; // shown in a popup when the answer is chosen
};

// An answer's action as a nested record: the function code and its fields.
CDataChunk Action(const char* name, int function, const char* jumpName)
{
    CDataChunk action;
    action.SetName(name);
    action.SetInt(14000, function);
    action.SetInt(14001, -1);
    action.SetInt(14002, -1);
    action.SetInt(14003, -1);
    action.SetString(25, "");
    action.SetString(14012, "");
    action.SetInt(14004, -1);
    action.SetInt(14009, 0);
    action.SetString(14008, jumpName);
    action.SetString(14010, "");
    action.SetString(14011, "");
    return action;
}

constexpr int kPopupText = 2;
constexpr int kFeedbackSeconds = 4;

// An answer's feedback: a popup text for a few seconds, or nothing.
CDataChunk Feedback(const char* text)
{
    CDataChunk feedback = Action("ACTFEED", text ? kPopupText : -2, "");
    if (text) {
        feedback.SetInt(14002, kFeedbackSeconds);
        // The text goes into the RTF as it is, so it must not contain backslashes or braces, which
        // RTF reads as its own syntax. The stored length leaves out the closing zero, unlike the
        // address in WebBrowser.
        const std::string rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard{\\f0\\fs22 " + std::string(text) + "}\\par}";
        feedback.SetCharArray(1401, static_cast<int>(rtf.size()), rtf.data());
    }
    return feedback;
}

// The holder's frame and the question header.
void Header(CDataChunk& r, int kind, const char* name, int retries, int x, int y, int cx, int cy)
{
    // kind tells the question types apart: 1000 for the choice questions of all four styles, 1001
    // for typed answers, 1003 for matching and -1 for the list question.
    r.SetInt(13002, kind);
    r.SetInt(13003, 0);
    r.SetInt(13004, -1);
    r.SetInt(13018, 0);
    r.SetInt(13006, 0);
    r.SetInt(13007, -1);
    r.SetInt(13001, 1);
    r.SetInt(13012, 2);
    r.SetInt(13019, 1);
    r.SetInt(13013, retries);
    r.SetString(kQuestionReportName, name);
    r.SetInt(13014, 0);
    r.SetInt(13015, 0);
    const CGuidValue guid(1);
    DWORD d[4];
    guid.GetDWords(d[0], d[1], d[2], d[3]);
    for (int i = 0; i < 4; ++i)
        r.SetInt(13022 + i, static_cast<int>(d[i]));
    r.SetInt(0, x);
    r.SetInt(1, y);
    r.SetInt(2, cx);
    r.SetInt(3, cy);
    r.SetInt(302, 1);
}

// Where a question stands on its page.
struct Place {
    int x = 120;
    int cx = 420;
};

// The answers' feedback pops up over the left half of the view, so a page
// whose answers show feedback keeps its questions in the right half.
constexpr Place kRightHalf {420, 350};

// One builder serves four record types, so recordName and style have to be passed as a fitting
// pair: MC with 0, TF with 1, ORDER with 2 and MMC with 3.
CDataChunk MultipleChoice(const char* recordName, int style, const char* name, int retries,
                          const std::vector<Answer>& answers, int y, Place place = {})
{
    CDataChunk r;
    r.SetName(recordName);
    // The height follows the answers, 40 plus 30 for each. Four answers give 160, so a question at
    // y 60 ends at 220, clear of a next line of text at 240.
    Header(r, 1000, name, retries, place.x, y, place.cx, 40 + 30 * static_cast<int>(answers.size()));
    r.SetInt(12002, 1);
    r.SetInt(12003, static_cast<int>(answers.size()));
    r.SetInt(12001, 0);
    r.SetInt(12005, style == 1 ? 0 : 1);
    r.SetInt(12004, style);
    // Taken once, so all answers of the question carry the same time, and the number 1000 + i is
    // what sets them apart.
    const int now = static_cast<int>(time(nullptr));
    // Each property of an answer has its own range of ids with the answer's index added: the
    // answer at index 2 has its text in 12202 and its points in 12102. The ranges are 100 apart,
    // so more than 100 answers would run into the next one.
    for (int i = 0; i < static_cast<int>(answers.size()); ++i) {
        const Answer& a = answers[static_cast<size_t>(i)];
        r.SetString(12200 + i, a.text);
        r.SetInt(12100 + i, a.points);
        r.SetInt(12300 + i, a.type);
        r.SetInt(12700 + i, now);
        r.SetInt(12800 + i, 1000 + i);
        CDataChunk jump = Action("ACTJMP", a.function, a.jumpName);
        CDataChunk feedback = Feedback(a.feedback);
        CDataChunk none = Feedback(nullptr);
        r.SetDataChunk(12400 + i, &jump);
        r.SetDataChunk(12500 + i, &feedback);
        r.SetDataChunk(12600 + i, &none);
    }
    return r;
}

// answers holds just the accepted texts; the entry for any other text is put in front of them.
// With BLUE and LIGHT BLUE, ids 9100 to 9102 become *, BLUE and LIGHT BLUE, and the last two get 1
// in the 9200 and 9700 ranges while * gets 0.
CDataChunk FillInTheBlank(const char* name, const std::vector<const char*>& answers, int parsing, int y,
                          const char* rightFeedback = nullptr, Place place = {120, 300})
{
    CDataChunk r;
    r.SetName("FIB");
    Header(r, 1001, name, 1, place.x, y, place.cx, 50);
    r.SetInt(9600, 0);
    r.SetInt(9601, parsing);
    const int now = static_cast<int>(time(nullptr));
    std::vector<const char*> all = {"*"};
    all.insert(all.end(), answers.begin(), answers.end());
    all.push_back("");
    for (int i = 0; i < static_cast<int>(all.size()); ++i) {
        r.SetString(9100 + i, all[static_cast<size_t>(i)]);
        r.SetInt(9700 + i, i == 0 ? 0 : 1);
        r.SetInt(9800 + i, now);
        r.SetInt(9900 + i, 2000 + i);
        // An entry with no text closes the list: its text, time and number are written, but no
        // 9200 value and no actions. An empty string among the answers would therefore cut off
        // those behind it.
        if (*all[static_cast<size_t>(i)] == '\0')
            break;
        r.SetInt(9200 + i, i == 0 ? 0 : 1);
        CDataChunk jump = Action("ACTJMP", -2, "");
        // The answers after the first ("*", any other text) are the right ones.
        CDataChunk feedback = Feedback(i == 0 ? nullptr : rightFeedback);
        CDataChunk none = Feedback(nullptr);
        r.SetDataChunk(9300 + i, &jump);
        r.SetDataChunk(9400 + i, &feedback);
        r.SetDataChunk(9500 + i, &none);
    }
    return r;
}

// The index makes the pair: France in 203200 belongs to Paris in 203300. A further pair means
// changing both arrays, the count in 203002 and the loop bound together.
CDataChunk Matching(int y)
{
    CDataChunk r;
    r.SetName("MATCH");
    Header(r, 1003, "Countries and capitals", 0, 60, y, 640, 200);
    const char* questions[] = {"France", "Japan", "Kenya", "Peru"};
    const char* answers[] = {"Paris", "Tokyo", "Nairobi", "Lima"};
    r.SetInt(203001, 0);
    r.SetInt(203002, 4);
    const int now = static_cast<int>(time(nullptr));
    for (int i = 0; i < 4; ++i) {
        r.SetString(203200 + i, questions[i]);
        r.SetString(203300 + i, answers[i]);
        r.SetInt(204200 + i, 1);
        r.SetInt(204000 + i, now);
        r.SetInt(204100 + i, 3000 + i);
    }
    return r;
}

// A list question: the frame and the header the author edits in its editor
// (the program does not take a learner's list answers).
CDataChunk ListQuestion(int y)
{
    CDataChunk r;
    r.SetName("LIST");
    Header(r, -1, "A list question", 0, 60, y, 320, 170);
    return r;
}

// The frame every question holder element keeps: place, size, an opaque
// background and a border.
void HolderFrame(CDataChunk& r, const CRect& rc)
{
    // Width and height are stored, not the right and bottom edges: CRect(20, 60, 360, 360) becomes
    // 20, 60, 340, 300.
    r.SetInt(0, rc.left);
    r.SetInt(1, rc.top);
    r.SetInt(2, rc.Width());
    r.SetInt(3, rc.Height());
    r.SetInt(302, 0);
    r.SetInt(13001, 1);
}

// A web browser showing a page of its own: the course must not need the
// network to show it.
CDataChunk WebBrowser(const CRect& rc)
{
    // %23 stands for #. Written plainly, # would start the URL's fragment, and the rest of the
    // page would be lost.
    static const char kPage[] =
        "data:text/html,<body style='font:15px sans-serif;background:%23eef4ff;color:%23123'>"
        "<h3>A web page inside a course page</h3>"
        "<p>The browser shows the address its author gives it. "
        "In Writer mode, right-click it to set the address.</p></body>";
    static_assert(sizeof(kPage) <= 260, "the browser keeps addresses of at most 259 characters");
    CDataChunk r;
    r.SetName("EXPLORER");
    HolderFrame(r, rc);
    r.SetInt(16001, 0); // no automatic reload
    r.SetInt(16002, 1); // links may be followed
    r.SetCharArray(16003, static_cast<int>(sizeof(kPage)), kPage);
    return r;
}

// The place of a streaming clip stored in the course; the page exported as
// HTML plays it with the full controls.
CDataChunk StreamingMedia(const CRect& rc)
{
    CDataChunk r;
    r.SetName("WEBMEDIA");
    HolderFrame(r, rc);
    r.SetInt(206001, 0);
    r.SetInt(206004, 2);
    r.SetString(25, "media-stream.asf");
    r.SetString(206003, "");
    return r;
}

CDataChunk ScoreDisplay(int y)
{
    CDataChunk r;
    r.SetName("SCORE");
    // Title, total, answered correctly, points and percent.
    for (int id = 202001; id <= 202018; ++id)
        r.SetInt(id, id == 202017 || id == 202018 || id == 202002 || id == 202013 || id == 202012 ? 1 : 0);
    r.SetString(202019, "");
    r.SetInt(0, 120);
    r.SetInt(1, y);
    r.SetInt(2, 520);
    r.SetInt(3, 50);
    r.SetInt(302, 1);
    r.SetInt(13001, 0);
    return r;
}

} // namespace

// kCertificatePage is an index into the practice pages: Your Score has to stay at 5, so a new page
// goes behind it or the constant moves too. The book ids are the ones WriteSampleTest looks for.
void AddSampleQuiz(CourseSpec& spec)
{
    BookSpec practice;
    practice.name = "Practice Questions";
    practice.bookId = kPracticeBook;
    practice.pages = {
        {"Choose an Answer", "Practice", false, false, "practice-choice"},
        {"Type an Answer", "", false, false, "practice-typed"},
        {"Match the Pairs", "", false, false, "practice-match"},
        {"Several Answers and an Order", "", false, false, "practice-several"},
        {"Take the Test", "The Short Test", false, false, "start-test"},
        {"Your Score", "", true, false, "certificate"},
    };
    BookSpec test;
    test.name = "Short Test";
    test.bookId = kTestBook;
    test.pages = {
        {"Question One", "Short Test", false, false, "test-one"},
        {"Question Two", "", false, false, "test-two"},
    };
    spec.books.push_back(practice);
    spec.books.push_back(test);
}

// A page has to match in both book id and name, and one that already has a set keeps it. A second
// call therefore changes nothing, and a course without these pages is left as it is.
void AddSampleHolderElements(CourseSpec& spec)
{
    struct Placed {
        int bookId;
        const char* page;
        const char* set;
    };
    static const Placed kPlaced[] = {{1, "Author's Notes", "author-notes"}, {2, "Web and Streaming", "web-and-streaming"}};
    for (BookSpec& book : spec.books)
        for (PageSpec& page : book.pages)
            for (const Placed& p : kPlaced)
                if (book.bookId == p.bookId && page.name == p.page && page.sampleQuestions.empty())
                    page.sampleQuestions = p.set;
}

// An unknown name gives an empty list, not an error, so a misspelt set shows up merely as a page
// without questions. Apart from the template, each line of text stands 30 above what it
// introduces, so the two y values have to be moved together.
std::vector<CDataChunk> SampleQuestionRecords(const std::string& set)
{
    // Each question is asked by a line of text above it.
    const int right = kRightHalf.x;
    const int rightWidth = kRightHalf.cx;
    // The question page of the program's own page templates: a question
    // with three answers for the author to fill in.
    if (set == "template-question")
        return {TextLine("Type your question here.", 60, 40, 520, true),
                MultipleChoice("MC", 0, "Question", 1, {{"First answer", 1, 1}, {"Second answer", 0, 0},
                                                        {"Third answer", 0, 0}},
                               90, Place {60, 420})};
    if (set == "practice-choice")
        return {TextLine("1. What is the capital of France?", right, 30, rightWidth, true),
                MultipleChoice("MC", 0, "Capital of France", 1,
                               {{"Paris", 1, 1, -2, "", "Right: Paris is the capital of France."},
                                {"Lyon", 0, 0},
                                {"Marseille", 0, 0},
                                {"Nice", 0, 0}},
                               60, kRightHalf),
                TextLine("2. Water boils at 100 degrees Celsius.", right, 240, rightWidth, true),
                MultipleChoice("TF", 1, "Water boils at 100 degrees", 0,
                               {{"True", 1, 1, -2, "", "Right: at sea level water boils at 100 degrees."},
                                {"False", 0, 0}},
                               270, kRightHalf)};
    if (set == "practice-typed")
        return {TextLine("1. Which is the largest planet?", right, 50, rightWidth, true),
                FillInTheBlank("Largest planet", {"Jupiter"}, 0, 80, "Right: Jupiter is the largest planet.",
                               {right, 300}),
                TextLine("2. What colour is the sky on a clear day?", right, 170, rightWidth, true),
                FillInTheBlank("Colour of the sky", {"BLUE", "LIGHT BLUE"}, 1, 200, "Right: the sky is blue.",
                               {right, 300})};
    if (set == "practice-match")
        return {TextLine("1. Match each country with its capital.", 60, 30, 640, true), Matching(60)};
    if (set == "practice-several")
        return {TextLine("1. Click every even number.", 120, 30, 420, true),
                MultipleChoice("MMC", 3, "Even numbers", 0,
                               {{"2", 1, 1}, {"7", 0, 0}, {"10", 1, 1}, {"15", 0, 0}}, 60),
                TextLine("2. Click the planets in order, from the Sun outwards.", 120, 240, 420, true),
                MultipleChoice("ORDER", 2, "Planets in order", 2,
                               {{"Mercury", 1, 1}, {"Venus", 1, 1}, {"Earth", 1, 1}, {"Mars", 1, 1}}, 270)};
    if (set == "author-notes")
        return {TextLine("A list question: click its OK to open the List Question editor.", 60, 60, 640, true),
                ListQuestion(90)};
    if (set == "web-and-streaming")
        // The streaming placeholder is wide enough for its longest line.
        return {TextLine("A web browser (Writer mode: right-click it):", 20, 30, 340, true),
                WebBrowser(CRect(20, 60, 360, 360)),
                TextLine("Streaming media, played in the exported page:", 380, 30, 410, true),
                StreamingMedia(CRect(380, 60, 790, 360))};
    // The one answer is neither right nor wrong (type 2, 0 points). It is there for its action,
    // the start function with the name of the saved test.
    if (set == "start-test")
        return {TextLine("Click below to start the short test of three questions.", 120, 90, 420, true),
                MultipleChoice("MC", 0, "Start the short test", 0,
                               {{"Start the short test", 2, 0, kStartTestFunction, "QUIZ.TST"}}, 120)};
    if (set == "certificate")
        return {TextLine("Your result in the short test:", 120, 110, 520, true), ScoreDisplay(140)};
    // One question here and two in test-two make the three that the text of start-test and
    // WriteSampleTest both state.
    if (set == "test-one")
        return {TextLine("Which is the largest ocean on Earth?", 120, 30, 420, true),
                MultipleChoice("MC", 0, "Test: largest ocean", 0,
                               {{"Pacific", 1, 1}, {"Atlantic", 0, 0}, {"Indian", 0, 0}}, 60)};
    if (set == "test-two")
        return {TextLine("The moon is a planet.", 120, 30, 420, true),
                MultipleChoice("TF", 1, "Test: the moon is a planet", 0, {{"True", 0, 0}, {"False", 1, 1}}, 60),
                TextLine("What is the chemical symbol of gold?", 120, 210, 420, true),
                FillInTheBlank("Test: chemical symbol of gold", {"AU"}, 0, 240)};
    return {};
}

bool WriteSampleTest(CPmtStore& store, CNavObjArray& books, const std::string& title)
{
    CNavObjBase* practice = books.FindBookById(kPracticeBook);
    CNavObjBase* test = books.FindBookById(kTestBook);
    // A course that lacks either book has no test to write, which counts as success. The books
    // have to be in the list before this call, or the test is left out without a message.
    if (practice == nullptr || test == nullptr)
        return true;
    CTestConfig config;
    config.m_pStore = &store;
    config.SetTitle(title.c_str());
    config.m_bShowScore = 1;
    config.m_bAllowReview = 1;
    config.m_bShowCertificate = 1;
    config.m_dMinPercent = 0.0;
    config.m_nCertBookId = kPracticeBook;
    // The page is found by index but named by a fixed text, so both have to agree with the sixth
    // practice page in AddSampleQuiz.
    config.m_CertPageGuid = practice->GetPageGuid(kCertificatePage);
    config.m_strCertPageName = "Your Score";
    CTestBookEntry entry;
    entry.SetInclude(1);
    entry.SetBookFile(test->GetFileName());
    entry.SetBookName(test->GetName());
    // The total has to equal the questions on the two test pages, 1 + 2. Asking for the same
    // number uses all of them.
    entry.SetQuestionTotal(3);
    entry.SetQuestionsToAsk(3);
    entry.SetOrder(0);
    config.Add(entry);
    return config.Save("QUIZ.TST") != FALSE;
}

} // namespace samplecourse
