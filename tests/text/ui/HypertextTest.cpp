// Links of a text element: their actions in the record, a click that runs
// the action in Reader mode or edits the link in Writer mode.
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"
#include "tests/support/ModalScript.h"
#include "text/EditHypertextDlg.h"
#include "text/Editor.h"
#include "text/EditorElement.h"
#include "text/FunctionAction.h"
#include "text/HyperTextList.h"
#include "text/PageFunctBtnFunction.h"
#include "text/SheetFunctBtn.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/PropertySheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the view with a real window of its own. Commands that an action posts are
// collected and not carried out, so the tests tell by their number whether a link acted.
class LinkHost : public CPageHost {
public:
    LinkHost() { window.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr); }
    BOOL HasWindow() const override { return TRUE; }
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&window); }
    // Reader mode is the default; a test of Writer mode sets bReader to FALSE before it clicks.
    BOOL IsReaderMode() const override { return bReader; }
    BOOL PostViewCommand(UINT nCommandId) override
    {
        commands.push_back(nCommandId);
        return TRUE;
    }
    CWnd window;
    BOOL bReader = TRUE;
    std::vector<UINT> commands;
};

// Builds the click report that is handed to OnHypertextClick. The structure starts zeroed and each
// copy stops one byte short of its buffer, so both texts stay terminated even when they are cut.
TERLINKCLICK Click(const CString& hidden, const char* visible)
{
    TERLINKCLICK click{};
    click.size = sizeof click;
    std::strncpy(click.hidden, hidden.GetString(), sizeof click.hidden - 1);
    std::strncpy(click.visible, visible, sizeof click.visible - 1);
    return click;
}

class HypertextTest : public ::testing::Test {
protected:
    // A text element whose selection (line 0, columns from-to) became a
    // link to an action of the function.
    std::unique_ptr<CPageElement> MakeWithLink(int function, CString& code, const char* rtf = "{\\rtf1 go next page}",
                                               int from = 3, int to = 7)
    {
        PageElementContext context;
        context.pHost = &host;
        context.nChildId = 10;
        context.rcCreate = CRect(0, 0, 300, 100);
        auto element = CElementFactory::Create("TERTEXT", context);
        CDataChunk record;
        record.SetName("TERTEXT");
        // The length leaves out the terminating zero. The record has to be taken before the
        // selection below, since it brings in the text that is selected.
        record.SetCharArray(1401, static_cast<int>(std::strlen(rtf)), rtf);
        element->TakeRecord(record);
        CEditor* e = CEditorElement::EditorOf(element.get());
        auto action = std::make_unique<CFunctionAction>();
        action->m_nFunction = function;
        // The code must be read before the action is moved into the list, because the local
        // pointer is empty afterwards. The caller gets it to build clicks and to compare lines.
        code = CHyperTextList::LinkCode(*action);
        e->m_Links.Add(std::move(action));
        // With the default text "go next page", columns 3 to 7 cover "next"; the end column is not
        // included. MakeLink then puts the hidden code right after the word.
        SelectTerRange(e->GetSafeHwnd(), 0, from, 0, to, FALSE);
        e->MakeLink(code);
        return element;
    }
    LinkHost host;
    // Makes the factory know the "TERTEXT" kind for as long as the fixture lives, which
    // MakeWithLink depends on. Elements are locals of the tests and so are gone before it.
    CElementKindRegistration kind{CEditorElement::MakeKind()};
};

TEST_F(HypertextTest, LinkCodesAreTheActionsGuidBetweenBlanksAndBraces)
{
    CFunctionAction action;
    CString code = CHyperTextList::LinkCode(action);
    // Two characters in front, 36 for the guid and two behind make 40.
    EXPECT_EQ(code.GetLength(), 40);
    EXPECT_EQ(code.Left(2), " {");
    EXPECT_EQ(code.Right(2), "} ");
}

