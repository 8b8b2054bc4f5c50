// The author's road through the text element's data commands and the page
// template: Save text data and Load text data answered Yes (the course's
// own "TEST.TER") and No (the file "TEST.TER" beside the course), and
// Template over a template chosen in the template manager; each checked in
// the files on disk and in the course opened again.
#include "tests/road/ui/AuthorRoad.h"

#include "exchange/TemplateLibrary.h"
#include "exchange/TemplateManagerPage.h"
#include "foundation/RegistrySettings.h"
#include "resources/ids/SlideDialogs.h"

#include <filesystem>
#include <fstream>

namespace {

using road::Hex;

class TextDataRoad : public road::AuthorRoad {
protected:
    void SetUp() override
    {
        path = user.file("Data.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        beside = user.file("TEST.TER");
    }
    // The text element's text is all replaced by what is typed.
    void Retype(const std::string& text)
    {
        HWND hText = ActiveTextWindow();
        ASSERT_NE(nullptr, hText);
        Click(hText, POINT{20, 20});
        CtrlKey(hText, 'A');
        Type(hText, text);
        ASSERT_TRUE(road::Contains(ShownText(hText), text)) << ShownText(hText);
    }
    // Runs a text data command with the answer to its question.
    void DataCommand(UINT nID, const std::string& question, int nAnswer)
    {
        answers.Reply(question, nAnswer);
        Command(nID);
        answers.ClearReplies();
        EXPECT_TRUE(answers.Saw(question));
        answers.messages.clear();
    }
    std::string Shown() { return ShownText(ActiveTextWindow()); }

    std::string path;
    std::string beside;
};

TEST_F(TextDataRoad, SaveAndLoadTextDataGoThroughTheCourseAndTheFileBesideIt)
{
    // A course of the author's own with a text box, saved beside the file
    // the No answers use.
    const std::string own = user.file("Own.QXC");
    Start(TRUE);
    NewCourse();
    ASSERT_NE(nullptr, AddTextBox());
    ASSERT_TRUE(SaveAs(own));
    ASSERT_TRUE(Enabled(ID_SAVE_TEXT_DATA));
    ASSERT_TRUE(Enabled(ID_LOAD_TEXT_DATA));

    // No: the text goes to the file beside the course.
    Retype("Harbour lights");
    DataCommand(ID_SAVE_TEXT_DATA, "Save To PMT?", IDNO);
    ASSERT_TRUE(road::FileExists(beside));
    EXPECT_TRUE(road::HoldsText(road::FileBytes(beside), "Harbour lights"));

    // Yes: into the course itself, where Save puts it on disk.
    Retype("Quay stones");
    DataCommand(ID_SAVE_TEXT_DATA, "Save To PMT?", IDYES);
    EXPECT_TRUE(road::HoldsText(road::FileBytes(beside), "Harbour lights")) << "the file beside is left alone";

    // Cancel does neither.
    Retype("Never kept");
    DataCommand(ID_SAVE_TEXT_DATA, "Save To PMT?", IDCANCEL);
    EXPECT_FALSE(road::HoldsText(road::FileBytes(beside), "Never kept"));

    // Load, Yes: the course's copy comes back; No: the file's.
    DataCommand(ID_LOAD_TEXT_DATA, "Load From PMT?", IDYES);
    EXPECT_TRUE(road::Contains(Shown(), "Quay stones"));
    EXPECT_FALSE(road::Contains(Shown(), "Never kept"));
    EXPECT_TRUE(Doc()->IsModified());
    DataCommand(ID_LOAD_TEXT_DATA, "Load From PMT?", IDNO);
    EXPECT_TRUE(road::Contains(Shown(), "Harbour lights"));
    // Cancel leaves the text as it is.
    DataCommand(ID_LOAD_TEXT_DATA, "Load From PMT?", IDCANCEL);
    EXPECT_TRUE(road::Contains(Shown(), "Harbour lights"));
    ASSERT_TRUE(Save());

    // On disk: the course holds the saved text data and the page the
    // loaded text.
    const auto records = road::Records(own);
    ASSERT_EQ(1u, records.count("TEST.TER"));
    EXPECT_TRUE(road::HoldsText(records.at("TEST.TER"), "Quay stones"));
    bool pageHoldsIt = false;
    for (const auto& [name, text] : road::PageRecords(own))
        pageHoldsIt = pageHoldsIt || road::HoldsText(text, "Harbour lights");
    EXPECT_TRUE(pageHoldsIt);

    // In the course opened again, Load, Yes brings back what Save, Yes kept.
    Quit();
    Reopen(own);
    ASSERT_NE(nullptr, ActiveTextWindow());
    EXPECT_TRUE(road::Contains(Shown(), "Harbour lights"));
    DataCommand(ID_LOAD_TEXT_DATA, "Load From PMT?", IDYES);
    EXPECT_TRUE(road::Contains(Shown(), "Quay stones"));
    for (const std::string& m : answers.messages)
        EXPECT_EQ(std::string::npos, m.find("could not")) << m;
}

TEST_F(TextDataRoad, TheTextDataCommandsAreTheAuthorsOnly)
{
    Start(FALSE, path);
    EXPECT_FALSE(Enabled(ID_SAVE_TEXT_DATA));
    EXPECT_FALSE(Enabled(ID_LOAD_TEXT_DATA));
    EXPECT_FALSE(Enabled(ID_EDIT_TEMPLATE));
}

// Template: after the warning, the chosen template file's page takes the
// place of the shown page's elements; the page keeps its name. Cancel at
// the warning or in the template manager, or a damaged file, change nothing.
TEST_F(TextDataRoad, TemplateReplacesThePagesElementsWithTheTemplates)
{
    const std::string rtf = "{\\rtf1\\ansi Template greeting\\par}";
    const std::string good = user.file("Greeting.kxf");
    std::ofstream(good) << "OBJECT:BOOK{OBJECT:PAGE{PAGE_NAME=\"Template\";\n"
                           "OBJECT:GRADIENT{COLOR=255;};\n"
                           "OBJECT:TERTEXT{XPOS=60;YPOS=80;WIDTH=300;HEIGHT=100;TERTEXT=\""
                        << Hex(rtf) << "\";};\n};};\n";
    const std::string bad = user.file("Broken.kxf");
    std::ofstream(bad) << "OBJECT:BOOK{OBJECT:PAGE{\nOBJECT:GRADIENT{COLOR=x;};};};\n";

    Start(TRUE, path);
    ASSERT_TRUE(Enabled(ID_EDIT_TEMPLATE));
    // The template manager opens on the user's template folder; the file
    // the author picks there is the next one queued (its own tests choose
    // through its lists), and none queued is Cancel.
    const std::string root = user.file("Templates");
    std::filesystem::create_directories(root);
    CString message;
    ASSERT_TRUE(CTemplateLibrary::CreateGroup(root.c_str(), "Main", "Main", "", message)) << message.GetString();
    const CString previousRoot = g_regTemplateDirectory.GetValue();
    g_regTemplateDirectory.SetValue(root.c_str());
    std::deque<std::string> templates;
    answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_TEMPLATE_MANAGER)
            return std::nullopt;
        if (templates.empty())
            return IDCANCEL;
        static_cast<CTemplateManagerPage*>(step.window)->m_strChosenFile = templates.front().c_str();
        templates.pop_front();
        return IDOK;
    };
    CNavObjBase* book = View()->GetCurrentBook();
    ASSERT_NE(nullptr, book);
    const int nPage = View()->GetShownPageIndex();
    const CString pageName = book->GetPageName(nPage);
    const std::string pageFile = book->GetPageFileName(nPage).GetString();
    const std::string shownBefore = Shown();
    ASSERT_TRUE(road::Contains(shownBefore, "Welcome"));
    Doc()->SetModifiedFlag(FALSE);

