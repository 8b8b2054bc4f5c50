// The editing keys as an author presses them: Ctrl+V and Shift+Insert in a
// text box paste what Text > Paste pastes, at the caret and in the text's
// own font there; Ctrl+C, Ctrl+Insert, Ctrl+X and Shift+Delete copy and
// cut; and an edit field of a dialog (Edit Book Attributes) takes the same
// keys. The clipboard is filled from outside the text kit, as another
// program fills it. Only key and mouse messages reach the program.
// (The window's accelerators took these keys first: the field of a dialog
// never saw them, and Shift+Insert pasted nothing in a text box.)
#include "tests/road/ui/AuthorRoad.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/SimulatedInput.h"
#include "resources/ids/BookAttributesDlg.h"
#include "resources/ids/TocDlg.h"
#include "resources/ids/ViewCommands.h"

#include <cstring>

namespace {

using namespace road;

// What another program puts on the clipboard when it copies plain text.
void PutTextOnClipboard(HWND hOwner, const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(hOwner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    EXPECT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    CloseClipboard();
}

std::string ClipboardText(HWND hOwner)
{
    std::string text;
    if (!OpenClipboard(hOwner))
        return text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(block)))
            text = p;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

std::string Rtf(HWND hWnd)
{
    DWORD size = 0;
    HGLOBAL block = GetTerBuffer(hWnd, &size);
    if (!block)
        return std::string();
    std::string rtf(static_cast<const char*>(GlobalLock(block)), size);
    GlobalUnlock(block);
    GlobalFree(block);
    return rtf;
}

// A key pressed with a modifier held; the modifier may be let go before
// the key comes up, as hands often do.
struct Keys {
    const char* name;
    UINT vk;
    UINT down;
    UINT up;
};

void Press(HWND hWnd, const Keys& k)
{
    platform::SimulateKey(hWnd, k.vk, true, "", k.down);
    platform::SimulateKey(hWnd, k.vk, false, "", k.up);
    AfxPumpPendingMessages();
}

class EditingKeysRoad : public AuthorRoad {
protected:
    void SetUp() override
    {
        EnsureGui();
        Start(TRUE);
        NewCourse();
    }
};

// Each paste key inserts the clipboard's text at the caret of a new text
// box after the typed words, once, in the font of the words typed there:
// the box holds what typing the whole line holds.
TEST_F(EditingKeysRoad, PasteKeysInATextBoxPasteWhatTheMenuPastesInTheTextsOwnFont)
{
    const Keys keys[] = {
        {"Ctrl+V", 'V', MK_CONTROL, MK_CONTROL},
        {"Ctrl+V, Ctrl let go first", 'V', MK_CONTROL, 0},
        {"Shift+Insert", VK_INSERT, MK_SHIFT, MK_SHIFT},
        {"Shift+Insert, Shift let go first", VK_INSERT, MK_SHIFT, 0},
    };
    HWND hTyped = AddTextBox();
    ASSERT_NE(hTyped, nullptr);
    Type(hTyped, "Vorher Eingefuegt aus einem anderen Programm");
    const std::string typedRtf = Rtf(hTyped);
    ASSERT_NE(typedRtf, "");
    for (const Keys& k : keys) {
        SCOPED_TRACE(k.name);
        HWND hText = AddTextBox();
        ASSERT_NE(hText, nullptr);
        Type(hText, "Vorher ");
        PutTextOnClipboard(Frame()->GetSafeHwnd(), "Eingefuegt aus einem anderen Programm");
        Press(hText, k);
        EXPECT_EQ(ShownText(hText), "Vorher Eingefuegt aus einem anderen Programm");
        EXPECT_EQ(Rtf(hText), typedRtf);
        EXPECT_TRUE(Doc()->IsModified());
    }
    // The menu's Paste, for comparison: the same text, the same way.
    HWND hMenu = AddTextBox();
    ASSERT_NE(hMenu, nullptr);
    Type(hMenu, "Vorher ");
    Command(ID_TEXT_PASTE);
    EXPECT_EQ(ShownText(hMenu), "Vorher Eingefuegt aus einem anderen Programm");
    EXPECT_EQ(Rtf(hMenu), typedRtf);
    EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
}

// Copy and cut by their keys put the selected text on the clipboard; cut
// takes it out of the box; a paste key brings it into a second box.
TEST_F(EditingKeysRoad, CopyAndCutKeysInATextBoxFillTheClipboardAndPasteKeysCarryItToAnother)
{
    const struct {
        Keys keys;
        bool cuts;
    } cases[] = {
        {{"Ctrl+C", 'C', MK_CONTROL, MK_CONTROL}, false},
        {{"Ctrl+Insert", VK_INSERT, MK_CONTROL, MK_CONTROL}, false},
        {{"Ctrl+X", 'X', MK_CONTROL, MK_CONTROL}, true},
        {{"Shift+Delete", VK_DELETE, MK_SHIFT, MK_SHIFT}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.name);
        HWND hFrom = AddTextBox();
        ASSERT_NE(hFrom, nullptr);
        Type(hFrom, "Zwischen zwei Textfeldern");
        PutTextOnClipboard(Frame()->GetSafeHwnd(), "vorher");
        CtrlKey(hFrom, 'A');
        Press(hFrom, c.keys);
        EXPECT_EQ(ClipboardText(Frame()->GetSafeHwnd()), "Zwischen zwei Textfeldern");
        EXPECT_EQ(ShownText(hFrom), c.cuts ? "" : "Zwischen zwei Textfeldern");
        HWND hTo = AddTextBox();
        ASSERT_NE(hTo, nullptr);
        Type(hTo, "Da: ");
        Press(hTo, Keys{"Ctrl+V", 'V', MK_CONTROL, MK_CONTROL});
        EXPECT_EQ(ShownText(hTo), "Da: Zwischen zwei Textfeldern");
    }
}

// Edit Book Attributes, opened from the Table of Contents' New Book: its
// name field takes Ctrl+V and Shift+Insert while the main window waits
// behind the dialogs.
TEST_F(EditingKeysRoad, PasteKeysInADialogsEditFieldPasteIntoTheField)
{
    const Keys keys[] = {
        {"Ctrl+V", 'V', MK_CONTROL, MK_CONTROL},
        {"Shift+Insert", VK_INSERT, MK_SHIFT, MK_SHIFT},
    };
    for (const Keys& k : keys) {
        SCOPED_TRACE(k.name);
        CString shown;
        bool asked = false;
        answers.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            auto* dlg = static_cast<CWnd*>(step.window);
            if (step.templateId == IDD_TOC) {
                dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOC_NEW_BOOK, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(dlg->GetDlgItem(IDC_TOC_NEW_BOOK)->GetSafeHwnd()));
                return IDOK;
            }
            if (step.templateId != IDD_BOOK_ATTRIBUTES)
                return std::nullopt;
            asked = true;
            EXPECT_FALSE(Frame()->IsWindowEnabled());
            dlg->ShowWindow(SW_SHOW);
            CWnd* field = dlg->GetDlgItem(IDC_BOOK_NAME);
            field->SetFocus();
            field->SetWindowText("Buch ");
            field->SendMessage(EM_SETSEL, 5, 5);
            PutTextOnClipboard(dlg->GetSafeHwnd(), "aus der Zwischenablage");
            Press(field->GetSafeHwnd(), k);
            field->GetWindowText(shown);
            return IDCANCEL;
        };
        Command(ID_EDIT_TOC);
        answers.onDialog = nullptr;
        EXPECT_TRUE(asked);
        EXPECT_EQ(std::string(shown.GetString()), "Buch aus der Zwischenablage");
    }
}

} // namespace
