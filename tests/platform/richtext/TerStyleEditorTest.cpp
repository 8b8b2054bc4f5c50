// The kit's style editor: a new style from the caret's formats, editing the
// style at the caret (its text follows), the Edit Style command.
#include "TerTestSupport.h"
#include "tests/support/ScopedModalHook.h"

#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace {

// Runs the style editor with no one at the screen: a modal hook catches the dialog captioned
// "Style", hands its TERSTYLEEDIT record to the body a test stored with OnEditor, and returns that
// body's answer as the dialog's result. The tests then judge the document by its style records, by
// command checks and by the fonts of single characters. A body has to be stored before the editor
// opens, because the hook declines the dialog without one.
class TerStyleEditorTest : public tertest::TerFixture {
protected:
    // Runs body on the editor's values when it opens and answers with its
    // result.
    void OnEditor(std::function<int(TERSTYLEEDIT&)> body) { m_body = std::move(body); }

    void SetUp() override
    {
        tertest::TerFixture::SetUp();
        // Installed after the base SetUp, so the windows exist before dialogs are caught.
        // step.window is cast to TERSTYLEEDIT only once kind and caption have matched, since
        // another dialog would carry something else there.
        m_hook.emplace([this](platform::ModalStep& step) -> std::optional<int> {
            if (step.kind != platform::ModalKind::Dialog || step.caption != "Style" || !m_body)
                return std::nullopt;
            ++opened;
            return m_body(*static_cast<TERSTYLEEDIT*>(step.window));
        });
    }
    // The hook's lambda holds this, so it is removed before the fixture's members go away.
    void TearDown() override { m_hook.reset(); }

    static void Name(TERSTYLEEDIT& e, const char* name)
    {
        // strncpy stops one byte short of the array, so the last byte stays the zero written here
        // and a name that is too long is cut but still terminated.
        std::memset(e.name, 0, sizeof e.name);
        std::strncpy(e.name, name, sizeof e.name - 1);
    }
    // With a null buffer only the count is wanted; DocStyleName passes room for TERSTYLE_MAX
    // records to get their contents.
    int DocStyleCount() { return GetTerDocStyles(h(), nullptr, TERSTYLE_MAX); }
    std::string DocStyleName(int i)
    {
        BYTE records[TERSTYLE_MAX * TERSTYLE_SIZE];
        int n = GetTerDocStyles(h(), records, TERSTYLE_MAX);
        return i < n ? std::string(reinterpret_cast<const char*>(records + i * TERSTYLE_SIZE + 4)) : "<none>";
    }

    int opened = 0;

private:
    std::function<int(TERSTYLEEDIT&)> m_body;
    std::optional<testsupport::ScopedModalHook> m_hook;
};

TEST_F(TerStyleEditorTest, ANewStyleStartsFromTheCaretAndGoesIntoTheDocument)
{
    ASSERT_TRUE(SetRtf("{\\rtf1{\\fonttbl{\\f0 Courier New;}}\\f0\\fs28\\i plain words\\par}"));
    // The selected characters carry the formats the editor should open with; \fs28 counts half
    // points, hence the 14 expected below.
    SelectTerRange(h(), 0, 1, 0, 3, FALSE);
    TERSTYLEEDIT seen{};
    OnEditor([&](TERSTYLEEDIT& e) {
        // Copied before the body changes anything, so the checks after the call see the values the
        // editor opened with.
        seen = e;
        Name(e, "Heading");
        e.kind = TERSTYLE_PARA;
        e.style = TERSTYLE_BOLD;
        e.alignment = 1;
        return IDOK;
    });
    BYTE record[TERSTYLE_SIZE] = {};
    ASSERT_TRUE(EditTerStyle(h(), TRUE, record));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(seen.isNew);
    EXPECT_STREQ(seen.name, "");
    EXPECT_STREQ(seen.face, "Courier New");
    EXPECT_EQ(seen.pointSize, 14);
    EXPECT_EQ(seen.style, TERSTYLE_ITALIC);

    EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), "Heading");
    EXPECT_EQ(record[0], 1) << "in use";
    EXPECT_EQ(record[68], TERSTYLE_PARA);
    ASSERT_EQ(DocStyleCount(), 1);
    EXPECT_EQ(DocStyleName(0), "Heading");
    // Made, not applied: the paragraph keeps its own alignment.
    EXPECT_EQ(CheckAt(0, 657), 0);
    // The style travels with the document.
    const std::string rtf = GetRtf();
    EXPECT_NE(rtf.find("Heading"), std::string::npos) << rtf;
    // Loading the text just taken out replaces the document, so the style found next can only have
    // come through the RTF.
    ASSERT_TRUE(SetRtf(rtf));
    EXPECT_EQ(DocStyleName(0), "Heading");
}

TEST_F(TerStyleEditorTest, CancelOrAnEmptyNameAddsNothing)
{
    ASSERT_TRUE(SetRtf("{\\rtf1 words\\par}"));
    struct Case {
        int answer;
        const char* name;
    };
    // Cancel wins over a usable name, and a name of blanks alone counts as empty even when
    // answered with OK.
    for (const Case& c : {Case{IDCANCEL, "Named"}, Case{IDOK, ""}, Case{IDOK, "   "}}) {
        OnEditor([&](TERSTYLEEDIT& e) {
            Name(e, c.name);
            return c.answer;
        });
        EXPECT_FALSE(EditTerStyle(h(), TRUE, nullptr)) << c.name;
        EXPECT_EQ(DocStyleCount(), 0) << c.name;
    }
    EXPECT_FALSE(EditTerStyle(nullptr, TRUE, nullptr));
}

