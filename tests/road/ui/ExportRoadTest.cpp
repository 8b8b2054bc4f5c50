// The page export's road: the author exports a question page of the sample
// course with Tools > Export > Page to HTML into a folder named beyond ASCII,
// and a learner works through the exported pages in the browser engine with
// the mouse and the keyboard: answers show their feedback where the program
// shows it, wrong answers get the program's retry message, Enter in an
// answer box checks the answer without leaving the page, the page's score
// counts every question, and Prev and Next go to the pages written beside it.
#include "tests/road/ui/AuthorRoad.h"

#include "media/GradientElement.h"
#include "platform/core/MemFile.h"
#include "platform/core/Path.h"
#include "questions/QuestionElement.h"
#include "resources/ids/TocDlg.h"
#include "shell/ProgramSetup.h"
#include "shell/TocDlg.h"
#include "store/model/NavObjBase.h"
#include "tests/support/web/WebPageScript.h"
#include "text/FunctionAction.h"
#include "text/FunctionButtonElement.h"
#include "tools/samplecourse/SampleCourse.h"

#include <filesystem>

namespace {

using namespace road;

constexpr int kPracticeBook = 3;

class ExportRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        m_questionKinds = CQuestionElement::RegisterKinds();
        folder = user.file("\xC3\x9C" "bungen");
        course = user.file("Sample.QXC");
        std::filesystem::copy_file(SAMPLE_COURSE_FILE, course);
        answers.onDialog = [this](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_TOC)
                return std::nullopt;
            // The author picks the page in the table of contents.
            auto* toc = static_cast<CTocDlg*>(step.window);
            toc->m_tree.SelectItem(toc->FindPageItem(View()->FindBookById(m_nGoToBook), m_nGoTo));
            toc->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return IDOK;
        };
    }
    void TearDown() override
    {
        AuthorRoad::TearDown();
        answers.onDialog = nullptr;
        m_questionKinds.clear();
    }

    void GoToPracticePage(int nIndex)
    {
        m_nGoTo = nIndex;
        Command(ID_EDIT_TOC);
        ASSERT_EQ(View()->GetCurrentBook()->GetBookId(), kPracticeBook);
        ASSERT_EQ(View()->GetShownPageIndex(), nIndex);
    }
    // Tools > Export > Page to HTML, the file named in the dialog.
    void ExportTo(const std::string& path)
    {
        // The dialog gives the program the name as it takes names from the
        // system.
        answers.files.push_back(platform::ProgramPath(path).GetString());
        answers.Reply("Do you want to view the first html page now?", IDNO);
        Command(ID_EXPORT_PAGE_HTML);
        answers.ClearReplies();
    }
    std::string PageFile(int nIndex) const
    {
        return View()->FindBookById(kPracticeBook)->GetPageHtmlFileName(nIndex).GetString();
    }

    // ---- the learner's page ----
    std::string Shown(const std::string& id)
    {
        return web.Run("(function() { var e = document.getElementById('" + id +
                       "'); return e ? getComputedStyle(e).visibility + ':' + e.textContent.trim() : 'none'; })()");
    }
    std::string Score() { return web.Run("String(ScoreTotal())"); }

    std::string folder;
    std::string course;
    CElementKindRegistration buttonKind{CFunctionButtonElement::Kind()};
    CElementKindRegistration gradientKind{CGradientElement::Kind()};
    testsupport::WebPageScript web;

private:
    std::vector<std::unique_ptr<CElementKindRegistration>> m_questionKinds;

protected:
    // The page the author picks in the table of contents.
    int m_nGoTo = 0;
    int m_nGoToBook = kPracticeBook;
};

