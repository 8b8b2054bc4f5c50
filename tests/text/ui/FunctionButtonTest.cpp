// The function button on a view: its record, its looks (probed pixel by
// pixel), clicks by mode, the page element kind, and the popup text its
// action opens.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GuiInit.h"
#include "platform/ui/Wnd.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"
#include "tests/support/ModalScript.h"
#include "text/ActionPopupText.h"
#include "platform/ui/WindowApi.h"
#include "text/ActionServices.h"
#include "text/FunctionButton.h"
#include "text/FunctionButtonElement.h"
#include "text/Ter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Page host over a real window. Posted command ids go into a list instead of being carried out, so
// a test can read which command an action asked for and how often.
class ViewHost : public CPageHost {
public:
    BOOL HasWindow() const override { return window.GetSafeHwnd() != nullptr; }
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&window); }
    BOOL IsReaderMode() const override { return readerMode; }
    BOOL PostViewCommand(UINT id) override
    {
        commands.push_back(id);
        return TRUE;
    }

    CWnd window;
    // Tests switch this between calls; the button is expected to ask for the mode at the moment of
    // a click, a timer start or a record update rather than keep an old answer.
    BOOL readerMode = TRUE;
    std::vector<UINT> commands;
};

class FunctionButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        TerStaticInit(nullptr, 0, 0);
    }
    void SetUp() override
    {
        ASSERT_TRUE(host.window.CreateEx(0, nullptr, "view", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr));
        // Windows reports a child as visible only while its parent is visible too, so the
        // IsWindowVisible checks on buttons need the view shown.
        host.window.ShowWindow(SW_SHOW);
    }

    // A button window on the view, made as the page makes it.
    std::unique_ptr<CFunctionButton> MakeButton(int code, const CRect& rc = CRect(10, 10, 110, 50))
    {
        // The caller owns the button. It must be gone before host, whose address it is given; as a
        // local of the test body it is destroyed before the fixture's members.
        auto button = std::make_unique<CFunctionButton>(&host, code, CString());
        EXPECT_TRUE(button->Create("?", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, &host.window, 6001));
        button->SetWindowText(button->m_strFaceText);
        return button;
    }

    // How the page asks the element factory for a button of this function.
    PageElementContext ButtonContext(int code, UINT nChildId, const CRect& rc)
    {
        PageElementContext context;
        context.pHost = &host;
        context.nFunctionCode = code;
        context.nChildId = nChildId;
        context.rcCreate = rc;
        return context;
    }

    // Draws the button into a bitmap of its size with the item state given.
    struct Picture {
        // Pixels are kept row by row, so (x, y) is at y * cx + x: in a picture 100 wide, (1, 2) is
        // entry 201. Callers keep x below cx and y below cy.
        int cx, cy;
        std::vector<COLORREF> px;
        COLORREF At(int x, int y) const { return px[static_cast<size_t>(y * cx + x)]; }
    };
    Picture Draw(CFunctionButton& button, UINT itemState)
    {
        CRect rc;
        button.GetClientRect(&rc);
        CBitmap target;
        EXPECT_TRUE(target.CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr));
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* pOld = dc.SelectObject(&target);
        // A pixel that DrawItem leaves unpainted keeps this near-black colour and shows up in
        // comparisons with the face colour.
        dc.FillSolidRect(&rc, RGB(1, 2, 3));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.itemState = itemState;
        dis.hwndItem = button.GetSafeHwnd();
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = rc;
        button.DrawItem(&dis);
        Picture p{rc.Width(), rc.Height(), {}};
        // Rows are the outer loop because At expects them one after another. The pixels are read
        // while the bitmap is still selected into dc.
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.Width(); ++x)
                p.px.push_back(dc.GetPixel(x, y));
        // GDI does not delete a bitmap that is selected into a device context, so the old one goes
        // back before target is destroyed.
        dc.SelectObject(pOld);
        return p;
    }

    // The bounding box of pixels that differ from the colour.
    static CRect InkBox(const Picture& p, COLORREF background, const CRect& inside)
    {
        // Starts inverted so that the first differing pixel sets all four sides. With no such
        // pixel the box stays inverted, and callers take left < right as the sign that something
        // was drawn.
        CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (int y = inside.top; y < inside.bottom; ++y)
            for (int x = inside.left; x < inside.right; ++x)
                if (p.At(x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // Right and bottom are exclusive: a single pixel at (5, 7) gives the box (5,
                    // 7, 6, 8).
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }

    ViewHost host;
};

// No window is created here, so the defaults must be in the members and the record as soon as the
// constructor returns.
TEST_F(FunctionButtonTest, NewNextButtonHasItsDefaultsInItsRecord)
{
    CFunctionButton button(&host, FA_NEXT_PAGE, CString());
    EXPECT_EQ(button.m_strFaceText, "&Next");
    EXPECT_EQ(CRect(button.m_x, button.m_y, button.m_cx, button.m_cy), CRect(100, 100, 100, 100));
    EXPECT_EQ(button.m_bShowInReader, 1);
    EXPECT_EQ(button.m_nBorderStyle, 0);
    CDataChunk& record = button.GetRecord();
    EXPECT_EQ(record.GetName(), "FCNBT");
    EXPECT_EQ(record.GetTypeId(), 100);
    int n = 0;
    for (int id : {14000, 14001, 14002, 14003, 14004, 14009, 0, 1, 2, 3, 113, 115})
        EXPECT_TRUE(record.GetInt(id, n)) << id;
    record.GetInt(14000, n);
    EXPECT_EQ(n, FA_NEXT_PAGE);
    EXPECT_EQ(record.GetString(116), "&Next");
}

// Several codes may share a face, such as 0 and 1 for "&Jump", and a code without a face of its
// own, -2 or 516, gives an empty string.
TEST_F(FunctionButtonTest, DefaultFaceTexts)
{
    struct Case {
        int code;
        const char* text;
    } cases[] = {{0, "&Jump"},   {1, "&Jump"},   {2, "&Text"},  {10, "&Text"},  {3, "&Audio"},  {4, "&Audio"},
                 {5, "&Video"},  {13, "&Video"}, {6, "&App"},   {8, "&Image"},  {12, "&DOC"},   {256, "&First"},
                 {257, "&Prev"}, {258, "&Next"}, {259, "&Last"}, {512, "&Exit"}, {513, "&TOC"}, {514, "&Dialog"},
                 {515, "&Close"}, {-2, ""},      {516, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CFunctionButton::DefaultFaceText(c.code), c.text) << c.code;
}

TEST_F(FunctionButtonTest, RecordRoundTripPlacesTheWindow)
{
    CFunctionButton saved(&host, FA_JUMP, CString());
    saved.m_x = 40;
    saved.m_y = 60;
    saved.m_cx = 120;
    saved.m_cy = 30;
    saved.m_nBorderStyle = 3;
    saved.m_strFaceText = "Go &on";
    saved.m_strRolloverImage = "OVER.BMP";
    saved.m_Action.m_strJumpName = "Book 2";
    // TRUE copies the members into the record; FALSE, used below, copies the record back into the
    // members and the window.
    saved.UpdateDataChunk(TRUE);

    // Starting from code -1 makes sure that the function found later came from the record, not
    // from the constructor.
    auto loaded = MakeButton(-1);
    loaded->GetRecord() = saved.GetRecord();
    loaded->UpdateDataChunk(FALSE);
    EXPECT_EQ(loaded->m_Action.m_nFunction, FA_JUMP);
    EXPECT_EQ(loaded->m_Action.m_strJumpName, "Book 2");
    EXPECT_EQ(loaded->m_nBorderStyle, 3);
    EXPECT_EQ(loaded->m_strRolloverImage, "OVER.BMP");
    EXPECT_EQ(loaded->GetFaceStyle() & TBF_BORDERS, TBF_BORDER_OUTLINE);
    CRect rc;
    loaded->GetWindowRect(&rc);
    host.window.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(40, 60, 160, 90));
    CString text;
    loaded->GetWindowText(text);
    EXPECT_EQ(text, "Go &on");

    // A stored size of 0 becomes 100.
    loaded->GetRecord().SetInt(2, 0);
    loaded->UpdateDataChunk(FALSE);
    EXPECT_EQ(loaded->m_cx, 100);
}

// Record value 113 is set to 0 and the mode is changed before each update, because
// UpdateDataChunk(FALSE) is what applies the visibility to the window.
TEST_F(FunctionButtonTest, HiddenFromReadersButShownToAuthors)
{
    auto button = MakeButton(FA_NEXT_PAGE);
    button->GetRecord().SetInt(113, 0);
    host.readerMode = TRUE;
    button->UpdateDataChunk(FALSE);
    EXPECT_FALSE(button->IsWindowVisible());
    host.readerMode = FALSE;
    button->UpdateDataChunk(FALSE);
    EXPECT_TRUE(button->IsWindowVisible());
}

// ShowButton remembers the last command it was given and compares with that, not with the window's
// real state. A repeat returns without touching the window: 0 after SW_HIDE, 1 after SW_SHOW.
TEST_F(FunctionButtonTest, ShowButtonSkipsRepeatedCommands)
{
    auto button = MakeButton(FA_NEXT_PAGE);
    EXPECT_NE(button->ShowButton(SW_SHOW), 0);
    button->ShowButton(SW_HIDE);
    EXPECT_FALSE(button->IsWindowVisible());
    button->ShowWindow(SW_SHOW); // shown behind its back
    EXPECT_EQ(button->ShowButton(SW_HIDE), 0);
    EXPECT_TRUE(button->IsWindowVisible()); // the repeat did not touch the window
    button->ShowButton(SW_SHOW);
    EXPECT_TRUE(button->IsWindowVisible());
    EXPECT_EQ(button->ShowButton(SW_SHOW), 1);
}

TEST_F(FunctionButtonTest, VideoFaceBitFollowsTheFaceFile)
{
    CFunctionButton button(&host, FA_NEXT_PAGE, CString());
    button.m_strFaceImage = "INTRO.AVI";
    button.ApplyFaceStyle();
    EXPECT_TRUE(button.GetFaceStyle() & TBF_VIDEO);
    // Comparing with the whole mask requires all its bits; a plain truth test would pass with one
    // of them set.
    EXPECT_EQ(button.GetFaceStyle() & 0x4012, 0x4012u);
    button.m_strFaceImage = "FACE.BMP";
    button.ApplyFaceStyle();
    EXPECT_FALSE(button.GetFaceStyle() & TBF_VIDEO);
    button.m_strFaceImage.Empty();
    button.ApplyFaceStyle();
    EXPECT_EQ(button.GetFaceStyle() & 0x4012, 0u);
}

TEST_F(FunctionButtonTest, ClickRunsTheActionOnlyInReaderMode)
{
    auto button = MakeButton(FA_NEXT_PAGE);
    host.readerMode = FALSE;
    button->OnReflectedCommand(BN_CLICKED);
    EXPECT_TRUE(host.commands.empty());
    host.readerMode = TRUE;
    button->OnReflectedCommand(BN_CLICKED);
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0], 32907u);
}

