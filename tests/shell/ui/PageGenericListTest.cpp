// The generic list page: fills its list from the item table, selects the
// chosen id (else the first item), sets the wizard's buttons by its place
// and hands back the id of the selected item on OK, Apply and Finish.
#include "platform/core/Modal.h"
#include "platform/ui/PropertySheet.h"
#include "resources/ids/PageGenericList.h"
#include "shell/PageGenericList.h"
#include "tests/support/ScopedModalHook.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The entry with id -1 and no text ends the table. The one after it is bait: a page that read on
// by array size would list four items or more instead of three.
const GenericListItem kItems[] = {
    {10, "Ten", 0}, {20, "Twenty", 0}, {30, "Thirty", 0}, {-1, nullptr, 0}, {40, "After the end", 0},
};

// Runs the sheet modally and calls act from inside DoModal, when the pages' controls can be read
// and driven. The hook answers nullopt even after act, so the result comes from the button act
// pressed. Each Dialog step is cast to CPropertySheet, so act must not bring up another kind of
// dialog.
INT_PTR RunSheet(CPropertySheet& sheet, const std::function<void(CPropertySheet&)>& act)
{
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        if (step.kind != platform::ModalKind::Dialog)
            return std::nullopt;
        act(*static_cast<CPropertySheet*>(step.window));
        return std::nullopt;
    });
    return sheet.DoModal();
}

// A null window gives an empty string, so a missing control shows up as a failed comparison and
// not as a crash.
CString Text(CWnd* pWnd)
{
    CString s;
    if (pWnd)
        pWnd->GetWindowText(s);
    return s;
}

TEST(PageGenericList, StartsUnchosenWithTheFinishTextKept)
{
    CPageGenericList page;
    EXPECT_EQ(page.m_nChosenId, -1);
    EXPECT_EQ(page.m_nSelected, -1);
    EXPECT_EQ(page.m_bKeepFinishText, 1);
    EXPECT_EQ(page.m_pItems, nullptr);
    EXPECT_STREQ(page.GetRuntimeClass()->m_lpszClassName, "CPageGenericList");
}

TEST(PageGenericList, AWizardPicksAnItemOnItsLastPage)
{
    CPageGenericList first, last;
    CPropertySheet sheet("Wizard");
    sheet.AddPage(&first);
    sheet.AddPage(&last);
    sheet.SetWizardMode();
    for (CPageGenericList* page : {&first, &last}) {
        page->m_pWizardSheet = &sheet;
        page->m_pItems = kItems;
    }
    first.m_pszGuidanceText = "Pick a number.";
    // Id 20 is the second entry, so the list should open with index 1 selected.
    first.m_nChosenId = 20;
    last.m_nChosenId = 99; // in no entry: the first item is selected
    last.m_bKeepFinishText = 0;

    const INT_PTR result = RunSheet(sheet, [&](CPropertySheet& s) {
        // A failed ASSERT here leaves only the lambda; the checks after RunSheet still run.
        ASSERT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(Text(&first.m_staticHelper), "Pick a number.");
        ASSERT_EQ(first.m_list.GetCount(), 3); // the table ends at id -1
        CString item;
        first.m_list.GetText(2, item);
        EXPECT_EQ(item, "Thirty");
        EXPECT_EQ(first.m_list.GetCurSel(), 1);
        EXPECT_EQ(first.m_nSelected, 1);
        // Back and Next on a page before the last.
        EXPECT_TRUE(s.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());
        EXPECT_FALSE(s.GetDlgItem(ID_WIZFINISH)->IsWindowEnabled());

        s.PressButton(PSBTN_NEXT);
        ASSERT_EQ(s.GetActiveIndex(), 1);
        EXPECT_EQ(Text(&last.m_staticHelper), "Helper Text");
        EXPECT_EQ(last.m_list.GetCurSel(), 0);
        // Falling back to the first item moves the list's selection alone; m_nSelected stays -1
        // because id 99 matched nothing.
        EXPECT_EQ(last.m_nSelected, -1);
        // Back and Finish on the last, Finish reading "Next".
        EXPECT_TRUE(s.GetDlgItem(ID_WIZFINISH)->IsWindowEnabled());
        EXPECT_FALSE(s.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());
        EXPECT_EQ(Text(s.GetDlgItem(ID_WIZFINISH)), "&Next >");
        // Index 2 is "Thirty", so Finish must store id 30 in place of the unmatched 99.
        last.m_list.SetCurSel(2);
        s.PressButton(PSBTN_FINISH);
    });
    EXPECT_EQ(result, static_cast<INT_PTR>(ID_WIZFINISH));
    EXPECT_EQ(last.m_nChosenId, 30);
    EXPECT_EQ(first.m_nChosenId, 20);
}

TEST(PageGenericList, OkTakesTheSelectedItemAndCancelKeepsTheChosenId)
{
    // Page and sheet are made anew for each ending, so the id stored by OK cannot leak into the
    // Cancel run.
    for (int end : {PSBTN_OK, PSBTN_CANCEL}) {
        SCOPED_TRACE(end);
        CPageGenericList page;
        page.m_pItems = kItems;
        page.m_nChosenId = 10;
        CPropertySheet sheet("Choose");
        sheet.AddPage(&page);
        RunSheet(sheet, [&](CPropertySheet& s) {
            // The selection moves to id 20 in both runs; only OK may carry it into m_nChosenId,
            // and Cancel leaves 10.
            page.m_list.SetCurSel(1);
            s.PressButton(end);
        });
        EXPECT_EQ(page.m_nChosenId, end == PSBTN_OK ? 20 : 10);
    }
}

TEST(PageGenericList, WithoutAnItemTableTheListStaysEmpty)
{
    CPageGenericList page;
    page.m_nChosenId = 5;
    CPropertySheet sheet("Empty");
    sheet.AddPage(&page);
    RunSheet(sheet, [&](CPropertySheet& s) {
        EXPECT_EQ(page.m_list.GetCount(), 0);
        s.PressButton(PSBTN_OK);
    });
    // With nothing selected, OK has no id to take and must leave the earlier 5 alone.
    EXPECT_EQ(page.m_nChosenId, 5);
}

} // namespace
