// The table of contents: how it fills in both modes and during a test, what
// OK chooses, and its editing: delete, copy, cut and paste, drag and drop
// with their guards, the books and page files consistent afterwards.
#include "tests/shell/ui/ShellTestSupport.h"
#include "tests/support/HelpRequests.h"
#include "tests/support/TreeKeys.h"

#include "resources/ids/ConfirmMessageBox.h"
#include "resources/ids/BookMarkDlg.h"
#include "resources/ids/TocDlg.h"
#include "shell/BookMarkDlg.h"
#include "shell/TocDlg.h"
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "tests/support/CourseCheck.h"
#include "images/ImageElement.h"
#include "platform/core/Path.h"
#include "resources/ids/FunctionPropertySheet.h"
#include "foundation/ui/AppPropertyPage.h"
#include "text/SheetFunctBtn.h"
#include "tools/samplecourse/SampleImages.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "resources/ids/PageAttributesDlg.h"
#include "resources/ids/BookAttributesDlg.h"
#include "store/model/NavObjArray.h"
#include "store/AppFile.h"
#include "store/PmtSubFile.h"
#include "store/PmtStore.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/Messages.h"
#include "platform/ui/CommandIds.h"

#include <algorithm>
#include <filesystem>

namespace {

using namespace shelltest;

// Sample: book 1 "Introduction": 0 Welcome (chapter Getting Started), 1 How
// to Move Around, 2 Author's Notes (hidden), 3 The Two Modes (chapter
// Modes), 4 Reader Mode; book 2 "Lessons": 0 First Lesson (chapter Lesson
// One), 1 Practice, 2 Second Lesson (chapter Lesson Two), 3 Summary.
class Toc : public SampleCourseRun {
protected:
    // Runs the dialog through the view's command; `work` acts on it.
    INT_PTR Run(const std::function<int(CTocDlg&)>& work)
    {
        INT_PTR answer = IDCANCEL;
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId == IDD_PAGE_ATTRIBUTES || step.templateId == IDD_BOOK_ATTRIBUTES) {
                // The name dialogs are answered by the queued hands, or
                // cancelled.
                if (names.empty())
                    return IDCANCEL;
                auto hand = names.front();
                names.erase(names.begin());
                return hand(*static_cast<CDialog*>(step.window));
            }
            if (step.templateId != IDD_TOC)
                return std::nullopt;
            answer = work(*static_cast<CTocDlg*>(step.window));
            return static_cast<int>(answer);
        };
        v->OnEditToc();
        script.onDialog = nullptr;
        return answer;
    }
    // Bookmarks: Add on the page shown, then Close, which saves the marks.
    void BookmarkThisPage()
    {
        script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_BOOKMARK)
                return std::nullopt;
            auto& d = *static_cast<CBookMarkDlg*>(step.window);
            d.SendMessage(WM_COMMAND, IDC_BOOKMARK_ADD, 0);
            d.OnCancel();
            return IDCANCEL;
        };
        v->OnBookmarks();
        script.onDialog = nullptr;
    }
    // Bookmarks: the one mark the course has selected, then Go To.
    void GoToTheOnlyBookmark()
    {
        script.onDialog = [](platform::ModalStep& step) -> std::optional<int> {
            if (step.templateId != IDD_BOOKMARK)
                return std::nullopt;
            auto& d = *static_cast<CBookMarkDlg*>(step.window);
            EXPECT_EQ(1u, d.m_Marks.size());
            d.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            d.UpdateControls();
            d.SendMessage(WM_COMMAND, IDC_BOOKMARK_GOTO, 0);
            return IDOK;
        };
        v->OnBookmarks();
        script.onDialog = nullptr;
    }
    // The texts of the tree, depth first, indented by level.
    static std::vector<std::string> Tree(CTocDlg& d)
    {
        std::vector<std::string> lines;
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM h, int depth) {
            for (; h; h = d.m_tree.GetNextSiblingItem(h)) {
                lines.push_back(std::string(static_cast<size_t>(depth), ' ') + d.m_tree.GetItemText(h).GetString());
                walk(d.m_tree.GetChildItem(h), depth + 1);
            }
        };
        walk(d.m_tree.GetRootItem(), 0);
        return lines;
    }
    // A hand that types into a name dialog and presses OK.
    static std::function<int(CDialog&)> Type(std::vector<std::pair<int, std::string>> fields,
                                              std::vector<std::pair<int, bool>> boxes = {})
    {
        return [fields, boxes](CDialog& dlg) {
            for (const auto& f : fields)
                dlg.SetDlgItemText(f.first, f.second.c_str());
            for (const auto& b : boxes)
                dlg.CheckDlgButton(b.first, b.second ? BST_CHECKED : BST_UNCHECKED);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return IDOK;
        };
    }
    std::vector<std::function<int(CDialog&)>> names;

    // ---- the author's mouse and keys ----
    static void ClickAt(HWND hWnd, POINT at)
    {
        platform::SimulateMouseButton(hWnd, WM_LBUTTONDOWN, at);
        platform::SimulateMouseButton(hWnd, WM_LBUTTONUP, at);
        AfxPumpPendingMessages(); // what the click posted has run
    }
    static void Click(CWnd* pWnd)
    {
        ASSERT_NE(pWnd, nullptr);
        CRect rc;
        pWnd->GetClientRect(&rc);
        ClickAt(pWnd->m_hWnd, POINT{rc.Width() / 2, rc.Height() / 2});
    }
    static void ClickButton(CDialog& dlg, int nId) { Click(dlg.GetDlgItem(nId)); }
    // Goes to an item with the arrow keys, from the top of the tree.
    static void KeyToItem(CTocDlg& d, HTREEITEM hItem)
    {
        ASSERT_NE(hItem, nullptr);
        testsupport::KeyToTreeItem(d.m_tree, hItem);
        ASSERT_TRUE(PumpUntil([&] { return d.m_tree.GetSelectedItem() == hItem; }))
            << d.m_tree.GetItemText(hItem).GetString();
    }
    // Clicks into an edit, selects its text with Ctrl+A and types over it.
    static void TypeInto(CDialog& dlg, int nId, const std::string& text)
    {
        CWnd* edit = dlg.GetDlgItem(nId);
        Click(edit);
        platform::SimulateKey(edit->m_hWnd, 'A', true, "", MK_CONTROL);
        platform::SimulateKey(edit->m_hWnd, 'A', false, "", MK_CONTROL);
        for (char c : text) {
            const char typed[2] = {c, 0};
            const UINT vk = c == ' ' ? VK_SPACE : static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
            const UINT modifiers = std::isupper(static_cast<unsigned char>(c)) ? MK_SHIFT : 0;
            platform::SimulateKey(edit->m_hWnd, vk, true, typed, modifiers);
            platform::SimulateKey(edit->m_hWnd, vk, false, "", modifiers);
        }
        AfxPumpPendingMessages(); // what the keys posted has run
    }
    static std::string TextOf(CDialog& dlg, int nId)
    {
        CString text;
        dlg.GetDlgItemText(nId, text);
        return text.GetString();
    }

    CNavObjBase* Book(int id) { return v->FindBookById(id); }
    std::vector<std::string> Pages(int id)
    {
        std::vector<std::string> names;
        CNavObjBase* b = Book(id);
        for (int i = 0; b && b->IsValidPage(i); ++i)
            names.push_back(std::string(b->IsChapterStart(i) ? "[" + std::string(b->GetChapterName(i).GetString()) + "] " : "") +
                            b->GetPageName(i).GetString());
        return names;
    }
    bool Stored(const CString& name) { return CAppFile::SubFileExists(v->GetPageStore(), name) != FALSE; }
    // Every entry of every book has its page file.
    bool Consistent()
    {
        for (int b = 0; b < v->GetCourse().GetSize(); ++b) {
            CNavObjBase* book = v->GetCourse().GetAt(b);
            for (int i = 0; book->IsValidPage(i); ++i)
                if (!Stored(book->GetPageFileName(i)))
                    return false;
        }
        return true;
    }
};

