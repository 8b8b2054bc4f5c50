/*
 * Exercises dialog data exchange in both directions on a dialog built from an embedded template
 * script. DataDialog holds one member per kind of field, and its DoDataExchange carries them to
 * the controls when the dialog opens and back when OnOK runs. DdxTest::Run drives this without a
 * user: a modal hook receives the dialog, runs the test's lambda on it, and also answers the
 * message boxes that failed checks raise, collecting their texts. The tests then compare members,
 * messages, focus and the result of DoModal.
 */
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/StandardControls.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// WS_GROUP on 2006 opens the radio group, so A, B and C have the indexes 0, 1 and 2. The combo box
// is CBS_DROPDOWN, whose edit field can hold a text that is not in its list, as the initial "free
// text" is not.
const char kScript[] = R"(#include "brevalincoursia.rc"
9101 DIALOG 0, 0, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Data"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        2001, 7, 7, 100, 14
    EDITTEXT        2002, 7, 25, 100, 14
    EDITTEXT        2003, 7, 43, 100, 14
    EDITTEXT        2004, 7, 61, 100, 14
    AUTOCHECKBOX    "Check", 2005, 120, 7, 60, 10
    AUTORADIOBUTTON "A", 2006, 120, 20, 40, 10, WS_GROUP
    AUTORADIOBUTTON "B", 2007, 120, 32, 40, 10
    AUTORADIOBUTTON "C", 2008, 120, 44, 40, 10
    LISTBOX         2009, 120, 58, 70, 30
    COMBOBOX        2010, 120, 90, 70, 60, CBS_DROPDOWN
    DEFPUSHBUTTON   "OK", IDOK, 7, 100, 50, 14, WS_GROUP
    PUSHBUTTON      "Cancel", IDCANCEL, 60, 100, 50, 14
END
)";

class DataDialog : public CDialog {
public:
    DataDialog() : CDialog(9101) {}
    CString m_name = "Anna";
    int m_count = 3;
    double m_ratio = 0.25;
    UINT m_retries = 2;
    int m_check = 1;
    // A zero-based index into the radio group, not a control id: 2 stands for the third button,
    // 2008.
    int m_radio = 2;
    CString m_list = "beta";
    CString m_combo = "free text";
    CEdit m_nameEdit;

    // The lists are filled before the base call, because the base loads the members into the
    // controls. DDX_LBString can select "beta" only if that entry is already there.
    BOOL OnInitDialog() override
    {
        auto* list = GetDlgItem(2009);
        for (const char* s : {"alpha", "beta", "gamma"})
            list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        auto* combo = GetDlgItem(2010);
        for (const char* s : {"one", "two"})
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return CDialog::OnInitDialog();
    }
    // Runs for loading and for saving; pDX carries the direction. Each DDV_ call directly follows
    // the DDX_ call of its field, since a failed check puts the focus on the control exchanged
    // last. Moving a check elsewhere would send the user to the wrong field.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 2001, m_nameEdit);
        DDX_Text(pDX, 2001, m_name);
        DDV_MaxChars(pDX, m_name, 5);
        DDX_Text(pDX, 2002, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 10);
        DDX_Text(pDX, 2003, m_ratio);
        DDV_MinMaxDouble(pDX, m_ratio, 0.0, 1.0);
        DDX_Text(pDX, 2004, m_retries);
        DDV_MinMaxUInt(pDX, m_retries, 0, 10000);
        DDX_Check(pDX, 2005, m_check);
        DDX_Radio(pDX, 2006, m_radio);
        DDX_LBString(pDX, 2009, m_list);
        DDX_CBString(pDX, 2010, m_combo);
    }
};


class DdxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(kScript);
    }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }

    // Runs the dialog; act gets it inside the hook. Message boxes are
    // answered with OK and their texts collected.
    INT_PTR Run(DataDialog& dlg, std::function<void(DataDialog&)> act)
    {
        // The hook is entered again while act is still running: OnOK inside act can raise a
        // message box, which arrives here as its own step and must not run act a second time.
        // IDCANCEL at the end counts only if act left the dialog open; once OnOK has ended it,
        // DoModal returns IDOK.
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind == platform::ModalKind::MessageBox) {
                messages.push_back(step.text);
                return IDOK;
            }
            act(*static_cast<DataDialog*>(step.window));
            return IDCANCEL;
        });
        return dlg.DoModal();
    }
    std::vector<CString> messages;
};