TEST_F(FunctionButtonTest, TimerRunsOnlyInReaderModeAndCopyDataStartsIt)
{
    host.readerMode = FALSE;
    auto button = MakeButton(FA_NEXT_PAGE);
    button->StartTimer();
    EXPECT_EQ(button->m_nTimerId, 0u);
    host.readerMode = TRUE;
    // The first field steers the button: 1 starts the timer in reader mode, 0 resets the count of
    // seconds.
    COPYDATASTRUCT cds{1, 0, nullptr};
    button->OnCopyData(nullptr, &cds);
    EXPECT_NE(button->m_nTimerId, 0u);

    // Timed start at second 1 through the button's ticks.
    button->m_Action.m_nStartTime = 1;
    // Called by hand, the ticks do not depend on the clock. The first one counts as second 0 and
    // sends nothing; the second reaches second 1, the start time, and posts the command.
    button->OnTimer(button->m_nTimerId);
    EXPECT_TRUE(host.commands.empty());
    button->OnTimer(button->m_nTimerId);
    EXPECT_EQ(host.commands.size(), 1u);
    // Data value 0 resets the timing: the start fires again.
    COPYDATASTRUCT reset{0, 0, nullptr};
    button->OnCopyData(nullptr, &reset);
    EXPECT_EQ(button->m_Action.m_nSeconds, 0);
}

