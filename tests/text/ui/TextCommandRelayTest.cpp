// The view's relay of the text commands to the active editor.
#include "platform/ui/CmdTarget.h"
#include "platform/ui/CmdUI.h"
#include "store/model/ElementFactory.h"
#include "store/model/PageHost.h"
#include "text/Editor.h"
#include "text/EditorElement.h"
#include "text/TextCommandRelay.h"

#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <set>

namespace {

class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override { enabled = bOn; }
    void SetCheck(int n) override { check = n; }
    // Starts at -1, which is neither TRUE nor FALSE, so EXPECT_FALSE on it passes only if the
    // handler really called Enable.
    BOOL enabled = -1;
    int check = -1;
};

class ViewHost : public CPageHost {
public:
    ViewHost() { view.CreateEx(0, nullptr, "view", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr); }
    BOOL HasWindow() const override { return TRUE; }
    // The method is const but has to hand out a window that can be changed, hence the cast.
    CWnd* GetViewWindow() const override { return const_cast<CWnd*>(&view); }
    CWnd view;
};

// Creates an editor element on the host's view and loads it from a record holding the given RTF.
// The TERTEXT kind must already be registered, because the factory finds it by name and the result
// is used unchecked.
std::unique_ptr<CPageElement> MakeEditor(ViewHost& host, int id, const char* rtf)
{
    PageElementContext context;
    context.pHost = &host;
    context.nChildId = id;
    // Each id shifts the rectangle down by five pixels: id 1 spans 15 to 105 and id 2 spans 20 to
    // 110.
    context.rcCreate = CRect(10, 10 + id * 5, 300, 100 + id * 5);
    auto element = CElementFactory::Create("TERTEXT", context);
    CDataChunk record;
    record.SetName("TERTEXT");
    record.SetCharArray(1401, static_cast<int>(std::strlen(rtf)), rtf);
    element->TakeRecord(record);
    return element;
}

TEST(TextCommandRelayTest, EveryCodeHasItsOwnCommandId)
{
    std::set<UINT> ids;
    for (int code = 0; code < TEXT_COMMAND_COUNT; ++code) {
        UINT id = CTextCommandRelay::CommandIdOf(code);
        // The set refuses a duplicate, so second is false as soon as two codes share an id; the
        // next check takes the id back to its code.
        EXPECT_TRUE(ids.insert(id).second) << code;
        EXPECT_EQ(CTextCommandRelay::CodeOf(id), code);
    }
    struct {
        int code;
        // The ids don't follow from the codes by a fixed offset: code 0 is 32940, but code 9 is
        // 32950 and not 32949, and code 65 has a lower id than code 63. These samples pin the
        // pairs that a round trip alone would not.
        UINT id;
    } samples[] = {{0, 32940}, {9, 32950}, {12, 32958}, {38, 32981}, {48, 32995},
                   {63, 32942}, {65, 32941}, {68, 33040}, {69, 33046}, {70, 34034}};
    for (auto s : samples)
        EXPECT_EQ(CTextCommandRelay::CommandIdOf(s.code), s.id) << s.code;
    EXPECT_EQ(CTextCommandRelay::CodeOf(32984), -1) << "Insert Column has no code";
    EXPECT_EQ(CTextCommandRelay::CommandIdOf(71), 0u);
}

TEST(TextCommandRelayTest, WithoutAnEditorEveryItemIsDisabledAndNothingRuns)
{
    ViewHost host;
    CTextCommandRelay relay;
    for (int code = 0; code < TEXT_COMMAND_COUNT; ++code) {
        RecordingCmdUI ui;
        // TRUE is expected even with no editor: the relay claims its own ids, disables the item
        // and lets the command do nothing.
        EXPECT_TRUE(relay.OnCmdMsg(&host.view, nullptr, CTextCommandRelay::CommandIdOf(code), CN_UPDATE_COMMAND_UI, &ui));
        EXPECT_FALSE(ui.enabled) << code;
        EXPECT_TRUE(relay.OnCmdMsg(&host.view, nullptr, CTextCommandRelay::CommandIdOf(code), CN_COMMAND, nullptr));
    }
    EXPECT_EQ(CTextCommandRelay::RelayTextCommand(nullptr, 9), -1);
    RecordingCmdUI del;
    relay.OnCmdMsg(&host.view, nullptr, ID_TEXT_DELETE_WINDOW, CN_UPDATE_COMMAND_UI, &del);
    EXPECT_FALSE(del.enabled);
    EXPECT_FALSE(relay.OnCmdMsg(&host.view, nullptr, 32906, CN_COMMAND, nullptr)) << "other ids pass on";
}

TEST(TextCommandRelayTest, CommandsGoToTheFirstEditorThenToTheFocusedOne)
{
    ViewHost host;
    CElementKindRegistration kind(CEditorElement::MakeKind());
    auto first = MakeEditor(host, 1, "{\\rtf1 first}");
    auto second = MakeEditor(host, 2, "{\\rtf1 second}");
    CEditor* a = CEditorElement::EditorOf(first.get());
    CEditor* b = CEditorElement::EditorOf(second.get());
    // Each word is selected whole, five letters and six, so that the delete item is enabled and
    // Bold has text to work on.
    SelectTerRange(a->GetSafeHwnd(), 0, 0, 0, 5, FALSE);
    SelectTerRange(b->GetSafeHwnd(), 0, 0, 0, 6, FALSE);
    CTextCommandRelay relay;
    // No editor has been made active yet, so the relay falls back to the one in the page element
    // it is given.
    EXPECT_EQ(relay.GetActiveEditor(&host.view, first.get()), a);
    RecordingCmdUI del;
    relay.OnCmdMsg(&host.view, first.get(), ID_TEXT_DELETE_WINDOW, CN_UPDATE_COMMAND_UI, &del);
    EXPECT_TRUE(del.enabled);

    relay.OnCmdMsg(&host.view, first.get(), 32950, CN_COMMAND, nullptr); // Bold
    EXPECT_TRUE(a->IsTextCommandChecked(9));
    EXPECT_FALSE(b->IsTextCommandChecked(9));

    relay.SetActiveEditor(b); // the view's child activation
    // The page element passed is still the first one, which shows that the active editor takes
    // precedence over it.
    relay.OnCmdMsg(&host.view, first.get(), 32950, CN_COMMAND, nullptr);
    EXPECT_TRUE(b->IsTextCommandChecked(9)) << "Bold goes to the editor made active";
    // Still bold from the first command, as the second one did not reach this editor.
    EXPECT_TRUE(a->IsTextCommandChecked(9));
    RecordingCmdUI ui;
    relay.OnCmdMsg(&host.view, first.get(), 32950, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_TRUE(ui.enabled);
    EXPECT_EQ(ui.check, 1);

    // From here on b points to a deleted editor and must not be used; the relay has to forget it
    // too and fall back to the first.
    second.reset(); // the active editor goes with its page element
    EXPECT_EQ(relay.GetActiveEditor(&host.view, first.get()), a);
}

} // namespace
