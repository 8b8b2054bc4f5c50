// Question holders in Writer mode: moving and resizing with the tracker, and
// the list question's window and editor.
#include "questions/ListQuestionDlg.h"
#include "questions/ListQuestionPage.h"
#include "questions/MatchQuestionPage.h"
#include "questions/McQuestionPage.h"
#include "questions/QuestionElement.h"
#include "questions/QuestionServices.h"
#include "questions/QuestionVariables.h"
#include "questions/StreamingMedia.h"

#include "platform/core/Modal.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/WindowCapture.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/Wnd.h"
#include "resources/ids/ListQuestion.h"
#include "resources/ids/PageQuestScoring.h"
#include "text/FunctionAction.h"
#include "tests/support/ScopedModalHook.h"
#include "store/DataChunk.h"
#include "store/model/ElementFactory.h"
#include "store/model/HtmlExportLinks.h"
#include "store/model/NavObjBase.h"
#include "store/model/PageHost.h"
#include "tests/questions/ui/QuestionElementFixture.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TempDir.h"
#include "platform/core/MemFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Here m_nModified counts how often the questions report a change through the markModified
// service. The host starts in Writer mode, so a test that wants a reader sets m_bReader itself.
class QuestionHolderEditingTest : public QuestionElementFixture<> {
protected:
    QuestionHolderEditingTest() : QuestionElementFixture(CRect(0, 0, 300, 200)) {}

    void SetUp() override
    {
        QuestionElementFixture::SetUp();
        QuestionServices services;
        services.markModified = [this] { ++m_nModified; };
        m_services = std::make_unique<QuestionServicesInstaller>(services);
    }
    void TearDown() override
    {
        // The installer goes before the view does, because its callback captures this fixture.
        m_services.reset();
        QuestionElementFixture::TearDown();
    }
    static CDataChunk Frame(const char* pszName, int x, int y, int cx, int cy)
    {
        CDataChunk record;
        record.SetName(pszName);
        record.SetInt(DC_APP_DB_XPOS, x);
        record.SetInt(DC_APP_DB_YPOS, y);
        record.SetInt(DC_APP_DB_WIDTH, cx);
        record.SetInt(DC_APP_DB_HEIGHT, cy);
        return record;
    }
    // Gives a child window's rectangle in its parent's client coordinates, the ones the frame in a
    // record uses. ScreenToClient converts both corners, so the size is kept. The window must have
    // a parent.
    static CRect RectInParent(CWnd& wnd)
    {
        CRect rc;
        wnd.GetWindowRect(&rc);
        wnd.GetParent()->ScreenToClient(&rc);
        return rc;
    }
    // A press on the holder at one client point and, when it tracks, the
    // release at another.
    static int Drag(CWnd& holder, CPoint from, CPoint to)
    {
        // The hook has to be in place before the press: SendMessage returns only when the tracking
        // is over, so nTracked is final by then. The result is 0 when the holder never began to
        // track.
        int nTracked = 0;
        // Only tracking on this very holder is answered; other modal steps get nullopt from here.
        testsupport::ScopedModalHook release([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Tracking || step.window != &holder)
                return std::nullopt;
            ++nTracked;
            CPoint end = to;
            holder.ClientToScreen(&end);
            ::SetCursorPos(end.x, end.y);
            return IDOK;
        });
        holder.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        return nTracked;
    }

    int m_nModified = 0;
    std::unique_ptr<QuestionServicesInstaller> m_services;
};