TEST_F(FunctionButtonTest, FiveBorderLooks)
{
    auto button = MakeButton(-2);
    // An empty text keeps letters off the centre pixel, which is compared with the face colour
    // below.
    button->SetWindowText("");
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    std::vector<Picture> looks;
    for (int border = 0; border <= 4; ++border) {
        button->m_nBorderStyle = border;
        button->ApplyFaceStyle();
        looks.push_back(Draw(*button, 0));
    }
    const Picture& normal = looks[0];
    const Picture& flat = looks[1];
    const Picture& sunken = looks[2];
    const Picture& outline = looks[3];
    const Picture& none = looks[4];
    const int w = normal.cx - 1, h = normal.cy - 1;
    // None: the face fills the whole item.
    EXPECT_EQ(none.At(0, 0), face);
    EXPECT_EQ(none.At(w, h), face);
    // Outline: a black frame around the normal look.
    EXPECT_EQ(outline.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(outline.At(w, h), RGB(0, 0, 0));
    // Normal is raised, Sunken pushed: their corners are not alike.
    EXPECT_NE(normal.At(0, 0), face);
    EXPECT_NE(normal.At(0, 0), sunken.At(0, 0));
    EXPECT_EQ(flat.At(0, 0), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(flat.At(1, 1), face);
    // The middle is the face colour in every look.
    for (const Picture& p : looks)
        EXPECT_EQ(p.At(p.cx / 2, p.cy / 2), face);

    // A pressed Normal button is drawn like a Sunken one at rest.
    button->m_nBorderStyle = 0;
    button->ApplyFaceStyle();
    const Picture pressed = Draw(*button, ODS_SELECTED);
    EXPECT_EQ(pressed.At(0, 0), sunken.At(0, 0));
}

TEST_F(FunctionButtonTest, PressedTextMovesAndDisabledFaceIsDark)
{
    auto button = MakeButton(-2);
    button->SetWindowText("W");
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // Leaves a margin of 4 pixels on the 100 x 40 button, so that border pixels are not counted as
    // ink.
    const CRect inside(4, 4, 96, 36);
    const CRect up = InkBox(Draw(*button, 0), face, inside);
    const CRect down = InkBox(Draw(*button, ODS_SELECTED), face, inside);
    // Without ink both boxes hold their inverted start values, and the differences below would say
    // nothing about the shift.
    ASSERT_LT(up.left, up.right);
    EXPECT_EQ(down.left - up.left, 2);
    EXPECT_EQ(down.top - up.top, 2);

    button->EnableWindow(FALSE);
    const Picture disabled = Draw(*button, ODS_DISABLED);
    EXPECT_EQ(disabled.At(5, 5), RGB(0x3E, 0x3E, 0x3E));
}

TEST_F(FunctionButtonTest, TrackingSnapsMovesAndResizesToTheGrid)
{
    auto button = MakeButton(FA_NEXT_PAGE, CRect(10, 10, 110, 50));
    button->SetGrid(5);
    const CRect start(10, 10, 110, 50);
    // A move snaps the corner to the nearest multiple of 5 and keeps the size: 10 + 13 = 23 goes
    // to 25, 10 + 7 = 17 to 15, still 100 x 40.
    EXPECT_EQ(button->TrackedRect(start, CPoint(0, 0), CPoint(13, 7), FALSE), CRect(25, 15, 125, 55));
    EXPECT_EQ(button->TrackedRect(start, CPoint(0, 0), CPoint(11, -3), FALSE), CRect(20, 5, 120, 45));
    // TRUE resizes: the top left corner stays, the right edge goes from 110 + 22 = 132 to 130 and
    // the bottom from 50 + 8 = 58 to 60.
    EXPECT_EQ(button->TrackedRect(start, CPoint(0, 0), CPoint(22, 8), TRUE), CRect(10, 10, 130, 60));
    // Never smaller than 10 x 10.
    EXPECT_EQ(button->TrackedRect(start, CPoint(0, 0), CPoint(-500, -500), TRUE), CRect(10, 10, 20, 20));
    EXPECT_TRUE(button->IsOnResizeHandle(CPoint(98, 38)));
    EXPECT_FALSE(button->IsOnResizeHandle(CPoint(50, 20)));
}

TEST_F(FunctionButtonTest, ElementKindMakesAButtonOnTheView)
{
    // The registration has to exist before Create can turn "FCNBT" into a button element.
    CElementKindRegistration registration(CFunctionButtonElement::Kind());
    const PageElementContext context = ButtonContext(FA_PREV_PAGE, 6002, CRect(0, 0, 20, 20));
    auto element = CElementFactory::Create("FCNBT", context);
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->HasWindow());
    element->Move(CRect(30, 40, 130, 70), TRUE);
    EXPECT_EQ(element->GetRect(), CRect(30, 40, 130, 70));
    // A value of 1 writes the new position into the record; the x read below is the 30 from Move.
    element->UpdateDataChunk(1);
    int x = 0;
    EXPECT_TRUE(element->GetRecord().GetInt(0, x));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(element->GetRecord().GetName(), "FCNBT");

    // A record read from a page file makes the same button again.
    CDataChunk stored = element->GetRecord();
    auto again = CElementFactory::Create("FCNBT", context);
    ASSERT_TRUE(again);
    again->TakeRecord(stored);
    // The element was created at (0, 0, 20, 20), so this rectangle can only come from the stored
    // record.
    EXPECT_EQ(again->GetRect(), CRect(30, 40, 130, 70));
    auto* pButton = dynamic_cast<CFunctionButtonElement*>(again.get());
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetButton().m_Action.m_nFunction, FA_PREV_PAGE);
}

