// The small control classes: profile captions of statics, Enter in edits,
// delimited list lines and the group box caption's place.
#include "foundation/ui/AppButton.h"
#include "foundation/ui/AppEdit.h"
#include "foundation/ui/AppListCtrl.h"
#include "foundation/ui/AppStatic.h"

#include "foundation/ProfileTexts.h"
#include "foundation/ui/EditToolTipDlg.h"
#include "platform/core/Modal.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/MessageLoop.h"
#include "resources/ids/EditToolTipDlg.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the commands it receives.
class CommandRecorder : public CWnd {
public:
    std::vector<UINT> commands;
    // The low word of wParam is the command id; a notification code in the high word is dropped.
    // CWnd's own handling is not called.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

class ControlClassesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "dialog", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
    }
    // A template control of the class, then bound as data exchange does.
    template <class T>
    void Bind(T& control, LPCTSTR cls, LPCTSTR text, DWORD style, UINT nId)
    {
        // A passing CWnd creates the window and gives up the handle with Detach; without that,
        // deleting it would destroy the window. SubclassWindow then ties the existing window to
        // the control object under test.
        CWnd* plain = new CWnd;
        ASSERT_TRUE(plain->Create(cls, text, WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 210, 110), &m_parent, nId));
        HWND h = plain->Detach();
        delete plain;
        ASSERT_TRUE(control.SubclassWindow(h));
    }

    testsupport::IsolatedProfile m_profile;
    CommandRecorder m_parent;
};

TEST_F(ControlClassesTest, StaticCaptionByControlIdAndItsEditing)
{
    // Stored before the controls are bound, and for 1050 only, so control 1051 keeps the text it
    // was created with.
    WriteProfileText("StaticText", 1050, "Shared caption");
    CAppStatic withEntry, without;
    Bind(withEntry, "STATIC", "Template", SS_LEFT, 1050);
    Bind(without, "STATIC", "Template", SS_LEFT, 1051);
    CString text;
    withEntry.GetWindowText(text);
    EXPECT_EQ(text, CString("Shared caption"));
    EXPECT_EQ(withEntry.GetProfileCaption(), CString("Shared caption"));
    without.GetWindowText(text);
    EXPECT_EQ(text, CString("Template"));
    EXPECT_TRUE(without.GetProfileCaption().IsEmpty());

    CString title;
    UINT number = 0;
    CString currentShown; // the stored caption, empty when none
    // The checks in here run inside the SendMessage calls below. Its variables are captured by
    // reference, so currentShown can be changed between the two clicks.
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        // Any other modal step, such as a message box, is simply answered with IDOK.
        if (step.kind != platform::ModalKind::Dialog)
            return IDOK;
        // The cast is not checked: it relies on the caption editor being the only dialog that
        // comes up in this test.
        auto* dlg = static_cast<CEditToolTipDlg*>(step.window);
        dlg->GetWindowText(title);
        number = dlg->m_nNumber;
        EXPECT_EQ(dlg->GetSection(), CString("StaticText"));
        CString field;
        dlg->GetDlgItemText(IDC_TOOLTIP_TEXT, field);
        EXPECT_TRUE(field.IsEmpty()); // the editor starts empty
        dlg->GetDlgItemText(IDC_TOOLTIP_CURRENT_TEXT, field);
        EXPECT_EQ(field, currentShown);
        // The new text has to be in the field before OnOK runs.
        dlg->SetDlgItemText(IDC_TOOLTIP_TEXT, "Edited");
        dlg->OnOK();
        return IDOK;
    });
    // A right click opens the editor for the control's own id. The call returns after the editor
    // has closed, so the stored text and the label can be checked at once.
    without.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(title, CString("Edit Static Text"));
    EXPECT_EQ(number, 1051u);
    EXPECT_EQ(GetStaticText(1051), CString("Edited"));
    without.GetWindowText(text);
    EXPECT_EQ(text, CString("Edited"));

    // In the second round the stored caption must appear as the current text, while the input
    // field still starts empty.
    currentShown = "Edited";
    without.SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(GetStaticText(1051), CString("Edited"));
}