TEST_F(QuestionHolderEditingTest, ASelectedHolderMovesWithTheTrackerAndMarksTheCourse)
{
    auto element = Make("MC", 0, Frame("MC", 100, 100, 300, 200));
    ASSERT_NE(element, nullptr);
    CQuestionHolder& holder = Holder(*element);
    holder.ShowWindow(SW_SHOW);

    // Not selected: a press is only a press.
    EXPECT_EQ(Drag(holder, CPoint(150, 100), CPoint(190, 140)), 0);
    EXPECT_EQ(RectInParent(holder), CRect(100, 100, 400, 300));
    EXPECT_EQ(m_nModified, 0);

    element->SetSelected(TRUE);
    EXPECT_TRUE(holder.m_bSelected);
    EXPECT_EQ(Drag(holder, CPoint(150, 100), CPoint(190, 140)), 1);
    const CRect moved = RectInParent(holder);
    EXPECT_EQ(moved.Size(), CSize(300, 200)) << "the frame stays round the moved rectangle, no wider";
    // The drag shifts by 40 both ways, so 100 becomes about 140. The check takes 134 to 144, which
    // leaves a few pixels of slack.
    EXPECT_NEAR(moved.left, 139, 5);
    EXPECT_NEAR(moved.top, 139, 5);
    EXPECT_EQ(m_nModified, 1);
    EXPECT_EQ(RectInParent(*holder.GetMcPage()).TopLeft(), CPoint(11, 11));

    // The saved frame is the moved one.
    element->UpdateDataChunk(1);
    int x = 0;
    element->GetRecord().GetInt(DC_APP_DB_XPOS, x);
    EXPECT_EQ(x, moved.left);

    // Dragging the bottom-right handle resizes.
    const CRect before = RectInParent(holder);
    // With the width at 300 and the height at 200, the press lands at (297, 197) and the release
    // at (347, 227), which is 50 further right and 30 further down. The width check asks for more
    // than 30 of those 50.
    Drag(holder, CPoint(before.Width() - 3, before.Height() - 3), CPoint(before.Width() + 47, before.Height() + 27));
    const CRect resized = RectInParent(holder);
    EXPECT_EQ(resized.TopLeft(), before.TopLeft());
    EXPECT_GT(resized.Width(), before.Width() + 30);
    EXPECT_EQ(m_nModified, 2);

    // Reader mode: no tracking even while selected.
    m_host.m_bReader = TRUE;
    EXPECT_EQ(Drag(holder, CPoint(150, 100), CPoint(250, 180)), 0);
    EXPECT_EQ(RectInParent(holder), resized);
    EXPECT_EQ(m_nModified, 2);
}

TEST_F(QuestionHolderEditingTest, AListQuestionTakesItsFrameStyleAndScalesItsControls)
{
    CDataChunk record = Frame("LIST", 20, 30, 300, 200);
    record.SetInt(DC_DB_TRANSPARENT, 0);
    record.SetInt(DC_QUEST_BORDER, 2);
    auto element = Make("LIST", -1, record);
    ASSERT_NE(element, nullptr);
    CQuestionHolder& holder = Holder(*element);
    ASSERT_NE(holder.GetListPage(), nullptr);
    EXPECT_EQ(holder.GetElementTypeName(), CString("ListQuestion"));
    EXPECT_EQ(holder.GetElementId(), CString("ListQuestion"));
    EXPECT_EQ(holder.GetAnswerCount(), 0);
    EXPECT_EQ(holder.GetBorder(), 2);
    EXPECT_EQ(holder.GetExStyle() & WS_EX_TRANSPARENT, 0u);

    CListQuestionPage& page = *holder.GetListPage();
    CWnd* pList = page.GetDlgItem(IDC_LISTQ_PAGE_LIST);
    ASSERT_NE(pList, nullptr);
    const CRect rcList = RectInParent(*pList);
    CRect rcPage;
    page.GetClientRect(&rcPage);
    // The page moves to a rectangle twice its client size. The list is measured in the page's own
    // coordinates, so its left edge doubles along with its width, and the page's new origin at
    // (10, 10) has no effect. Two pixels are allowed for rounding.
    page.MoveToRect(CRect(10, 10, 10 + rcPage.Width() * 2, 10 + rcPage.Height() * 2), TRUE);
    const CRect scaled = RectInParent(*pList);
    EXPECT_NEAR(scaled.Width(), rcList.Width() * 2, 2);
    EXPECT_NEAR(scaled.left, rcList.left * 2, 2);

    // The header round-trips through the record.
    page.GetQuestion().m_strName = "Capitals";
    element->UpdateDataChunk(1);
    // The second element starts from the first one's record, so the name has passed through both
    // saving and loading.
    auto again = Make("LIST", -1, element->GetRecord());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Holder(*again).GetListPage()->GetQuestion().m_strName, CString("Capitals"));
}

