/*
 * Checks which fields the tooltip dialog fills and what OK and Cancel leave in the profile. Run
 * passes the open dialog to a lambda, whose return value becomes the modal answer. The stored text
 * is then read back by section and number, so both must be set before the dialog runs unless the
 * initial section is meant.
 */
#include "foundation/ui/EditToolTipDlg.h"

#include "foundation/ProfileTexts.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "resources/ids/EditToolTipDlg.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class EditToolTipDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    // Runs the dialog; act sees it after its OnInitDialog and answers.
    static INT_PTR Run(CEditToolTipDlg& dlg, const std::function<int(CEditToolTipDlg&)>& act)
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog)
                return IDOK;
            return act(*static_cast<CEditToolTipDlg*>(step.window));
        });
        const INT_PTR result = dlg.DoModal();
        return result;
    }
    testsupport::IsolatedProfile m_profile;
};

TEST_F(EditToolTipDlgTest, ShowsItsFieldsAndStoresAtMost79Characters)
{
    CEditToolTipDlg dlg;
    dlg.m_nNumber = 1760895;
    dlg.SetCurrentText("Press me");
    dlg.SetSection(PROFILE_SECTION_BUTTONTEXT);
    dlg.SetCaption("Edit Button Text");
    const INT_PTR result = Run(dlg, [](CEditToolTipDlg& d) {
        CString text;
        d.GetWindowText(text);
        EXPECT_STREQ(text.GetString(), "Edit Button Text");
        d.GetDlgItemText(IDC_TOOLTIP_NUMBER, text);
        EXPECT_STREQ(text.GetString(), "1760895");
        d.GetDlgItemText(IDC_TOOLTIP_CURRENT_TEXT, text);
        EXPECT_STREQ(text.GetString(), "Press me");
        // The current text appears only in its own field; the field for the new text starts empty.
        d.GetDlgItemText(IDC_TOOLTIP_TEXT, text);
        EXPECT_TRUE(text.IsEmpty());
        d.SetDlgItemText(IDC_TOOLTIP_TEXT, CString('k', 100));
        // The text is stored by OnOK, called here directly; the returned IDOK only answers the
        // modal call.
        d.OnOK();
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    // SetSection decided where the text went, so it is found among the button texts, with 79 of
    // the 100 characters left.
    EXPECT_EQ(GetButtonText(1760895), CString('k', 79));
}

TEST_F(EditToolTipDlgTest, EmptyTextIsStoredAndCancelChangesNothing)
{
    WriteProfileText(PROFILE_SECTION_TOOLTIPS, 5, "old");
    CEditToolTipDlg cancel;
    cancel.m_nNumber = 5;
    // Returns without calling OnOK, so the typed text is dropped and "old" stays.
    EXPECT_EQ(Run(cancel, [](CEditToolTipDlg& d) {
                  d.SetDlgItemText(IDC_TOOLTIP_TEXT, "ignored");
                  return IDCANCEL;
              }),
              IDCANCEL);
    EXPECT_STREQ(GetToolTipText(5).GetString(), "old");

    CEditToolTipDlg empty;
    empty.m_nNumber = 5;
    // Without a call to SetSection the dialog works on the tooltips.
    EXPECT_EQ(empty.GetSection(), PROFILE_SECTION_TOOLTIPS);
    EXPECT_EQ(Run(empty, [](CEditToolTipDlg& d) {
                  d.OnOK();
                  return IDOK;
              }),
              IDOK);
    // OK with an empty field overwrites "old" with an empty text and keeps the entry.
    EXPECT_TRUE(HasProfileText(PROFILE_SECTION_TOOLTIPS, 5));
    EXPECT_TRUE(GetToolTipText(5).IsEmpty());
}

} // namespace