// The HTML export's list of what a browser cannot do names a button by its
// face as the button reads, without accelerator marks.
TEST_F(FunctionButtonTest, WhatTheHtmlLeavesOutNamesTheButtonAsItReads)
{
    CElementKindRegistration registration(CFunctionButtonElement::Kind());
    const PageElementContext context = ButtonContext(FA_AUDIO, 6003, CRect(0, 0, 80, 30));
    // A null face keeps the default one, while an empty face replaces it and gives the wording
    // without a name. In "Play && &Listen" the doubled mark reads as one & and the single mark
    // disappears.
    const struct {
        const char* face; // none: the face a new sound button gets
        const char* told;
    } cases[] = {
        {nullptr, "the action of the button \"Audio\""},
        {"Play && &Listen", "the action of the button \"Play & Listen\""},
        {"", "the action of a button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face ? c.face : "(new)");
        auto element = CElementFactory::Create("FCNBT", context);
        auto* pButton = dynamic_cast<CFunctionButtonElement*>(element.get());
        ASSERT_NE(pButton, nullptr);
        if (c.face)
            pButton->GetButton().m_strFaceText = c.face;
        EXPECT_EQ(pButton->HtmlLeavesOut(), CString(c.told));
    }
}

TEST_F(FunctionButtonTest, PopupTextOpensOnTheViewAndClosesOnTheSecondClick)
{
    auto button = MakeButton(FA_POPUP_TEXT);
    const char rtf[] = "{\\rtf1\\ansi Popup words}";
    // sizeof counts the closing zero of the literal, which must not become part of the text.
    button->m_Action.m_RichText.Set(rtf, sizeof rtf - 1);
    button->OnReflectedCommand(BN_CLICKED);
    ASSERT_TRUE(button->m_Action.IsRunning());
    auto* popup = dynamic_cast<CActionPopupText*>(button->m_Action.m_pPopupText);
    ASSERT_NE(popup, nullptr);
    CTer* ter = popup->GetWindow();
    ASSERT_NE(ter, nullptr);
    EXPECT_EQ(ter->GetParent(), &host.window);
    CRect rc;
    ter->GetWindowRect(&rc);
    host.window.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(155, 130, 405, 280));
    EXPECT_TRUE(ter->IsWindowVisible());
    char line[64] = {};
    const int n = GetTerLine(ter->GetSafeHwnd(), 0, line, sizeof line);
    EXPECT_EQ(std::string(line, static_cast<size_t>(std::max(n, 0))), "Popup words");
    EXPECT_EQ(GetRunningActionCount(), 1);

    // The second click closes the popup and clears the action's pointer, so popup and ter are not
    // used after it.
    button->OnReflectedCommand(BN_CLICKED);
    EXPECT_FALSE(button->m_Action.IsRunning());
    EXPECT_EQ(button->m_Action.m_pPopupText, nullptr);
    EXPECT_EQ(GetRunningActionCount(), 0);
}