// Help opens the help file at the page of the table of contents.
TEST_F(Toc, HelpOpensTheTableOfContentsPage)
{
    Start(FALSE);
    running->app->m_pszHelpFilePath = "/opt/brevalincoursia/help/brevalincoursia.html";
    testsupport::HelpRequests help;
    Run([](CTocDlg& d) {
        EXPECT_TRUE(testsupport::ClickControl(d, IDC_TOC_HELP));
        return IDCANCEL;
    });
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0].file, "/opt/brevalincoursia/help/brevalincoursia.html");
    EXPECT_EQ(help.calls[0].command, HELP_KEY);
    EXPECT_EQ(help.calls[0].keyword, "table of contents");
}

TEST_F(Toc, FillsByModeAndDuringATest)
{
    Start(FALSE);
    std::vector<std::string> reader, writer, test;
    Run([&](CTocDlg& d) { reader = Tree(d); return IDCANCEL; });
    EXPECT_EQ((std::vector<std::string> {"Sample", " Introduction", "  Getting Started", "   Welcome",
                                         "   How to Move Around", "  Modes", "   The Two Modes", "   Reader Mode",
                                         " Lessons", "  Lesson One", "   First Lesson", "   Practice", "  Lesson Two",
                                         "   Second Lesson", "   Summary"}),
              reader);
    SetWriterMode(TRUE);
    Run([&](CTocDlg& d) { writer = Tree(d); return IDCANCEL; });
    EXPECT_EQ("   Author's Notes", writer[5]);
    v->m_nTestLevel = 1;
    Run([&](CTocDlg& d) { test = Tree(d); return IDCANCEL; });
    v->m_nTestLevel = 0;
    EXPECT_EQ((std::vector<std::string> {"Sample", " Lessons", "  Lesson One", "   First Lesson", "   Practice",
                                         "  Lesson Two", "   Second Lesson", "   Summary"}),
              test);
}

// A test's book (never listed in the course) is shown during its test only:
// one left in the course afterwards is no book of the contents.
TEST_F(Toc, ATestBookIsShownDuringItsTestOnly)
{
    Start(FALSE);
    auto* testBook = new CNavObjBase(v->GetPageStore(), -1);
    testBook->SetName("QUIZ.TST");
    testBook->SetListed(0);
    v->GetCourse().Add(testBook);
    std::vector<std::string> outside, during;
    Run([&](CTocDlg& d) { outside = Tree(d); return IDCANCEL; });
    v->m_nTestLevel = 1;
    Run([&](CTocDlg& d) { during = Tree(d); return IDCANCEL; });
    v->m_nTestLevel = 0;
    EXPECT_EQ(std::find(outside.begin(), outside.end(), " QUIZ.TST"), outside.end());
    EXPECT_NE(std::find(outside.begin(), outside.end(), " Lessons"), outside.end());
    EXPECT_EQ((std::vector<std::string> {"Sample", " QUIZ.TST"}), during);
}

TEST_F(Toc, OkChoosesThePageTheItemStandsFor)
{
    Start(FALSE);
    struct Case {
        std::function<HTREEITEM(CTocDlg&)> item;
        std::string book;
        int index;
    } cases[] = {
        {[](CTocDlg& d) { return d.m_tree.GetRootItem(); }, "Introduction", 0},
        {[](CTocDlg& d) { return d.m_tree.GetNextSiblingItem(d.m_tree.GetChildItem(d.m_tree.GetRootItem())); },
         "Lessons", 0},
        {[](CTocDlg& d) { return d.FindPageItem(d.m_pView->FindBookById(2), 3); }, "Lessons", 3},
        {[](CTocDlg& d) { return d.m_tree.GetParentItem(d.FindPageItem(d.m_pView->FindBookById(1), 4)); },
         "Introduction", 3},
    };
    for (const Case& c : cases) {
        Run([&](CTocDlg& d) {
            d.m_tree.SelectItem(c.item(d));
            d.OnOK();
            return IDOK;
        });
        EXPECT_EQ(c.book, v->GetCurrentBook()->GetName().GetString());
        EXPECT_EQ(c.index, v->GetShownPageIndex());
    }
}

