#include "foundation/ui/AppMessageBox.h"
#include "foundation/ui/ConfirmMessageBox.h"

#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Font.h"
#include "platform/profile/Profile.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/GuiApplication.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowApi.h"
#include "resources/ids/ConfirmMessageBox.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <functional>
#include <vector>

namespace {

TEST(AppMessageBoxType, ExclamationAddedOnlyWithoutIconForTheFourButtonSets)
{
    struct Case {
        UINT nIn;
        UINT nOut;
    };
    const Case cases[] = {
        {MB_OK, MB_OK | MB_ICONEXCLAMATION},
        {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
        {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
        {MB_OKCANCEL | MB_ICONQUESTION, MB_OKCANCEL | MB_ICONQUESTION},
        {MB_OK | MB_ICONSTOP, MB_OK | MB_ICONSTOP},
        {MB_RETRYCANCEL, MB_RETRYCANCEL},
        {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppMessageBoxType(c.nIn), c.nOut) << c.nIn;
}

TEST(ConfirmMessageBoxLayout, EveryFurtherLineWidensByUpTo14Pixels)
{
    platform::EnsureGuiApplication();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont font;
    font.CreateStockObject(DEFAULT_GUI_FONT);
    CFont* pOld = dc.SelectObject(&font);
    const CSize line = dc.GetTextExtent("Same line");

    CSize one = CConfirmMessageBox::MeasureText(&dc, "Same line");
    EXPECT_EQ(one.cx, line.cx);
    EXPECT_EQ(one.cy, line.cy);

    CSize three = CConfirmMessageBox::MeasureText(&dc, "Same line\nSame line\nSame line");
    EXPECT_EQ(three.cx, line.cx + 28);
    EXPECT_EQ(three.cy, 3 * line.cy);
    dc.SelectObject(pOld);
}

class ConfirmMessageBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }

    // Calls AppMessageBox; act sees the shown box and answers it. Returns
    // the box's result and counts the boxes that were shown.
    int Show(LPCTSTR text, UINT type, LPCTSTR name, const std::function<int(CConfirmMessageBox&)>& act)
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog || step.templateId != IDD_CONFIRM_MESSAGE_BOX)
                return IDCANCEL;
            ++m_shown;
            return act(*static_cast<CConfirmMessageBox*>(step.window));
        });
        const int result = AppMessageBox(text, type, name);
        return result;
    }

    static CRect ChildRect(CWnd& dlg, CWnd& child)
    {
        CRect rc;
        child.GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        return rc;
    }

    testsupport::IsolatedProfile m_profile;
    int m_shown = 0;
};

TEST_F(ConfirmMessageBoxTest, CaptionAndOwnerComeFromTheApplicationObject)
{
    CString caption;
    CWnd* owner = nullptr;
    auto look = [&](CConfirmMessageBox& box) {
        box.GetWindowText(caption);
        owner = box.GetParent();
        return IDOK;
    };
    {
        CWinApp app("Course Title");
        CWnd frame;
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
        app.m_pMainWnd = &frame;
        Show("Text", MB_OK, nullptr, look);
        EXPECT_EQ(caption, CString("Course Title"));
        EXPECT_EQ(owner, &frame);
        app.m_pMainWnd = nullptr;
        frame.DestroyWindow();
    }
    // Without an application object: the program's name, no owner.
    Show("Text", MB_OK, nullptr, look);
    EXPECT_EQ(caption, CString("Brevalincoursia"));
}

