// The function property sheet run as the wizard of a new button: Next
// passes over the pages the chosen function does not need, the last page it
// needs offers Finish, and Finish hands back every value; media and faces
// named on the pages are brought into the course.
#include "platform/core/File.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/PropertySheet.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "store/AppFile.h"
#include "store/PmtStore.h"
#include "store/model/PageHost.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"
#include "text/FunctionAction.h"
#include "text/PageFunctBtnFunction.h"
#include "text/PageFunctBtnSelMedia.h"
#include "text/PageFunctBtnSize.h"
#include "text/SheetFunctBtn.h"
#include "text/Ter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The view's side: its table of contents chooses a fixed page.
class WizardHost : public CPageHost {
public:
    // Gives the same choice at each call and counts the calls in chosen, so a test can tell how
    // often the table of contents was asked for. It returns TRUE each time, so a cancelled choice
    // is not played here.
    BOOL ChoosePage(int& nBookId, CGuidValue& pageGuid, CString& strBookName) override
    {
        ++chosen;
        nBookId = 7;
        pageGuid = target;
        strBookName = "Lessons";
        return TRUE;
    }
    // Knows a name only for the exact pair that ChoosePage hands out. Seeing "Practice" on the
    // jump page therefore shows that both the book number and the guid arrived there; a mistake in
    // either gives an empty name.
    CString GetPageDisplayName(int nBookId, const CGuidValue& pageGuid) const override
    {
        return nBookId == 7 && pageGuid == target ? CString("Practice") : CString();
    }
    CGuidValue target = [] {
        CGuidValue guid;
        guid.Create();
        return guid;
    }();
    int chosen = 0;
};

// Each test gets its own fixture, and with it a new course file, host and action. Tests either run
// the whole sheet through RunWizard or call the import functions of the pages directly on the
// store.
class FunctionWizard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        TerStaticInit(nullptr, 0, 0);
    }
    void SetUp() override
    {
        NewButtonAction();
        path = dir.file("course.qxc");
        // A failed assertion here keeps the test body from running. LoadTables is reached only
        // when Open succeeded.
        ASSERT_TRUE(store.CreateFile(path.c_str(), 512, 64, 64));
        ASSERT_TRUE(store.Open(path.c_str(), TRUE) && store.LoadTables());
        action.m_pPageStore = &store;
    }
    void TearDown() override { store.Close(); }
    // The action of a new button: its face has the button's size.
    void NewButtonAction()
    {
        // The assignment replaces whatever an earlier run left in the action, pointers included,
        // so view, store and face size have to be set after it.
        action = CFunctionAction();
        action.m_pView = &host;
        action.m_pPageStore = &store;
        action.m_nFaceWidth = 100;
        action.m_nFaceHeight = 40;
    }

    // Runs the button's wizard; body works the open sheet and says how it
    // ends (the buttons it presses end it first).
    int RunWizard(const std::function<int(CSheetFunctBtn&)>& body)
    {
        // Lets body work only the first sheet that opens; a further sheet would get no answer from
        // this hook.
        bool seen = false;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                messages.push_back(step.text.GetString());
                return IDOK;
            }
            // The sheet is recognised as a dialog with template 0. The cast below is unchecked and
            // relies on this test.
            if (step.kind == platform::ModalKind::Dialog && step.templateId == 0 && !seen) {
                seen = true;
                return body(*static_cast<CSheetFunctBtn*>(step.window));
            }
            return std::nullopt;
        });
        return action.EditProperties(FA_LIST_ALL, TRUE, 1, 1, 1, 1, 1, 1, 1, 1);
    }
    // Selects the function on the sheet's first page. The tree has two levels, categories at the
    // root and functions below them, and each function's item data is its code. The search does
    // not stop at a match, so a code listed twice ends on its last item, and an unknown code
    // leaves the selection alone.
    static void Choose(CSheetFunctBtn& sheet, int code)
    {
        auto* page = static_cast<CPageFunctBtnFunction*>(sheet.GetPage(0));
        CTreeCtrl& tree = page->GetTree();
        for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat))
            for (HTREEITEM item = tree.GetChildItem(cat); item; item = tree.GetNextSiblingItem(item))
                if (static_cast<int>(static_cast<LONG_PTR>(tree.GetItemData(item))) == code)
                    tree.SelectItem(item);
    }
    static UINT ActiveTemplate(CSheetFunctBtn& sheet)
    {
        return static_cast<CAppPropertyPage*>(sheet.GetActivePage())->GetTemplateId();
    }
    // Presses Next while it is offered; the templates of the pages reached.
    static std::vector<UINT> WalkNext(CSheetFunctBtn& sheet)
    {
        std::vector<UINT> pages;
        // The limit of ten keeps a sheet that never refuses Next from looping forever. The page
        // the walk starts on is not in the list: for FA_CLOSE_BOOK the first press reaches the
        // size page, the second is refused, and the result is that one page.
        while (pages.size() < 10 && sheet.PressButton(PSBTN_NEXT))
            pages.push_back(ActiveTemplate(sheet));
        return pages;
    }
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string file = dir.file(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned. Binary mode keeps the bytes unchanged.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // Members are destroyed in reverse order, so the action goes before the host and store it
    // points to, and the directory goes after the store whose file lies in it.
    testsupport::TempDir dir;
    std::string path;
    CPmtStore store;
    WizardHost host;
    CFunctionAction action;
    std::vector<std::string> messages;
};

