// In-place label editing of list and tree views: the parent may forbid
// the edit when it starts and decides at the end whether the typed text
// is kept; Escape cancels with no text.
#include "platform/core/Modal.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/WindowApi.h"

#include "CommonControlsTestSupport.h"
#include "UiTestSupport.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// One scenario for the label "beta", run by both the list test and the tree test below, so a row
// added here has to hold for the two kinds of view alike.
struct Row {
    const char* name;
    // Nonzero stops the edit before an editor opens; zero lets it go on.
    LRESULT forbid;    // the answer to the begin notification
    const char* typed; // nullptr: Escape
    LRESULT keep;      // the answer to the end notification
    // False where the edit was forbidden: an edit that never began has no end to report.
    bool endSent;
    std::optional<std::string> endText; // nothing: a cancelled edit
    const char* after;
};

// The forbidden row still types "New", which must not reach the label. The escaped row answers
// TRUE at the end and still expects "beta", since a cancelled edit brings no text that the answer
// could keep.
const Row kRows[] = {
    {"forbidden", TRUE, "New", TRUE, false, std::nullopt, "beta"},
    {"kept", FALSE, "New", TRUE, true, std::string("New"), "New"},
    {"refused by the parent", FALSE, "New", FALSE, true, std::string("New"), "beta"},
    {"escaped", FALSE, nullptr, TRUE, true, std::nullopt, "beta"},
};

// Sends the keys to whatever window has the focus, so callers pass the parent or the dialog and
// need no handle of the editor. The editor must already be open and focused when this is called.
void Type(HWND anyWindow, const char* typed)
{
    if (!typed) {
        // Escape goes alone: the return below keeps Enter from following it.
        platform::SimulateKeyToFocus(anyWindow, VK_ESCAPE, true, "\x1b");
        return;
    }
    // The editor starts with the whole label selected: typing replaces it.
    for (const char* c = typed; *c; ++c) {
        const char one[2] = {*c, 0};
        // The virtual-key code of a letter is its uppercase character, so 'N' goes as key 'N' with
        // MK_SHIFT and text "N", and 'e' as key 'E' without a modifier and text "e". This equality
        // holds for letters, digits and the blank, but not for punctuation: '.' has the value of
        // VK_DELETE. The casts to unsigned char are needed because the cctype functions are
        // undefined for negative values.
        platform::SimulateKeyToFocus(anyWindow, static_cast<UINT>(std::toupper(static_cast<unsigned char>(*c))), true,
                                     one, std::isupper(static_cast<unsigned char>(*c)) ? MK_SHIFT : 0);
    }
    // Enter ends the edit with the typed text, which the parent may then keep or refuse.
    platform::SimulateKeyToFocus(anyWindow, VK_RETURN, true, "\r");
}

TEST(LabelEdit, ListViewAsksItsParentAtBothEnds)
{
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        cctest::NotifyParent parent;
        ASSERT_TRUE(parent.Make());
        CListCtrl list;
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 200), &parent, 7));
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
        // Inserting at the current count appends, so "beta" gets index 1, the item edited and
        // checked below.
        for (const char* n : {"alpha", "beta", "gamma"})
            list.InsertItem(list.GetItemCount(), n);
        parent.ShowWindow(SW_SHOW);
        bool endSeen = false;
        std::optional<std::string> endText;
        int endItem = -1;
        // The cast is made before the code is known, so info may be read only inside the two label
        // branches; other notifications carry other structures behind the NMHDR.
        parent.answer = [&](NMHDR* hdr) -> LRESULT {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
            if (hdr->code == LVN_BEGINLABELEDIT) {
                EXPECT_EQ(info->item.iItem, 1);
                EXPECT_STREQ(info->item.pszText, "beta");
                return r.forbid;
            }
            if (hdr->code == LVN_ENDLABELEDIT) {
                endSeen = true;
                endItem = info->item.iItem;
                // A cancelled edit has a null pszText. Assigning that to a string would be
                // undefined, and leaving endText empty is what the "escaped" row expects.
                if (info->item.pszText)
                    endText = info->item.pszText;
                return r.keep;
            }
            return 0;
        };
        list.EditLabel(1);
        // Lets pending messages run before the keys are sent, as they go to the window that has
        // the focus by then.
        uitest::PumpRounds(2);
        Type(parent.m_hWnd, r.typed);
        uitest::PumpRounds(3);
        EXPECT_EQ(endSeen, r.endSent);
        // In the forbidden row endItem keeps its starting value of -1, so the index is compared
        // only when an end was due.
        if (r.endSent) {
            EXPECT_EQ(endItem, 1);
        }
        EXPECT_EQ(endText, r.endText);
        EXPECT_EQ(list.GetItemText(1, 0), r.after);
        // The parent is asked once at the start even when it forbids the edit; the end
        // notification then has to be missing altogether, not just be ignored.
        EXPECT_EQ(parent.Count(LVN_BEGINLABELEDIT), 1);
        EXPECT_EQ(parent.Count(LVN_ENDLABELEDIT), r.endSent ? 1 : 0);
        // The windows go while endSeen, endText and endItem still exist. The answer refers to
        // these locals, which are declared after parent and so die before it.
        list.DestroyWindow();
        parent.DestroyWindow();
    }
}