TEST_F(ConfirmMessageBoxTest, TickedBoxIsSilencedThroughConfirmations)
{
    struct Case {
        UINT type;
        int pressed;
        bool tick;
        int stored;       // the "Confirmations" entry afterwards
        int nextResult;   // what the next call returns
        int nextShown;    // boxes shown by the next call
    };
    const Case cases[] = {
        {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL, true, 1, IDOK, 0},
        {MB_OK, IDOK, true, 1, IDOK, 0},
        {MB_YESNO | MB_ICONQUESTION, IDNO, true, 1, IDYES, 0},
        {MB_YESNOCANCEL, IDCANCEL, true, 1, IDYES, 0},
        {MB_OKCANCEL, IDOK, false, 0, IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        platform::DeleteProfileSection(CONFIRMATIONS_SECTION);
        m_shown = 0;
        const int first = Show("Confirm Deletion from Book", c.type, "ImageDeletion", [&](CConfirmMessageBox& box) {
            EXPECT_TRUE(box.m_checkDontShow.IsWindowVisible());
            box.m_checkDontShow.SetCheck(c.tick ? BST_CHECKED : BST_UNCHECKED);
            return c.pressed;
        });
        EXPECT_EQ(first, c.pressed) << c.type;
        EXPECT_EQ(static_cast<int>(platform::GetProfileInt(CONFIRMATIONS_SECTION, "ImageDeletion", -1)), c.stored)
            << c.type;

        m_shown = 0;
        const int next = Show("Confirm Deletion from Book", c.type, "ImageDeletion",
                              [](CConfirmMessageBox&) { return IDCANCEL; });
        EXPECT_EQ(next, c.nextResult) << c.type;
        EXPECT_EQ(m_shown, c.nextShown) << c.type;
    }
    // A silenced box writes nothing: the entry keeps what is stored there.
    platform::WriteProfileInt(CONFIRMATIONS_SECTION, "ImageDeletion", 7);
    EXPECT_EQ(Show("x", MB_OKCANCEL, "ImageDeletion", [](CConfirmMessageBox&) { return IDCANCEL; }), IDOK);
    EXPECT_EQ(platform::GetProfileInt(CONFIRMATIONS_SECTION, "ImageDeletion", 0), 7u);
}

TEST_F(ConfirmMessageBoxTest, BoxWithoutNameHidesTheCheckBoxAndWritesNothing)
{
    const int result = Show("Please wait", MB_OK, nullptr, [](CConfirmMessageBox& box) {
        EXPECT_FALSE(box.m_checkDontShow.IsWindowVisible());
        box.m_checkDontShow.SetCheck(BST_CHECKED);
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(platform::GetProfileInt(CONFIRMATIONS_SECTION, "", -1), static_cast<UINT>(-1));
    EXPECT_EQ(Show("Please wait", MB_OK, nullptr, [](CConfirmMessageBox&) { return IDOK; }), IDOK);
    EXPECT_EQ(m_shown, 2);
}

TEST_F(ConfirmMessageBoxTest, LayoutFollowsTheTextForOneAndThreeLines)
{
    // The template's own width, as a plain dialog opens it (not shown).
    int templateWidth = 0;
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            CRect rc;
            static_cast<CWnd*>(step.window)->GetWindowRect(&rc);
            templateWidth = rc.Width();
            return IDOK;
        });
        CDialog plain(IDD_CONFIRM_MESSAGE_BOX);
        plain.DoModal();
    }
    ASSERT_GT(templateWidth, 0);

    struct Case {
        const char* text;
        UINT type;
        int buttons;
        int offsets[3]; // left edges from the centre
        bool widened;
        const char* name = "LayoutCase"; // without one the check box is hidden but keeps its room
    };
    const Case cases[] = {
        {"Short.", MB_OK, 1, {-20}, false},
        {"Confirm Page Deletion", MB_OKCANCEL, 2, {-44, 4}, false},
        {"Please wait", MB_OKCANCEL, 2, {-44, 4}, false, nullptr},
        {"This line is long enough to make the message box wider than its template is.", MB_YESNO, 2, {-44, 4},
         true},
        {"It appears that this computer is running in\n256 color mode.  Some images may appear washed\nout, and "
         "text window transparancy will be disabled.",
         MB_YESNOCANCEL, 3, {-68, -20, 28}, true},
    };
    for (const Case& c : cases) {
        Show(c.text, c.type, c.name, [&](CConfirmMessageBox& box) {
            // The text control has the measured size of the text, in the
            // font it draws with.
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CFont* pOld = dc.SelectObject(box.m_staticText.GetFont());
            const CSize text = CConfirmMessageBox::MeasureText(&dc, c.text);
            dc.SelectObject(pOld);
            // The control is as large as the measured text, a little more
            // for the lines as the control lays them out.
            const CRect rcText = ChildRect(box, box.m_staticText);
            EXPECT_GE(rcText.Width(), text.cx) << c.text;
            EXPECT_LE(rcText.Width(), text.cx + 2) << c.text;
            EXPECT_GE(rcText.Height(), text.cy) << c.text;
            EXPECT_LE(rcText.Height(), text.cy + 3) << c.text;

            // The box sizes itself before it is shown, when its window
            // rectangle is still its client area: the frame comes on top.
            // Text and check box keep a margin of 11 pixels to the edges;
            // a short text leaves the template's width.
            CRect rcClient;
            box.GetClientRect(&rcClient);
            const CRect rcCheck = ChildRect(box, box.m_checkDontShow);
            EXPECT_GE(rcClient.Width(), rcText.right + 11) << c.text;
            if (c.name) {
                EXPECT_GE(rcClient.Width(), rcCheck.right + 11) << c.text;
            }
            if (c.widened) {
                EXPECT_EQ(rcClient.Width(), rcText.right + 11) << c.text;
            } else {
                EXPECT_GE(rcClient.Width(), templateWidth) << c.text;
            }
            // Nothing in the box is cut, the caption neither.
            for (const CString& cut : platform::CutTexts(box.GetSafeHwnd()))
                ADD_FAILURE() << c.text << ": " << cut.GetString();

            const int centre = rcClient.Width() / 2;
            const CRect rcIcon = ChildRect(box, box.m_staticIcon);
            const int y = std::max(rcIcon.bottom, rcText.bottom) + 4;
            EXPECT_EQ(box.GetButtonCount(), c.buttons);
            for (int i = 0; i < c.buttons; ++i) {
                const CRect rcButton = ChildRect(box, box.m_btn[i]);
                EXPECT_EQ(rcButton, CRect(centre + c.offsets[i], y + 10, centre + c.offsets[i] + 40, y + 35))
                    << c.text << " button " << i;
            }
            EXPECT_EQ(rcCheck.top, y + 35 + 10) << c.text;
            // Below the check box (hidden or not) the margin, nothing else.
            EXPECT_EQ(rcClient.Height(), rcCheck.bottom + 11) << c.text;
            return IDCANCEL;
        });
    }
}

} // namespace