// The same click is sent once in each mode, and m_nModified tells them apart: it goes to 1 with
// the editor and stays there in Reader mode.
TEST_F(QuestionHolderEditingTest, OkOpensTheListEditorInWriterModeOnly)
{
    auto element = Make("LIST", 3, Frame("LIST", 20, 30, 300, 200));
    ASSERT_NE(element, nullptr);
    CListQuestionPage& page = *Holder(*element).GetListPage();
    {
        testsupport::ModalScript script;
        script.ExpectDialog(IDD_LIST_QUESTION, [&](platform::ModalStep& step) -> std::optional<int> {
            auto& dlg = *static_cast<CListQuestionDlg*>(step.window);
            EXPECT_EQ(dlg.m_Answers.GetItemCount(), 2);
            EXPECT_EQ(dlg.m_Answers.GetItemText(0, 0), CString("Answer Number One"));
            EXPECT_EQ(dlg.m_Answers.GetItemText(1, 1), CString("200"));
            EXPECT_EQ(dlg.m_Tabs.GetItemCount(), 4);
            EXPECT_EQ(dlg.m_Tabs.GetCurSel(), 0);
            // Stepping wraps at both ends: back from tab 0 lands on tab 3 of 4, and forward from
            // tab 3 lands on tab 0.
            dlg.StepTab(TRUE); // Ctrl+Shift+Tab on the first tab
            EXPECT_EQ(dlg.m_Tabs.GetCurSel(), 3);
            // Reads the style bit, since IsWindowVisible would also depend on the parent windows
            // being visible.
            const auto shown = [&](int nTab) { return (dlg.GetTabPage(nTab)->GetStyle() & WS_VISIBLE) != 0; };
            EXPECT_TRUE(shown(3));
            EXPECT_FALSE(shown(0));
            dlg.StepTab(FALSE);
            EXPECT_EQ(dlg.m_Tabs.GetCurSel(), 0);
            EXPECT_TRUE(shown(0));
            EXPECT_FALSE(shown(3));
            // The answer type is not the list question's to choose.
            EXPECT_FALSE(dlg.GetTabPage(0)->GetDlgItem(IDC_QSCORE_INCORRECT)->IsWindowEnabled());
            EXPECT_FALSE(dlg.GetTabPage(0)->GetDlgItem(IDC_QSCORE_RANDOMIZE)->IsWindowEnabled());
            // OnOK is run by hand so that the dialog stores its fields; the checks after the click
            // look at what reached the page's question.
            dlg.OnOK();
            return IDCANCEL;
        });
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LISTQ_PAGE_OK, BN_CLICKED), 0);
    }
    EXPECT_EQ(page.GetQuestion().m_strName, CString("List, P0, #0"));
    EXPECT_EQ(page.GetQuestion().m_nRetryFormula, 4);
    EXPECT_EQ(m_nModified, 1);

    m_host.m_bReader = TRUE;
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LISTQ_PAGE_OK, BN_CLICKED), 0); // no dialog
    EXPECT_EQ(m_nModified, 1);
}

TEST_F(QuestionHolderEditingTest, AMultipleMultipleChoiceClickWaitsForARunningActionAWhile)
{
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_MULTIPLE_MULTIPLE);
    data.m_bRandomized = 0;
    CDataChunk record = Frame("MMC", 10, 10, 300, 200);
    data.LoadSave(TRUE, record);
    m_host.m_bReader = TRUE;
    auto element = Make("MMC", 6, record);
    ASSERT_NE(element, nullptr);
    CMcQuestionPage* pPage = Holder(*element).GetMcPage();
    ASSERT_NE(pPage, nullptr);

    // The page is never given this action, so the running state it waits for has to be visible
    // without a reference to it. SetRunning(FALSE) has to follow, or the second click below would
    // wait too.
    CFunctionAction playing;
    playing.SetRunning(TRUE); // an action that never ends
    int nWaits = 0;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.text == "Please wait")
            ++nWaits;
        return IDOK;
    });
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(CMcQuestionPage::s_ButtonIds[0], BN_CLICKED), 0);
    // The wait is bounded: with an action that never ends, the page asks kMaxPleaseWait times and
    // then stops asking.
    EXPECT_EQ(nWaits, CMcQuestionPage::kMaxPleaseWait);
    playing.SetRunning(FALSE);
    nWaits = 0;
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(CMcQuestionPage::s_ButtonIds[1], BN_CLICKED), 0);
    EXPECT_EQ(nWaits, 0);
}

