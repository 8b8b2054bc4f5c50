// The Compose Slide Show dialog driven through its buttons, with every
// dialog and question it opens answered by the modal script in order.
#include "foundation/ShownName.h"
#include "media/SlideComposerDlg.h"
#include "media/SlideDialogs.h"
#include "platform/ui/TextFit.h"
#include "resources/ids/SlideDialogs.h"
#include "tests/support/DialogControls.h"
#include "tests/support/ListBoxLines.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testsupport::ModalScript;
using Step = platform::ModalStep;
using testsupport::DialogOf;
using testsupport::ListBoxLines;
using testsupport::NotifyControl;

// The series as one list in slide order, a star before each slide that starts a group. Comparing
// it checks order, names and group borders together: "*A\\A1", "A\\A2", "*B\\B1" is a group of two
// followed by a group of one.
std::vector<std::string> FullNames(const CSlideTracker& series)
{
    std::vector<std::string> names;
    for (int i = 0; i < series.GetCount(); ++i)
        names.push_back((series.GetSlide(i)->m_bGroupStart ? "*" : "") + series.GetSlide(i)->m_strFullName.str());
    return names;
}

// Group Properties filled and confirmed; a null name leaves its field.
ModalScript::Action Props(const char* group, const char* slide, std::string file, int time = -1,
                          std::string caption = "")
{
    // The action runs later, when its dialog opens. The file and caption are copied into it, but
    // group and slide are kept as bare pointers, so the caller's strings must live until then:
    // literals, or members of the fixture.
    return [=](Step& step) -> std::optional<int> {
        auto* dlg = DialogOf<CSlideGroupPropsDlg>(step);
        // An empty caption means that the title is not checked.
        if (!caption.empty()) {
            CString text;
            dlg->GetWindowText(text);
            EXPECT_EQ(text.str(), caption);
        }
        if (group)
            dlg->SetDlgItemText(IDC_GROUPPROPS_GROUP, group);
        if (slide)
            dlg->SetDlgItemText(IDC_GROUPPROPS_SLIDE, slide);
        // Written even when empty, unlike the names, so a case can test an empty path.
        dlg->SetDlgItemText(IDC_GROUPPROPS_FILE, file.c_str());
        // A negative time leaves the dialog's own value in place.
        if (time >= 0)
            dlg->SetDlgItemInt(IDC_GROUPPROPS_TIME, static_cast<UINT>(time), FALSE);
        // Sent and not posted, so the dialog's checks have run when the call returns, together
        // with the message boxes they open. That is why such a box follows its dialog in the
        // script, and why m_bAccepted can be read at once.
        dlg->SendMessage(WM_COMMAND, IDOK);
        // A refused check keeps the dialog open: the author cancels it.
        return dlg->m_bAccepted ? IDOK : IDCANCEL;
    };
}

// Gives each test four small pictures, a.bmp to d.bmp, as files[0] to files[3]. The directory is
// declared before the names, so it exists when the constructor body fills them.
class SlideComposer : public ::testing::Test {
protected:
    SlideComposer()
    {
        for (const char* name : {"a", "b", "c", "d"}) {
            files.push_back(dir.file(std::string(name) + ".bmp"));
            testsupport::WriteSolidBmp(files.back(), 8, 8, 200, 100, 0);
        }
    }
    testsupport::TempDir dir;
    std::vector<std::string> files;
};

} // namespace