TEST_F(FunctionButtonTest, PopupWithDurationClosesOnItsSecond)
{
    // Duration 5 without a timed start, clicked at second 2: closed at 5.
    auto button = MakeButton(FA_POPUP_TEXT);
    button->m_Action.m_nDuration = 5;
    button->m_Action.m_RichText.Set("x", 1);
    // A tick counts the second named beside it, so the click comes after 0 and 1 have passed. The
    // duration runs from second 0, not from the click: the popup closes at 5, not at 2 + 5 = 7.
    button->m_Action.OnTimerTick(); // 0
    button->m_Action.OnTimerTick(); // 1
    button->OnReflectedCommand(BN_CLICKED);
    ASSERT_TRUE(button->m_Action.IsRunning());
    button->m_Action.OnTimerTick(); // 2
    button->m_Action.OnTimerTick(); // 3
    button->m_Action.OnTimerTick(); // 4
    EXPECT_TRUE(button->m_Action.IsRunning());
    button->m_Action.OnTimerTick(); // 5
    EXPECT_FALSE(button->m_Action.IsRunning());
}

// A picture reader that paints the whole face one colour and notes its
// calls; installed for one test.
class FakeFaceReader {
public:
    explicit FakeFaceReader(COLORREF colour)
    {
        // The reader is shared by the tracking buttons, so the one in place is kept for the
        // destructor. The lambda holds this, so the object must live for as long as its reader is
        // installed.
        m_previous = CTrackingButton::SetFacePictureReader([this, colour](const CString& strFile, CPmtStore*, int cx,
                                                                          int cy) -> HBITMAP {
            calls.push_back(std::string(strFile.GetString()) + " " + std::to_string(cx) + "x" + std::to_string(cy));
            CBitmap bitmap;
            if (!bitmap.CreateBitmap(cx, cy, 1, 32, nullptr))
                return nullptr;
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CBitmap* pOld = dc.SelectObject(&bitmap);
            dc.FillSolidRect(0, 0, cx, cy, colour);
            // The bitmap leaves dc before it is handed over; Detach then keeps CBitmap's
            // destructor from deleting the handle that the caller receives.
            dc.SelectObject(pOld);
            return static_cast<HBITMAP>(bitmap.Detach());
        });
    }
    ~FakeFaceReader() { CTrackingButton::SetFacePictureReader(m_previous); }
    std::vector<std::string> calls;

private:
    CTrackingButton::FacePictureReader m_previous;
};