TEST_F(Toc, DeletingTheFirstPageOfAChapterMovesTheChapterStart)
{
    Start(TRUE);
    const CString file = Book(1)->GetPageFileName(3);
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(Book(1), 3));
        d.DeleteSelected(TRUE, TRUE);
        return IDCANCEL;
    });
    EXPECT_TRUE(script.Saw("Confirm Page Deletion"));
    EXPECT_EQ((std::vector<std::string> {"[Getting Started] Welcome", "How to Move Around", "Author's Notes",
                                         "[Modes] Reader Mode"}),
              Pages(1));
    EXPECT_FALSE(Stored(file));
    EXPECT_TRUE(Consistent());
    EXPECT_TRUE(v->IsPageShown());
}

// Delete asks in a box that belongs to the contents dialog: it stands above
// the dialog and takes the input from it until it is answered.
TEST_F(Toc, TheDeleteQuestionBelongsToTheContentsDialog)
{
    Start(TRUE);
    bool bOwnedByContents = false;
    BOOL bDialogTookInput = TRUE;
    int nAsked = 0;
    Run([&](CTocDlg& d) {
        EXPECT_TRUE(ShowAndSettle(d));
        platform::ModalHook previous;
        previous = platform::SetModalHook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::Dialog && step.templateId == IDD_CONFIRM_MESSAGE_BOX) {
                ++nAsked;
                bOwnedByContents = static_cast<CWnd*>(step.window)->GetOwner() == &d;
                bDialogTookInput = d.IsWindowEnabled();
            }
            return previous ? previous(step) : std::nullopt;
        });
        script.messageAnswers = {IDCANCEL};
        KeyToItem(d, d.FindPageItem(Book(2), 1));
        ClickButton(d, IDC_TOC_DELETE);
        platform::SetModalHook(previous);
        // Answered, the dialog takes the input again.
        EXPECT_TRUE(d.IsWindowEnabled());
        return IDCANCEL;
    });
    EXPECT_EQ(nAsked, 1);
    EXPECT_TRUE(script.Saw("Confirm Page Deletion"));
    EXPECT_TRUE(bOwnedByContents);
    EXPECT_FALSE(bDialogTookInput);
    EXPECT_EQ(4u, Pages(2).size());
}

TEST_F(Toc, TheLastPagesOfACourseStay)
{
    Start(TRUE);
    Run([&](CTocDlg& d) {
        // Delete every chapter of the second book: the book goes with them.
        d.m_tree.SelectItem(d.m_tree.GetParentItem(d.FindPageItem(Book(2), 0)));
        d.DeleteSelected(FALSE, TRUE);
        d.m_tree.SelectItem(d.m_tree.GetParentItem(d.FindPageItem(Book(2), 0)));
        d.DeleteSelected(FALSE, TRUE);
        d.m_tree.SelectItem(d.FindBookItem(Book(1)));
        d.DeleteSelected(FALSE, TRUE);
        d.m_tree.SelectItem(d.m_tree.GetRootItem());
        d.DeleteSelected(TRUE, TRUE);
        return IDCANCEL;
    });
    EXPECT_EQ(nullptr, Book(2));
    EXPECT_EQ(1, v->GetCourse().GetSize());
    EXPECT_TRUE(script.Saw("Can't delete the only book in a course."));
    EXPECT_TRUE(script.Saw("Invalid Selection"));
    EXPECT_EQ(v->GetCurrentBook(), Book(1));
    EXPECT_TRUE(Consistent());
}

TEST_F(Toc, ACutPageLeavesTheTreeAtOnceAndMovesWithItsFileWhenPasted)
{
    Start(TRUE);
    const CString oldFile = Book(1)->GetPageFileName(1);
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(Book(1), 1));
        d.CutSelected();
        EXPECT_TRUE(d.IsCutPending());
        // Gone from the book and the tree; its file waits for the paste.
        EXPECT_EQ(4u, Pages(1).size());
        const auto tree = Tree(d);
        EXPECT_EQ(tree.end(), std::find(tree.begin(), tree.end(), "   How to Move Around"));
        EXPECT_TRUE(Stored(oldFile));
        // Pasted into the other book: the page moves with a new file.
        d.m_tree.SelectItem(d.FindPageItem(Book(2), 1));
        d.PasteAtSelection();
        EXPECT_FALSE(d.IsCutPending());
        EXPECT_EQ(0, d.GetClipboard()->GetPageCount());
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::string> {"[Getting Started] Welcome", "Author's Notes", "[Modes] The Two Modes",
                                         "Reader Mode"}),
              Pages(1));
    EXPECT_EQ((std::vector<std::string> {"[Lesson One] First Lesson", "Practice", "How to Move Around",
                                         "[Lesson Two] Second Lesson", "Summary"}),
              Pages(2));
    EXPECT_NE(oldFile, Book(2)->GetPageFileName(2));
    EXPECT_FALSE(Stored(oldFile));
    EXPECT_TRUE(Consistent());
    EXPECT_TRUE(running->doc()->IsModified());
}

TEST_F(Toc, ACopiedPageJoinsTheChapterItIsPastedInto)
{
    Start(TRUE);
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(Book(1), 0));
        EXPECT_TRUE(d.CopySelected());
        d.m_tree.SelectItem(d.FindPageItem(Book(1), 1));
        d.PasteAtSelection();
        return IDCANCEL;
    });
    // No question about the chapter name: the copy does not start one.
    EXPECT_EQ(script.dialogs.end(), std::find(script.dialogs.begin(), script.dialogs.end(), IDD_PAGE_ATTRIBUTES));
    EXPECT_EQ((std::vector<std::string> {"[Getting Started] Welcome", "How to Move Around", "Welcome",
                                         "Author's Notes", "[Modes] The Two Modes", "Reader Mode"}),
              Pages(1));
    EXPECT_NE(Book(1)->GetPageFileName(0), Book(1)->GetPageFileName(2));
    EXPECT_TRUE(Consistent());
}