TEST_F(QuestionHolderEditingTest, MatchingIndicatorsShowTheirPictures)
{
    m_host.m_bReader = TRUE;
    auto element = Make("MATCH", 8, Frame("MATCH", 10, 10, 400, 300));
    ASSERT_NE(element, nullptr);
    CMatchQuestionPage* pPage = Holder(*element).GetMatchPage();
    ASSERT_NE(pPage, nullptr);
    CBlinkIndicator& indicator = pPage->Indicator(0);
    EXPECT_TRUE(indicator.HasBitmaps());
    CRect rc;
    indicator.GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(12, 12));

    CBlinkIndicator spare;
    EXPECT_FALSE(spare.LoadBitmaps("NoSuchIndicator"));
    EXPECT_FALSE(spare.HasBitmaps());
}

TEST_F(QuestionHolderEditingTest, ALoadedQuestionPointsItsTaggedJumpsAtThePages)
{
    // The id matches the nBookId that Make puts in the context, and the name is what the jump
    // should take over.
    m_book.SetBookId(3);
    m_book.SetName("Geography");
    // Tags are set crosswise: the page at index 0 gets tag 1 and the page at index 1 gets tag 0. A
    // jump that took the tag for an index would therefore reach the wrong page. SetCurrentPage
    // comes first because the tag goes to the current page.
    for (int i = 0; i < 2; ++i) {
        m_book.AddPage(3, "page", "", FALSE, FALSE);
        m_book.SetCurrentPage(i);
        m_book.SetCurrentPageTag(1 - i);
    }
    CMcQuestionData data;
    data.ApplyStyleDefaults(MC_STYLE_MULTIPLE_CHOICE);
    CDataChunk record = Frame("MC", 10, 10, 300, 200);
    data.LoadSave(TRUE, record);
    CDataChunk link;
    link.SetName("LINK");
    link.SetInt(7, 0); // the page tagged 0: the second page
    // The link is stored for answer 1 and has to be in the record before Make, because loading is
    // what resolves it.
    record.SetDataChunk(9300 + 1, &link);
    m_host.m_bReader = TRUE;
    auto element = Make("MC", 0, record);
    ASSERT_NE(element, nullptr);
    const CMcQuestionData& loaded = Holder(*element).GetMcPage()->GetData();
    EXPECT_EQ(loaded.m_Answers[1].m_JumpAction.m_nJumpBookId, 3);
    EXPECT_EQ(loaded.m_Answers[1].m_JumpAction.m_strJumpName, CString("Geography"));
    EXPECT_TRUE(loaded.m_Answers[1].m_JumpAction.m_JumpPageGuid == m_book.GetPageGuid(1));
    EXPECT_EQ(loaded.m_Answers[0].m_JumpAction.m_nJumpBookId, data.m_Answers[0].m_JumpAction.m_nJumpBookId);
}