// Runs the same rows against a tree, where the notifications name the item by its handle instead
// of an index.
TEST(LabelEdit, TreeViewAsksItsParentAtBothEnds)
{
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        cctest::NotifyParent parent;
        ASSERT_TRUE(parent.Make());
        CTreeCtrl tree;
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 300, 200), &parent, 8));
        HTREEITEM root = tree.InsertItem("alpha");
        HTREEITEM beta = tree.InsertItem("beta", root);
        // "beta" is a child of "alpha", so its parent item is opened to bring it into sight before
        // the edit.
        tree.Expand(root, TVE_EXPAND);
        parent.ShowWindow(SW_SHOW);
        bool endSeen = false;
        std::optional<std::string> endText;
        parent.answer = [&](NMHDR* hdr) -> LRESULT {
            auto* info = reinterpret_cast<NMTVDISPINFO*>(hdr);
            if (hdr->code == TVN_BEGINLABELEDIT) {
                EXPECT_EQ(info->item.hItem, beta);
                return r.forbid;
            }
            if (hdr->code == TVN_ENDLABELEDIT) {
                endSeen = true;
                EXPECT_EQ(info->item.hItem, beta);
                if (info->item.pszText)
                    endText = info->item.pszText;
                return r.keep;
            }
            return 0;
        };
        tree.EditLabel(beta);
        uitest::PumpRounds(2);
        Type(parent.m_hWnd, r.typed);
        uitest::PumpRounds(3);
        EXPECT_EQ(endSeen, r.endSent);
        EXPECT_EQ(endText, r.endText);
        EXPECT_EQ(tree.GetItemText(beta), r.after);
        tree.DestroyWindow();
        parent.DestroyWindow();
    }
}

// A label far longer than typed text may be (a name a course gives) comes
// back whole from its editor, with what was typed at its end.
TEST(LabelEdit, ALongLabelIsEditedWhole)
{
    // 200,005 characters; with the "X" typed at the end, 200,006 must come back.
    const std::string label = "long " + std::string(200000, 'n');
    cctest::NotifyParent parent;
    ASSERT_TRUE(parent.Make());
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 100), &parent, 7));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    list.InsertItem(0, label.c_str());
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 100, 300, 200), &parent, 8));
    const HTREEITEM item = tree.InsertItem(label.c_str());
    parent.ShowWindow(SW_SHOW);
    std::vector<std::string> ends;
    parent.answer = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == LVN_ENDLABELEDIT) {
            const char* text = reinterpret_cast<NMLVDISPINFO*>(hdr)->item.pszText;
            // A string can't be built from null, so a cancelled edit is recorded under a text of
            // its own and shows up as a mismatch in the comparison of ends.
            ends.push_back(text ? text : "(cancelled)");
            return TRUE;
        }
        if (hdr->code == TVN_ENDLABELEDIT) {
            const char* text = reinterpret_cast<NMTVDISPINFO*>(hdr)->item.pszText;
            ends.push_back(text ? text : "(cancelled)");
            return TRUE;
        }
        return 0;
    };
    // The edits run one after the other, as both editors take their keys through the focus. Enter
    // closes the list's editor before the tree's opens, which also fixes the order in ends.
    const std::function<void()> starts[] = {[&] { list.EditLabel(0); }, [&] { tree.EditLabel(item); }};
    for (const auto& start : starts) {
        start();
        uitest::PumpRounds(2);
        // End drops the selection of the whole label and puts the caret behind its last character.
        // Without it the "X" would replace the label instead of extending it.
        platform::SimulateKeyToFocus(parent.m_hWnd, VK_END, true, "");
        Type(parent.m_hWnd, "X");
        uitest::PumpRounds(3);
    }
    EXPECT_EQ(ends, (std::vector<std::string>{label + "X", label + "X"}));
    EXPECT_EQ(list.GetItemText(0, 0).str(), label + "X");
    EXPECT_EQ(tree.GetItemText(item).str(), label + "X");
    tree.DestroyWindow();
    list.DestroyWindow();
    parent.DestroyWindow();
}

