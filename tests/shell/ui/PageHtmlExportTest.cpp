// Save Page as HTML: the shown page goes into the folder the author picks as
// one HTML file with its elements' markup and text, course text escaped;
// then the program offers to show it.
#include "tests/shell/ui/ShellTestSupport.h"

#include "foundation/RunApplication.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Path.h"
#include "resources/ids/IndexDlg.h"
#include "resources/ids/ViewCommands.h"
#include "shell/IndexDlg.h"
#include "store/model/Page.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageElement.h"
#include "questions/QuestionElement.h"
#include "text/EditorElement.h"
#include "tools/samplecourse/SampleQuestions.h"
#include "text/FunctionButtonElement.h"
#include "tests/support/web/WebPageScript.h"

#include <fstream>
#include <set>
#include <iterator>

namespace {

using namespace shelltest;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The first word of letters only, five or more of them.
std::string LongWordOf(const std::string& text)
{
    std::string word;
    for (char c : text + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += c;
            continue;
        }
        if (word.size() >= 5)
            return word;
        word.clear();
    }
    return std::string();
}

class PageHtmlExport : public SampleCourseRun {
protected:
    void StartWriting()
    {
        Start(TRUE);
        m_previous = platform::SetModalHook([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::FileDialog)
                return m_previous ? m_previous(step) : std::nullopt;
            // The dialog opens in a folder with a name proposed in it.
            const std::string text = step.text.GetString();
            const size_t slash = text.rfind('/');
            proposedFolder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
            proposed = text.substr(slash == std::string::npos ? 0 : slash + 1);
            if (chosen.empty())
                return IDCANCEL;
            step.text = chosen.c_str();
            return IDOK;
        });
        launcher = foundation::SetProcessLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return 0;
        });
    }
    void TearDown() override
    {
        if (m_previous)
            platform::SetModalHook(m_previous);
        if (launcher)
            foundation::SetProcessLauncher(launcher);
        SampleCourseRun::TearDown();
    }
    void Export()
    {
        running->frame()->SendMessage(WM_COMMAND, ID_EXPORT_PAGE_HTML, 0);
        AfxPumpPendingMessages();
    }
    CPageElement* FirstWithText(PageSlotTable table) const
    {
        CPage* page = v->GetCurrentPage();
        for (int i = 0; i < page->GetCount(table); ++i)
            if (CPageElement* e = page->GetSlot(table, i); e && !e->GetText().IsEmpty())
                return e;
        return nullptr;
    }

    // The page's buttons and rich text as the program makes them.
    CElementKindRegistration buttonKind {CFunctionButtonElement::Kind()};
    CElementKindRegistration textKind {CEditorElement::MakeKind()};
    platform::ModalHook m_previous;
    foundation::ProcessLauncher launcher;
    std::vector<std::vector<std::string>> launched;
    std::string proposed;
    std::string proposedFolder;
    std::string chosen;
};