TEST_F(Toc, APasteWhoseCopyFailsLeavesNoEntryBehind)
{
    Start(TRUE);
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(Book(2), 1));
        EXPECT_TRUE(d.CopySelected());
        // The page file goes away before the paste.
        CPmtSubFile(v->GetPageStore()).Delete(Book(2)->GetPageFileName(1));
        d.m_tree.SelectItem(d.FindPageItem(Book(2), 3));
        d.PasteAtSelection();
        return IDCANCEL;
    });
    EXPECT_EQ(4u, Pages(2).size());
    // One message, with why.
    EXPECT_EQ(script.messages,
              std::vector<std::string> {"The pages could not be copied; nothing was pasted.\nCan't open source file."});
}

TEST_F(Toc, DragAndDropGuards)
{
    Start(TRUE);
    // A book with a chapter of one page.
    CNavObjBase* b = Book(2);
    b->SetChapterStart(3, TRUE);
    b->SetChapterName(3, "Last");
    const std::vector<std::string> before = Pages(2);
    Run([&](CTocDlg& d) {
        d.FillTree(1);
        HTREEITEM summary = d.FindPageItem(b, 3);
        // Onto its own chapter that holds only it: nothing moves.
        d.DropItem(summary, d.m_tree.GetParentItem(summary));
        // A chapter onto one of its own pages: nothing.
        HTREEITEM lessonOne = d.m_tree.GetParentItem(d.FindPageItem(b, 0));
        d.DropItem(lessonOne, d.FindPageItem(b, 1));
        // Onto itself: nothing.
        d.DropItem(summary, summary);
        return IDCANCEL;
    });
    EXPECT_EQ(before, Pages(2));
    EXPECT_TRUE(script.messages.empty());

    // A page dropped on another page moves after it.
    Run([&](CTocDlg& d) {
        d.DropItem(d.FindPageItem(b, 1), d.FindPageItem(b, 2));
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::string> {"[Lesson One] First Lesson", "[Lesson Two] Second Lesson", "Practice",
                                         "[Last] Summary"}),
              Pages(2));
    // A whole chapter dropped after a page of another book's chapter.
    Run([&](CTocDlg& d) {
        d.DropItem(d.m_tree.GetParentItem(d.FindPageItem(b, 3)), d.FindPageItem(Book(1), 4));
        return IDCANCEL;
    });
    EXPECT_EQ("[Last] Summary", Pages(1).back());
    EXPECT_EQ(3u, Pages(2).size());
    EXPECT_TRUE(Consistent());
}

TEST_F(Toc, AddPutsANamedPageAfterTheSelectionWithItsFile)
{
    Start(TRUE);
    struct Case {
        std::function<HTREEITEM(CTocDlg&)> item;
        std::vector<std::pair<int, bool>> boxes;
        std::vector<std::string> pages;
    } cases[] = {
        // After a page, in its chapter.
        {[this](CTocDlg& d) { return d.FindPageItem(Book(2), 0); }, {},
         {"[Lesson One] First Lesson", "Added", "Practice", "[Lesson Two] Second Lesson", "Summary"}},
        // At the end of a chapter, starting a chapter of its own.
        {[this](CTocDlg& d) { return d.m_tree.GetParentItem(d.FindPageItem(Book(2), 0)); },
         {{IDC_PAGE_CHAPTER, true}},
         {"[Lesson One] First Lesson", "Added", "Practice", "[New Chapter] Added", "[Lesson Two] Second Lesson",
          "Summary"}},
        // At the end of the book.
        {[this](CTocDlg& d) { return d.FindBookItem(Book(2)); }, {},
         {"[Lesson One] First Lesson", "Added", "Practice", "[New Chapter] Added", "[Lesson Two] Second Lesson",
          "Summary", "Added"}},
    };
    for (const Case& c : cases) {
        names = {Type({{IDC_PAGE_NAME, "Added"}, {IDC_PAGE_CHAPTER_NAME, "New Chapter"}}, c.boxes)};
        Run([&](CTocDlg& d) {
            d.m_tree.SelectItem(c.item(d));
            EXPECT_TRUE(d.AddPageAtSelection());
            // The new page is the selection.
            EXPECT_EQ("Added", std::string(d.m_tree.GetItemText(d.m_tree.GetSelectedItem()).GetString()));
            return IDCANCEL;
        });
        EXPECT_EQ(c.pages, Pages(2));
    }
    EXPECT_TRUE(Consistent());
    EXPECT_TRUE(running->doc()->IsModified());
    // Cancel adds nothing.
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(Book(2), 0));
        EXPECT_FALSE(d.AddPageAtSelection());
        return IDCANCEL;
    });
    EXPECT_EQ(7u, Pages(2).size());
}

TEST_F(Toc, EditRenamesPagesChaptersAndBooks)
{
    Start(TRUE);
    names = {Type({{IDC_PAGE_NAME, "Drill"}}), Type({{IDC_PAGE_CHAPTER_NAME, "Part One"}}),
             Type({{IDC_BOOK_NAME, "Introduction"}}), Type({{IDC_BOOK_NAME, "Exercises"}})};
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(Book(2), 1));
        EXPECT_TRUE(d.EditSelected());
        d.m_tree.SelectItem(d.m_tree.GetParentItem(d.FindPageItem(Book(2), 0)));
        EXPECT_TRUE(d.EditSelected());
        // A name another book has is refused and asked again.
        d.m_tree.SelectItem(d.FindBookItem(Book(2)));
        EXPECT_TRUE(d.EditSelected());
        return IDCANCEL;
    });
    EXPECT_TRUE(script.Saw("Book name is already in use."));
    EXPECT_EQ((std::vector<std::string> {"[Part One] First Lesson", "Drill", "[Lesson Two] Second Lesson", "Summary"}),
              Pages(2));
    EXPECT_EQ("Exercises", std::string(Book(2)->GetName().GetString()));
    EXPECT_TRUE(running->doc()->IsModified());
}