// In a dialog, the keys that end the typing of a label (Enter, Escape) end
// only the editing: the dialog's default and Cancel buttons stay untouched.
const char kLabelDialogScript[] = R"(#include "brevalincoursia.rc"
9302 DIALOG 0, 0, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Labels"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL         "", 3010, "SysListView32", LVS_REPORT | LVS_EDITLABELS | WS_BORDER | WS_TABSTOP, 7, 7, 180, 40
    CONTROL         "", 3011, "SysTreeView32", TVS_EDITLABELS | WS_BORDER | WS_TABSTOP, 7, 50, 180, 40
    DEFPUSHBUTTON   "OK", IDOK, 88, 100, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 143, 100, 50, 14
END
)";

// Built from template 9302 of the script above; 3010 and 3011 are that script's list and tree.
class LabelDialog : public CDialog {
public:
    LabelDialog() : CDialog(9302) {}
    CListCtrl list;
    CTreeCtrl tree;
    HTREEITEM treeItem = nullptr;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The template has already made both controls; these calls attach the members to them.
        // Columns and items can be inserted only after that.
        list.SubclassDlgItem(3010, this);
        tree.SubclassDlgItem(3011, this);
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
        list.InsertItem(0, "alpha");
        treeItem = tree.InsertItem("beta");
        return TRUE;
    }
    // Every edit is kept.
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
        // Both end notifications are answered with 1, which keeps the text. Any other code gets 0,
        // so the begin notifications let the edit start.
        if (pResult)
            *pResult = code == LVN_ENDLABELEDIT || code == TVN_ENDLABELEDIT;
        return TRUE;
    }
};

class LabelEditInADialog : public ::testing::Test {
protected:
    // The script must be in place before a LabelDialog is run, as its template comes from there.
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
        platform::SetResourceScriptForTesting(kLabelDialogScript);
    }
    static void TearDownTestSuite() { platform::SetResourceScriptForTesting(std::string()); }
};

// Drives a modal dialog from a hook: edit a label, end the edit by key, read the label back, then
// press a button.
TEST_F(LabelEditInADialog, EnterAndEscapeEndTheEditingOnly)
{
    struct Row {
        const char* name;
        bool tree;
        const char* typed; // nullptr: Escape
        // Chosen as the opposite of what the key would press: Cancel after Enter, OK after Escape.
        // If Enter reached the default button, DoModal would return IDOK where IDCANCEL is
        // expected.
        int then;          // the button pressed afterwards, which ends the dialog
        const char* after;
    };
    const Row rows[] = {
        {"list, Enter", false, "New", IDCANCEL, "New"},
        {"list, Escape", false, nullptr, IDOK, "alpha"},
        {"tree, Enter", true, "New", IDCANCEL, "New"},
        {"tree, Escape", true, nullptr, IDOK, "beta"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LabelDialog dlg;
        std::string shown;
        testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog)
                return std::nullopt;
            dlg.ShowWindow(SW_SHOW);
            if (r.tree) {
                dlg.tree.SetFocus();
                dlg.tree.EditLabel(dlg.treeItem);
            } else {
                dlg.list.SetFocus();
                dlg.list.EditLabel(0);
            }
            uitest::PumpRounds(2);
            Type(dlg.m_hWnd, r.typed);
            uitest::PumpRounds(3);
            // Read while the dialog is still up, because its controls are gone once DoModal has
            // returned.
            shown = r.tree ? dlg.tree.GetItemText(dlg.treeItem).GetString() : dlg.list.GetItemText(0, 0).GetString();
            // Posted, not sent, so the dialog handles the button from its message queue and not in
            // the middle of this hook.
            dlg.PostMessage(WM_COMMAND, MAKEWPARAM(r.then, BN_CLICKED), 0);
            return std::nullopt;
        });
        EXPECT_EQ(dlg.DoModal(), r.then);
        EXPECT_EQ(shown, r.after);
    }
}

} // namespace