TEST_F(ControlClassesTest, EnterPostsTheCommandAndIsNeverPassedOn)
{
    CAppEdit edit;
    Bind(edit, "EDIT", "", ES_AUTOHSCROLL, 1200);
    // 13 is the Enter key's character. The command is posted, so it reaches the parent only once
    // the queue has been pumped.
    edit.SendMessage(WM_CHAR, 13, 0);
    AfxPumpPendingMessages();
    EXPECT_EQ(m_parent.commands, std::vector<UINT>{IDOK});

    m_parent.commands.clear();
    // 0 means no command, yet the key is still swallowed: nothing arrives at the parent and the
    // text stays empty.
    edit.SetEnterCommand(0);
    edit.SendMessage(WM_CHAR, 13, 0);
    AfxPumpPendingMessages();
    EXPECT_TRUE(m_parent.commands.empty());
    CString text;
    edit.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());

    // A value other than 0 takes the place of IDOK as the id that is posted.
    edit.SetEnterCommand(4711);
    edit.SendMessage(WM_CHAR, 13, 0);
    AfxPumpPendingMessages();
    EXPECT_EQ(m_parent.commands, std::vector<UINT>{4711});
}

TEST_F(ControlClassesTest, EditColoursApplyOnlyWhenSwitchedOnAndOnlyToEditRequests)
{
    CAppEdit edit;
    Bind(edit, "EDIT", "", ES_AUTOHSCROLL, 1201);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // Put into the DC before each request. It matches none of the colours given to the edit, so
    // finding it afterwards means that the request set nothing.
    const COLORREF kUntouched = RGB(1, 2, 3);
    // Asks the edit's parent for the colours of a request kind, as the edit
    // does when it paints; the parent passes it back to the edit.
    auto ask = [&](UINT message) {
        dc.SetTextColor(kUntouched);
        dc.SetBkColor(kUntouched);
        return reinterpret_cast<HBRUSH>(m_parent.SendMessage(message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                             reinterpret_cast<LPARAM>(edit.GetSafeHwnd())));
    };

    // Off: the parent's colouring applies, the edit sets nothing.
    edit.SetBackgroundColor(RGB(0, 0, 255));
    edit.SetTextColor(RGB(255, 0, 0), 0);
    ask(WM_CTLCOLOREDIT);
    EXPECT_EQ(dc.GetTextColor(), kUntouched);

    // The 1 switches the colouring on. The background colour set earlier, while it was off, was
    // kept and takes effect now as well.
    edit.SetTextColor(RGB(255, 0, 0), 1);
    EXPECT_TRUE(edit.HasCustomColors());
    const HBRUSH brush = ask(WM_CTLCOLOREDIT);
    EXPECT_NE(brush, nullptr);
    EXPECT_EQ(dc.GetTextColor(), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetBkColor(), RGB(0, 0, 255));
    EXPECT_EQ(ask(WM_CTLCOLOREDIT), brush); // made once

    // A message-box request gets the brush but no colours; a read-only edit
    // asks as a static and is not answered.
    EXPECT_EQ(ask(WM_CTLCOLORMSGBOX), brush);
    EXPECT_EQ(dc.GetTextColor(), kUntouched);
    const HBRUSH asStatic = ask(WM_CTLCOLORSTATIC);
    EXPECT_NE(asStatic, brush);
    EXPECT_EQ(dc.GetTextColor(), kUntouched);

    // A new background colour makes a new brush.
    edit.SetBackgroundColor(RGB(0, 255, 0));
    ask(WM_CTLCOLOREDIT);
    EXPECT_EQ(dc.GetBkColor(), RGB(0, 255, 0));

    // Returning to the default font also switches the custom colours off, with no further call.
    edit.SetDefaultFont();
    EXPECT_FALSE(edit.HasCustomColors());
    ask(WM_CTLCOLOREDIT);
    EXPECT_EQ(dc.GetTextColor(), kUntouched);
}

