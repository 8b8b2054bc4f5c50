/*
 * Checks what the common dialog base adds to a plain dialog: a larger window, tool tips read from
 * the profile, an editor for tips not yet written, and a description of the dialog for developers.
 * Test templates are appended to the program's resource script, and Run answers each dialog that
 * opens by its template id. Asking for a tip can open the editor inside the outer dialog's modal
 * loop, so one hook serves both levels. The view setting must be on before a dialog is
 * constructed.
 */
#include "foundation/ui/AppDialog.h"

#include "foundation/ProfileTexts.h"
#include "foundation/RegistrySettings.h"
#include "platform/core/Modal.h"
#include "platform/profile/Profile.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/GuiApplication.h"
#include "resources/ids/EditToolTipDlg.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

constexpr UINT kTipsTemplate = 29001;
constexpr UINT kOtherTemplate = 29002;
// These ids repeat the numbers written in the script below; change both together. The button's id
// occurs in both templates, which lets a test show that a tip belongs to its template too.
constexpr int kLabel = 1000;
constexpr int kButton = 1001;
constexpr int kEdit = 1002;
constexpr int kList = 1003;

// Two test dialogs added to the program's own script, so that the Edit
// Tool Tip dialog the base opens is the real one.
const char kTestDialogs[] = R"(
29001 DIALOGEX 0, 0, 200, 100
STYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Tips"
FONT 8, "MS Sans Serif"
BEGIN
    LTEXT           "Label", 1000, 7, 7, 60, 8
    PUSHBUTTON      "Press", 1001, 7, 20, 50, 14
    EDITTEXT        1002, 7, 40, 100, 12
    LISTBOX         1003, 120, 7, 70, 60
    DEFPUSHBUTTON   "OK", 1, 143, 79, 50, 14
END

29002 DIALOGEX 0, 0, 100, 50
STYLE DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Other"
FONT 8, "MS Sans Serif"
BEGIN
    PUSHBUTTON      "Press", 1001, 7, 7, 50, 14
END
)";


class AppDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        const platform::EmbeddedFile* rc = platform::FindEmbeddedFile("brevalincoursia.rc");
        ASSERT_NE(rc, nullptr);
        std::string script(reinterpret_cast<const char*>(rc->data), rc->size);
        platform::SetResourceScriptForTesting(script + kTestDialogs);
    }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }

    // Set here rather than in the tests because a dialog takes the setting over in its
    // constructor, which runs in the test body.
    void SetUp() override { g_regViewToolTips.SetValue(1); }
    void TearDown() override { g_regViewToolTips.SetValue(0); }

    // Runs dlg; the handler of a template id answers its dialog after
    // OnInitDialog. A dialog without a handler is cancelled.
    using Handler = std::function<int(CDialog&)>;
    // The hook stays installed until the outer DoModal returns, so a dialog opened from within a
    // handler comes back to the same map. An unexpected dialog is cancelled instead of blocking
    // the run.
    static INT_PTR Run(CDialog& dlg, std::map<UINT, Handler> handlers)
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog)
                return IDOK;
            auto it = handlers.find(step.templateId);
            if (it == handlers.end())
                return IDCANCEL;
            return it->second(*static_cast<CDialog*>(step.window));
        });
        return dlg.DoModal();
    }

    // Client coordinates make the controls of two dialogs comparable wherever their windows stand
    // on the screen.
    static CRect ChildRect(CDialog& dlg, int id)
    {
        CRect rc;
        CWnd* pChild = dlg.GetDlgItem(id);
        if (!pChild)
            return rc;
        pChild->GetWindowRect(&rc);
        dlg.ScreenToClient(&rc);
        return rc;
    }

    // Asking for the text is what makes the dialog look the tip up, so this call may run the tip
    // editor before it returns.
    static CString TipOf(CAppDialog& dlg, int id)
    {
        CString text;
        dlg.GetToolTipCtrl().GetText(text, dlg.GetDlgItem(id));
        return text;
    }

    testsupport::IsolatedProfile m_profile;
};