TEST_F(PageHtmlExport, ThePageGoesIntoTheChosenFolderAndCanBeShown)
{
    StartWriting();
    const std::string folder = user.file("export/html");
    chosen = folder + "/welcome.htm";
    script.messageAnswers = {IDOK, IDYES};
    Export();

    // A name made from the page's name is proposed; the missing folder is
    // made.
    EXPECT_EQ(proposed, "Welcome.htm");
    // The dialog opens in the course's folder.
    const CString strCourse = running->doc()->GetPathName();
    EXPECT_EQ(proposedFolder, std::string(strCourse.Left(strCourse.ReverseFind('/') + 1).GetString()));
    EXPECT_FALSE(proposedFolder.empty());
    const std::string html = ReadAll(chosen);
    ASSERT_FALSE(html.empty());
    EXPECT_NE(html.find("<TITLE>Welcome</TITLE>"), std::string::npos);
    // The page's buttons write their markup and the functions it calls,
    // their texts without the accelerator marks. The first page has no page
    // before it: its Prev button (B1) is left out; its Next goes to the next
    // page, written beside it.
    const CPage* page = v->GetCurrentPage();
    ASSERT_GT(page->GetCount(PageSlotTable::Buttons), 1);
    EXPECT_EQ(html.find("function B1()"), std::string::npos);
    EXPECT_EQ(html.find("VALUE = \"Prev\""), std::string::npos);
    EXPECT_NE(html.find("function B2()"), std::string::npos);
    EXPECT_NE(html.find("onClick=\"JavaScript:B2()\""), std::string::npos);
    EXPECT_NE(html.find("VALUE = \"Next\""), std::string::npos);
    EXPECT_EQ(html.find("&amp;Next"), std::string::npos);
    // The next page goes beside it under its own page name, and the author
    // is told.
    const std::string next = "How_to_Move_Around.htm";
    EXPECT_NE(html.find("BrevalGo('" + next + "', 1)"), std::string::npos);
    EXPECT_TRUE(script.Saw("The pages before and after it were written beside it:\n" + folder + "/" + next));
    const std::string nextHtml = ReadAll(folder + "/" + next);
    EXPECT_NE(nextHtml.find("<TITLE>How to Move Around</TITLE>"), std::string::npos);
    EXPECT_NE(nextHtml.find("BrevalGo('welcome.htm', 1)"), std::string::npos);
    // The author's page is shown again, unchanged.
    EXPECT_EQ(v->GetShownPageIndex(), 0);
    EXPECT_FALSE(running->doc()->IsModified());
    // The rich text comes as its words.
    CPageElement* text = FirstWithText(PageSlotTable::Editors);
    ASSERT_NE(text, nullptr);
    const std::string word = LongWordOf(text->GetText().GetString());
    ASSERT_FALSE(word.empty());
    EXPECT_NE(html.find(word), std::string::npos) << word;

    ASSERT_TRUE(script.Saw("Do you want to view the first html page now?       "));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", chosen}));
}

TEST_F(PageHtmlExport, CourseTextIsEscaped)
{
    StartWriting();
    v->GetCurrentPage()->SetPageName("A <script>alert('page')</script> & co");
    CPageElement* text = FirstWithText(PageSlotTable::Editors);
    ASSERT_NE(text, nullptr);
    const std::string plain = user.file("hostile.txt");
    std::ofstream(plain) << "Click <img src=x onerror=\"alert(1)\"> & \"go\"";
    ASSERT_TRUE(text->ImportFile(plain.c_str(), FALSE));
    chosen = user.file("escaped.htm");
    script.messageAnswers = {IDOK, IDNO};
    Export();

    const std::string html = ReadAll(chosen);
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    EXPECT_NE(html.find("<TITLE>A &lt;script&gt;alert(&#39;page&#39;)&lt;/script&gt; &amp; co</TITLE>"),
              std::string::npos);
    EXPECT_NE(html.find("Click &lt;img src=x onerror=&quot;alert(1)&quot;&gt; &amp; &quot;go&quot;"),
              std::string::npos);
    EXPECT_TRUE(launched.empty()); // the author said No
}

TEST_F(PageHtmlExport, ACancelledChoiceWritesNothingAndAFailedWriteSaysSo)
{
    StartWriting();
    chosen.clear();
    Export();
    EXPECT_TRUE(script.messages.empty());

    // A name the file cannot take (a folder stands there): the author is
    // told, and what stood there stays.
    chosen = user.file("taken.htm");
    ASSERT_TRUE(platform::MakeDirectories(chosen));
    script.messageAnswers = {IDYES}; // replace what stands there
    Export();
    EXPECT_TRUE(script.Saw("Can't write the page " + chosen + "."));
    EXPECT_TRUE(platform::IsFolder(chosen));
    EXPECT_TRUE(launched.empty());
}