TEST_F(FunctionButtonTest, PictureFaceIsInsetMovesWhenPressedAndStaysWhenDisabled)
{
    const COLORREF red = RGB(255, 0, 0);
    FakeFaceReader reader(red);
    auto button = MakeButton(-2, CRect(10, 10, 110, 50));
    button->m_cx = 100;
    button->m_cy = 40;
    button->m_strFaceImage = "FACE.PNG";
    button->ApplyFaceStyle();
    // The border takes 6 pixels from each side: 100 - 12 = 88 and 40 - 12 = 28. The picture then
    // covers (6, 6) to (93, 33).
    ASSERT_EQ(reader.calls, (std::vector<std::string>{"FACE.PNG 88x28"}));

    const Picture up = Draw(*button, 0);
    EXPECT_EQ(up.At(6, 6), red);
    EXPECT_EQ(up.At(93, 33), red);
    EXPECT_NE(up.At(5, 5), red);
    EXPECT_NE(up.At(94, 34), red);
    // The face text is not drawn over a picture.
    EXPECT_EQ(InkBox(up, red, CRect(6, 6, 94, 34)), CRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN));

    const Picture down = Draw(*button, ODS_SELECTED);
    // Pressed, the picture moves 2 pixels right and down: its first pixel goes from (6, 6) to (8,
    // 8) and its last from (93, 33) to (95, 35).
    EXPECT_NE(down.At(7, 7), red);
    EXPECT_EQ(down.At(8, 8), red);
    EXPECT_EQ(down.At(95, 35), red);

    button->EnableWindow(FALSE);
    const Picture disabled = Draw(*button, ODS_DISABLED);
    EXPECT_EQ(disabled.At(6, 6), red);
    EXPECT_EQ(disabled.At(50, 20), red);

    // Without a border the picture fills the face.
    button->EnableWindow(TRUE);
    button->m_nBorderStyle = 4;
    button->ApplyFaceStyle();
    EXPECT_EQ(reader.calls.back(), "FACE.PNG 100x40");
    const Picture bare = Draw(*button, 0);
    EXPECT_EQ(bare.At(0, 0), red);
    EXPECT_EQ(bare.At(99, 39), red);
}