namespace {

TEST(ConfirmMessageBoxIcon, TheTypesIconIsTheSystemsStandardIcon)
{
    platform::EnsureGuiApplication();
    RegisterEmbeddedResources();
    struct Case {
        UINT nType;
        LPCTSTR lpszIcon;
    } cases[] = {
        {MB_OK | MB_ICONHAND, IDI_HAND},
        {MB_YESNO | MB_ICONQUESTION, IDI_QUESTION},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, IDI_EXCLAMATION},
        {MB_OK | MB_ICONASTERISK, IDI_ASTERISK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        CConfirmMessageBox box(nullptr, "");
        box.m_nType = c.nType;
        box.m_strText = "Text";
        HICON shown = nullptr;
        bool asked = false;
        testsupport::ScopedModalHook hook([&](const platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog)
                return std::nullopt;
            asked = true;
            shown = static_cast<CConfirmMessageBox*>(static_cast<CWnd*>(step.window))->m_staticIcon.GetIcon();
            return IDOK;
        });
        box.DoModal();
        ASSERT_TRUE(asked);
        EXPECT_NE(shown, nullptr);
        EXPECT_EQ(shown, ::LoadIcon(nullptr, c.lpszIcon));
    }
}

// A long list in a message is cut to a number of lines: its first lines,
// a count of the lines left out, and its last lines (which say what
// happened to the list).
TEST(MessageLines, ALongMessageKeepsItsEndsAndCountsTheRest)
{
    const struct {
        const char* in;
        int max;
        const char* out;
    } cases[] = {
        {"a\nb\nc", 3, "a\nb\nc"},
        {"one line", 2, "one line"},
        {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 6, "a\nb\nc\n\x85 and 5 more\ni\nj"},
        {"a\nb\nc\nd\ne\nf\ng\nh\ni\nj", 9, "a\nb\nc\nd\ne\n\x85 and 2 more\nh\ni\nj"},
        {"a\nb\nc\nd", 2, "a\n\x85 and 3 more"},
        {"a\nb\nc\nd", 0, "a\n\x85 and 3 more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(platform::CutMessageLines(c.in, c.max).GetString()), c.out) << c.in << " " << c.max;
}

// A message of 3,000 lines (an import that names every page it left out):
// the box stays on the screen, its OK button with it, and says how many
// lines it does not show; the message's first and last lines are there.
// (The box grew taller than the screen, its OK below the screen's edge.)
TEST_F(ConfirmMessageBoxTest, AMessageOfThousandsOfLinesFitsTheScreenWithACountOfTheRest)
{
    CString text = "Can't save these pages of the imported file into the course, so they are left out:";
    for (int i = 1; i <= 3000; ++i) {
        CString line;
        line.Format("\nPage %d", i);
        text += line;
    }
    text += "\nThe course could not take them.";
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    CRect box;
    CRect ok;
    CString shown;
    Show(text, MB_OK | MB_ICONSTOP, nullptr, [&](CConfirmMessageBox& b) {
        b.GetWindowRect(&box);
        if (CWnd* button = b.GetDlgItem(IDOK))
            button->GetWindowRect(&ok);
        b.m_staticText.GetWindowText(shown);
        return IDOK;
    });
    EXPECT_LE(box.Height(), work.bottom - work.top);
    EXPECT_GE(ok.top, work.top);
    EXPECT_LE(ok.bottom, work.bottom);
    EXPECT_FALSE(ok.IsRectEmpty());
    const std::string s = shown.GetString();
    EXPECT_EQ(s.rfind("Can't save these pages", 0), 0u) << s.substr(0, 80);
    EXPECT_NE(s.find("\nPage 1\n"), std::string::npos);
    EXPECT_NE(s.find("\nPage 3000\nThe course could not take them."), std::string::npos);
    const size_t at = s.find("\x85 and ");
    ASSERT_NE(at, std::string::npos);
    const int leftOut = std::atoi(s.c_str() + at + 6);
    int lines = 1;
    for (char c : s)
        lines += c == '\n' ? 1 : 0;
    // Every line is shown or counted.
    EXPECT_EQ(lines - 1 + leftOut, 3002);
    EXPECT_GT(leftOut, 2000);
}

// Lines of megabytes (an imported file that names a medium with 5 MB of
// characters): each line is cut to what the screen's width shows, with an
// ellipsis, as the lines are cut to what its height shows; the box, its OK
// button with it, fits the screen, and the start of every line is there.
// (The box laid one 5 MB line out for about nine minutes.)
TEST_F(ConfirmMessageBoxTest, LinesOfMegabytesAreCutToTheScreensWidth)
{
    const std::string huge(5u << 20, 'M');
    std::string words;
    while (words.size() < (5u << 20))
        words += "word ";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"one line", "Not found:\n" + huge},
        {"one line of words", words},
        {"many long lines", [] {
             std::string t;
             for (int i = 0; i < 400; ++i)
                 t += std::to_string(i) + std::string(20000, 'x') + "\n";
             return t + "end";
         }()},
    };
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CRect box;
        CRect ok;
        CString shown;
        Show(c.text.c_str(), MB_OK | MB_ICONEXCLAMATION, nullptr, [&](CConfirmMessageBox& b) {
            b.GetWindowRect(&box);
            if (CWnd* button = b.GetDlgItem(IDOK))
                button->GetWindowRect(&ok);
            b.m_staticText.GetWindowText(shown);
            return IDOK;
        });
        EXPECT_LE(box.Width(), work.right - work.left);
        EXPECT_LE(box.Height(), work.bottom - work.top);
        EXPECT_FALSE(ok.IsRectEmpty());
        EXPECT_LE(ok.right, work.right);
        EXPECT_LE(ok.bottom, work.bottom);
        const std::string s = shown.GetString();
        EXPECT_LT(s.size(), 64u * 1024) << s.size();
        EXPECT_NE(s.find('\x85'), std::string::npos);
        // Each shown line begins as the message's line does.
        EXPECT_EQ(s.substr(0, 10), c.text.substr(0, 10));
    }
}