// The word index's HTML page links each page by the name the page export
// writes it under: two pages of one name (with letters beyond ASCII) each
// have a file of their own, and the index finds both.
TEST_F(PageHtmlExport, TheWordIndexLinksThePagesByTheNamesTheExportWrites)
{
    // The first two pages both carry words.
    samplecourse::CourseSpec spec = samplecourse::SampleSpec();
    spec.books[0].pages[0].name = spec.books[0].pages[1].name = "Gr\xF6\xDF" "e & Ma\xDF"; // "Größe & Maß"
    spec.books[0].pages[1].sampleText = true;
    ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
    StartWriting();
    CNavObjBase* book = v->GetCurrentBook();
    ASSERT_NE(book, nullptr);
    const std::string folder = user.file("\xC3\x9C" "bungen/Seiten"); // "Übungen/Seiten"
    ASSERT_TRUE(platform::MakeDirectories(folder));
    const CString strFolder = platform::ProgramPath(folder);

    // The author keeps the proposed name; the next page goes beside it.
    script.messageAnswers = {IDOK, IDNO};
    chosen.clear();
    Export(); // only to learn the proposed name
    const std::string own = "Gr\xF6\xDF" "e_Ma\xDF.htm";
    const std::string next = "Gr\xF6\xDF" "e_Ma\xDF_2.htm";
    EXPECT_EQ(proposed, own);
    chosen = std::string(strFolder.GetString()) + "/" + proposed;
    Export();
    EXPECT_TRUE(script.Saw("The pages before and after it were written beside it:\n" + std::string(strFolder.GetString()) +
                           "/" + next));
    for (const std::string& name : {own, next})
        EXPECT_TRUE(platform::PathExists(platform::NativePath((std::string(strFolder.GetString()) + "/" + name).c_str())))
            << name;

    // Tools > Build Index, without numbers; the index dialog then writes its
    // page into the same folder.
    const std::string index = std::string(strFolder.GetString()) + "/index.htm";
    script.messages.clear();
    script.messageAnswers = {IDNO};
    BOOL bWritten = FALSE;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_INDEX)
            return std::nullopt;
        bWritten = static_cast<CIndexDlg*>(step.window)->WriteHtml(index.c_str());
        return IDOK;
    };
    running->frame()->SendMessage(WM_COMMAND, ID_BUILD_INDEX, 0);
    AfxPumpPendingMessages();
    script.onDialog = nullptr;
    ASSERT_TRUE(bWritten);
    const std::string html = ReadAll(platform::NativePath(index.c_str()));
    ASSERT_FALSE(html.empty());

    // Every page link names a page's file; those of the two exported pages
    // are the files the export wrote, and no link names a file by number.
    std::set<std::string> linked;
    for (size_t at = html.find("showIt('"); at != std::string::npos; at = html.find("showIt('", at + 1)) {
        const size_t from = at + 8;
        linked.insert(html.substr(from, html.find('\'', from) - from));
    }
    ASSERT_FALSE(linked.empty());
    std::set<std::string> names;
    for (int i = 0; i < book->GetPageCount(); ++i)
        if (book->IsValidPage(i))
            names.insert(book->GetPageHtmlFileName(i).GetString());
    for (const std::string& link : linked)
        EXPECT_EQ(names.count(link), 1u) << link;
    EXPECT_EQ(linked.count(own), 1u);
    EXPECT_EQ(linked.count(next), 1u);
}

