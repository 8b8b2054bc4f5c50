// The Question Selection dialog lists the page's question holders and gives
// back the chosen one's element id.
#include "store/model/ElementFactory.h"
#include "store/model/Page.h"
#include "tests/support/ModalScript.h"
#include "text/QuestionSelectionDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A page element with nothing but a fixed id; it passes the base class the same "MC" that the test
// registers as the kind's record name.
class FakeHolder : public CPageElement {
public:
    explicit FakeHolder(CString id) : CPageElement("MC"), m_id(std::move(id)) {}
    CString GetElementId() const override { return m_id; }

private:
    CString m_id;
};

// The lines are copied while the dialog is open, and the id and result are read once DoModal has
// returned.
struct Seen {
    std::vector<std::string> lines;
    CString chosen;
    INT_PTR result = 0;
};

Seen RunDialog(CPage* page, int pick)
{
    Seen seen;
    testsupport::ModalScript script;
    // With no page, no dialog is scripted, because DoModal is then expected to return without
    // showing one; pick goes unused.
    if (page)
        script.ExpectDialog(238, [&](platform::ModalStep& step) -> std::optional<int> {
            auto* dlg = static_cast<CQuestionSelectionDlg*>(step.window);
            for (int i = 0; i < dlg->m_list.GetCount(); ++i) {
                CString text;
                dlg->m_list.GetText(i, text);
                seen.lines.emplace_back(text.GetString());
            }
            // A pick of -1 leaves no line selected, which is how the empty page is run.
            dlg->m_list.SetCurSel(pick);
            dlg->OnOK();
            return IDOK;
        });
    CQuestionSelectionDlg dlg;
    dlg.m_pPage = page;
    seen.result = dlg.DoModal();
    seen.chosen = dlg.m_strChosenId;
    return seen;
}

TEST(QuestionSelectionDlgTest, ListsThePagesQuestionsAndGivesTheChosenId)
{
    // Captured by reference and raised before each use, so the holders get question1, question2
    // and so on in order of creation.
    int serial = 0;
    PageElementKind kind;
    kind.strRecordName = "MC";
    kind.table = PageSlotTable::Questions;
    kind.create = [&serial](const PageElementContext&) -> std::unique_ptr<CPageElement> {
        CString id;
        id.Format("question%d", ++serial);
        return std::make_unique<FakeHolder>(id);
    };
    CElementKindRegistration registration(kind);
    CPage page(nullptr, nullptr, CGuidValue(), "", nullptr, 1);
    Seen empty = RunDialog(&page, -1);
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_TRUE(empty.chosen.IsEmpty());

    // Both inserts pass the same arguments, yet the lines are expected in order of creation; pick
    // 1 counts from zero and so means question2.
    ASSERT_TRUE(page.InsertQuestionHolder(0, FALSE));
    ASSERT_TRUE(page.InsertQuestionHolder(0, FALSE));
    Seen two = RunDialog(&page, 1);
    EXPECT_EQ(two.lines, (std::vector<std::string>{"MC\tquestion1", "MC\tquestion2"}));
    EXPECT_EQ(two.chosen, "question2");
}

TEST(QuestionSelectionDlgTest, WithoutAPageTheDialogCancelsItself)
{
    Seen seen = RunDialog(nullptr, -1);
    EXPECT_EQ(seen.result, IDCANCEL);
}

} // namespace