// The text every message box shows (the program's own and the toolkit's):
// each line no longer than the screen's width holds, cut with an ellipsis;
// lines that fit stay as they are, and so does a message that fits.
TEST(MessageLines, EachLineIsCutToTheScreensWidth)
{
    platform::EnsureGuiApplication();
    const int nWidth = platform::MessageWidthOnScreen(platform::kMessageBoxWidthRoom);
    const std::string huge(5u << 20, 'W');
    const struct {
        std::string in;
        bool cut;
    } cases[] = {
        {"Short line\nAnother one", false},
        {"Not found:\n" + huge + "\nLast line", true},
        {huge, true},
        {std::string(200000, 'i') + "\nend", true},
    };
    for (const auto& c : cases) {
        const std::string out = platform::FitMessageToScreen(c.in.c_str(), 16, 200).GetString();
        if (!c.cut) {
            EXPECT_EQ(out, c.in);
            continue;
        }
        EXPECT_LT(out.size(), 64u * 1024);
        size_t at = 0;
        for (;;) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // No glyph is narrower than a pixel.
            EXPECT_LE(static_cast<int>(line.size()), nWidth + 1) << line.substr(0, 40);
            if (line.size() > 100)
                EXPECT_EQ(line.back(), '\x85') << line.substr(0, 40);
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        EXPECT_EQ(out.substr(0, 4), c.in.substr(0, 4));
    }
    EXPECT_EQ(std::string(platform::FitMessageToScreen(("Not found:\n" + huge + "\nLast line").c_str(), 16, 200)
                              .GetString())
                  .substr(0, 11),
              "Not found:\n");
}

} // namespace