TEST_F(ExportRoad, ALearnerAnswersTheExportedQuestionPagesAndMovesBetweenThem)
{
    Start(TRUE, course);
    GoToPracticePage(1); // "Type an Answer": two fill-in-the-blank questions
    const std::string typed = folder + "/Getippt.htm";
    ExportTo(typed);
    ASSERT_TRUE(std::filesystem::exists(typed)) << (answers.messages.empty() ? "" : answers.messages.back());
    // The pages Prev and Next go to are written beside it; the author's page
    // is shown again, and nothing in the course changed.
    const std::string choice = PageFile(0), match = PageFile(2);
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + choice));
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + match));
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + PageFile(3)));
    EXPECT_EQ(View()->GetShownPageIndex(), 1);
    EXPECT_FALSE(Doc()->IsModified());

    ASSERT_TRUE(web.Load(typed));
    EXPECT_EQ(Score(), "0");
    // The question's text shows whole in its block, as on the page.
    EXPECT_EQ(web.Run("(function() { var d = document.querySelectorAll('div');"
                      " for(var i = 0; i < d.length; i++) { if(d[i].textContent.indexOf('largest planet') >= 0 &&"
                      " d[i].children.length == 0) { return d[i].scrollHeight <= d[i].clientHeight ? 'whole' :"
                      " 'cut'; }; }; return 'none'; })()"),
              "whole");
    web.Run("window.stillHere = 'yes'");
    // A wrong answer, with Enter: the retry message, and the page stays.
    ASSERT_TRUE(web.Click("form[name=Q1] input[name=Answer]"));
    web.Type("saturn");
    web.PressEnter();
    EXPECT_EQ(web.Alerts(), std::vector<std::string>{"Incorrect Answer, Try Again."});
    EXPECT_EQ(web.Run("window.stillHere"), "yes");
    EXPECT_EQ(web.Run("document.forms['Q1'].Answer.value"), "saturn");
    EXPECT_EQ(Shown("Q1A1FB1Box").rfind("hidden:", 0), 0u) << Shown("Q1A1FB1Box");
    // The right one at the second try: its feedback where the program shows
    // its popup text, and a point.
    web.Type("\b\b\b\b\b\bjupiter");
    web.PressEnter();
    EXPECT_EQ(web.Run("window.stillHere"), "yes");
    EXPECT_EQ(Shown("Q1A1FB1Box"), "visible:Right: Jupiter is the largest planet.");
    EXPECT_EQ(web.Run("(function() { var r = document.getElementById('Q1A1FB1Box').getBoundingClientRect();"
                      " return r.left + ',' + r.top + ',' + r.width + ',' + r.height; })()"),
              "155,130,250,150");
    EXPECT_EQ(Score(), "1");
    // The feedback closes after its four seconds, as the program's does
    // (until then it covers the second question).
    testsupport::WebPageScript::Pump(4500);
    EXPECT_EQ(Shown("Q1A1FB1Box").rfind("hidden:", 0), 0u);
    // The second question, with its OK button, at the first try: lower case
    // matches, and the page's score counts both.
    ASSERT_TRUE(web.Click("form[name=Q2] input[name=Answer]"));
    web.Type("light blue");
    ASSERT_TRUE(web.Click("form[name=Q2] input[type=button]"));
    EXPECT_EQ(Score(), "2");
    EXPECT_EQ(Shown("Q2A2FB1Box"), "visible:Right: the sky is blue.");
    EXPECT_EQ(web.Alerts().size(), 1u);
    ASSERT_TRUE(web.Grab(user.file("typed.png")));

    // Prev: the multiple-choice page written for it.
    ASSERT_TRUE(web.Click("input[value=Prev]"));
    ASSERT_TRUE(web.WaitForUrl("/\xC3\x9C" "bungen/" + choice)) << web.Url();
    // It is the first page of its book: no Prev, and its buttons read as the
    // program shows them.
    EXPECT_EQ(web.Run("String(document.querySelectorAll('input[value=Prev]').length)"), "0");
    EXPECT_EQ(web.Run("String(document.querySelectorAll('input[value=\"&Next\"]').length)"), "0");
    // The answer buttons keep the width they have in the program.
    EXPECT_GT(std::stoi(web.Run("String(document.querySelector('input[value=Paris]').offsetWidth)")), 300);
    // A wrong answer: the retry message and no feedback; then the right one
    // shows its feedback and earns its point at the second try (half of it,
    // rounded up).
    ASSERT_TRUE(web.Click("input[value=Lyon]"));
    EXPECT_EQ(web.Alerts().back(), "Incorrect Answer, Try Again.");
    EXPECT_EQ(Score(), "0");
    ASSERT_TRUE(web.Click("input[value=Paris]"));
    EXPECT_EQ(Shown("Q1A0FB1Box"), "visible:Right: Paris is the capital of France.");
    EXPECT_EQ(Score(), "1");
    // True or false with no retry: the wrong answer ends it without a message.
    const size_t nAlerts = web.Alerts().size();
    ASSERT_TRUE(web.Click("input[value=False]"));
    EXPECT_EQ(web.Alerts().size(), nAlerts);
    ASSERT_TRUE(web.Click("input[value=True]"));
    EXPECT_EQ(Score(), "1");
    ASSERT_TRUE(web.Grab(user.file("choice.png")));

    // Next, twice: back to the typed answers, then on to the matching page,
    // whose own Next is left out (its page was not written).
    ASSERT_TRUE(web.Click("input[value=Next]"));
    ASSERT_TRUE(web.WaitForUrl("/\xC3\x9C" "bungen/Getippt.htm")) << web.Url();
    ASSERT_TRUE(web.Click("input[value=Next]"));
    ASSERT_TRUE(web.WaitForUrl("/\xC3\x9C" "bungen/" + match)) << web.Url();
    EXPECT_EQ(web.Run("String(document.querySelectorAll('input[value=Next]').length)"), "0");
    EXPECT_EQ(web.Run("String(document.querySelectorAll('input[value=Prev]').length)"), "1");
    EXPECT_EQ(web.Errors(), std::vector<std::string>{});
}