TEST_F(PageHtmlExport, ANeighbourFileAlreadyThereIsReplacedOnlyWhenTheAuthorAgrees)
{
    StartWriting();
    const std::string folder = user.file("again");
    ASSERT_TRUE(platform::MakeDirectories(folder));
    const std::string next = folder + "/How_to_Move_Around.htm";
    std::ofstream(next) << "mine";
    chosen = folder + "/first.htm";
    const std::string question = "The page \"How to Move Around\" goes with it as " + next +
                                 ", which already exists.\nDo you want to replace it?";

    // No: the file stays, and the page does not link to it.
    script.messageAnswers = {IDNO, IDNO};
    Export();
    EXPECT_TRUE(script.Saw(question));
    EXPECT_EQ(ReadAll(next), "mine");
    EXPECT_EQ(ReadAll(chosen).find("How_to_Move_Around.htm"), std::string::npos);

    // Yes: it is replaced and linked to.
    script.messages.clear();
    script.messageAnswers = {IDYES, IDOK, IDNO};
    chosen = folder + "/second.htm";
    Export();
    EXPECT_TRUE(script.Saw(question));
    EXPECT_NE(ReadAll(next).find("<TITLE>How to Move Around</TITLE>"), std::string::npos);
    EXPECT_NE(ReadAll(chosen).find("BrevalGo('How_to_Move_Around.htm', 1)"), std::string::npos);
}

// Question pages: the questions write their own buttons or form and the
// functions those call.
class QuestionPageHtmlExport : public PageHtmlExport {
protected:
    void SetUp() override
    {
        path = user.file("Quiz.QXC");
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        samplecourse::AddSampleQuiz(spec);
        ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
        questionKinds = CQuestionElement::RegisterKinds();
    }
    void TearDown() override
    {
        PageHtmlExport::TearDown();
        questionKinds.clear();
    }
    void GoToPage(int nBookId, int index)
    {
        CNavObjBase* book = v->FindBookById(nBookId);
        ASSERT_NE(book, nullptr);
        ASSERT_TRUE(v->RequestJump(JUMP_GO_TO_PAGE, book->GetPageGuid(index), book->GetName(), nBookId, 0));
        v->PostJumpCommand();
        ASSERT_TRUE(WaitForJump(v));
        ASSERT_TRUE(WaitForPageOf(v, book, index));
    }
    void GoToPractice(int index) { GoToPage(3, index); }

    std::vector<std::unique_ptr<CElementKindRegistration>> questionKinds;
};

TEST_F(QuestionPageHtmlExport, ChoiceAndTypedQuestionsWriteTheirMarkupAndScript)
{
    StartWriting();
    script.messageAnswers = {IDOK, IDNO, IDOK, IDNO};

    GoToPractice(0);
    ASSERT_GT(v->GetCurrentPage()->GetCount(PageSlotTable::Questions), 0);
    chosen = user.file("choice.htm");
    Export();
    std::string html = ReadAll(chosen);
    EXPECT_NE(html.find("function Q1A0()"), std::string::npos);
    EXPECT_NE(html.find("Paris"), std::string::npos);
    EXPECT_NE(html.find("Q1A0"), html.rfind("Q1A0"));

    GoToPractice(1);
    ASSERT_GT(v->GetCurrentPage()->GetCount(PageSlotTable::Questions), 0);
    chosen = user.file("typed.htm");
    Export();
    html = ReadAll(chosen);
    EXPECT_NE(html.find("<FORM NAME='Q1'"), std::string::npos);
    EXPECT_NE(html.find("function Q1A(theForm)"), std::string::npos);
    EXPECT_NE(html.find("function crc16AddString"), std::string::npos);
    EXPECT_TRUE(launched.empty());
}

// The text of every box, in the browser engine: each line stands inside
// its box (the page's line-long boxes stay one line), and each run keeps
// its typeface, its size in pixels, its bold, italic and colour.
struct TextLook {
    const char* text;   // the start of a run
    const char* family; // the first family named
    const char* size;   // as the browser computes it
    const char* weight;
    const char* style;
    const char* colour;
};
struct LookedPage {
    int bookId;
    int index;
    std::vector<TextLook> looks;
};