TEST_F(ControlClassesTest, EditWithTheFocusStandsOutWithARaisedFrame)
{
    CAppEdit edit;
    Bind(edit, "EDIT", "", ES_AUTOHSCROLL, 1202);
    // Both bits have to come and go together: with the focus the masked style must equal the whole
    // mask, without it 0.
    const DWORD kFrame = WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
    EXPECT_EQ(edit.GetExStyle() & kFrame, 0u);
    // The focus messages are sent by hand, so the test does not depend on the window getting the
    // real focus.
    edit.SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(edit.GetExStyle() & kFrame, kFrame);
    edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(edit.GetExStyle() & kFrame, 0u);
}

TEST_F(ControlClassesTest, ListColumnsAndRowsFromDelimitedLines)
{
    EXPECT_EQ(CAppListCtrl::SplitLine("a|b|c", '|').size(), 3u);
    EXPECT_EQ(CAppListCtrl::SplitLine("", '|').size(), 0u);
    // A delimiter closes a field and does not open another one at the end of the line: here that
    // makes two fields, not three. An empty line has none at all.
    EXPECT_EQ(CAppListCtrl::SplitLine("a||", '|'), (std::vector<CString>{"a", ""}));

    CAppListCtrl list;
    Bind(list, "SysListView32", "", LVS_REPORT, 1300);
    EXPECT_EQ(list.SetColumns("Name|Size|Date", '|'), 3);
    EXPECT_EQ(list.GetColumnTotal(), 3);
    EXPECT_EQ(list.AddRow(77, "PAGE.PG|1024", '|'), 0);
    // A line without fields adds no row and is answered with -1, so the count below stays at 1.
    EXPECT_EQ(list.AddRow(78, "", '|'), -1);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 0), CString("PAGE.PG"));
    EXPECT_EQ(list.GetItemText(0, 1), CString("1024"));
    // The line had two fields for three columns; the cell left over is empty.
    EXPECT_EQ(list.GetItemText(0, 2), CString(""));
    EXPECT_EQ(list.GetItemData(0), 77u);
    // The first argument is the position: the new row takes index 0 and the earlier one moves to
    // 1.
    EXPECT_EQ(list.InsertRow(0, 5, "FIRST", '|'), 0);
    EXPECT_EQ(list.GetItemText(1, 0), CString("PAGE.PG"));
    // The minimum of 25 holds for the last column too, which has no text in its rows.
    for (int col = 0; col < 3; ++col)
        EXPECT_GE(list.GetColumnWidth(col), 25) << col;
}

TEST_F(ControlClassesTest, GroupBoxCaptionPlaceByAlignment)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    const CRect client(0, 0, 200, 100);
    // Alignment 0 is the default, a caption at the left. The last case has no text and must give a
    // rectangle of width 0 at the same left position.
    const struct {
        DWORD align;
        const char* text;
    } cases[] = {{0, "Group"}, {BS_RIGHT, "Group"}, {BS_CENTER, "Group"}, {0, ""}};
    for (const auto& c : cases) {
        CAppButton box;
        Bind(box, "BUTTON", c.text, BS_GROUPBOX | c.align, 1400);
        const CRect rc = box.CalcCaptionRect(&dc, client);
        // Measured on the DC that was passed to CalcCaptionRect, as a text width holds only for
        // the font selected there.
        const CSize size = dc.GetTextExtent(c.text, static_cast<int>(strlen(c.text)));
        EXPECT_EQ(rc.Width(), size.cx) << c.align;
        // Compared as a whole value, because BS_CENTER contains the bit of BS_RIGHT and a bit test
        // would take centred for right-aligned.
        if (c.align == BS_RIGHT) {
            EXPECT_EQ(rc.right, client.right - 11);
        } else if (c.align == BS_CENTER) {
            // The space left over is split evenly: a caption 40 wide would start at (200 - 40) / 2
            // = 80.
            EXPECT_EQ(rc.left, (client.Width() - size.cx) / 2);
        } else {
            EXPECT_EQ(rc.left, 10);
        }
        // Ends the window in each pass, so the next box can use the id 1400 again without a second
        // control of that id in the parent.
        box.DestroyWindow();
    }
}

} // namespace
