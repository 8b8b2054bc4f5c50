/*
 * Types texts into the number dialog, presses OK and checks whether it closes with the number or
 * complains and stays open. Run does this through a modal hook that sees both the dialog and the
 * message boxes it raises, and leaves the title, the first shown value and the messages in the
 * fixture. Callers set the caption, range and start value before Run and read m_nResult after it.
 */
#include "foundation/ui/EditNumberDlg.h"

#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "resources/ids/SmallDialogs.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EditNumberDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    // Types each text in turn and presses OK; the dialog's own answer when
    // it closed, else the given end.
    INT_PTR Run(CEditNumberDlg& dlg, const std::vector<std::string>& typed, int end)
    {
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            // A complaint is raised while the OK command below is still being sent, so the hook is
            // entered again from inside its own loop.
            if (step.kind == platform::ModalKind::MessageBox) {
                messages.emplace_back(step.text.GetString());
                return IDOK;
            }
            auto* d = static_cast<CEditNumberDlg*>(step.window);
            CString title, shown;
            d->GetWindowText(title);
            d->GetDlgItemText(IDC_EDIT_NUMBER_VALUE, shown);
            // The locals hide the members of the same name, so this-> is needed. Both are copied
            // before typing changes the field.
            this->title = title.GetString();
            this->shown = shown.GetString();
            for (const std::string& text : typed) {
                d->SetDlgItemText(IDC_EDIT_NUMBER_VALUE, text.c_str());
                d->SendMessage(WM_COMMAND, IDOK, 0);
            }
            return end;
        });
        return dlg.DoModal();
    }
    std::vector<std::string> messages;
    std::string title;
    std::string shown;
};

TEST_F(EditNumberDlgTest, AcceptsOnlyWholeNumbersWithinTheRange)
{
    struct Case {
        std::string typed;
        bool accepted;
        std::string message;
    };
    // Both limits belong to the range: 2 and 100 pass, 1 and 101 do not. Text that is no whole
    // number gets a message without the range.
    const Case cases[] = {
        {"2", true, ""},
        {"100", true, ""},
        {"1", false, "Please enter an integer between 2 and 100."},
        {"101", false, "Please enter an integer between 2 and 100."},
        {"12a", false, "Please enter an integer."},
        {"", false, "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one fixture object, so messages from the previous case would otherwise
        // still be there.
        messages.clear();
        CEditNumberDlg dlg;
        dlg.m_strCaption = "Edit Grid Size";
        dlg.m_nMinimum = 2;
        dlg.m_nMaximum = 100;
        dlg.m_nResult = 5;
        // With IDCANCEL as the fallback, a result of IDOK can only come from the dialog closing
        // itself.
        const INT_PTR result = Run(dlg, {c.typed}, IDCANCEL);
        EXPECT_EQ(title, "Edit Grid Size");
        EXPECT_EQ(shown, "5");
        if (c.accepted) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dlg.m_nResult, std::stoi(c.typed));
            EXPECT_TRUE(messages.empty());
        } else {
            // The dialog stayed open; cancelling it keeps the caller's value.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(dlg.m_nResult, 5);
            EXPECT_EQ(messages, std::vector<std::string>{c.message});
        }
    }
}

TEST_F(EditNumberDlgTest, WithoutACallersCaptionItIsEditNumber)
{
    CEditNumberDlg dlg;
    // No range is set here, so the largest int must pass with the dialog's initial limits.
    dlg.m_nResult = -1;
    EXPECT_EQ(Run(dlg, {"2147483647"}, IDCANCEL), IDOK);
    EXPECT_EQ(title, "Edit Number");
    EXPECT_EQ(dlg.m_nResult, 2147483647);
}

} // namespace