TEST_F(TerStyleEditorTest, EditingTheStyleAtTheCaretRestylesItsText)
{
    ASSERT_TRUE(SetRtf("{\\rtf1{\\stylesheet{\\s1\\qc\\b Title;}}"
                       "\\pard\\s1\\qc\\b first\\par\\pard\\plain other\\par\\pard\\s1\\qc\\b third\\par}"));
    ASSERT_EQ(DocStyleCount(), 1);
    SelectTerRange(h(), 0, 0, 0, 0, FALSE);
    SetTerCaret(h(), TerLineColToPos(h(), 0, 2), -1, FALSE);
    TERSTYLEEDIT seen{};
    OnEditor([&](TERSTYLEEDIT& e) {
        seen = e;
        // Assigned, not or-ed, so bold is dropped as italic comes in; the masked comparisons below
        // would fail if bold were still there.
        e.style = TERSTYLE_ITALIC;
        e.alignment = 2;
        return IDOK;
    });
    ter.SendMessage(WM_COMMAND, 730);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(seen.isNew);
    EXPECT_STREQ(seen.name, "Title");
    EXPECT_EQ(seen.kind, TERSTYLE_PARA);
    EXPECT_EQ(seen.alignment, 1);
    EXPECT_EQ(seen.style, TERSTYLE_BOLD);

    EXPECT_EQ(DocStyleCount(), 1) << "edited, not added";
    for (int line : {0, 2}) {
        // Alignment 2 shows as a check on command 658, as alignment 1 does on 657 in the other
        // tests.
        EXPECT_EQ(CheckAt(line, 658), TERCMD_CHECKED) << line;
        EXPECT_EQ(FontAt(line, 1).style & (TERSTYLE_BOLD | TERSTYLE_ITALIC), TERSTYLE_ITALIC) << line;
    }
    EXPECT_EQ(CheckAt(1, 658), 0);
    EXPECT_EQ(FontAt(1, 1).style & (TERSTYLE_BOLD | TERSTYLE_ITALIC), 0u);
}

TEST_F(TerStyleEditorTest, EditStyleOnUnstyledTextMakesANewStyleAndAppliesIt)
{
    ASSERT_TRUE(SetRtf("{\\rtf1 one\\par two\\par}"));
    SelectTerRange(h(), 1, 0, 1, 3, FALSE);
    OnEditor([&](TERSTYLEEDIT& e) {
        EXPECT_TRUE(e.isNew);
        Name(e, "Centred");
        e.kind = TERSTYLE_PARA;
        e.alignment = 1;
        return IDOK;
    });
    EXPECT_EQ(GetTerCommandEnable(h(), 730), TERCMD_ENABLED);
    ter.SendMessage(WM_COMMAND, 730);
    ASSERT_EQ(DocStyleCount(), 1);
    EXPECT_EQ(CheckAt(1, 657), TERCMD_CHECKED);
    EXPECT_EQ(CheckAt(0, 657), 0);

    SetTerReadOnly(h(), TRUE);
    EXPECT_NE(GetTerCommandEnable(h(), 730), TERCMD_ENABLED) << "a read-only text offers no style editing";
}

TEST_F(TerStyleEditorTest, TheStyleCommandsApplyAChosenStyleOfTheirKind)
{
    ASSERT_TRUE(SetRtf("{\\rtf1{\\stylesheet{\\s1\\qr Right;}{\\*\\cs2\\b Strong;}{\\s3\\qc Middle;}}"
                       "one\\par two\\par}"));
    std::string listed;
    // The chooser has the caption "Styles", which the fixture's own hook declines. Its choices
    // arrive in step.text separated by newlines, and the pick goes back in the same field: the
    // paragraph list contains "Middle" and gets that, the character list gets "Strong".
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.caption != "Styles")
            return std::nullopt;
        listed = step.text.GetString();
        step.text = listed.find("Middle") != std::string::npos ? "Middle" : "Strong";
        return IDOK;
    });
    SelectTerRange(h(), 1, 0, 1, 3, FALSE);
    EXPECT_EQ(GetTerCommandEnable(h(), 732), TERCMD_ENABLED);
    EXPECT_EQ(GetTerCommandCheck(h(), 732), 0);
    ter.SendMessage(WM_COMMAND, 732);
    EXPECT_EQ(listed, "Right\nMiddle") << "paragraph styles only";
    EXPECT_EQ(CheckAt(1, 657), TERCMD_CHECKED);
    EXPECT_EQ(CheckAt(1, 732), TERCMD_CHECKED);
    EXPECT_EQ(CheckAt(0, 657), 0);

    SelectTerRange(h(), 0, 0, 0, 3, FALSE);
    ter.SendMessage(WM_COMMAND, 731);
    EXPECT_EQ(listed, "Strong");
    EXPECT_EQ(FontAt(0, 1).style & TERSTYLE_BOLD, TERSTYLE_BOLD);
    EXPECT_EQ(FontAt(1, 1).style & TERSTYLE_BOLD, 0u);

    // Without styles of a kind there is nothing to choose.
    ASSERT_TRUE(SetRtf("{\\rtf1 plain\\par}"));
    EXPECT_NE(GetTerCommandEnable(h(), 731), TERCMD_ENABLED);
    EXPECT_NE(GetTerCommandEnable(h(), 732), TERCMD_ENABLED);
}

} // namespace