// Page to HTML tells the author of every file it wrote: the pages before
// and after it and the pictures of the pages' backgrounds (the Welcome
// page's gradient). The window's title stays on the author's page while
// the export shows the pages beside it. (The gradient's picture went
// unnamed, and the title showed the next page's name.)
TEST_F(ExportRoad, PageToHtmlNamesEveryFileItWritesAndKeepsTheTitleOnTheAuthorsPage)
{
    Start(TRUE, course);
    ASSERT_NE(View()->GetCurrentPage()->GetGradient(), nullptr);
    std::filesystem::create_directories(folder);
    CString strTitle;
    Frame()->GetWindowText(strTitle);
    std::vector<std::string> titles;
    platform::ModalHook previous;
    previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
        CString now;
        Frame()->GetWindowText(now);
        titles.push_back(now.GetString());
        return previous ? previous(step) : std::nullopt;
    });
    // While the export works, the view asks for the title too.
    ExportTo(folder + "/Willkommen.htm");
    platform::SetModalHook(previous);
    ASSERT_FALSE(titles.empty());
    for (const std::string& t : titles)
        EXPECT_EQ(t, std::string(strTitle.GetString()));
    CString now;
    Frame()->GetWindowText(now);
    EXPECT_EQ(now, strTitle);
    std::string told;
    for (const std::string& m : answers.messages)
        told += m + "\n";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "Willkommen.htm")
            continue;
        ++files;
        EXPECT_NE(told.find("\n" + std::string(platform::ProgramPath(folder + "/" + name).GetString()) + "\n"),
                  std::string::npos)
            << name << " in " << told;
    }
    EXPECT_GE(files, 2); // the next page and the gradient's picture at least

    // The hold the export keeps on the title: another page shown under it
    // leaves the title as it was; once it ends, the title names that page.
    const int nShown = View()->GetShownPageIndex();
    const int nOther = View()->GetCurrentBook()->IsValidPage(nShown + 1) ? nShown + 1 : nShown - 1;
    ASSERT_TRUE(View()->GetCurrentBook()->IsValidPage(nOther));
    ASSERT_NE(View()->GetCurrentBook()->GetPageName(nOther), View()->GetCurrentBook()->GetPageName(nShown));
    {
        const CMentoraView::TitleHold hold(*View());
        ASSERT_TRUE(View()->GoToPage(nOther));
        Frame()->GetWindowText(now);
        EXPECT_EQ(now, strTitle);
    }
    Frame()->GetWindowText(now);
    EXPECT_NE(now, strTitle);
    EXPECT_NE(std::string(now.GetString()).find(View()->GetCurrentBook()->GetPageName(nOther).GetString()),
              std::string::npos)
        << now.GetString();
}