TEST_F(HypertextTest, LinksTravelInTheRecordAndCountOnlyTheRecordsPresent)
{
    CHyperTextList links;
    for (int function : {FA_NEXT_PAGE, FA_POPUP_TEXT}) {
        auto a = std::make_unique<CFunctionAction>();
        a->m_nFunction = function;
        links.Add(std::move(a));
    }
    CDataChunk record;
    record.SetName("TERTEXT");
    // TRUE saves the list into the record. The number of links goes under 15006 and each link
    // under 15500 plus its index, so the second of the two is found under 15501.
    links.UpdateDataChunk(TRUE, 15500, 15006, &record);
    int n = 0;
    ASSERT_TRUE(record.GetInt(15006, n));
    EXPECT_EQ(n, 2);
    // The sub-chunk belongs to the caller, hence the unique_ptr.
    std::unique_ptr<CDataChunk> nested(record.GetSubChunk(15501));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->GetName(), "ACTHYPERTXT");

    CHyperTextList back;
    back.UpdateDataChunk(FALSE, 15500, 15006, &record);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetAt(0)->m_nFunction, FA_NEXT_PAGE);
    // The guid has to survive saving and loading; the hidden code in the text could not find its
    // action otherwise.
    EXPECT_EQ(CHyperTextList::LinkCode(*back.GetAt(1)), CHyperTextList::LinkCode(*links.GetAt(1)));

    // A count of 2 with one nested record gives one link; a damaged count
    // is not followed.
    record.DeleteVariable(15501);
    // Loading replaces what the list held: it had two links before this call and has one after it.
    back.UpdateDataChunk(FALSE, 15500, 15006, &record);
    EXPECT_EQ(back.GetSize(), 1);
    // This is the largest int. Loading still gives the one link that has a nested record.
    record.SetInt(15006, 0x7FFFFFFF);
    back.UpdateDataChunk(FALSE, 15500, 15006, &record);
    EXPECT_EQ(back.GetSize(), 1);
    back.UpdateDataChunk(FALSE, 15500, 15006, nullptr);
    EXPECT_EQ(back.GetSize(), 1) << "no record, nothing happens";

    // Saving fewer links drops the records of the ones gone.
    links.Remove(links.GetAt(1));
    record.SetInt(15006, 2);
    links.UpdateDataChunk(TRUE, 15500, 15006, &record);
    std::unique_ptr<CDataChunk> gone(record.GetSubChunk(15501));
    EXPECT_FALSE(gone);
}

TEST_F(HypertextTest, TheElementsRecordCarriesTextAndLinksToAnotherElement)
{
    CString code;
    auto element = MakeWithLink(FA_NEXT_PAGE, code);
    // The link was made after the record was taken, so the record has to be brought up to date
    // before it is copied.
    element->UpdateDataChunk(1, 0);
    CDataChunk saved = element->GetRecord();

    PageElementContext context;
    context.pHost = &host;
    context.nChildId = 11;
    auto copy = CElementFactory::Create("TERTEXT", context);
    copy->TakeRecord(saved);
    CEditor* e = CEditorElement::EditorOf(copy.get());
    ASSERT_EQ(e->m_Links.GetSize(), 1);
    EXPECT_EQ(CHyperTextList::LinkCode(*e->m_Links.GetAt(0)), code);
    char line[512];
    GetTerLine(e->GetSafeHwnd(), 0, line, sizeof line);
    // Two blanks stand before "page": the one that ends the code and the one from the text.
    EXPECT_EQ(std::string(line), std::string("go next") + code.GetString() + " page");
}

TEST_F(HypertextTest, AReaderClickRunsTheLinksAction)
{
    CString code;
    auto element = MakeWithLink(FA_NEXT_PAGE, code);
    CEditor* e = CEditorElement::EditorOf(element.get());
    e->OnHypertextClick(Click(code, "next"));
    EXPECT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(e->m_pRunningLink, e->m_Links.GetAt(0));
    // Neither of these clicks matches a link of the element, the first by its unknown code and the
    // second by having none. The lookup goes by the hidden code, not by the visible word.
    e->OnHypertextClick(Click(" {00000000-0000-0000-0000-000000000000} ", "pasted"));
    e->OnHypertextClick(Click("", "no code"));
    EXPECT_EQ(host.commands.size(), 1u) << "a code without an action does nothing";
}

