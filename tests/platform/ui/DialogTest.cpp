/*
 * Tests dialogs made from templates: the classes and pixel rectangles of their controls, how they
 * end, the controls' own behaviour, owner drawing, modeless use, and the state of the window
 * behind a modal dialog. Modal cases go through DialogTest::Run, which installs a hook, starts
 * DoModal and hands the open dialog to the test's lambda. The lambda's return value becomes the
 * dialog's answer, while an empty optional gives none, for a dialog that the lambda has already
 * ended. Checks inside the lambda act on live controls; those after Run see what is left once the
 * dialog has closed.
 */
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/StandardControls.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/TreeCtrl.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/WindowPixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Test templates beside the program's own resources.
const char kScript[] = R"(#include "brevalincoursia.rc"
9001 DIALOGEX 0, 0, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Layout"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Name:", IDC_STATIC, 7, 9, 30, 8
    ICON            135, 1030, 150, 7, 20, 20
    EDITTEXT        1001, 40, 7, 100, 14, ES_AUTOHSCROLL
    AUTOCHECKBOX    "Check", 1002, 7, 30, 60, 10
    AUTORADIOBUTTON "One", 1003, 7, 44, 40, 10, WS_GROUP
    AUTORADIOBUTTON "Two", 1004, 7, 56, 40, 10
    LISTBOX         1006, 80, 30, 60, 40, LBS_SORT | WS_VSCROLL
    COMBOBOX        1007, 145, 30, 48, 60, CBS_DROPDOWNLIST
    CONTROL         "Own", 1020, "Button", BS_OWNERDRAW | WS_TABSTOP, 100, 7, 40, 14
    PUSHBUTTON      "Apply", 1010, 30, 79, 50, 14
    DEFPUSHBUTTON   "OK", IDOK, 88, 79, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 143, 79, 50, 14
END
9002 DIALOGEX 0, 0, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Common"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "", 2001, "SysListView32", LVS_REPORT | WS_BORDER, 7, 7, 90, 50
    CONTROL "", 2002, "SysTreeView32", WS_BORDER, 100, 7, 90, 50
    CONTROL "", 2003, "SysTabControl32", 0, 7, 60, 90, 20
    CONTROL "", 2004, "msctls_progress32", 0, 100, 60, 90, 10
    CONTROL "", 2005, "msctls_trackbar32", 0, 100, 75, 90, 15
    CONTROL "", 2006, "msctls_updown32", 0, 7, 85, 10, 14
    DEFPUSHBUTTON   "OK", IDOK, 143, 100, 50, 14
END
)";


class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(kScript);
    }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }

    // Runs dialog modally; act runs inside the modal hook with the dialog.
    static INT_PTR Run(CDialog& dlg, std::function<std::optional<int>(CDialog&)> act)
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            // A step that is not a dialog, such as a message box, is answered with OK and never
            // reaches act, whose cast to CDialog would be wrong for it.
            if (step.kind != platform::ModalKind::Dialog)
                return IDOK;
            return act(*static_cast<CDialog*>(step.window));
        });
        return dlg.DoModal();
    }
};

// Gives the control's rectangle in client pixels of the dialog, or all zeros if the id does not
// exist.
RECT ChildRect(CDialog& dlg, int id)
{
    RECT rc{};
    CWnd* w = dlg.GetDlgItem(id);
    if (!w)
        return rc;
    w->GetWindowRect(&rc);
    dlg.ScreenToClient(&rc);
    return rc;
}