TEST_F(Toc, AnInPlaceLabelEditOpensTheEditDialogForAuthorsOnly)
{
    Start(TRUE);
    names = {Type({{IDC_PAGE_NAME, "Renamed"}})};
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(Book(1), 0));
        NMTVDISPINFO info {};
        info.hdr.idFrom = IDC_TOC_TREE;
        info.hdr.code = TVN_BEGINLABELEDIT;
        LRESULT result = 0;
        d.OnNotify(IDC_TOC_TREE, reinterpret_cast<LPARAM>(&info), &result);
        EXPECT_EQ(1, result);
        return IDCANCEL;
    });
    EXPECT_EQ("[Getting Started] Renamed", Pages(1)[0]);
}

TEST_F(Toc, NewBookComesWithItsFirstPageAndSurvivesASave)
{
    Start(TRUE);
    names = {Type({{IDC_BOOK_NAME, "Lessons"}}), Type({{IDC_BOOK_NAME, "Appendix"}}),
             Type({{IDC_PAGE_NAME, "Glossary"}, {IDC_PAGE_CHAPTER_NAME, "Words"}})};
    CNavObjBase* added = nullptr;
    Run([&](CTocDlg& d) {
        added = d.NewBook();
        return IDCANCEL;
    });
    ASSERT_NE(nullptr, added);
    EXPECT_TRUE(script.Saw("Book name is already in use."));
    EXPECT_EQ(3, v->GetCourse().GetSize());
    EXPECT_EQ((std::vector<std::string> {"[Words] Glossary"}), Pages(added->GetBookId()));
    EXPECT_TRUE(Stored(added->GetFileName()));
    EXPECT_TRUE(Consistent());
    EXPECT_TRUE(running->doc()->IsModified());
    // Choosing it goes to its page.
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(added, 0));
        d.OnOK();
        return IDOK;
    });
    EXPECT_EQ(added, v->GetCurrentBook());
    EXPECT_EQ(0, v->GetShownPageIndex());

    // A book given up at its first page is not made.
    names = {Type({{IDC_BOOK_NAME, "Unfinished"}})};
    Run([&](CTocDlg& d) {
        EXPECT_EQ(nullptr, d.NewBook());
        return IDCANCEL;
    });
    EXPECT_EQ(3, v->GetCourse().GetSize());
}

TEST_F(Toc, AddAndEditWithoutABookSelectedSayWhatIsMissing)
{
    Start(TRUE);
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.m_tree.GetRootItem());
        EXPECT_FALSE(d.AddPageAtSelection());
        EXPECT_FALSE(d.EditSelected());
        return IDCANCEL;
    });
    EXPECT_EQ((std::vector<std::string> {"Select the book, chapter or page to add a page to.", "Invalid Selection"}),
              script.messages);
    EXPECT_EQ(5u, Pages(1).size());
    EXPECT_FALSE(running->doc()->IsModified());
}

TEST_F(Toc, ReadersNeitherAddNorEdit)
{
    Start(FALSE);
    Run([&](CTocDlg& d) {
        d.m_tree.SelectItem(d.FindPageItem(Book(1), 0));
        EXPECT_FALSE(d.AddPageAtSelection());
        EXPECT_FALSE(d.EditSelected());
        EXPECT_EQ(nullptr, d.NewBook());
        return IDCANCEL;
    });
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(5u, Pages(1).size());
}

TEST_F(Toc, AChapterAddedByClickingTakesANewNameAfterOneInUse)
{
    Start(TRUE);
    bool bFieldLocked = false, bFieldOpenAgain = false;
    // First: the Chapter box ticked, a page name typed, OK; the chapter's
    // name is the one the page would have joined.
    names.push_back([&](CDialog& dlg) {
        bFieldLocked = !dlg.GetDlgItem(IDC_PAGE_CHAPTER_NAME)->IsWindowEnabled();
        ClickButton(dlg, IDC_PAGE_CHAPTER);
        TypeInto(dlg, IDC_PAGE_NAME, "Exercises");
        ClickButton(dlg, IDOK);
        return IDCANCEL;
    });
    // Again after "in use": the chapter box still ticked, its name typed.
    names.push_back([&](CDialog& dlg) {
        bFieldOpenAgain = dlg.IsDlgButtonChecked(IDC_PAGE_CHAPTER) == BST_CHECKED &&
                          dlg.GetDlgItem(IDC_PAGE_CHAPTER_NAME)->IsWindowEnabled();
        TypeInto(dlg, IDC_PAGE_CHAPTER_NAME, "Extra Work");
        EXPECT_EQ(TextOf(dlg, IDC_PAGE_NAME), "Exercises");
        ClickButton(dlg, IDOK);
        return IDCANCEL;
    });
    std::vector<std::string> tree;
    Run([&](CTocDlg& d) {
        KeyToItem(d, d.FindPageItem(Book(2), 1));
        ClickButton(d, IDC_TOC_ADD);
        tree = Tree(d);
        return IDCANCEL;
    });
    EXPECT_TRUE(bFieldLocked);
    EXPECT_TRUE(bFieldOpenAgain);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(std::vector<std::string>{"Chapter name is already in use."}, script.messages);
    EXPECT_EQ((std::vector<std::string> {"[Lesson One] First Lesson", "Practice", "[Extra Work] Exercises",
                                         "[Lesson Two] Second Lesson", "Summary"}),
              Pages(2));
    EXPECT_NE(tree.end(), std::find(tree.begin(), tree.end(), "  Extra Work"));
    EXPECT_TRUE(Consistent());
}