TEST_F(AppDialogTest, OpensTwentyPixelsLargerWithEveryControlMovedByTen)
{
    const int ids[] = {kLabel, kButton, kEdit, kList, IDOK};
    CRect plainWindow;
    std::map<int, CRect> plainControls;
    // The plain dialog gives the reference sizes, since the template is in dialog units and its
    // pixel size depends on the font.
    CDialog plain(kTipsTemplate);
    Run(plain, {{kTipsTemplate, [&](CDialog& d) {
                     d.GetWindowRect(&plainWindow);
                     for (int id : ids)
                         plainControls[id] = ChildRect(d, id);
                     return IDOK;
                 }}});
    ASSERT_GT(plainWindow.Width(), 0);

    CAppDialog skinned(kTipsTemplate, nullptr);
    Run(skinned, {{kTipsTemplate, [&](CDialog& d) {
                       CRect rc;
                       d.GetWindowRect(&rc);
                       EXPECT_EQ(rc.Width(), plainWindow.Width() + 20);
                       EXPECT_EQ(rc.Height(), plainWindow.Height() + 20);
                       for (int id : ids) {
                           CRect expected = plainControls[id];
                           // Ten pixels on each side make the twenty in the window size: a control
                           // at (12, 15) in the plain dialog is expected at (22, 25).
                           expected.OffsetRect(10, 10);
                           EXPECT_EQ(ChildRect(d, id), expected) << id;
                       }
                       EXPECT_EQ(d.m_nIDHelp, kTipsTemplate);
                       return IDOK;
                   }}});
}

TEST_F(AppDialogTest, ControlsExceptStaticTextsShowTipsNumberedByTemplateAndControl)
{
    const std::string longText(100, 'x');
    for (int id : {kLabel, kButton, kEdit, kList})
        WriteProfileText(PROFILE_SECTION_TOOLTIPS, MakeToolTipNumber(kTipsTemplate, id), "Tip");
    // Stored directly: the editor would keep only 79 characters.
    platform::WriteProfileString(PROFILE_SECTION_TOOLTIPS, GetProfileTextEntryName(MakeToolTipNumber(kTipsTemplate, kButton)), longText.c_str());
    WriteProfileText(PROFILE_SECTION_TOOLTIPS, MakeToolTipNumber(kOtherTemplate, kButton), "Other");
    // The number is the template id times 10000 plus the control id: 123 * 10000 + 1001 = 1231001.
    EXPECT_EQ(MakeToolTipNumber(123, 1001), 1231001u);

    int editors = 0;
    CAppDialog dlg(kTipsTemplate, nullptr);
    Run(dlg, {{IDD_EDIT_TOOLTIP,
               [&](CDialog&) {
                   ++editors;
                   return IDCANCEL;
               }},
              {kTipsTemplate, [&](CDialog&) {
                   EXPECT_FALSE(dlg.HasToolTip(dlg.GetDlgItem(kLabel)));
                   EXPECT_TRUE(TipOf(dlg, kLabel).IsEmpty());
                   EXPECT_EQ(TipOf(dlg, kEdit), "290011002: Tip");
                   EXPECT_EQ(TipOf(dlg, kList), "290011003: Tip");
                   // Number, ": " and 72 characters would be 83: cut to 79.
                   const CString shown = TipOf(dlg, kButton);
                   EXPECT_EQ(shown.GetLength(), 79);
                   // The number and ": " take 11 characters, which leaves 79 - 11 = 68 for the
                   // text.
                   EXPECT_EQ(shown, CString("290011001: ") + CString('x', 68));
                   EXPECT_TRUE(TipOf(dlg, IDOK).IsEmpty()); // asked the editor, cancelled
                   return IDOK;
               }}});
    // Of the controls asked, only OK has no stored tip and may have one. The label has none
    // either, but static texts are left out before the editor is considered.
    EXPECT_EQ(editors, 1);

    CAppDialog other(kOtherTemplate, nullptr);
    Run(other, {{kOtherTemplate, [&](CDialog&) {
                     EXPECT_EQ(TipOf(other, kButton), "290021001: Other");
                     return IDOK;
                 }}});
}