// What the learner sees is what the author made: the page's background
// (here the Welcome page's colour gradient) stands under the page, and no
// answer button's label is cut.
TEST_F(ExportRoad, TheExportedPageShowsItsBackgroundAndWholeAnswerButtons)
{
    Start(TRUE, course);
    ASSERT_NE(View()->GetCurrentPage()->GetGradient(), nullptr);
    const std::string welcome = folder + "/Willkommen.htm";
    ExportTo(welcome);
    const std::string picture = folder + "/Willkommen_background.bmp";
    ASSERT_TRUE(std::filesystem::exists(picture));
    ASSERT_TRUE(web.Load(welcome));
    // The picture loads, spans the page, and is what shows where nothing
    // else stands (the top left corner).
    EXPECT_EQ(web.Run("(function() { var i = document.querySelector('img[src=\"Willkommen_background.bmp\"]');"
                      " if(!i) { return 'none'; }; var r = i.getBoundingClientRect();"
                      " return (i.complete && i.naturalWidth > 0 ? 'loaded' : 'missing') + ' ' + r.left + ',' + r.top +"
                      " ' ' + (r.width >= 600 && r.height >= 400 ? 'whole' : r.width + 'x' + r.height) +"
                      " ' ' + (document.elementFromPoint(3, 3) == i ? 'shown' : 'covered'); })()"),
              "loaded 0,0 whole shown");
    ASSERT_TRUE(web.Grab(user.file("welcome.png")));

    GoToPracticePage(0); // "Choose an Answer": choice and true-or-false answers
    const std::string choice = folder + "/Wahl.htm";
    ExportTo(choice);
    ASSERT_TRUE(web.Load(choice));
    // Each answer button against the same button left to its own height.
    EXPECT_EQ(web.Run("(function() { var out = [], n = 0;"
                      " document.querySelectorAll('input[type=button]').forEach(function(b) { ++n;"
                      " var free = b.cloneNode(true); free.style.height = 'auto'; document.body.appendChild(free);"
                      " var need = free.offsetHeight; free.remove();"
                      " if (b.offsetHeight < need) { out.push(b.value + ':' + b.offsetHeight + '<' + need); }; });"
                      " return n > 3 ? (out.length ? out.join(',') : 'whole') : 'too few'; })()"),
              "whole");
    ASSERT_TRUE(web.Grab(user.file("choice.png")));
    EXPECT_EQ(web.Errors(), std::vector<std::string>{});
}

// A button record as a course from elsewhere may hold it: face and rollover
// picture names made to break out of the exported page's script strings.
std::vector<unsigned char> HostileButton()
{
    CDataChunk r;
    r.SetName("FCNBT");
    r.SetTypeId(100);
    r.SetInt(FA_VAR_CODE, FA_POPUP_TEXT);
    r.SetInt(FA_VAR_START, -1);
    r.SetInt(FA_VAR_DURATION, -1);
    r.SetInt(FA_VAR_RESET, -1);
    const char rtf[] = "{\\rtf1\\ansi A note.\\par}";
    r.SetCharArray(FA_VAR_RICH_TEXT, static_cast<int>(sizeof rtf - 1), rtf);
    r.SetInt(0, 300);
    r.SetInt(1, 300);
    r.SetInt(2, 120);
    r.SetInt(3, 40);
    r.SetInt(113, 1);
    // (The export writes them in capitals: the script they carry is too.)
    r.SetString(26, "X.BMP';INJECTED='FACE';'");
    r.SetString(27, "Y.BMP';INJECTED='ROLLOVER';'");
    r.SetString(116, "Note");
    r.SetInt(115, 0);
    CMemFile bytes(1024);
    r.WriteToFile(bytes);
    const BYTE* p = bytes.GetBufferPtr();
    return std::vector<unsigned char>(p, p + bytes.GetLength());
}