TEST_F(DialogTest, ControlsTakeTheirClassesAndPixelRectangles)
{
    CDialog dlg(9001);
    INT_PTR result = Run(dlg, [](CDialog& d) -> std::optional<int> {
        RECT client{};
        d.GetClientRect(&client);
        EXPECT_EQ(client.right, 300);  // 200 * 6 / 4
        EXPECT_EQ(client.bottom, 163); // 100 * 13 / 8 = 162.5
        // Pixel edges follow the same rule as the client size, x * 6 / 4 and y * 13 / 8, rounded
        // to the nearest pixel with halves going up. For 1002 at (7, 30), left is 10.5 and becomes
        // 11, and top is 48.75 and becomes 49.
        struct Row {
            int id;
            const char* cls;
            RECT rc;
        } rows[] = {
            {1001, "EDIT", {60, 11, 210, 34}},
            {1002, "BUTTON", {11, 49, 101, 65}},
            {1006, "LISTBOX", {120, 49, 210, 114}},
            {IDOK, "BUTTON", {132, 128, 207, 151}},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.id);
            CWnd* w = d.GetDlgItem(r.id);
            // EXPECT with a manual skip stands in for ASSERT, which returns without a value and so
            // does not compile in a lambda that returns an optional.
            EXPECT_NE(w, nullptr);
            if (!w)
                continue;
            EXPECT_EQ(w->GetClassName(), r.cls);
            RECT rc = ChildRect(d, r.id);
            EXPECT_EQ(rc.left, r.rc.left);
            EXPECT_EQ(rc.top, r.rc.top);
            EXPECT_EQ(rc.right, r.rc.right);
            EXPECT_EQ(rc.bottom, r.rc.bottom);
        }
        EXPECT_NE(dynamic_cast<CEdit*>(d.GetDlgItem(1001)), nullptr);
        EXPECT_NE(dynamic_cast<CListBox*>(d.GetDlgItem(1006)), nullptr);
        EXPECT_EQ(d.GetDlgItem(IDOK)->GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_DEFPUSHBUTTON));
        // The high word of the answer carries a flag that a default button exists, so the id is
        // compared by the low word alone.
        EXPECT_EQ(LOWORD(d.GetDefID()), IDOK);
        // The icon the template names is loaded from the resources.
        EXPECT_NE(d.GetDlgItem(1030)->SendMessage(STM_GETICON), 0);
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, "Layout");
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    // DoModal destroys the window before it returns; the C++ object outlives it.
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST_F(DialogTest, TemplateCommonControlsGetTheirOwnClasses)
{
    CDialog dlg(9002);
    Run(dlg, [](CDialog& d) -> std::optional<int> {
        // The casts succeed only if GetDlgItem hands out an object of the specific class, not a
        // bare CWnd for the handle.
        auto* list = dynamic_cast<CListCtrl*>(d.GetDlgItem(2001));
        EXPECT_NE(list, nullptr);
        EXPECT_NE(dynamic_cast<CTreeCtrl*>(d.GetDlgItem(2002)), nullptr);
        EXPECT_NE(dynamic_cast<CTabCtrl*>(d.GetDlgItem(2003)), nullptr);
        auto* progress = dynamic_cast<CProgressCtrl*>(d.GetDlgItem(2004));
        EXPECT_NE(progress, nullptr);
        EXPECT_NE(dynamic_cast<CSliderCtrl*>(d.GetDlgItem(2005)), nullptr);
        EXPECT_NE(dynamic_cast<CSpinButtonCtrl*>(d.GetDlgItem(2006)), nullptr);
        if (list) {
            list->InsertColumn(0, "Name", LVCFMT_LEFT, 80);
            EXPECT_EQ(list->InsertItem(0, "first"), 0);
            EXPECT_EQ(list->GetItemCount(), 1);
        }
        if (progress) {
            progress->SetRange(0, 10);
            progress->SetPos(7);
            EXPECT_EQ(progress->GetPos(), 7);
        }
        return IDOK;
    });
}

TEST_F(DialogTest, ScriptedAnswerComesBack)
{
    CDialog dlg(9001);
    // 42 is the id of no button in the template, so it can come only from the lambda. In the
    // second case template 4711 does not exist, and DoModal reports -1 without opening anything.
    EXPECT_EQ(Run(dlg, [](CDialog&) { return std::optional<int>(42); }), 42);
    CDialog missing(4711);
    EXPECT_EQ(missing.DoModal(), -1);
}

// Builds a key message by hand for PreTranslateMessage. Nothing is posted: the hwnd field names
// the control that the key is meant for, and the fields not set here stay zero. The target must
// not be null.
MSG Key(CWnd* target, UINT vk)
{
    MSG msg{};
    msg.hwnd = target->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    return msg;
}