// A new web-browser element in Writer mode: its browser leaves a border of
// the box uncovered, by which the author grips it, and nothing of the
// placeholder's text beneath the browser shows there; the text stays 20
// pixels inside the box. (The ends of its lines showed in that border, on
// the screen and in a printed page.)
TEST_F(QuestionHolderEditingTest, AWebBrowserPlaceholderKeepsItsTextInsideItsBox)
{
    // The widths go from roomy to narrow; at 60 the two margins of 20 pixels leave 20 pixels for
    // text.
    for (const int cx : {200, 150, 60}) {
        SCOPED_TRACE(cx);
        auto element = Make("EXPLORER", 2, Frame("EXPLORER", 10, 10, cx, 140));
        ASSERT_NE(element, nullptr);
        CQuestionHolder& holder = Holder(*element);
        CRect rc;
        holder.GetClientRect(&rc);
        ASSERT_EQ(rc.Width(), cx);
        CClientDC screen(&holder);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap picture;
        picture.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height());
        CBitmap* pOld = memory.SelectObject(&picture);
        // The red ground makes unpainted pixels show: whatever the window leaves undrawn is
        // neither grey nor white and counts as wrong in the band.
        memory.FillSolidRect(&rc, RGB(255, 0, 0));
        ASSERT_TRUE(RenderWindowInto(&holder, &memory, 0, 0));
        // Only the placeholder's grey at the right of the box, beside the
        // browser (in its border) or, without one, in the 20 pixels kept.
        const int nBand = holder.GetBrowser() != nullptr ? 8 : 20;
        // At width 200 the band is x 180 to 199 without a browser and x 192 to 199 with one; 20
        // rows at the top and bottom are left out. The mask drops the high byte. It would also
        // turn the CLR_INVALID of a point outside the bitmap into white, so the loops must stay
        // inside.
        int nOther = 0, nText = 0;
        for (int x = rc.right - nBand; x < rc.right; ++x)
            for (int y = 20; y < rc.bottom - 20; ++y)
                nOther += (memory.GetPixel(x, y) & 0xFFFFFF) != RGB(128, 128, 128) ? 1 : 0;
        // The text is there, inside (when no browser covers it).
        if (holder.GetBrowser() == nullptr)
            for (int x = 20; x < rc.right - 20; ++x)
                for (int y = 45; y < 90; ++y)
                    nText += (memory.GetPixel(x, y) & 0xFFFFFF) == RGB(255, 255, 255) ? 1 : 0;
        // The bitmap is destroyed before the memory DC, being declared after it, and GDI does not
        // delete a bitmap that is still selected into a DC.
        memory.SelectObject(pOld);
        EXPECT_EQ(nOther, 0);
        if (holder.GetBrowser() == nullptr && cx > 40)
            EXPECT_GT(nText, 0);
    }
}

// WriteHtml fills two memory files, one for the page body and one for the script, while the
// playlist reaches the disk through WriteHtmlFiles.
TEST_F(QuestionHolderEditingTest, AStreamingMediaElementWritesItsBlockAndPlaylist)
{
    CDataChunk record = Frame("WEBMEDIA", 40, 50, 320, 240);
    // The media file gives the playlist its name: talk.wmv becomes talk.asx, which is expected
    // both in the HTML and on disk.
    record.SetString(DC_WEBMEDIA_FILE, "C:\\media\\talk.wmv");
    record.SetInt(DC_WEBMEDIA_CONTROLS, 2);
    record.SetInt(DC_WEBMEDIA_USE_SERVER, 0);
    m_host.m_bReader = TRUE;
    auto element = Make("WEBMEDIA", 9, record);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(Holder(*element).GetStreamingMedia(), nullptr);

    CMemFile body;
    CMemFile script;
    ASSERT_TRUE(element->WriteHtml(body, script, "Q1", CHtmlExportLinks()));
    const auto text = [](CMemFile& file) {
        // Writing leaves the position at the end, so the file has to be rewound before it is read.
        // The string is sized first because Read fills it in place.
        const ULONGLONG n = file.GetLength();
        std::string bytes(static_cast<size_t>(n), '\0');
        file.SeekToBegin();
        file.Read(bytes.data(), static_cast<UINT>(n));
        return bytes;
    };
    const std::string html = text(body);
    EXPECT_NE(html.find("left:40;top:50;width:320;height:240"), std::string::npos) << html;
    EXPECT_NE(html.find("VALUE = 'talk.asx'"), std::string::npos);
    EXPECT_NE(html.find("showcontrols=2"), std::string::npos);
    EXPECT_NE(text(script).find("navigator.plugins.refresh();"), std::string::npos);

    testsupport::TempDir dir;
    element->WriteHtmlFiles(dir.path().c_str());
    EXPECT_TRUE(std::filesystem::exists(dir.file("talk.asx")));
}

} // namespace