TEST_F(FunctionWizard, NextVisitsOnlyThePagesTheFunctionNeedsAndFinishEndsIt)
{
    // The pages are those reached by Next, in order, without the Function page the wizard starts
    // on.
    struct Case {
        int code;
        std::vector<UINT> pages;
    } cases[] = {
        {FA_JUMP, {IDD_FUNCTBTN_SIZE, IDD_FUNCTBTN_TOC, IDD_FUNCTBTN_TIMING}},
        {FA_AUDIO, {IDD_FUNCTBTN_SIZE, IDD_FUNCTBTN_TIMING, IDD_FUNCTBTN_MEDIA}},
        {FA_RUN, {IDD_FUNCTBTN_SIZE, IDD_FUNCTBTN_TIMING, IDD_FUNCTBTN_EXE}},
        {FA_TEST, {IDD_FUNCTBTN_SIZE, IDD_FUNCTBTN_TEST}},
        {FA_CLOSE_BOOK, {IDD_FUNCTBTN_SIZE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        NewButtonAction();
        std::vector<UINT> pages;
        // Starts as TRUE so that the check after the run fails if the sheet never opened and body
        // never ran.
        BOOL backFromFirst = TRUE;
        const int result = RunWizard([&](CSheetFunctBtn& sheet) {
            backFromFirst = sheet.PressButton(PSBTN_BACK);
            Choose(sheet, c.code);
            pages = WalkNext(sheet);
            // Back returns over the same pages.
            if (pages.size() > 1) {
                // For FA_JUMP the walk ends on timing, Back must land on pages[1], the contents
                // page, and Next returns to timing for Finish. A single page is left out because
                // size() - 2 would wrap around.
                sheet.PressButton(PSBTN_BACK);
                EXPECT_EQ(pages[pages.size() - 2], ActiveTemplate(sheet));
                sheet.PressButton(PSBTN_NEXT);
            }
            // Finish ends the sheet before body returns, so the IDCANCEL below does not count and
            // the run's result is IDOK.
            EXPECT_TRUE(sheet.PressButton(PSBTN_FINISH));
            return IDCANCEL;
        });
        EXPECT_FALSE(backFromFirst);
        EXPECT_EQ(c.pages, pages);
        EXPECT_EQ(IDOK, result);
        EXPECT_EQ(c.code, action.m_nFunction);
    }
}

TEST_F(FunctionWizard, TheJumpPagesTableOfContentsFillsPageAndBookAndFinishKeepsThem)
{
    CString shownPage, shownBook;
    const int result = RunWizard([&](CSheetFunctBtn& sheet) {
        Choose(sheet, FA_JUMP);
        sheet.PressButton(PSBTN_NEXT); // the face
        sheet.GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_FACE_TEXT, "Go practise");
        sheet.PressButton(PSBTN_NEXT); // the jump page
        CPropertyPage* jump = sheet.GetActivePage();
        // Sends what a click on the browse button sends. SendMessage returns only after the page
        // has handled it, so the names can be read straight away.
        jump->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_FUNCTBTN_BROWSE, BN_CLICKED), 0);
        jump->GetDlgItemText(IDC_FUNCTBTN_PAGE_NAME, shownPage);
        jump->GetDlgItemText(IDC_FUNCTBTN_BOOK_NAME, shownBook);
        // Finish on the jump page itself: what it shows is taken.
        sheet.PressButton(PSBTN_NEXT);
        // Next has led from the jump page to timing; Back shows the jump page again and the
        // following Next leaves it a second time. The chosen page and book must survive this, and
        // Finish is then pressed on timing.
        sheet.PressButton(PSBTN_BACK);
        sheet.PressButton(PSBTN_NEXT);
        sheet.PressButton(PSBTN_FINISH);
        return IDCANCEL;
    });
    EXPECT_EQ(IDOK, result);
    // Coming back to the jump page must not ask for a page again.
    EXPECT_EQ(1, host.chosen);
    EXPECT_EQ("Practice", shownPage);
    EXPECT_EQ("Lessons", shownBook);
    EXPECT_EQ(FA_JUMP, action.m_nFunction);
    EXPECT_EQ(7, action.m_nJumpBookId);
    EXPECT_TRUE(action.m_JumpPageGuid == host.target);
    EXPECT_EQ("Lessons", action.m_strJumpName);
    EXPECT_EQ("Go practise", action.m_strFaceText);
}