TEST_F(Toc, APageEditedToStartAChapterTakesANewNameAfterTheOneItInherited)
{
    Start(TRUE);
    // Edit on "Practice" (in the chapter Lesson One): the Chapter box
    // ticked, the name it shows kept, OK; then, after "in use", a new name.
    bool bAskedAgain = false;
    names.push_back([&](CDialog& dlg) {
        EXPECT_EQ(TextOf(dlg, IDC_PAGE_CHAPTER_NAME), "Lesson One");
        ClickButton(dlg, IDC_PAGE_CHAPTER);
        ClickButton(dlg, IDOK);
        return IDCANCEL;
    });
    names.push_back([&](CDialog& dlg) {
        bAskedAgain = dlg.IsDlgButtonChecked(IDC_PAGE_CHAPTER) == BST_CHECKED &&
                      dlg.GetDlgItem(IDC_PAGE_CHAPTER_NAME)->IsWindowEnabled();
        TypeInto(dlg, IDC_PAGE_CHAPTER_NAME, "Drills");
        ClickButton(dlg, IDOK);
        return IDCANCEL;
    });
    Run([&](CTocDlg& d) {
        KeyToItem(d, d.FindPageItem(Book(2), 1));
        ClickButton(d, IDC_TOC_EDIT);
        return IDCANCEL;
    });
    EXPECT_TRUE(bAskedAgain);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(std::vector<std::string>{"Chapter name is already in use."}, script.messages);
    EXPECT_EQ((std::vector<std::string> {"[Lesson One] First Lesson", "[Drills] Practice", "[Lesson Two] Second Lesson",
                                         "Summary"}),
              Pages(2));
    EXPECT_TRUE(Consistent());

    // A page that starts its chapter keeps that chapter's name without a word.
    names = {[](CDialog& dlg) {
        TypeInto(dlg, IDC_PAGE_NAME, "More Practice");
        ClickButton(dlg, IDOK);
        return IDCANCEL;
    }};
    script.messages.clear();
    Run([&](CTocDlg& d) {
        KeyToItem(d, d.FindPageItem(Book(2), 1));
        ClickButton(d, IDC_TOC_EDIT);
        return IDCANCEL;
    });
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ("[Drills] More Practice", Pages(2)[1]);
}

TEST_F(Toc, CutByClickingLeavesTheTreeAndPasteByClickingPutsItBack)
{
    Start(TRUE);
    const CString oldFile = Book(1)->GetPageFileName(1);
    std::vector<std::string> afterCut, afterReload, afterPaste;
    bool bPasteEnabled = false;
    Run([&](CTocDlg& d) {
        KeyToItem(d, d.FindPageItem(Book(1), 1));
        ClickButton(d, IDC_TOC_CUT);
        afterCut = Tree(d);
        ClickButton(d, IDC_TOC_RELOAD);
        afterReload = Tree(d);
        bPasteEnabled = d.GetDlgItem(IDC_TOC_PASTE)->IsWindowEnabled() != FALSE;
        KeyToItem(d, d.FindPageItem(Book(2), 3));
        ClickButton(d, IDC_TOC_PASTE);
        afterPaste = Tree(d);
        return IDCANCEL;
    });
    for (const auto* tree : {&afterCut, &afterReload})
        EXPECT_EQ(tree->end(), std::find(tree->begin(), tree->end(), "   How to Move Around"));
    EXPECT_TRUE(bPasteEnabled);
    // The changed course keeps its name in the tree, without the title's mark.
    ASSERT_FALSE(afterCut.empty());
    EXPECT_EQ("Sample", afterCut.front());
    EXPECT_EQ("   How to Move Around", afterPaste.back());
    EXPECT_EQ((std::vector<std::string> {"[Getting Started] Welcome", "Author's Notes", "[Modes] The Two Modes",
                                         "Reader Mode"}),
              Pages(1));
    EXPECT_EQ("How to Move Around", Pages(2).back());
    EXPECT_FALSE(Stored(oldFile));
    EXPECT_TRUE(Consistent());
    EXPECT_TRUE(script.messages.empty());
}