    struct Refusal {
        const char* name;
        int warningAnswer;
        const char* file; // nullptr: the template manager is cancelled
    };
    const Refusal refusals[] = {
        {"cancelled at the warning", IDCANCEL, nullptr},
        {"cancelled in the template manager", IDOK, nullptr},
        {"a damaged template", IDOK, "broken"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        answers.Reply("All page elements will be deleted.", r.warningAnswer);
        if (r.file)
            templates.push_back(bad);
        Command(ID_EDIT_TEMPLATE);
        answers.ClearReplies();
        EXPECT_TRUE(answers.Saw("All page elements will be deleted.\nConfirm Template Change."));
        EXPECT_EQ(shownBefore, Shown());
        EXPECT_FALSE(Doc()->IsModified());
    }
    EXPECT_TRUE(answers.Saw("Error"));
    answers.messages.clear();

    answers.Reply("All page elements will be deleted.", IDOK);
    templates.push_back(good);
    Command(ID_EDIT_TEMPLATE);
    answers.ClearReplies();
    EXPECT_TRUE(templates.empty());
    answers.onDialog = nullptr;
    g_regTemplateDirectory.SetValue(previousRoot);
    ASSERT_NE(nullptr, ActiveTextWindow());
    EXPECT_TRUE(road::Contains(Shown(), "Template greeting"));
    EXPECT_FALSE(road::Contains(Shown(), "Welcome"));
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(pageName, book->GetPageName(nPage));
    ASSERT_TRUE(Save());

    // On disk: the page is the template's, the scratch copy is gone.
    const auto records = road::Records(path);
    ASSERT_EQ(1u, records.count(pageFile));
    EXPECT_TRUE(road::HoldsText(records.at(pageFile), "Template greeting"));
    EXPECT_TRUE(road::Contains(records.at(pageFile), "GRADIENT"));
    EXPECT_FALSE(road::HoldsText(records.at(pageFile), "Welcome to the sample course"));
    EXPECT_EQ(0u, records.count("TEMPLATE.PG"));

    // And so in the course opened again, under the page's own name.
    Quit();
    Reopen(path);
    ASSERT_NE(nullptr, ActiveTextWindow());
    EXPECT_TRUE(road::Contains(Shown(), "Template greeting"));
    EXPECT_EQ(pageName, View()->GetCurrentBook()->GetPageName(View()->GetShownPageIndex()));
}

} // namespace
