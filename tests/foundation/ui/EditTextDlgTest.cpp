/*
 * Runs the text dialog for a table of cases and checks its title, the text it opens with and what
 * it leaves in m_strText. The hook reads the fields before typing over them, then either sends OK
 * or only answers with cancel.
 */
#include "foundation/ui/EditTextDlg.h"

#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "resources/ids/SmallDialogs.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

namespace {

class EditTextDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
};

TEST_F(EditTextDlgTest, ShowsTheTextUnderTheCaptionAndReturnsWhatWasTyped)
{
    struct Case {
        const char* caption;
        const char* typed;
        int end;
        const char* title;
        const char* result;
    };
    // An empty caption gives the title "Edit Text". An empty text is a valid answer and replaces
    // "before", while cancelling keeps it.
    const Case cases[] = {
        {"Mail Server", "smtp.example.org", IDOK, "Mail Server", "smtp.example.org"},
        {"", "", IDOK, "Edit Text", ""},
        {"Mail Server", "typed but cancelled", IDCANCEL, "Mail Server", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CEditTextDlg dlg;
        dlg.m_strCaption = c.caption;
        dlg.m_strText = "before";
        CString title, shown;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            auto* d = static_cast<CEditTextDlg*>(step.window);
            d->GetWindowText(title);
            d->GetDlgItemText(IDC_EDIT_TEXT_VALUE, shown);
            d->SetDlgItemText(IDC_EDIT_TEXT_VALUE, c.typed);
            // OK goes to the dialog as a command, so its own handling takes over the typed text; a
            // cancelled case sends nothing.
            if (c.end == IDOK)
                d->SendMessage(WM_COMMAND, IDOK, 0);
            return c.end;
        });
        EXPECT_EQ(dlg.DoModal(), c.end);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(shown, "before");
        EXPECT_EQ(dlg.m_strText, c.result);
    }
}

} // namespace