TEST_F(DialogTest, EnterAndEscapeEndTheDialog)
{
    // Enter in the edit or the list box goes to the default button, OK. With Cancel as the target
    // it presses Cancel instead, and Escape cancels from the edit.
    struct Row {
        int focusId;
        UINT key;
        INT_PTR expected;
    } rows[] = {
        {1001, VK_RETURN, IDOK},
        {1001, VK_ESCAPE, IDCANCEL},
        {IDCANCEL, VK_RETURN, IDCANCEL}, // Enter on a push button presses it
        {1006, VK_RETURN, IDOK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.focusId);
        CDialog dlg(9001);
        INT_PTR result = Run(dlg, [&](CDialog& d) -> std::optional<int> {
            MSG msg = Key(d.GetDlgItem(r.focusId), r.key);
            EXPECT_TRUE(d.PreTranslateMessage(&msg));
            return std::nullopt; // the key ended it, no loop runs
        });
        EXPECT_EQ(result, r.expected);
    }
}

TEST_F(DialogTest, DisabledDefaultButtonIgnoresEnter)
{
    CDialog dlg(9001);
    INT_PTR result = Run(dlg, [](CDialog& d) -> std::optional<int> {
        d.GetDlgItem(IDOK)->EnableWindow(FALSE);
        MSG msg = Key(d.GetDlgItem(1001), VK_RETURN);
        d.PreTranslateMessage(&msg);
        // 7 comes back only if Enter did not end the dialog first; had the disabled button acted,
        // the result would be IDOK.
        return 7;
    });
    EXPECT_EQ(result, 7);
}

class EndsInInit : public CDialog {
public:
    EndsInInit() : CDialog(9001) {}
    // The base call comes first, so the dialog is set up normally before it ends itself, still
    // inside its initialisation.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        EndDialog(IDYES);
        return FALSE;
    }
};

TEST_F(DialogTest, EndDialogDuringInitSkipsTheHookAndTheLoop)
{
    EndsInInit dlg;
    bool asked = false;
    INT_PTR result = Run(dlg, [&](CDialog&) -> std::optional<int> {
        asked = true;
        // Differs from the IDYES given during initialisation, so an answer taken from the hook
        // would show in the result as well as in asked.
        return IDNO;
    });
    EXPECT_EQ(result, IDYES);
    EXPECT_FALSE(asked);
}

class ButtonsDialog : public CDialog {
public:
    // Connects the click notification of button 1010 to OnApply, so the counter proves that the
    // notification went through the dialog's map.
    ButtonsDialog() : CDialog(9001) { MapControl(BN_CLICKED, 1010, &ButtonsDialog::OnApply); }
    void OnApply() { ++applied; }
    int applied = 0;
};

TEST_F(DialogTest, ButtonsCheckBoxesRadiosListsAndCombos)
{
    ButtonsDialog dlg;
    Run(dlg, [&](CDialog& d) -> std::optional<int> {
        // A click notifies the parent, whose command map runs.
        d.GetDlgItem(1010)->SendMessage(BM_CLICK);
        // dlg and d are the same object; the captured dlg is used where a member of the derived
        // class is needed.
        EXPECT_EQ(dlg.applied, 1);

        d.GetDlgItem(1002)->SendMessage(BM_CLICK);
        EXPECT_EQ(d.IsDlgButtonChecked(1002), 1u);
        d.CheckRadioButton(1003, 1004, 1004);
        EXPECT_EQ(d.GetCheckedRadioButton(1003, 1004), 1004);
        d.GetDlgItem(1003)->SendMessage(BM_CLICK); // auto radio: the group follows
        EXPECT_EQ(d.IsDlgButtonChecked(1003), 1u);
        EXPECT_EQ(d.IsDlgButtonChecked(1004), 0u);

        // The template gives this list LBS_SORT, so the order of adding does not count: pear,
        // Apple, banana end up as Apple 0, banana 1, pear 2.
        auto* list = static_cast<CListBox*>(d.GetDlgItem(1006));
        list->AddString("pear");
        list->AddString("Apple");
        list->AddString("banana");
        EXPECT_EQ(list->GetCount(), 3);
        CString s;
        list->GetText(0, s);
        EXPECT_EQ(s, "Apple");
        list->SetItemData(2, 99);
        EXPECT_EQ(list->GetItemData(2), 99u);
        // A start of -1 searches from the top. FindString takes a prefix and ignores case, so
        // "BAN" finds banana; FindStringExact wants the whole text, so "pea" does not find pear.
        EXPECT_EQ(list->FindString(-1, "BAN"), 1);
        EXPECT_EQ(list->FindStringExact(-1, "pea"), LB_ERR);
        EXPECT_EQ(list->SetCurSel(2), 2);
        EXPECT_EQ(list->GetCurSel(), 2);

        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(1007));
        combo->AddString("Red");
        combo->AddString("Green");
        // Adding entries selects none of them. This combo box has no sort style, so Green keeps
        // index 1, the position in which it was added.
        EXPECT_EQ(combo->GetCurSel(), CB_ERR);
        EXPECT_EQ(combo->SelectString(-1, "gr"), 1);
        CString text;
        combo->GetWindowText(text);
        EXPECT_EQ(text, "Green");

        // The parameter is unsigned, so -12 travels as a UINT, and TRUE makes it be written and
        // read back as signed. ok starts as FALSE so that the success flag must really be set.
        d.SetDlgItemInt(1001, static_cast<UINT>(-12), TRUE);
        BOOL ok = FALSE;
        EXPECT_EQ(static_cast<int>(d.GetDlgItemInt(1001, &ok, TRUE)), -12);
        EXPECT_TRUE(ok);
        return IDCANCEL;
    });
}