// The first callback presses the composer's buttons. A button that opens a dialog or a question is
// answered by the next expectation in the script, so the list after the callback must follow the
// order of the presses; adding a press here means adding its answers at the same place there.
TEST_F(SlideComposer, ButtonsBuildAndChangeTheSeries)
{
    CSlideComposerDlg* dlg = nullptr;
    ModalScript script;
    script.ExpectDialog(IDD_SLIDE_COMPOSER, [&](Step& step) -> std::optional<int> {
        dlg = DialogOf<CSlideComposerDlg>(step);
        CSlideTracker& series = dlg->m_wndSeries.Series();
        EXPECT_TRUE(dlg->m_wndSeries.GetSafeHwnd());
        // With an empty series there is no group to add a slide to or to remove.
        EXPECT_FALSE(dlg->GetDlgItem(IDC_COMPOSER_ADD_SLIDE)->IsWindowEnabled());
        EXPECT_FALSE(dlg->GetDlgItem(IDC_COMPOSER_REMOVE_GROUP)->IsWindowEnabled());

        // The first group with its first slide.
        NotifyControl(dlg, IDC_COMPOSER_ADD_GROUP);
        EXPECT_EQ(ListBoxLines(dlg->m_listGroups), (std::vector<std::string>{"Intro"}));
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), (std::vector<std::string>{"Welcome"}));
        EXPECT_EQ(FullNames(series), (std::vector<std::string>{"*Intro\\Welcome"}));
        // The 5000 typed into the properties dialog, so the times are in the same unit there and
        // in the series.
        EXPECT_EQ(series.GetSlideTime(0), 5000);
        EXPECT_TRUE(dlg->GetDlgItem(IDC_COMPOSER_ADD_SLIDE)->IsWindowEnabled());

        // Add Slide with the first slide selected: No puts it second, Yes
        // makes it the group's first slide.
        NotifyControl(dlg, IDC_COMPOSER_ADD_SLIDE);
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), (std::vector<std::string>{"Welcome", "Second"}));
        // Selecting a row by code sends no LBN_SELCHANGE, as usual for list boxes, so the
        // notification is sent by hand. The composer would otherwise not learn of the choice.
        dlg->m_listSlides.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_SLIDES, LBN_SELCHANGE);
        NotifyControl(dlg, IDC_COMPOSER_ADD_SLIDE);
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), (std::vector<std::string>{"Front", "Welcome", "Second"}));
        EXPECT_EQ(FullNames(series), (std::vector<std::string>{"*Intro\\Front", "Intro\\Welcome", "Intro\\Second"}));

        // Add Group with the first group selected: Yes puts it in front,
        // No after the first group; a prefix of a group name is refused.
        NotifyControl(dlg, IDC_COMPOSER_ADD_GROUP);
        // Answered with the group name "int", refused as a prefix of "Intro" with case ignored.
        // The list below therefore shows the result of the first press alone.
        NotifyControl(dlg, IDC_COMPOSER_ADD_GROUP);
        EXPECT_EQ(ListBoxLines(dlg->m_listGroups), (std::vector<std::string>{"Body", "Intro"}));
        dlg->m_listGroups.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        NotifyControl(dlg, IDC_COMPOSER_ADD_GROUP);
        EXPECT_EQ(ListBoxLines(dlg->m_listGroups), (std::vector<std::string>{"Body", "Outro", "Intro"}));
        // The groups stand in the series as they do in the list, and the slides of one group stay
        // together: Body at 0, Outro at 1, Intro from 2 to 4.
        EXPECT_EQ(FullNames(series), (std::vector<std::string>{"*Body\\B1", "*Outro\\O1", "*Intro\\Front",
                                                               "Intro\\Welcome", "Intro\\Second"}));

        // Removing a group's first slide makes the next one its start.
        dlg->m_listGroups.SetCurSel(2);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), (std::vector<std::string>{"Front", "Welcome", "Second"}));
        // Selecting a group makes its first slide the current one: Intro starts at 2, after the
        // one slide of Body and the one of Outro.
        EXPECT_EQ(series.GetCurrentIndex(), 2);
        NotifyControl(dlg, IDC_COMPOSER_REMOVE_SLIDE);
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), (std::vector<std::string>{"Welcome", "Second"}));
        // The start stays at 2 but now falls on Welcome, which took the place and the group start
        // of the removed slide.
        EXPECT_EQ(series.FindGroupStart("Intro"), 2);
        // Removing a group's only slide takes its row too.
        dlg->m_listGroups.SetCurSel(1);
        // Row 1 is Outro, whose one slide is O1. Both lists are set by hand so that the removal
        // has a group row and a slide row to go by.
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        dlg->m_listSlides.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_REMOVE_SLIDE);
        EXPECT_EQ(ListBoxLines(dlg->m_listGroups), (std::vector<std::string>{"Body", "Intro"}));
        // Remove Group asks; No keeps it.
        dlg->m_listGroups.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        NotifyControl(dlg, IDC_COMPOSER_REMOVE_GROUP);
        // The three left are B1, Welcome and Second. The same button is pressed again below and
        // answered with Yes, which removes B1 with its group.
        EXPECT_EQ(series.GetCount(), 3);
        NotifyControl(dlg, IDC_COMPOSER_REMOVE_GROUP);
        EXPECT_EQ(ListBoxLines(dlg->m_listGroups), (std::vector<std::string>{"Intro"}));
        EXPECT_EQ(FullNames(series), (std::vector<std::string>{"*Intro\\Welcome", "Intro\\Second"}));

        // Configure the second slide: name, file and time.
        dlg->m_listGroups.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        dlg->m_listSlides.SetCurSel(1);
        NotifyControl(dlg, IDC_COMPOSER_SLIDES, LBN_SELCHANGE);
        // This first try names a file that does not exist. It is refused as a whole, so the new
        // name typed with it must not show in the list either.
        NotifyControl(dlg, IDC_COMPOSER_CONFIGURE);
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), (std::vector<std::string>{"Welcome", "Second"}));
        NotifyControl(dlg, IDC_COMPOSER_CONFIGURE);
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), (std::vector<std::string>{"Welcome", "Last"}));
        // No star: the slide is second in its group, and configuring it does not make it a start.
        EXPECT_EQ(FullNames(series)[1], "Intro\\Last");
        EXPECT_EQ(series.GetSlideTime(1), 250);
        EXPECT_STREQ(series.GetSlide(1)->m_strFile, files[3].c_str());
        // The display time alone, by a double click on the slide.
        NotifyControl(dlg, IDC_COMPOSER_SLIDES, LBN_DBLCLK);
        EXPECT_EQ(series.GetSlideTime(1), 777);

        // Run and Stop, and what they enable.
        dlg->m_listSlides.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_SLIDES, LBN_SELCHANGE);
        // Started from slide 0. While the show runs, Stop is enabled and Add Group is not, so the
        // series cannot grow under it; Stop turns both round.
        NotifyControl(dlg, IDC_COMPOSER_RUN);
        EXPECT_TRUE(dlg->m_wndSeries.IsShowRunning());
        EXPECT_TRUE(dlg->GetDlgItem(IDC_COMPOSER_STOP)->IsWindowEnabled());
        EXPECT_FALSE(dlg->GetDlgItem(IDC_COMPOSER_ADD_GROUP)->IsWindowEnabled());
        NotifyControl(dlg, IDC_COMPOSER_STOP);
        EXPECT_FALSE(dlg->m_wndSeries.IsShowRunning());
        EXPECT_TRUE(dlg->GetDlgItem(IDC_COMPOSER_ADD_GROUP)->IsWindowEnabled());

        NotifyControl(dlg, IDC_COMPOSER_MARKERS);
        NotifyControl(dlg, IDC_COMPOSER_TEST_CHOOSE);
        NotifyControl(dlg, IDC_COMPOSER_ACTION);
        // Where the Test Dialog's last step left the show: Call goes to slide 1 and remembers
        // slide 0, First goes to 0, Return goes back to 0 and Next moves on to 1.
        EXPECT_EQ(series.GetCurrentIndex(), 1);
        // Closes the composer, and comes back as the result of its DoModal below.
        return IDCANCEL;
    });
    // From here on the answers stand in the order in which the callback above asks for them.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props("Intro", "Welcome", files[0], 5000));
    // No group name is given: the new slide goes into the group selected in the composer.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(nullptr, "Second", files[1], -1, "New Slide Properties"))
        .ExpectMessageBox("Make item the first slide in group?", IDNO);
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(nullptr, "Front", files[2]))
        .ExpectMessageBox("Make item the first slide in group?", IDYES);
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props("Body", "B1", files[3]))
        .ExpectMessageBox("Make item the first group?", IDYES);
    // The refused group: the box comes from within the dialog, which is then cancelled, so no
    // question about its place follows.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props("int", "X", files[3]))
        .ExpectMessageBox("No duplicate group names.");
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props("Outro", "O1", files[3]))
        .ExpectMessageBox("Make item the first group?", IDNO);
    // The first Yes removes Front, the second O1.
    script.ExpectMessageBox("Are you sure you want to delete the slide?", IDYES);
    script.ExpectMessageBox("Are you sure you want to delete the slide?", IDYES);
    // No keeps the group, then Yes removes it, for the two presses of Remove Group.
    script.ExpectMessageBox("Are you sure you want to delete this group?", IDNO);
    script.ExpectMessageBox("Are you sure you want to delete this group?", IDYES);
    // The dialog must open with the slide's present values and with the group field locked, as
    // configuring cannot move a slide to another group. The fields are then filled by an action
    // made and called on the spot.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, [&](Step& step) -> std::optional<int> {
        auto* props = DialogOf<CSlideGroupPropsDlg>(step);
        CString text;
        props->GetDlgItemText(IDC_GROUPPROPS_SLIDE, text);
        EXPECT_STREQ(text, "Second");
        props->GetDlgItemText(IDC_GROUPPROPS_FILE, text);
        EXPECT_STREQ(text, files[1].c_str());
        EXPECT_FALSE(props->GetDlgItem(IDC_GROUPPROPS_GROUP)->IsWindowEnabled());
        // A missing file is refused, then a real one taken.
        return Props(nullptr, "Last", dir.file("missing.bmp"), 250, "Change Slide Configuration")(step);
    });
    // Shown for missing.bmp while the dialog above is still open.
    script.ExpectMessageBox("Please check path and file name.");
    // The second press of Configure, now with a picture that exists.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(nullptr, "Last", files[3], 250));
    script.ExpectDialog(IDD_SLIDE_TIME, [](Step& step) -> std::optional<int> {
        auto* time = DialogOf<CSlideTimeDlg>(step);
        EXPECT_EQ(time->GetDlgItemInt(IDC_SLIDE_TIME_VALUE, nullptr, FALSE), 250u);
        time->SetDlgItemInt(IDC_SLIDE_TIME_VALUE, 777, FALSE);
        // Sent as a command so that the dialog's own handling of OK reads the field before it
        // closes.
        time->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    script.ExpectMessageBox("Yet to Implement");
    script.ExpectDialog(IDD_CHOOSE_SLIDE, [](Step& step) -> std::optional<int> {
        auto* choose = DialogOf<CChooseSlideDlg>(step);
        // Groups are the roots of the tree and slides their children, so the root item is Intro,
        // the one group left.
        const HTREEITEM hGroup = choose->m_tree.GetRootItem();
        EXPECT_STREQ(choose->m_tree.GetItemText(hGroup), "Intro");
        // A group is no slide: the dialog stays open.
        choose->m_tree.SelectItem(hGroup);
        choose->SendMessage(WM_COMMAND, IDOK);
        // Still empty: OK on a group chose nothing, and the message box about it is the next
        // answer in the script.
        EXPECT_TRUE(choose->m_strSlide.IsEmpty());
        // The sibling after the first child is the group's second slide, Last.
        const HTREEITEM hSlide = choose->m_tree.GetNextSiblingItem(choose->m_tree.GetChildItem(hGroup));
        choose->m_tree.SelectItem(hSlide);
        choose->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    script.ExpectMessageBox("You must select a slide name from one of the groups");
    // The composer tells the choice with the group and the slide on separate lines.
    script.ExpectMessageBox("Intro\nLast");
    script.ExpectDialog(IDD_SLIDE_TEST, [](Step& step) -> std::optional<int> {
        auto* test = DialogOf<CSlideTestDlg>(step);
        EXPECT_EQ(ListBoxLines(test->m_list), (std::vector<std::string>{"Intro\\Welcome", "Intro\\Last"}));
        // No row is selected yet, so this press is answered by the "No Selection" box, which the
        // script lists after this dialog.
        NotifyControl(test, IDC_SLIDE_TEST_RETURN); // needs a row, although it does not use it
        test->m_list.SetCurSel(1);
        // Call remembers the slide it leaves, here 0, for the Return below; the First in between
        // changes the current slide but not the one remembered.
        NotifyControl(test, IDC_SLIDE_TEST_CALL);
        NotifyControl(test, IDC_SLIDE_TEST_FIRST);
        NotifyControl(test, IDC_SLIDE_TEST_RETURN); // back to the caller, slide 0
        NotifyControl(test, IDC_SLIDE_TEST_NEXT);
        return IDOK;
    });
    script.ExpectMessageBox("No Selection");

    CSlideComposerDlg composer;
    EXPECT_EQ(composer.DoModal(), IDCANCEL);
    // True when the script has no answer left over, so a button that failed to open its dialog is
    // found here.
    EXPECT_TRUE(script.Done());
}

// Both removals are asked about and answered with Yes, so it is the missing row, and not a No,
// that keeps the series whole.
TEST_F(SlideComposer, RemoveWithoutASelectedRowRemovesNothing)
{
    ModalScript script;
    script.ExpectDialog(IDD_SLIDE_COMPOSER, [&](Step& step) -> std::optional<int> {
        auto* dlg = DialogOf<CSlideComposerDlg>(step);
        CSlideTracker& series = dlg->m_wndSeries.Series();
        // The series is filled directly, without dialogs. The index -1 adds at the end, and a null
        // group puts the slide into the group before it: A2 joins A.
        series.AddSlide(-1, files[0].c_str(), "A1", "A", 1000, TRUE);
        series.AddSlide(-1, files[1].c_str(), "A2", nullptr, 1000, TRUE);
        series.AddSlide(-1, files[2].c_str(), "B1", "B", 1000, TRUE);
        // The slides were added behind the dialog's back, so its group list has to be filled from
        // the series.
        dlg->ShowSeriesGroups();
        dlg->m_listGroups.SetCurSel(1);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        // The slide row let go: the slide before the group (A2) must stay.
        dlg->m_listSlides.SetCurSel(-1);
        // The row -1 counted from the start of B at index 2 would be index 1, which is A2. That is
        // the slide the check below looks for.
        NotifyControl(dlg, IDC_COMPOSER_SLIDES, LBN_SELCHANGE);
        NotifyControl(dlg, IDC_COMPOSER_REMOVE_SLIDE);
        EXPECT_EQ(FullNames(series), (std::vector<std::string>{"*A\\A1", "A\\A2", "*B\\B1"}));
        // And without a group row, Remove Group removes no group.
        dlg->m_listGroups.SetCurSel(-1);
        // The group row is taken away without a notification, so the button itself must find that
        // no row is selected.
        NotifyControl(dlg, IDC_COMPOSER_REMOVE_GROUP);
        EXPECT_EQ(series.GetCount(), 3);
        EXPECT_EQ(ListBoxLines(dlg->m_listGroups), (std::vector<std::string>{"A", "B"}));
        return IDCANCEL;
    });
    script.ExpectMessageBox("Are you sure you want to delete the slide?", IDYES);
    script.ExpectMessageBox("Are you sure you want to delete this group?", IDYES);
    CSlideComposerDlg composer;
    composer.DoModal();
}

// Names of 200,000 characters; the two groups share their first 150, and so
// do the two slides of the first group: cut for a list they look alike.
class SlideComposerLongNames : public SlideComposer {
protected:
    // Makes a name that differs from its neighbour from the character after the head onward. The
    // filler is the tell with bit 0x20 set: 'A' is followed by 'a' to the end, while '1' has that
    // bit already and is repeated.
    static std::string Long(const std::string& head, char tell)
    {
        std::string name = head + tell;
        name.resize(200000, static_cast<char>(tell | 0x20));
        return name;
    }
    // Members are initialised in the order they are declared, so the two heads must stay above the
    // names made from them.
    const std::string groupHead = std::string(150, 'G');
    const std::string slideHead = std::string(150, 'S');
    const std::string groupA = Long(groupHead, 'A');
    const std::string groupB = Long(groupHead, 'B');
    const std::string slideA1 = Long(slideHead, '1');
    const std::string slideA2 = Long(slideHead, '2');
    const std::string slideB1 = Long(slideHead, 'X');
    const std::string slideB2 = Long(slideHead, 'Y');

    static std::vector<std::string> Whole(const std::vector<CString>& names)
    {
        return std::vector<std::string>(names.begin(), names.end());
    }
    static std::vector<std::string> Cut(const std::vector<std::string>& names)
    {
        // The expected rows come from the program's own cutting, so the tests need not know where
        // it cuts.
        std::vector<std::string> cut;
        for (const std::string& name : names)
            cut.push_back(ShownName(CString(name.c_str())).str());
        return cut;
    }
    // Every text the dialog shows for reading is a line's worth.
    static void ExpectShownBounded(CWnd* dlg, const char* when)
    {
        // Goes through the texts shown in the window, so a name of 200,000 characters put whole
        // into one of them is found wherever it stands.
        for (const CString& text : platform::ShownTexts(dlg->GetSafeHwnd()))
            EXPECT_LE(text.GetLength(), 4 * kShownNameChars) << when;
    }
};

// The lists cannot tell these names apart, so the composer has to go from a row to its slide by
// position and whole name. The test compares the rows with the cut names and the series with the
// whole ones after the steps that change them.
TEST_F(SlideComposerLongNames, ListsShowNamesCutAndEveryStepTakesThemWhole)
{
    ModalScript script;
    script.ExpectDialog(IDD_SLIDE_COMPOSER, [&](Step& step) -> std::optional<int> {
        auto* dlg = DialogOf<CSlideComposerDlg>(step);
        CSlideTracker& series = dlg->m_wndSeries.Series();

        // Group A with A1; group B after it (No to "first group?").
        NotifyControl(dlg, IDC_COMPOSER_ADD_GROUP);
        NotifyControl(dlg, IDC_COMPOSER_ADD_GROUP);
        // A group named as A, whole, is refused although no row shows it.
        NotifyControl(dlg, IDC_COMPOSER_ADD_GROUP);
        // Two rows, although the button was pressed three times: the third name was refused
        // against the whole name of A, and not because of what a row shows.
        EXPECT_EQ(ListBoxLines(dlg->m_listGroups), Cut({groupA, groupB}));
        EXPECT_EQ(Whole(dlg->GroupNames()), (std::vector<std::string>{groupA, groupB}));
        // The group just added is the one selected, so the slide list shows its slide and not that
        // of A.
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), Cut({slideB1}));
        ExpectShownBounded(dlg, "after Add Group");

        // Back to A: its slide, then A2 after it and B2 after B1.
        dlg->m_listGroups.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        // The two groups' rows read alike, so the slide list is what shows that the first row led
        // to A.
        EXPECT_EQ(Whole(dlg->SlideNames()), (std::vector<std::string>{slideA1}));
        EXPECT_EQ(series.GetCurrentIndex(), 0);
        NotifyControl(dlg, IDC_COMPOSER_ADD_SLIDE);
        // A slide named as A1, whole, is refused in its group.
        dlg->m_listSlides.SetCurSel(0);
        // Refused against the whole names of the group, so the series still has three slides
        // afterwards.
        NotifyControl(dlg, IDC_COMPOSER_ADD_SLIDE);
        dlg->m_listGroups.SetCurSel(1);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        // Group B starts after A1 at 0 and A2 at 1. Had the row been taken for A by its text, this
        // would be 0.
        EXPECT_EQ(series.GetCurrentIndex(), 2);
        NotifyControl(dlg, IDC_COMPOSER_ADD_SLIDE);
        EXPECT_EQ(FullNames(series), (std::vector<std::string>{"*" + groupA + "\\" + slideA1,
                                                               groupA + "\\" + slideA2,
                                                               "*" + groupB + "\\" + slideB1,
                                                               groupB + "\\" + slideB2}));
        ExpectShownBounded(dlg, "after Add Slide");

        // The second of two slides alike when cut: configured by its own
        // whole names, renamed whole.
        dlg->m_listGroups.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        dlg->m_listSlides.SetCurSel(1);
        NotifyControl(dlg, IDC_COMPOSER_SLIDES, LBN_SELCHANGE);
        EXPECT_EQ(series.GetCurrentIndex(), 1);
        NotifyControl(dlg, IDC_COMPOSER_CONFIGURE);
        // A2 now bears the whole name of a slide in group B. That is allowed, as slide names are
        // compared within their own group.
        EXPECT_EQ(FullNames(series)[1], groupA + "\\" + slideB1);
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), Cut({slideA1, slideB1}));

        // The Test Dialog's jump to the last slide selects group B's row and
        // its second slide row: the row found by the whole name.
        NotifyControl(dlg, IDC_COMPOSER_ACTION);
        // Index 3 is the second slide of B, which starts at 2. So the group row must be 1 and the
        // slide row 3 - 2 = 1, although row 0 of the group list shows the same text.
        EXPECT_EQ(series.GetCurrentIndex(), 3);
        EXPECT_EQ(dlg->m_listGroups.GetCurSel(), 1);
        EXPECT_EQ(dlg->m_listSlides.GetCurSel(), 1);

        // Choosing the second group's second slide gives those, whole.
        NotifyControl(dlg, IDC_COMPOSER_TEST_CHOOSE);

        // Removing group A leaves B whole, shown cut.
        dlg->m_listGroups.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        // Takes both slides of A away with it; B moves up to start at index 0.
        NotifyControl(dlg, IDC_COMPOSER_REMOVE_GROUP);
        EXPECT_EQ(Whole(dlg->GroupNames()), (std::vector<std::string>{groupB}));
        EXPECT_EQ(ListBoxLines(dlg->m_listGroups), Cut({groupB}));
        dlg->m_listGroups.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        EXPECT_EQ(Whole(dlg->SlideNames()), (std::vector<std::string>{slideB1, slideB2}));
        // And removing B's first slide keeps the group with B2, whole.
        dlg->m_listSlides.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_SLIDES, LBN_SELCHANGE);
        NotifyControl(dlg, IDC_COMPOSER_REMOVE_SLIDE);
        // B2 has become the group's start, hence the star, and kept its 200,000 characters.
        EXPECT_EQ(FullNames(series), (std::vector<std::string>{"*" + groupB + "\\" + slideB2}));
        dlg->m_listGroups.SetCurSel(0);
        NotifyControl(dlg, IDC_COMPOSER_GROUPS, LBN_SELCHANGE);
        EXPECT_EQ(Whole(dlg->SlideNames()), (std::vector<std::string>{slideB2}));
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), Cut({slideB2}));
        ExpectShownBounded(dlg, "at the end");
        return IDCANCEL;
    });
    // The pointers given to Props belong to strings held by the fixture, so they are still good
    // when the dialogs open.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(groupA.c_str(), slideA1.c_str(), files[0]));
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(groupB.c_str(), slideB1.c_str(), files[1]))
        .ExpectMessageBox("Make item the first group?", IDNO);
    // The group is a repeat while the slide name is new, so the group name alone brings the
    // refusal.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(groupA.c_str(), "Other", files[1]))
        .ExpectMessageBox("No duplicate group names.");
    // The dialog must open with the whole name of the group chosen in the composer. A cut name
    // here would be stored as that of another group.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, [&](Step& step) -> std::optional<int> {
        auto* props = DialogOf<CSlideGroupPropsDlg>(step);
        CString text;
        props->GetDlgItemText(IDC_GROUPPROPS_GROUP, text);
        EXPECT_EQ(text.str(), groupA);
        return Props(nullptr, slideA2.c_str(), files[2])(step);
    });
    script.ExpectMessageBox("Make item the first slide in group?", IDNO);
    // The first slide's name again, in the same group; the dialog is cancelled after the box and
    // no question about the place follows.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(nullptr, slideA1.c_str(), files[2]))
        .ExpectMessageBox("No duplicate slide names.");
    // The composer has moved to the second row meanwhile, so the group field must now hold B,
    // which reads like A when cut.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, [&](Step& step) -> std::optional<int> {
        auto* props = DialogOf<CSlideGroupPropsDlg>(step);
        CString text;
        props->GetDlgItemText(IDC_GROUPPROPS_GROUP, text);
        EXPECT_EQ(text.str(), groupB);
        return Props(nullptr, slideB2.c_str(), files[3])(step);
    });
    script.ExpectMessageBox("Make item the first slide in group?", IDNO);
    // Opened for the second of two rows with the same text: the fields must give the names of A2,
    // and not those of A1.
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, [&](Step& step) -> std::optional<int> {
        auto* props = DialogOf<CSlideGroupPropsDlg>(step);
        CString text;
        props->GetDlgItemText(IDC_GROUPPROPS_GROUP, text);
        EXPECT_EQ(text.str(), groupA);
        props->GetDlgItemText(IDC_GROUPPROPS_SLIDE, text);
        EXPECT_EQ(text.str(), slideA2);
        // Within its group the new name may be any other slide's.
        return Props(nullptr, slideB1.c_str(), files[3])(step);
    });
    // Stands before the choose dialog, unlike in the test above, because here the composer's
    // Action button is pressed first.
    script.ExpectDialog(IDD_SLIDE_TEST, [&](Step& step) -> std::optional<int> {
        auto* test = DialogOf<CSlideTestDlg>(step);
        ExpectShownBounded(test, "the Test Dialog");
        // The rows run through the whole series, A1, A2, B1, B2, so row 3 is the last slide of
        // group B.
        test->m_list.SetCurSel(3);
        NotifyControl(test, IDC_SLIDE_TEST_JUMP);
        return IDOK;
    });
    script.ExpectDialog(IDD_CHOOSE_SLIDE, [](Step& step) -> std::optional<int> {
        auto* choose = DialogOf<CChooseSlideDlg>(step);
        // The second root is group B. It stands open because the jump before left the current
        // slide in it.
        const HTREEITEM hGroupB = choose->m_tree.GetNextSiblingItem(choose->m_tree.GetRootItem());
        EXPECT_TRUE(choose->m_tree.GetItemState(hGroupB, TVIS_EXPANDED) & TVIS_EXPANDED);
        choose->m_tree.SelectItem(choose->m_tree.GetNextSiblingItem(choose->m_tree.GetChildItem(hGroupB)));
        choose->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    // The choice is told in whole names, which a choice read back from the cut texts could not
    // give.
    script.ExpectMessageBox(groupB + "\n" + slideB2);
    script.ExpectMessageBox("Are you sure you want to delete this group?", IDYES);
    script.ExpectMessageBox("Are you sure you want to delete the slide?", IDYES);

    CSlideComposerDlg composer;
    EXPECT_EQ(composer.DoModal(), IDCANCEL);
    EXPECT_TRUE(script.Done());
}

// Runs the properties dialog by itself, without a composer, once for each row of a table. The rows
// follow the order of the checks: group name, slide name, an empty path, the path on disk, then
// the picture itself.
TEST(SlideGroupProps, ChecksInOrder)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("a.bmp");
    testsupport::WriteSolidBmp(file, 4, 4, 0, 0, 0);
    // Pictures that cannot be shown: a PNG cut inside its header, a text
    // named as a picture.
    const std::string cut = dir.file("cut.png");
    {
        std::ifstream in(std::string(MEDIA_TEST_DATA) + "/pictures/red.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A PNG has 8 bytes of signature, then a header chunk of 8 + 13 + 4 bytes, 33 together.
        // After 30 the picture's size is still there, but the header's checksum is broken off.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 30);
    }
    const std::string text = dir.file("notes.bmp");
    std::ofstream(text) << "not a picture";
    // One filling of the dialog and the message it must bring.
    struct Case {
        const char* group;
        const char* slide;
        std::string path;
        int nMode;
        const char* message; // null: accepted
    };
    // A refused row passes the checks that come before its own, so its message shows which check
    // stopped it. "Ma" and "fir" are refused as beginnings of "Main" and "First", case ignored.
    // Mode 2 takes "fir" but still looks at the picture, as the cut file shows.
    const Case cases[] = {
        {"", "S", file, 0, "Invalid group name."},
        {"Ma", "S", file, 0, "No duplicate group names."},
        {"Other", "", file, 0, "Invalid slide name."},
        {"Other", "fir", file, 1, "No duplicate slide names."},
        {"Other", "fir", file, 2, nullptr}, // a changed slide keeps its own name
        {"Other", "S", "", 0, "Invalid slide file name."},
        {"Other", "S", dir.path(), 0, "Please check path and file name."}, // a folder
        {"Other", "S", cut, 0, "It is not made a slide."},
        {"Other", "S", text, 1, "It is not made a slide."},
        {"Other", "fir", cut, 2, "It is not made a slide."},
        {"Other", "S", file, 0, nullptr},
    };
    const std::vector<CString> groups{"Main"};
    const std::vector<CString> slides{"First"};
    for (const Case& c : cases) {
        // A new script for each row, so that an answer cannot carry over. For an accepted row no
        // message box is expected, and one that came would fail the test.
        ModalScript script;
        script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(c.group, c.slide, c.path));
        if (c.message)
            script.ExpectMessageBox(c.message);
        CSlideGroupPropsDlg dlg(c.nMode, nullptr);
        // Mode 0 is checked against the group names and the other modes against the slide names;
        // the list that does not belong to the mode stays null.
        dlg.m_pGroupNames = c.nMode == 0 ? &groups : nullptr;
        dlg.m_pSlideNames = c.nMode == 0 ? nullptr : &slides;
        // A refused dialog stays open and is cancelled by Props, so IDCANCEL here stands for the
        // refusal.
        EXPECT_EQ(dlg.DoModal(), c.message ? IDCANCEL : IDOK) << c.group << "/" << c.slide;
    }
}