CString Text(CWnd& dlg, int id)
{
    CString s;
    dlg.GetDlgItemText(id, s);
    return s;
}

TEST_F(DdxTest, MembersGoToControlsAndBack)
{
    DataDialog dlg;
    INT_PTR result = Run(dlg, [](DataDialog& d) {
        EXPECT_EQ(Text(d, 2001), "Anna");
        EXPECT_EQ(Text(d, 2002), "3");
        EXPECT_EQ(Text(d, 2003), "0.25");
        EXPECT_EQ(Text(d, 2004), "2");
        EXPECT_EQ(d.IsDlgButtonChecked(2005), 1u);
        // The index 2 counts from the first button of the group: 2006 + 2 = 2008.
        EXPECT_EQ(d.GetCheckedRadioButton(2006, 2008), 2008);
        EXPECT_EQ(d.GetDlgItem(2009)->SendMessage(LB_GETCURSEL), 1);
        EXPECT_EQ(Text(d, 2010), "free text");
        // DDX_Control attached the member to the template's edit.
        EXPECT_EQ(d.m_nameEdit.GetSafeHwnd(), d.GetDlgItem(2001)->GetSafeHwnd());

        d.SetDlgItemText(2001, "Bert");
        // Blanks around the digits are accepted, and the member becomes 7.
        d.SetDlgItemText(2002, " 7 ");
        d.SetDlgItemText(2003, "0.5");
        // The upper limit itself is valid; 10001 is refused in the test below.
        d.SetDlgItemText(2004, "10000");
        d.CheckDlgButton(2005, 0);
        d.CheckRadioButton(2006, 2008, 2006);
        d.GetDlgItem(2009)->SendMessage(LB_SETCURSEL, 2);
        d.GetDlgItem(2010)->SendMessage(CB_SETCURSEL, 1);
        d.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dlg.m_name, "Bert");
    EXPECT_EQ(dlg.m_count, 7);
    EXPECT_DOUBLE_EQ(dlg.m_ratio, 0.5);
    EXPECT_EQ(dlg.m_retries, 10000u);
    EXPECT_EQ(dlg.m_check, 0);
    EXPECT_EQ(dlg.m_radio, 0);
    EXPECT_EQ(dlg.m_list, "gamma");
    EXPECT_EQ(dlg.m_combo, "two");
}

TEST_F(DdxTest, BadInputShowsTheFrameworkTextAndKeepsTheDialogOpen)
{
    // Each row spoils one field and leaves the others at their valid defaults, so exactly one
    // message is due. SetDlgItemText is not held to the edit's text limit, which applies to
    // typing, so the eight characters of "Too long" do reach the check against 5.
    struct Row {
        int id;
        const char* text;
        const char* message;
    } rows[] = {
        {2001, "Too long", "Please enter no more than 5 characters."},
        {2002, "abc", "Please enter an integer."},
        {2002, "", "Please enter an integer."},
        {2002, "4x", "Please enter an integer."},
        {2002, "42", "Please enter an integer between 1 and 10."},
        {2003, "x", "Please enter a number."},
        {2003, "1.5", "Please enter a number between 0 and 1."},
        {2004, "-3", "Please enter a positive integer."},
        {2004, "10001", "Please enter an integer between 0 and 10000."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        messages.clear();
        DataDialog dlg;
        bool stillOpen = false;
        bool focused = false;
        INT_PTR result = Run(dlg, [&](DataDialog& d) {
            d.SetDlgItemText(r.id, r.text);
            d.OnOK();
            // Focus has to be read here, while the dialog still exists. The line after it is
            // reached only if OnOK returns normally, without an exception passing through to the
            // caller.
            focused = CWnd::GetFocus() == d.GetDlgItem(r.id);
            stillOpen = true;
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(focused);
        EXPECT_EQ(result, IDCANCEL); // the hook's answer: OnOK did not end it
        // Stops the test on a wrong count, since messages[0] must not be read from an empty
        // vector.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], r.message);
    }
}

TEST_F(DdxTest, MaxCharsLimitsTheEditWhenLoading)
{
    DataDialog dlg;
    // The limit of 5 comes from DDV_MaxChars, which also runs in the loading pass; DataDialog sets
    // it nowhere else.
    Run(dlg, [](DataDialog& d) { EXPECT_EQ(d.m_nameEdit.GetLimitText(), 5u); });
}

} // namespace