// Where each line of each text box stands against its box, as
// "id: line (top-bottom, left-right) outside box (...)" for every line
// outside; empty when all are inside.
constexpr const char* kLinesOutside = R"((function() {
  var out = [];
  document.querySelectorAll('div[id^="T"]').forEach(function(box) {
    var b = box.getBoundingClientRect();
    var r = document.createRange();
    r.selectNodeContents(box);
    Array.prototype.forEach.call(r.getClientRects(), function(l) {
      if (l.width < 1 || l.height < 1) return;
      if (l.top < b.top - 0.5 || l.bottom > b.bottom + 0.5 || l.left < b.left - 0.5 || l.right > b.right + 0.5)
        out.push(box.id + ': line (' + l.top + '-' + l.bottom + ', ' + l.left + '-' + l.right + ') outside box (' +
                 b.top + '-' + b.bottom + ', ' + b.left + '-' + b.right + ') "' + box.textContent.trim() + '"');
    });
  });
  return out.join('\n');
})())";

std::string LookOf(testsupport::WebPageScript& web, const std::string& text)
{
    return web.Run(R"((function(t) {
  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (var n = w.nextNode(); n; n = w.nextNode()) {
    if (n.nodeValue.indexOf(t) < 0) continue;
    var s = getComputedStyle(n.parentElement);
    var first = s.fontFamily.split(',')[0].replace(/["']/g, '').trim();
    return [first, s.fontSize, s.fontWeight >= 600 ? 'bold' : 'normal', s.fontStyle, s.color].join('|');
  }
  return 'none';
})(')" + text + "')");
}

TEST_F(QuestionPageHtmlExport, TextKeepsItsLookAndStaysWholeInsideItsBox)
{
    // The pages carry their line of explanation along the bottom too.
    samplecourse::CourseSpec spec = samplecourse::SampleSpec();
    samplecourse::AddSampleQuiz(spec);
    spec.pageLines = true;
    ASSERT_TRUE(samplecourse::MakeCourse(path, spec));
    StartWriting();
    // 10 points on a screen of 96 dots an inch are 13.33 pixels; 18 are 24.
    const std::vector<LookedPage> pages = {
        {1, 0,
         {{"Welcome to the sample course", "Arial", "24px", "bold", "normal", "rgb(0, 0, 128)"},
          {"italic", "Times New Roman", "16px", "normal", "italic", "rgb(0, 0, 0)"},
          {"bold", "Times New Roman", "16px", "bold", "normal", "rgb(0, 0, 0)"},
          {"coloured", "Times New Roman", "16px", "normal", "normal", "rgb(128, 0, 0)"},
          {"Rich text with styles", "Arial", "13.33px", "normal", "normal", "rgb(0, 0, 0)"}}},
        {3, 0, {{"1. What is the capital of France?", "Arial", "13.33px", "bold", "normal", "rgb(0, 0, 0)"}}},
        {3, 1, {{"2. What colour is the sky", "Arial", "13.33px", "bold", "normal", "rgb(0, 0, 0)"}}},
        {3, 3,
         {{"1. Click every even number.", "Arial", "13.33px", "bold", "normal", "rgb(0, 0, 0)"},
          {"2. Click the planets in order, from the Sun outwards.", "Arial", "13.33px", "bold", "normal",
           "rgb(0, 0, 0)"}}},
    };
    for (const LookedPage& p : pages) {
        SCOPED_TRACE("book " + std::to_string(p.bookId) + " page " + std::to_string(p.index));
        GoToPage(p.bookId, p.index);
        ASSERT_GT(v->GetCurrentPage()->GetCount(PageSlotTable::Editors), 0);
        chosen = user.file("look" + std::to_string(p.bookId) + "_" + std::to_string(p.index) + ".htm");
        script.messageAnswers = {IDOK, IDNO};
        Export();
        testsupport::WebPageScript web;
        ASSERT_TRUE(web.Load(chosen));
        EXPECT_EQ(web.Run(kLinesOutside), "");
        for (const TextLook& look : p.looks) {
            const std::string expected = std::string(look.family) + "|" + look.size + "|" + look.weight + "|" +
                                         look.style + "|" + look.colour;
            EXPECT_EQ(LookOf(web, look.text), expected) << look.text;
        }
    }
}

} // namespace