// Add Slide with a picture that cannot be shown: told once, in one message
// that names the file, and no slide is made; the series and its lists stay
// as they were.
TEST_F(SlideComposer, AddSlideRefusesAPictureThatCannotBeShown)
{
    const std::string cut = dir.file("halb.png");
    {
        // The same 30 bytes of a PNG as in the test above: the path is good and the file exists,
        // so the refusal must come from reading the picture.
        std::ifstream in(std::string(MEDIA_TEST_DATA) + "/pictures/red.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 30);
    }
    std::vector<std::string> told;
    ModalScript script;
    script.ExpectDialog(IDD_SLIDE_COMPOSER, [&](Step& step) -> std::optional<int> {
        auto* dlg = DialogOf<CSlideComposerDlg>(step);
        NotifyControl(dlg, IDC_COMPOSER_ADD_GROUP);
        NotifyControl(dlg, IDC_COMPOSER_ADD_SLIDE);
        // The group and its slide from the first dialog are still there, and the refused one has
        // left no trace in the list or in the series.
        EXPECT_EQ(ListBoxLines(dlg->m_listSlides), (std::vector<std::string>{"Welcome"}));
        EXPECT_EQ(FullNames(dlg->m_wndSeries.Series()), (std::vector<std::string>{"*Intro\\Welcome"}));
        return IDCANCEL;
    });
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props("Intro", "Welcome", files[0]));
    script.ExpectDialog(IDD_SLIDE_GROUP_PROPS, Props(nullptr, "Broken", cut));
    // Expected by its kind and not by its text, because the text holds a path that changes with
    // the temporary directory. It is kept and searched below.
    script.Expect(platform::ModalKind::MessageBox, [&](Step& step) -> std::optional<int> {
        told.push_back(step.text.GetString());
        return IDOK;
    });
    CSlideComposerDlg dlg;
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
    // Exactly one message, so the dialog and the composer do not both report the same picture. It
    // is an assertion because the text is read by index next.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("halb.png"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("It is not made a slide."), std::string::npos) << told[0];
}