TEST_F(ExportRoad, PictureNamesOfAButtonRunNoScriptInTheExportedPageAndItsNoteShows)
{
    samplecourse::CourseSpec spec = samplecourse::SampleSpec();
    spec.books[0].pages[0].records = HostileButton();
    const std::string hostile = user.file("Hostile.QXC");
    ASSERT_TRUE(samplecourse::MakeCourse(hostile, spec));
    Start(TRUE, hostile);
    const std::string page = folder + "/welcome.htm";
    ExportTo(page);
    ASSERT_TRUE(std::filesystem::exists(page));

    ASSERT_TRUE(web.Load(page));
    // The preload and the rollover swap run with the names as plain text.
    const std::string button = "a[href^='JavaScript:'] img";
    ASSERT_EQ(web.Run("String(document.querySelectorAll(\"" + button + "\").length)"), "1");
    EXPECT_EQ(web.Run("typeof window.INJECTED"), "undefined");
    const std::string name = web.Run("(function() { for(var k in window) { if(/^B[0-9]+F$/.test(k)) {"
                                     " return decodeURIComponent(window[k].src); }; }; return ''; })()");
    EXPECT_NE(name.find("/Y.BMP';INJECTED='ROLLOVER';'"), std::string::npos) << name;
    // The learner points at the button and clicks it: its note shows, and
    // still no script of the course runs.
    ASSERT_TRUE(web.Click(button));
    EXPECT_EQ(web.Run("typeof window.INJECTED"), "undefined");
    EXPECT_EQ(web.Run("(function() { var a = document.querySelector(\"a[href^='JavaScript:']\");"
                      " var name = /JavaScript:(\\w+)\\(/.exec(a.getAttribute('href'))[1];"
                      " var b = document.getElementById(name + 'Box');"
                      " return b ? getComputedStyle(b).visibility + ':' + b.textContent.trim() : ''; })()"),
              "visible:A note.");
    EXPECT_EQ(web.Errors(), std::vector<std::string>{});
    // The note stays until it is closed; the page's Next goes at once all
    // the same, as a button's action does not wait for another's.
    ASSERT_TRUE(web.Click("input[value=Next]"));
    const std::string next = View()->GetCurrentBook()->GetPageHtmlFileName(1).GetString();
    EXPECT_TRUE(web.WaitForUrl("/" + next)) << web.Url();
}

// The sample's page of sound and film exported: the author is told, in one
// message, what a browser will not show of it (its picture, its film and
// sound clip, which have no HTML form, and the sound its buttons play); a
// page the export carries whole tells nothing of the kind.
TEST_F(ExportRoad, TheAuthorIsToldWhatAPageOfSoundAndFilmLeavesOut)
{
    CProgramSetup program; // every element kind of the program
    Start(TRUE, course);
    const std::string kLeavesOut = "The HTML page leaves out what a browser cannot show of this page:";
    GoToPracticePage(0);
    ExportTo(folder + "/practice.htm");
    ASSERT_TRUE(std::filesystem::exists(folder + "/practice.htm"));
    for (const std::string& message : answers.messages)
        EXPECT_EQ(message.find(kLeavesOut), std::string::npos) << message;

    // The author picks the page in the table of contents.
    m_nGoToBook = -1;
    for (int nBookId = 0; nBookId < 20 && m_nGoToBook < 0; ++nBookId)
        if (CNavObjBase* book = View()->FindBookById(nBookId))
            for (int i = 0; i < book->GetPageCount(); ++i)
                if (book->GetPageName(i) == "Sound and Film") {
                    m_nGoToBook = nBookId;
                    m_nGoTo = i;
                }
    ASSERT_GE(m_nGoToBook, 0);
    Command(ID_EDIT_TOC);
    ASSERT_EQ(std::string(View()->GetCurrentPage()->GetPageName().GetString()), "Sound and Film");
    answers.messages.clear();
    ExportTo(folder + "/sound.htm");
    ASSERT_TRUE(std::filesystem::exists(folder + "/sound.htm"));
    EXPECT_TRUE(answers.Saw(kLeavesOut + "\n- 1 picture\n- 2 videos or sound clips"
                                         "\n- the action of the button \"Play a Chime\""
                                         "\n- the action of the button \"Play a Tune\""))
        << (answers.messages.empty() ? std::string() : answers.messages.front());
}