TEST_F(FunctionWizard, FinishTakesTheValuesOfThePageOnShow)
{
    const int result = RunWizard([&](CSheetFunctBtn& sheet) {
        // This function needs no page after the face, so Finish is offered there and the text
        // typed below has no Next to carry it over.
        Choose(sheet, FA_CLOSE_BOOK);
        sheet.PressButton(PSBTN_NEXT);
        sheet.GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_FACE_TEXT, "Close");
        sheet.PressButton(PSBTN_FINISH);
        return IDCANCEL;
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ("Close", action.m_strFaceText);
}

TEST_F(FunctionWizard, MediaAndFacesAreBroughtIntoTheCourse)
{
    // Both files lie outside the course and their full paths go into the fields. Their bytes are
    // no real sound or picture; the test is about copying and naming.
    const std::string wave = WriteFile("narration.wav", "RIFF-wave");
    const std::string face = WriteFile("face.bmp", "BM-face");
    CString mediaShown;
    const int result = RunWizard([&](CSheetFunctBtn& sheet) {
        Choose(sheet, FA_AUDIO);
        sheet.PressButton(PSBTN_NEXT);
        sheet.GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_FACE_IMAGE, face.c_str());
        sheet.PressButton(PSBTN_NEXT); // timing
        sheet.PressButton(PSBTN_NEXT); // media
        sheet.GetActivePage()->SetDlgItemText(IDC_FUNCTBTN_MEDIA_FILE, wave.c_str());
        sheet.PressButton(PSBTN_FINISH);
        sheet.GetActivePage()->GetDlgItemText(IDC_FUNCTBTN_MEDIA_FILE, mediaShown);
        return IDCANCEL;
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(messages.empty());
    // The course has the files and the action names them there.
    EXPECT_EQ("narration.wav", action.m_strMediaFile);
    EXPECT_EQ("face.bmp", action.m_strFaceImage);
    EXPECT_TRUE(CAppFile::SubFileExists(&store, "narration.wav"));
    EXPECT_TRUE(CAppFile::SubFileExists(&store, "face.bmp"));
}

TEST_F(FunctionWizard, NamesTheCourseCannotHaveAreRefused)
{
    struct Case {
        const char* name;
        bool face;
        const char* message;
    } cases[] = {
        {"nowhere.wav", false, "Media file not found."},
        {"nowhere.bmp", true, "Invalid media file specified for button face."},
    };
    // No sheet runs in this test, so it has its own hook, which notes message texts and answers
    // everything with IDOK.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox)
            messages.push_back(step.text.GetString());
        return IDOK;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        CString name = c.name;
        if (c.face) {
            // The page is used without a window: ValidateFaces works on the member values set
            // here, and a refused name is cleared from its field.
            CPageFunctBtnSize size;
            size.m_pmtData = &store;
            size.m_strFaceImage = name;
            EXPECT_FALSE(size.ValidateFaces());
            EXPECT_TRUE(size.m_strFaceImage.IsEmpty());
        } else {
            EXPECT_FALSE(CFunctBtnPage::ImportIntoCourse(&store, name, "Media file not found."));
        }
        // Must stop the test when no message came, because messages[0] is read next.
        ASSERT_EQ(1u, messages.size()) << "no message";
        EXPECT_EQ(c.message, messages[0]);
    }
    // A name the course already has is kept as it is.
    const std::string wave = WriteFile("kept.wav", "RIFF");
    // The name is passed by reference and rewritten: the full path goes in and "kept.wav" comes
    // out. The second call then gets that bare name and must accept it without changing it.
    CString name = wave.c_str();
    ASSERT_TRUE(CFunctBtnPage::ImportIntoCourse(&store, name, "x"));
    EXPECT_EQ("kept.wav", name);
    EXPECT_TRUE(CFunctBtnPage::ImportIntoCourse(&store, name, "x"));
    EXPECT_EQ("kept.wav", name);
}

TEST_F(FunctionWizard, ACourseThatCannotTakeTheFileSaysSo)
{
    const std::string wave = WriteFile("narration.wav", "RIFF-wave");
    // SetUp opened the store with TRUE. It is closed and opened again with FALSE, after which the
    // import cannot put a file in, and the tables have to be loaded anew. The wave file itself
    // exists, so the refusal is not about a missing file.
    store.Close();
    ASSERT_TRUE(store.Open(path.c_str(), FALSE) && store.LoadTables());
    CString name = wave.c_str();
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind == platform::ModalKind::MessageBox)
            messages.push_back(step.text.GetString());
        return IDOK;
    });
    EXPECT_FALSE(CFunctBtnPage::ImportIntoCourse(&store, name, "Media file not found."));
    // Guards back() on an empty list. Only the last message is compared, and it names the full
    // path, not the bare file name.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ("Can't copy " + wave + " into course.", messages.back());
}

} // namespace