// "First Lesson" (book 2), which the welcome page's button jumps to, is cut
// and pasted into book 1 with the author's keys and clicks, or dragged
// there. The saved course names the page in book 1 everywhere: the course
// check follows every jump by its book id, then by the GUID in that book,
// and holds each page's own record to the book that lists it. A reader's
// click on the button lands on the page, and so does a bookmark made before
// the move.
TEST_F(Toc, APageMovedToAnotherBookIsNamedByItEverywhere)
{
    CElementKindRegistration buttonKind {CFunctionButtonElement::Kind()};
    for (const bool bDrag : {false, true}) {
        SCOPED_TRACE(bDrag ? "dragged" : "cut and pasted");
        running.reset();
        std::filesystem::remove(path);
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
        std::filesystem::remove(user.file("Sample.BMK"));
        Start(TRUE);
        const CGuidValue moved = Book(2)->GetPageGuid(0);
        // The bookmark, on the page in its first book.
        v->SetCurrentBook(Book(2));
        v->GoToPage(0);
        BookmarkThisPage();
        Run([&](CTocDlg& d) {
            if (bDrag) {
                d.DropItem(d.FindPageItem(Book(2), 0), d.FindPageItem(Book(1), 4));
            } else {
                KeyToItem(d, d.FindPageItem(Book(2), 0));
                ClickButton(d, IDC_TOC_CUT);
                KeyToItem(d, d.FindPageItem(Book(1), 4));
                ClickButton(d, IDC_TOC_PASTE);
            }
            return IDCANCEL;
        });
        ASSERT_EQ("First Lesson", Pages(1).back());
        ASSERT_EQ(moved, Book(1)->GetPageGuid(5));
        running->frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
        AfxPumpPendingMessages();
        EXPECT_FALSE(running->doc()->IsModified());
        EXPECT_COURSE_WHOLE(path);
        for (const std::string& m : script.messages)
            ADD_FAILURE() << "message: " << m;

        // A reader on the welcome page clicks the jump to the lessons.
        Start(FALSE);
        v->SetCurrentBook(Book(1));
        v->GoToPage(0);
        CPage* page = v->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        CFunctionButtonElement* jump = nullptr;
        for (int i = 0; i < page->GetCount(PageSlotTable::Buttons) && !jump; ++i) {
            jump = dynamic_cast<CFunctionButtonElement*>(page->GetSlot(PageSlotTable::Buttons, i));
            if (jump && jump->GetButton().m_Action.m_nFunction != FA_JUMP)
                jump = nullptr;
        }
        ASSERT_NE(jump, nullptr);
        EXPECT_EQ(1, jump->GetButton().m_Action.m_nJumpBookId);
        CRect rc;
        jump->GetButton().GetClientRect(&rc);
        platform::SimulateMouseButton(jump->GetButton().GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
        platform::SimulateMouseButton(jump->GetButton().GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
        EXPECT_TRUE(PumpUntil([&] { return v->GetShownPageIndex() == 5; }));
        EXPECT_EQ(Book(1), v->GetCurrentBook());

        // Back on the welcome page, the bookmark made before the move.
        v->SetCurrentBook(Book(1));
        v->GoToPage(0);
        GoToTheOnlyBookmark();
        EXPECT_EQ(Book(1), v->GetCurrentBook());
        EXPECT_EQ(5, v->GetShownPageIndex());
        for (const std::string& m : script.messages)
            ADD_FAILURE() << "message: " << m;
    }
}

// A bookmark whose page is in no book of the course any more says so, and
// the page shown stays.
TEST_F(Toc, ABookmarkToAPageThatIsGoneSaysSo)
{
    Start(TRUE);
    v->SetCurrentBook(Book(2));
    v->GoToPage(1);
    BookmarkThisPage();
    Run([&](CTocDlg& d) {
        KeyToItem(d, d.FindPageItem(Book(2), 1));
        d.DeleteSelected(FALSE, TRUE);
        return IDCANCEL;
    });
    v->SetCurrentBook(Book(1));
    v->GoToPage(3);
    script.messages.clear();
    GoToTheOnlyBookmark();
    EXPECT_EQ(Book(1), v->GetCurrentBook());
    EXPECT_EQ(3, v->GetShownPageIndex());
    EXPECT_EQ(std::vector<std::string>{"The bookmarked page \"Practice\" is no longer in this course."},
              script.messages);
}

TEST_F(Toc, ChoosingAPageCanBeCancelledEvenByAnAuthor)
{
    Start(TRUE);
    bool bCancelEnabled = false;
    INT_PTR nResult = IDOK;
    script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
        if (step.templateId != IDD_TOC)
            return std::nullopt;
        auto& d = *static_cast<CTocDlg*>(step.window);
        bCancelEnabled = d.GetDlgItem(IDCANCEL)->IsWindowEnabled() != FALSE;
        ClickButton(d, IDCANCEL);
        return IDOK;
    };
    int nBookId = 1;
    CGuidValue guid = Book(1)->GetPageGuid(0);
    CString strBook;
    nResult = v->OnViewToc(nBookId, guid, strBook);
    script.onDialog = nullptr;
    EXPECT_TRUE(bCancelEnabled);
    EXPECT_EQ(0, nResult);
}

// Deleting a page that a jump leads to, with the author's keys and clicks in
// the contents: the Delete of its book, its chapter or the page itself names
// the page that holds the jump, and Cancel there keeps everything; Cut asks
// nothing, for a paste makes the jump follow the page. Left unpasted or
// deleted all the same, the saved course is sound and has one loose end:
// the page with the jump. A reader who clicks the jump (the welcome page's
// button, the picture's hot spot) is told that its page is gone and stays
// where they are; the author sees it in the jump's properties.
TEST_F(Toc, AJumpWhosePageIsDeletedIsNamedAndTellsTheReader)
{
    CElementKindRegistration buttonKind {CFunctionButtonElement::Kind()};
    const std::unique_ptr<CElementKindRegistration> imageKind = CImageElement::RegisterKind();
    enum class How { DeleteBook, DeleteChapter, DeletePage, CutPage };
    enum class From { Button, HotSpot };
    struct Row {
        const char* name;
        How how;
        From from;
    };
    const Row rows[] = {
        {"the button's book deleted", How::DeleteBook, From::Button},
        {"the button's chapter deleted", How::DeleteChapter, From::Button},
        {"the button's page deleted", How::DeletePage, From::Button},
        {"the button's page cut and not pasted", How::CutPage, From::Button},
        {"the hot spot's book deleted", How::DeleteBook, From::HotSpot},
        {"the hot spot's chapter deleted", How::DeleteChapter, From::HotSpot},
        {"the hot spot's page deleted", How::DeletePage, From::HotSpot},
        {"the hot spot's page cut and not pasted", How::CutPage, From::HotSpot},
    };
    const std::string folder = user.file("Übungen");
    std::filesystem::create_directories(folder);
    path = folder + "/Kürs.QXC";
    const std::string gone = "The page this jump leads to is no longer part of the course.";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        running.reset();
        std::filesystem::remove(path);
        samplecourse::CourseSpec spec = samplecourse::SampleSpec();
        samplecourse::AddPictureBook(spec);
        std::string problem;
        ASSERT_TRUE(samplecourse::MakeCourse(platform::ProgramPath(path).str(), spec, &problem)) << problem;
        Start(TRUE);
        // The button on "Welcome" leads to "First Lesson"; the hot spot on
        // "Pictures" leads to "Welcome". Both start a chapter.
        const bool bButton = row.from == From::Button;
        const int nTargetBook = bButton ? 2 : 1;
        const int nHolderBook = bButton ? 1 : 5;
        const std::string holderName = bButton ? "Welcome" : "Pictures";
        const std::string holderBookName = bButton ? "Introduction" : "Pictures";
        ASSERT_NE(nullptr, Book(nHolderBook));
        ASSERT_EQ(holderName, Book(nHolderBook)->GetPageName(0).GetString());
        const CString holderFile = Book(nHolderBook)->GetPageFileName(0);
        const CGuidValue target = Book(nTargetBook)->GetPageGuid(0);
        const std::string question = "These pages jump to what is being deleted:\n\n\"" + holderName + "\" in \"" +
                                     holderBookName + "\"\n\nA reader who follows one of these jumps will be told "
                                     "that its page is gone. Delete anyway?";
        auto select = [&](CTocDlg& d) {
            HTREEITEM hPage = d.FindPageItem(Book(nTargetBook), 0);
            ASSERT_NE(nullptr, hPage);
            HTREEITEM hItem = row.how == How::DeleteBook      ? d.FindBookItem(Book(nTargetBook))
                              : row.how == How::DeleteChapter ? d.m_tree.GetParentItem(hPage)
                                                              : hPage;
            KeyToItem(d, hItem);
        };
        auto stillThere = [&] {
            int nIndex = -1;
            return v->GetCourse().FindPageByGuid(nTargetBook, target, nIndex) != nullptr;
        };

        if (row.how != How::CutPage) {
            // The deletion's own confirmation, then the jumps: Cancel.
            script.messageAnswers = {IDOK, IDCANCEL};
            Run([&](CTocDlg& d) {
                select(d);
                ClickButton(d, IDC_TOC_DELETE);
                return IDCANCEL;
            });
            ASSERT_EQ(2u, script.messages.size());
            EXPECT_EQ(question, script.messages[1]);
            EXPECT_TRUE(stillThere());
            EXPECT_FALSE(running->doc()->IsModified());
            script.messages.clear();
            script.messageAnswers = {IDOK, IDOK};
        }
        Run([&](CTocDlg& d) {
            select(d);
            ClickButton(d, row.how == How::CutPage ? IDC_TOC_CUT : IDC_TOC_DELETE);
            return IDCANCEL;
        });
        EXPECT_FALSE(stillThere());
        EXPECT_EQ(row.how == How::CutPage ? 0u : 2u, script.messages.size());
        EXPECT_TRUE(Consistent());

        // The author sees where the jump leads in its properties.
        if (bButton) {
            v->SetCurrentBook(Book(nHolderBook));
            v->GoToPage(0);
            CFunctionButtonElement* jump = nullptr;
            CPage* page = v->GetCurrentPage();
            ASSERT_NE(page, nullptr);
            for (int i = 0; i < page->GetCount(PageSlotTable::Buttons) && !jump; ++i) {
                jump = dynamic_cast<CFunctionButtonElement*>(page->GetSlot(PageSlotTable::Buttons, i));
                if (jump && jump->GetButton().m_Action.m_nFunction != FA_JUMP)
                    jump = nullptr;
            }
            ASSERT_NE(jump, nullptr);
            std::string shown;
            script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
                if (step.templateId != 0)
                    return std::nullopt;
                auto& sheet = *static_cast<CSheetFunctBtn*>(step.window);
                for (int i = 0; i < sheet.GetPageCount(); ++i)
                    if (static_cast<CAppPropertyPage*>(sheet.GetPage(i))->GetTemplateId() == IDD_FUNCTBTN_TOC) {
                        sheet.SetActivePage(i);
                        CString text;
                        sheet.GetActivePage()->GetDlgItemText(IDC_FUNCTBTN_PAGE_NAME, text);
                        shown = text.GetString();
                    }
                return IDCANCEL;
            };
            CRect rc;
            jump->GetButton().GetClientRect(&rc);
            platform::SimulateMouseButton(jump->GetButton().GetSafeHwnd(), WM_LBUTTONDBLCLK, rc.CenterPoint());
            EXPECT_TRUE(PumpUntil([&] { return !shown.empty(); }));
            script.onDialog = nullptr;
            EXPECT_EQ("(no longer part of the course)", shown);
        }

        script.messages.clear();
        running->frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
        AfxPumpPendingMessages();
        EXPECT_FALSE(running->doc()->IsModified());
        EXPECT_COURSE_SOUND(path);
        const std::vector<std::string> loose = testsupport::LooseEnds(path);
        ASSERT_EQ(1u, loose.size());
        EXPECT_NE(std::string::npos, loose[0].find(holderFile.GetString())) << loose[0];
        for (const std::string& m : script.messages)
            ADD_FAILURE() << "message: " << m;

        // The reader clicks the jump.
        Start(FALSE);
        v->SetCurrentBook(Book(nHolderBook));
        v->GoToPage(0);
        CPage* page = v->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        if (bButton) {
            CFunctionButtonElement* jump = nullptr;
            for (int i = 0; i < page->GetCount(PageSlotTable::Buttons) && !jump; ++i) {
                jump = dynamic_cast<CFunctionButtonElement*>(page->GetSlot(PageSlotTable::Buttons, i));
                if (jump && jump->GetButton().m_Action.m_nFunction != FA_JUMP)
                    jump = nullptr;
            }
            ASSERT_NE(jump, nullptr);
            CRect rc;
            jump->GetButton().GetClientRect(&rc);
            platform::SimulateMouseButton(jump->GetButton().GetSafeHwnd(), WM_LBUTTONDOWN, rc.CenterPoint());
            platform::SimulateMouseButton(jump->GetButton().GetSafeHwnd(), WM_LBUTTONUP, rc.CenterPoint());
        } else {
            CPageElement* bmp = nullptr;
            for (int i = 0; i < page->GetCount(PageSlotTable::Images) && !bmp; ++i)
                if (CPageElement* e = page->GetSlot(PageSlotTable::Images, i); e && e->GetMediaFileName() == "SAMPLE.BMP")
                    bmp = e;
            ASSERT_NE(bmp, nullptr);
            CPoint at = bmp->GetRect().CenterPoint();
            v->ClientToScreen(&at);
            HWND under = ::WindowFromPoint(at);
            ASSERT_NE(nullptr, under);
            ::ScreenToClient(under, &at);
            platform::SimulateMouseButton(under, WM_LBUTTONDOWN, at);
            platform::SimulateMouseButton(under, WM_LBUTTONUP, at);
        }
        EXPECT_TRUE(PumpUntil([&] { return !script.messages.empty(); }, 10000));
        EXPECT_EQ(std::vector<std::string>{gone}, script.messages);
        EXPECT_EQ(Book(nHolderBook), v->GetCurrentBook());
        EXPECT_EQ(0, v->GetShownPageIndex());
    }
}

} // namespace