// The pages an author exports one after another into one folder stay
// linked: writing a page again beside its neighbour keeps its own Prev and
// Next to the pages written before. The learner goes back and forth
// through the pages, and every page a written page goes to is there.
TEST_F(ExportRoad, PagesExportedOneAfterAnotherKeepTheirLinksWhenWrittenAgain)
{
    Start(TRUE, course);
    const std::string choice = PageFile(0), typed = PageFile(1), match = PageFile(2), several = PageFile(3);
    // Each page under the name proposed for it; what is there is replaced.
    answers.Reply(platform::ProgramPath(folder).GetString(), IDYES);
    answers.Reply("The page ", IDYES);
    for (int nPage = 0; nPage < 3; ++nPage) {
        SCOPED_TRACE(nPage);
        GoToPracticePage(nPage);
        ExportTo(folder + "/" + PageFile(nPage));
        answers.Reply(platform::ProgramPath(folder).GetString(), IDYES);
        answers.Reply("The page ", IDYES);
    }
    // "Type an Answer" was written again with "Match the Pairs".
    EXPECT_TRUE(answers.Saw("The page \"Type an Answer\" goes with it"));

    // Every page a written page goes to is in the folder.
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".htm")
            written.insert(entry.path().filename().string());
    EXPECT_EQ(written, (std::set<std::string>{choice, typed, match, several}));
    for (const std::string& name : written) {
        const std::string html = WholeFile(folder + "/" + name);
        const std::regex go("BrevalGo\\('([^']*)'");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), go); it != std::sregex_iterator(); ++it)
            EXPECT_EQ(written.count((*it)[1].str()), 1u) << name << " goes to " << (*it)[1].str();
    }

    // The learner, from the last page back to the first and on again.
    ASSERT_TRUE(web.Load(folder + "/" + match));
    for (const auto& [button, page] : std::vector<std::pair<std::string, std::string>>{
             {"Prev", typed}, {"Prev", choice}, {"Next", typed}, {"Next", match}}) {
        ASSERT_TRUE(web.Click("input[value=" + button + "]")) << button << " on " << web.Url();
        ASSERT_TRUE(web.WaitForUrl("/\xC3\x9C" "bungen/" + page)) << web.Url();
    }
    EXPECT_EQ(web.Errors(), std::vector<std::string>{});
}

// The sample's "Start the short test" starts a test, which a browser
// cannot: the author is told so when the page is exported.
TEST_F(ExportRoad, TheAuthorIsToldThatAnAnswerThatStartsATestDoesNothingInTheExportedPage)
{
    Start(TRUE, course);
    GoToPracticePage(4); // "Take the Test"
    ExportTo(folder + "/test.htm");
    ASSERT_TRUE(std::filesystem::exists(folder + "/test.htm"));
    EXPECT_TRUE(answers.Saw("The HTML page leaves out what a browser cannot show of this page:"
                            "\n- the action of the answer \"Start the short test\""))
        << (answers.messages.empty() ? std::string() : answers.messages.front());
}

} // namespace