TEST_F(FunctionButtonTest, UnreadableOrVideoFaceKeepsTheText)
{
    FakeFaceReader reader(RGB(255, 0, 0));
    auto button = MakeButton(-2, CRect(10, 10, 110, 50));
    button->SetWindowText("W");
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    button->m_strFaceImage = "INTRO.AVI";
    button->ApplyFaceStyle();
    EXPECT_TRUE(reader.calls.empty()) << "a video is not read as a picture";
    const CRect ink = InkBox(Draw(*button, 0), face, CRect(4, 4, 96, 36));
    EXPECT_LT(ink.left, ink.right) << "the text is drawn";

    // No reader installed at all: the same.
    CTrackingButton::FacePictureReader none;
    // An empty function takes the place of the lambda installed by reader, which is kept and put
    // back at the end of the test.
    CTrackingButton::FacePictureReader saved = CTrackingButton::SetFacePictureReader(none);
    button->m_strFaceImage = "FACE.PNG";
    button->ApplyFaceStyle();
    const CRect ink2 = InkBox(Draw(*button, 0), face, CRect(4, 4, 96, 36));
    EXPECT_LT(ink2.left, ink2.right);
    CTrackingButton::SetFacePictureReader(saved);
}

TEST_F(FunctionButtonTest, MovingAButtonInWriterModeMarksTheCourseChanged)
{
    int marked = 0;
    // Starts from the services in force and replaces one callback, so the others stay as they
    // were.
    ActionServices services = GetActionServices();
    services.markModified = [&](CPageHost* pView) {
        EXPECT_EQ(pView, &host);
        ++marked;
    };
    ActionServicesInstaller installer(services);
    host.readerMode = FALSE;
    auto button = MakeButton(FA_NEXT_PAGE, CRect(10, 10, 110, 50));
    button->SetTrackingMode(TRUE);
    // Press at (20, 10) and let go at the given point of the button.
    auto drag = [&](CPoint release) {
        CPoint screen = release;
        // The cursor is set in screen coordinates, and the conversion uses the button's current
        // place, so a second drag is again relative to the button.
        button->ClientToScreen(&screen);
        testsupport::ModalScript script;
        // The mouse press runs the tracking loop before SendMessage returns, so the cursor's move
        // has to be scripted beforehand.
        script.Expect(platform::ModalKind::Tracking, [screen](platform::ModalStep&) -> std::optional<int> {
            ::SetCursorPos(screen.x, screen.y);
            return IDOK;
        });
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    };
    drag(CPoint(50, 10));
    CRect rc;
    button->GetWindowRect(&rc);
    host.window.ScreenToClient(&rc);
    // Pressed at 20 and released at 50, the button moves by 30: 10 + 30 = 40.
    EXPECT_EQ(rc.left, 40);
    EXPECT_EQ(marked, 1);

    // A press that moves nothing changes nothing.
    drag(CPoint(20, 10));
    EXPECT_EQ(marked, 1);
}

// A box that opens while the author moves a button (a film elsewhere on the
// page fails) takes the mouse: the move ends there, cancelled, and the
// button stays where it was.
TEST_F(FunctionButtonTest, ABoxThatOpensDuringAMoveCancelsIt)
{
    host.readerMode = FALSE;
    auto button = MakeButton(FA_NEXT_PAGE, CRect(10, 10, 110, 50));
    button->SetTrackingMode(TRUE);
    // This is 60 pixels right of the press point: a completed move would leave the left edge at
    // 70, not at 10.
    CPoint screen(80, 10);
    button->ClientToScreen(&screen);
    testsupport::ModalScript script;
    script.Expect(platform::ModalKind::Tracking, [screen](platform::ModalStep&) -> std::optional<int> {
             ::SetCursorPos(screen.x, screen.y);
             AfxMessageBox("The specified file cannot be played.", MB_OK | MB_ICONEXCLAMATION);
             return IDOK;
         })
        .ExpectMessageBox("cannot be played", IDOK);
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 10));
    // Done confirms that both the tracking and the message box took place, so the unchanged place
    // is not due to a move that never began.
    EXPECT_TRUE(script.Done());
    CRect rc;
    button->GetWindowRect(&rc);
    host.window.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(10, 10, 110, 50));
    // The cancelled move must also let go of the mouse, or later clicks would still go to the
    // button.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

} // namespace