TEST_F(AppDialogTest, MissingTipOpensTheEditorUntilATextIsStoredOrItIsCancelled)
{
    struct Case {
        const char* name;
        // One entry for each time the editor opens, in order. An empty text makes it open again,
        // so the second case needs two entries.
        std::vector<const char*> typed; // nullptr: Cancel
        int editors;
        const char* tip;
    };
    const Case cases[] = {
        {"typed at once", {"Starts the copy"}, 1, "290011001: Starts the copy"},
        {"empty, then typed", {"", "Second try"}, 2, "290011001: Second try"},
        {"empty, then cancelled", {"", nullptr}, 2, ""},
        {"cancelled", {nullptr}, 1, ""},
    };
    for (const Case& c : cases) {
        // The cases share one tip number; without this, the text stored by the first would be
        // found by the next and no editor would open.
        platform::DeleteProfileSection(PROFILE_SECTION_TOOLTIPS);
        int editors = 0;
        CString tip;
        CAppDialog dlg(kTipsTemplate, nullptr);
        Run(dlg, {{IDD_EDIT_TOOLTIP,
                   [&](CDialog& d) {
                       auto& editor = static_cast<CEditToolTipDlg&>(d);
                       // Counts this opening and keeps the index of its entry: the first opening
                       // reads entry 0 and leaves the counter at 1.
                       const size_t step = static_cast<size_t>(editors++);
                       CString shown;
                       editor.GetDlgItemText(IDC_TOOLTIP_NUMBER, shown);
                       EXPECT_EQ(shown, "290011001");
                       editor.GetDlgItemText(IDC_TOOLTIP_CURRENT_TEXT, shown);
                       EXPECT_EQ(shown, "Press"); // the control's own text
                       // Openings beyond the listed ones are cancelled too, so an editor that kept
                       // coming back would fail the count below instead of looping without end.
                       if (step >= c.typed.size() || !c.typed[step])
                           return IDCANCEL;
                       editor.SetDlgItemText(IDC_TOOLTIP_TEXT, c.typed[step]);
                       // Runs the editor's own OK handling on the typed text before the modal loop
                       // is answered.
                       editor.OnOK();
                       return IDOK;
                   }},
                  {kTipsTemplate, [&](CDialog&) {
                       tip = TipOf(dlg, kButton);
                       return IDOK;
                   }}});
        EXPECT_EQ(editors, c.editors) << c.name;
        EXPECT_EQ(tip, c.tip) << c.name;
    }
}

TEST_F(AppDialogTest, WithToolTipsOffNoTipIsShownAndTheEditorNeverOpens)
{
    g_regViewToolTips.SetValue(0);
    // The edit field has a tip and the button has none, so both paths are covered: a stored text
    // stays hidden, and a missing one does not open the editor.
    WriteProfileText(PROFILE_SECTION_TOOLTIPS, MakeToolTipNumber(kTipsTemplate, kEdit), "Tip");
    int editors = 0;
    CAppDialog dlg(kTipsTemplate, nullptr);
    g_regViewToolTips.SetValue(1); // read once, when the dialog is made
    Run(dlg, {{IDD_EDIT_TOOLTIP,
               [&](CDialog&) {
                   ++editors;
                   return IDCANCEL;
               }},
              {kTipsTemplate, [&](CDialog&) {
                   EXPECT_TRUE(TipOf(dlg, kEdit).IsEmpty());
                   EXPECT_TRUE(TipOf(dlg, kButton).IsEmpty());
                   return IDOK;
               }}});
    EXPECT_EQ(editors, 0);
}

// Gives the control info a class one step below the base. The file names come from the class name
// without its leading C, and the base class line then names CAppDialog.
class CSampleInfoDlg : public CAppDialog {
public:
    CSampleInfoDlg() : CAppDialog(IDD_EDIT_TOOLTIP, nullptr) {}
};

TEST_F(AppDialogTest, ControlInfoNamesTheTemplateTheClassItsFilesAndItsBase)
{
    CSampleInfoDlg derived;
    EXPECT_EQ(derived.GetControlInfo(), CString("Dialog ID: IDD_EDIT_TOOLTIP (176)\nClass: CSampleInfoDlg\n"
                                                "Header: SampleInfoDlg.h\nImplementation: SampleInfoDlg.cpp\n"
                                                "Base class: CAppDialog"));
    CAppDialog plain(kTipsTemplate, nullptr); // a number without a symbol
    // A template number without a symbol shows "?" but keeps the number in brackets.
    EXPECT_EQ(plain.GetControlInfo(), CString("Dialog ID: ? (29001)\nClass: CAppDialog\nHeader: AppDialog.h\n"
                                              "Implementation: AppDialog.cpp\nBase class: CDialog"));
    CString shown;
    UINT type = 0;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        shown = step.text;
        type = step.type;
        return IDOK;
    });
    derived.ShowControlInfo();
    EXPECT_EQ(shown, derived.GetControlInfo());
    // The mask leaves only the icon bits, so the check does not depend on the box's buttons.
    EXPECT_EQ(type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

} // namespace