class OwnButton : public CButton {
public:
    // Records what the draw request contains and paints nothing. A state is added per draw, so the
    // last entry describes the button as of its latest repaint.
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        states.push_back(dis->itemState);
        ctlType = dis->CtlType;
        width = dis->rcItem.right - dis->rcItem.left;
    }
    std::vector<UINT> states;
    UINT ctlType = 0;
    int width = 0;
};

class OwnerDrawDialog : public CDialog {
public:
    OwnerDrawDialog() : CDialog(9001) { MapControl(BN_CLICKED, 1020, &OwnerDrawDialog::OnOwn); }
    // Attaches m_own to the template's button when the dialog first exchanges its data during
    // initialisation. From then on GetDlgItem(1020) returns this member, and draw requests reach
    // OwnButton::DrawItem.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1020, m_own); }
    void OnOwn() { ++clicks; }
    OwnButton m_own;
    int clicks = 0;
};

TEST_F(DialogTest, OwnerDrawnButtonDrawsThroughTheParentWithItsState)
{
    OwnerDrawDialog dlg;
    Run(dlg, [&](CDialog& d) -> std::optional<int> {
        CWnd* own = d.GetDlgItem(1020);
        EXPECT_EQ(own, &dlg.m_own);
        own->Invalidate();
        own->UpdateWindow();
        EXPECT_FALSE(dlg.m_own.states.empty());
        // Calling back() on an empty vector is undefined, so the state is read only if a draw has
        // taken place.
        if (!dlg.m_own.states.empty()) {
            EXPECT_EQ(dlg.m_own.states.back() & ODS_SELECTED, 0u);
        }
        EXPECT_EQ(dlg.m_own.ctlType, static_cast<UINT>(ODT_BUTTON));
        // The template's width of 40 units becomes 40 * 6 / 4 = 60 pixels.
        EXPECT_EQ(dlg.m_own.width, 60);

        own->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        // The pressed state is seen through a draw, so the repaint is forced before the last
        // recorded state is read. The same holds after the release.
        own->UpdateWindow();
        EXPECT_NE(dlg.m_own.states.back() & ODS_SELECTED, 0u);
        own->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        own->UpdateWindow();
        EXPECT_EQ(dlg.m_own.states.back() & ODS_SELECTED, 0u);
        EXPECT_EQ(dlg.clicks, 1);
        // Released outside: no click.
        own->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        // x = 200 lies outside the 60 pixel wide button, so the release that follows must not
        // count, and the total stays at 1.
        own->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
        own->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
        EXPECT_EQ(dlg.clicks, 1);
        return IDCANCEL;
    });
}

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyed)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(9001));
    EXPECT_NE(dlg.GetDlgItem(1001), nullptr);
    dlg.SetDlgItemText(1001, "text");
    CString s;
    dlg.GetDlgItemText(1001, s);
    EXPECT_EQ(s, "text");
    // For a modeless dialog EndDialog just hides the window, and the handle stays valid until
    // DestroyWindow. After that the same object can try Create again, which here fails for want of
    // template 4711.
    dlg.EndDialog(IDOK);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(dlg.Create(4711));
}

// Counts the clicks that reach it.
class ClickPad : public CWnd {
public:
    int clicks = 0;

protected:
    void OnLButtonDown(UINT, CPoint) override { ++clicks; }
};

