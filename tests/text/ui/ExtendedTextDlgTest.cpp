// The Extended Text popup shows an action's text read-only.
#include "platform/richtext/TerKit.h"
#include "tests/support/ModalScript.h"
#include "text/ExtendedTextDlg.h"
#include "text/MemoryBuffer.h"
#include "text/Ter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string FirstLine(CTer* ter)
{
    char buf[512];
    int n = GetTerLine(ter->GetSafeHwnd(), 0, buf, sizeof buf);
    return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
}

TEST(ExtendedTextDlgTest, ShowsTheTextReadOnlyInsideTheFrame)
{
    struct Case {
        std::string rtf;
        std::string line;
    } cases[] = {{"{\\rtf1 Popup {\\b text}}", "Popup text"}, {"", ""}};
    for (const Case& c : cases) {
        CMemoryBuffer text;
        text.Set(c.rtf.data(), static_cast<DWORD>(c.rtf.size()));
        std::string seen;
        BOOL wasReadOnly = FALSE;
        CRect frame, shown;
        testsupport::ModalScript script;
        script.ExpectDialog(244, [&](platform::ModalStep& step) -> std::optional<int> {
            auto* dlg = static_cast<CExtendedTextDlg*>(step.window);
            CTer* ter = dlg->GetTextWindow();
            // Leaving early keeps wasReadOnly at FALSE, so a missing text window fails the test
            // even in the empty case, where seen already equals the expected line.
            if (!ter)
                return IDOK;
            seen = FirstLine(ter);
            // The return value is read as the state before this call, which is what the dialog had
            // set.
            wasReadOnly = ter->SetReadOnly(TRUE);
            dlg->GetDlgItem(1054)->GetWindowRect(&frame);
            ter->GetWindowRect(&shown);
            return IDOK;
        });
        CExtendedTextDlg dlg;
        dlg.SetTextBuffer(&text);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(seen, c.line);
        EXPECT_TRUE(wasReadOnly);
        // The text window is expected one pixel inside control 1054 on each side.
        frame.DeflateRect(1, 1);
        EXPECT_EQ(shown, frame);
    }
}

} // namespace