// An open popup text holds no link back: another link closes it and acts,
// its own link closes it.
TEST_F(HypertextTest, AnotherLinkClosesAnOpenPopupAndActsItsOwnLinkClosesIt)
{
    CString code;
    auto element = MakeWithLink(FA_POPUP_TEXT, code);
    CEditor* e = CEditorElement::EditorOf(element.get());
    // The list owns the action. The pointer is used on through the test and relies on the action
    // staying in place when a second link is added.
    CFunctionAction* action = e->m_Links.GetAt(0);
    const std::string popup = "{\\rtf1 popup}";
    action->m_RichText.Set(popup.data(), static_cast<DWORD>(popup.size()));
    // This link exists only in the list and has no words in the text. That is enough, because a
    // click finds its action by code.
    auto other = std::make_unique<CFunctionAction>();
    other->m_nFunction = FA_NEXT_PAGE;
    const CString otherCode = CHyperTextList::LinkCode(*other);
    e->m_Links.Add(std::move(other));

    e->OnHypertextClick(Click(code, "next"));
    ASSERT_TRUE(action->IsRunning()) << "the popup stays open";
    e->OnHypertextClick(Click(otherCode, "other"));
    EXPECT_EQ(host.commands.size(), 1u) << "the other link acts";
    EXPECT_FALSE(action->IsRunning()) << "the popup closed";

    e->OnHypertextClick(Click(code, "next"));
    ASSERT_TRUE(action->IsRunning());
    // The popup must close and not open again. The command count stays at one, the single command
    // coming from the other link.
    e->OnHypertextClick(Click(code, "next"));
    EXPECT_FALSE(action->IsRunning()) << "its own link closes it";
    EXPECT_EQ(host.commands.size(), 1u);
}

TEST_F(HypertextTest, ASecondClickOnARunningMediaLinkIsIgnored)
{
    CString code;
    auto element = MakeWithLink(FA_POPUP_TEXT, code);
    CEditor* e = CEditorElement::EditorOf(element.get());
    CFunctionAction* action = e->m_Links.GetAt(0);
    // The link is made with another function and switched to video afterwards, so no player is
    // started. The running state, the view and the running link are then set by hand, as no click
    // has run the action.
    action->m_nFunction = FA_VIDEO;
    action->SetRunning(TRUE); // as a playing video is
    action->m_pView = &host;
    e->m_pRunningLink = action;
    e->OnHypertextClick(Click(code, "next"));
    EXPECT_TRUE(action->IsRunning()) << "the click neither stops nor restarts it";
    // The player's end-of-playback message reaches the running link.
    e->SendMessage(EDITOR_MCI_NOTIFY, 1, 0);
    EXPECT_FALSE(action->IsRunning());
    // A failed expectation does not end the test, so this makes sure the action is not left
    // running when the element is destroyed.
    action->SetRunning(FALSE);
}

TEST_F(HypertextTest, AWriterClickEditsTheLinkAndCanDeleteIt)
{
    host.bReader = FALSE;
    CString code;
    auto element = MakeWithLink(FA_NEXT_PAGE, code);
    CEditor* e = CEditorElement::EditorOf(element.get());
    HWND h = e->GetSafeHwnd();
    // The visible word "next" begins at 3, so 4 lies inside it.
    SetTerCaret(h, 4, -1, FALSE); // where the click put it
    std::string shown;
    testsupport::ModalScript script;
    // The field is read before OnDelete, while the link still exists. The link goes even though
    // the dialog is answered with IDCANCEL.
    script.ExpectDialog(277, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* dlg = static_cast<CEditHypertextDlg*>(step.window);
        CString text;
        dlg->GetDlgItemText(895, text);
        shown = text.GetString();
        dlg->OnDelete();
        return IDCANCEL;
    });
    e->OnHypertextClick(Click(code, "next"));
    EXPECT_EQ(shown, "next");
    EXPECT_TRUE(host.commands.empty()) << "Writer mode does not run the action";
    EXPECT_EQ(e->m_Links.GetSize(), 0);
    // The removed action was the one a click refers to; a pointer left here would point to an
    // object that is gone.
    EXPECT_EQ(e->m_pRunningLink, nullptr);
    char line[512];
    GetTerLine(h, 0, line, sizeof line);
    // The word and its hidden code are both removed, and the blanks that stood on either side of
    // them remain.
    EXPECT_EQ(std::string(line), "go  page");
}

} // namespace