// The darkest pixel of a rectangle: how dark the text drawn there is.
int Darkest(const testpixels::WindowPixels& drawn, const CRect& rc)
{
    // The sum of the three colour parts of white, 3 * 255, and so the upper bound. It is also the
    // result for an empty rectangle.
    int darkest = 765;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF c = drawn.At(x, y);
            darkest = std::min(darkest, GetRValue(c) + GetGValue(c) + GetBValue(c));
        }
    return darkest;
}

// The window behind a modal dialog is disabled as the desktop disables it:
// it takes no click until the dialog ends, but it is drawn as before (a
// page's text does not turn grey behind the dialog). A control disabled on
// its own still looks disabled.
TEST_F(DialogTest, TheWindowBehindAModalDialogKeepsItsLookAndTakesNoInput)
{
    // A popup without a caption, so its area is the 300 by 100 pixels captured below. Both edits
    // hold the same text, so a difference in darkness comes from one being disabled and not from
    // the letters.
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "page", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr));
    CEdit text, off;
    ASSERT_TRUE(text.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 290, 30), &top, 1));
    ASSERT_TRUE(off.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 40, 290, 60), &top, 2));
    text.SetWindowText("Welcome to the course");
    off.SetWindowText("Welcome to the course");
    off.EnableWindow(FALSE);
    ClickPad pad;
    ASSERT_TRUE(pad.Create(nullptr, "pad", WS_CHILD | WS_VISIBLE, CRect(10, 70, 290, 95), &top, 3));
    top.ShowWindow(SW_SHOW);
    // Lets the outstanding paint messages run, so that the baseline picture shows finished
    // controls.
    AfxPumpPendingMessages();

    // Both rectangles lie 2 pixels inside their edits, which start at (10, 10) and (10, 40), to
    // keep the borders out of the measurement.
    const CRect textRect(12, 12, 200, 28), offRect(12, 42, 200, 58);
    const testpixels::WindowPixels before = testpixels::DrawnPixels(top, 300, 100);
    ASSERT_FALSE(before.Empty());
    const int black = Darkest(before, textRect);
    const int grey = Darkest(before, offRect);
    // These two checks make the later comparison meaningful: unless enabled and disabled text
    // clearly differ here, unchanged values behind the dialog would prove nothing.
    ASSERT_LT(black, 150) << "the enabled text is dark";
    ASSERT_GT(grey, black + 100) << "the disabled text is grey";

    testpixels::WindowPixels during;
    // Both start with values that fail the checks below, so the test cannot pass if the lambda
    // never runs.
    bool enabledDuring = true;
    int clicksDuring = -1;
    // Passing top as the parent makes it the window that DoModal disables while the dialog is
    // open.
    CDialog dlg(9001, &top);
    Run(dlg, [&](CDialog&) -> std::optional<int> {
        enabledDuring = top.IsWindowEnabled() != FALSE;
        during = testpixels::DrawnPixels(top, 300, 100);
        // The point is relative to the pad. A press and a release are both sent, although ClickPad
        // counts the press alone.
        platform::SimulateMouseButton(pad.GetSafeHwnd(), WM_LBUTTONDOWN, POINT{5, 5});
        platform::SimulateMouseButton(pad.GetSafeHwnd(), WM_LBUTTONUP, POINT{5, 5});
        clicksDuring = pad.clicks;
        return IDOK;
    });
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(clicksDuring, 0) << "a click behind the modal dialog reached the window";
    ASSERT_FALSE(during.Empty());
    // Equality is exact, so even a slight change in how the text is drawn is noticed. The disabled
    // edit is compared too: it must stay as grey as it was.
    EXPECT_EQ(Darkest(during, textRect), black) << "the text turned grey behind the modal dialog";
    EXPECT_EQ(Darkest(during, offRect), grey);

    // Once the dialog is over the window takes clicks again.
    EXPECT_TRUE(top.IsWindowEnabled());
    platform::SimulateMouseButton(pad.GetSafeHwnd(), WM_LBUTTONDOWN, POINT{5, 5});
    platform::SimulateMouseButton(pad.GetSafeHwnd(), WM_LBUTTONUP, POINT{5, 5});
    // A total of 1 for both attempts: the click behind the dialog was dropped and not delivered
    // late.
    EXPECT_EQ(pad.clicks, 1);
    top.DestroyWindow();
}

} // namespace