namespace {

TEST_F(HypertextTest, ACancelledActionMakesNoLink)
{
    CString code;
    auto element = MakeWithLink(FA_NEXT_PAGE, code, "{\\rtf1 plain words}", 0, 5);
    CEditor* e = CEditorElement::EditorOf(element.get());
    // These two characters belong to "plain", which is already a link. InsertHypertext returns 0
    // when it made no link, and the list must then be as before.
    SelectTerRange(e->GetSafeHwnd(), 0, 0, 0, 2, FALSE);
    // Until the action's property sheet is in, editing an action cancels.
    EXPECT_EQ(e->InsertHypertext(), 0);
    EXPECT_EQ(e->m_Links.GetSize(), 1) << "only the link made before";
}

} // namespace

namespace {

TEST_F(HypertextTest, InsertHypertextLetsTheAuthorPickTheLinksActionInTheFunctionSheet)
{
    host.bReader = FALSE;
    CString code;
    auto element = MakeWithLink(FA_NEXT_PAGE, code, "{\\rtf1 plain words here}", 0, 5);
    CEditor* e = CEditorElement::EditorOf(element.get());
    char before[512];
    GetTerLine(e->GetSafeHwnd(), 0, before, sizeof before);
    // The column is looked up because the first link's code shifts the text: "words" moves from 6
    // to 46, behind the 40 characters of the code. If it is not found, npos becomes -1 in the cast
    // and the check below stops the test.
    const int at = static_cast<int>(std::string(before).find("words"));
    ASSERT_GT(at, 5);
    SelectTerRange(e->GetSafeHwnd(), 0, at, 0, at + 5, FALSE);
    int pages = 0;
    testsupport::ModalScript script;
    script.ExpectDialog(0, [&](platform::ModalStep& step) -> std::optional<int> {
        auto* sheet = static_cast<CSheetFunctBtn*>(step.window);
        // Counted here because the sheet can be reached only while it is open.
        pages = sheet->GetPageCount();
        CAppTreeCtrl& tree = static_cast<CPageFunctBtnFunction*>(sheet->GetPage(0))->GetTree();
        for (HTREEITEM cat = tree.GetRootItem(); cat; cat = tree.GetNextSiblingItem(cat))
            for (HTREEITEM item = tree.GetChildItem(cat); item; item = tree.GetNextSiblingItem(item))
                if (static_cast<int>(static_cast<LONG_PTR>(tree.GetItemData(item))) == FA_PREV_PAGE)
                    tree.SelectItem(item);
        // Ends the sheet with OK, since for a link it is not worked as a wizard. The choice made
        // in the tree above is taken over by this.
        sheet->PressButton(PSBTN_OK);
        return IDOK;
    });
    ASSERT_EQ(e->InsertHypertext(), 1);
    EXPECT_TRUE(script.Done());
    // The Function page and jump, timing, answer, text, test and program
    // pages; no media page for a link.
    EXPECT_EQ(pages, 7);
    ASSERT_EQ(e->m_Links.GetSize(), 2);
    // The new action is added behind the existing one, so it has index 1.
    CFunctionAction* made = e->m_Links.GetAt(1);
    EXPECT_EQ(made->m_nFunction, FA_PREV_PAGE);
    const CString newCode = CHyperTextList::LinkCode(*made);
    EXPECT_NE(newCode, code) << "each link has an action of its own";
    // The visible words are followed by the action's hidden code.
    char line[512];
    GetTerLine(e->GetSafeHwnd(), 0, line, sizeof line);
    EXPECT_NE(std::string(line).find(std::string("words") + newCode.GetString()), std::string::npos) << line;
}

} // namespace
