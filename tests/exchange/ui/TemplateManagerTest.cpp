// The template manager driven through its buttons in a temporary root:
// groups are made, scanned, previewed and deleted, templates deleted, and
// names that lead outside the root are refused without touching anything
// there.
#include "exchange/TemplateLibrary.h"
#include "exchange/TemplateManagerPage.h"
#include "resources/ids/SlideDialogs.h"
#include "tests/exchange/FileText.h"
#include "platform/ui/SimulatedInput.h"
#include "tests/support/DialogControls.h"
#include "tests/support/HelpRequests.h"
#include "tests/support/ListBoxLines.h"
#include "tests/support/ModalScript.h"
#include "tests/support/RunEvents.h"
#include "tests/support/SolidBmp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using exchangetest::ReadAll;
using exchangetest::WriteAll;
using testsupport::ModalScript;
using Step = platform::ModalStep;
using testsupport::DialogOf;
using testsupport::ListBoxLines;
using testsupport::NotifyControl;

std::vector<std::string> Previewed(const CTemplatePreviewList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetItemCount(); ++i)
        names.push_back(list.GetItemName(i).str());
    return names;
}

void SelectGroup(CTemplateManagerPage* page, const char* name)
{
    page->m_listGroups.SetCurSel(page->m_listGroups.FindStringExact(-1, name));
    NotifyControl(page, IDC_TEMPLATE_GROUPS, LBN_SELCHANGE);
}

std::string Template(const std::string& name, const std::string& thumbnail)
{
    return "OBJECT:COURSE\n{ OBJECT:BOOK\n    { OBJECT:PAGE\n      { ?PCH_5 = \"" + name + "\"; ?PCH_6 = \"" +
           thumbnail + "\"; };\n    };\n};\n";
}

// A template root "groups" beside a folder "outside" that nothing may touch.
struct Library {
    testsupport::TempDir top;
    std::string root = top.file("groups");
    Library()
    {
        fs::create_directory(root);
        fs::create_directories(top.file("outside/victim"));
        WriteAll(top.file("outside/victim.KXF"), "keep");
        WriteAll(top.file("outside/victim.BMP"), "keep");
        WriteAll(top.file("outside/victim/inner.txt"), "keep");
    }
    std::vector<std::string> Outside() const
    {
        std::vector<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(top.file("outside")))
            all.push_back(entry.path().string());
        return all;
    }
};

// The Add Group dialog with a name (and a folder typed after it).
ModalScript::Action AddGroup(std::string name, std::string folder = "", std::string description = "")
{
    return [=](Step& step) -> std::optional<int> {
        auto* dlg = DialogOf<CAddGroupDlg>(step);
        dlg->SetDlgItemText(IDC_ADDGROUP_NAME, name.c_str());
        dlg->OnNameChanged();
        CString text;
        dlg->GetDlgItemText(IDC_ADDGROUP_FOLDER, text);
        EXPECT_EQ(text.str(), name) << "the folder follows the name";
        if (!folder.empty()) {
            dlg->SetDlgItemText(IDC_ADDGROUP_FOLDER, folder.c_str());
            NotifyControl(dlg, IDC_ADDGROUP_FOLDER, EN_CHANGE);
        }
        dlg->SetDlgItemText(IDC_ADDGROUP_DESCRIPTION, description.c_str());
        dlg->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    };
}

} // namespace

TEST(TemplateManager, AnEmptyRootGetsTheMainGroupWithItsBlankTemplate)
{
    Library lib;
    const std::vector<std::string> outside = lib.Outside();
    ModalScript script;
    script.ExpectMessageBox("You must first create a template group.");
    script.ExpectDialog(IDD_ADD_GROUP, [](Step& step) -> std::optional<int> {
        auto* dlg = DialogOf<CAddGroupDlg>(step);
        CString text;
        dlg->GetDlgItemText(IDC_ADDGROUP_NAME, text);
        EXPECT_STREQ(text, "Main");
        dlg->GetDlgItemText(IDC_ADDGROUP_FOLDER, text);
        EXPECT_STREQ(text, "Main");
        EXPECT_FALSE(dlg->GetDlgItem(IDC_ADDGROUP_NAME)->IsWindowEnabled());
        EXPECT_FALSE(dlg->GetDlgItem(IDC_ADDGROUP_FOLDER)->IsWindowEnabled());
        EXPECT_TRUE(dlg->GetDlgItem(IDOK)->IsWindowEnabled());
        dlg->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    script.ExpectDialog(IDD_TEMPLATE_MANAGER, [](Step& step) -> std::optional<int> {
        auto* page = DialogOf<CTemplateManagerPage>(step);
        EXPECT_TRUE(testsupport::RunUntil([&] { return !page->IsScanning(); }));
        EXPECT_EQ(ListBoxLines(page->m_listGroups), std::vector<std::string>{"Main"});
        EXPECT_FALSE(page->GetDlgItem(IDC_TEMPLATE_DELETE_GROUP)->IsWindowEnabled());
        SelectGroup(page, "Main");
        EXPECT_TRUE(page->GetDlgItem(IDC_TEMPLATE_DELETE_GROUP)->IsWindowEnabled());
        EXPECT_EQ(Previewed(page->m_preview), std::vector<std::string>{"Blank"});
        return IDCANCEL;
    });
    CTemplateManagerPage page(nullptr);
    page.m_strRoot = lib.root.c_str();
    EXPECT_EQ(page.DoModal(), IDCANCEL);
    EXPECT_EQ(ReadAll(lib.root + "/Main/GROUP.DAT"), "Main\r\n");
    EXPECT_TRUE(fs::exists(lib.root + "/Main/BLANK.KXF"));
    EXPECT_TRUE(fs::exists(lib.root + "/Main/CACHE.DAT"));
    // "TEMPLATE" is made beside the root, not in the current folder.
    EXPECT_TRUE(fs::is_directory(lib.top.file("TEMPLATE")));
    EXPECT_EQ(lib.Outside(), outside);
}

// Add Group opens centred over Page Templates: the first time, when
// Page Templates asks for its main group before it is shown, as well as
// later, from its New Group button.
TEST(TemplateManager, AddGroupOpensCentredOverPageTemplatesTheFirstTimeAsLater)
{
    Library lib;
    // The course's window, away from the middle of the screen.
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Kurs", WS_POPUP | WS_VISIBLE, 0, 0, 560, 420, nullptr, nullptr));
    CTemplateManagerPage page(&owner);
    page.m_strRoot = lib.root.c_str();
    struct Seen {
        CPoint group, manager;
        bool managerShown = false;
    };
    std::vector<Seen> seen;
    auto measure = [&](Step& step) {
        auto* dlg = DialogOf<CAddGroupDlg>(step);
        CRect group, manager;
        dlg->GetWindowRect(&group);
        page.GetWindowRect(&manager);
        seen.push_back({group.CenterPoint(), manager.CenterPoint(), page.IsWindowVisible() != FALSE});
    };
    ModalScript script;
    script.ExpectMessageBox("You must first create a template group.");
    script.ExpectDialog(IDD_ADD_GROUP, [&](Step& step) -> std::optional<int> {
        measure(step);
        DialogOf<CAddGroupDlg>(step)->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    script.ExpectDialog(IDD_TEMPLATE_MANAGER, [&](Step&) -> std::optional<int> {
        page.ShowWindow(SW_SHOW);
        EXPECT_TRUE(testsupport::ClickControl(page, IDC_TEMPLATE_NEW_GROUP));
        return IDCANCEL;
    });
    script.ExpectDialog(IDD_ADD_GROUP, [&](Step& step) -> std::optional<int> {
        measure(step);
        return IDCANCEL;
    });
    page.DoModal();
    EXPECT_TRUE(script.Done());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].managerShown);
    EXPECT_TRUE(seen[1].managerShown);
    // Over the middle of Page Templates (the skin's margin, added after the
    // dialog is placed, moves it by a few pixels), and the first time just
    // where it is later.
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.managerShown ? "later" : "the first time");
        EXPECT_LE(std::abs(s.group.x - s.manager.x), 12) << s.group.x << " " << s.manager.x;
        EXPECT_LE(std::abs(s.group.y - s.manager.y), 12) << s.group.y << " " << s.manager.y;
    }
    EXPECT_LE(std::abs((seen[0].group - seen[0].manager).cx - (seen[1].group - seen[1].manager).cx), 2);
    EXPECT_LE(std::abs((seen[0].group - seen[0].manager).cy - (seen[1].group - seen[1].manager).cy), 2);
    owner.DestroyWindow();
}

TEST(TemplateManager, GroupsAndTemplatesAreAddedPreviewedAndDeletedInsideTheRoot)
{
    Library lib;
    CString message;
    ASSERT_TRUE(CTemplateLibrary::CreateGroup(lib.root.c_str(), "Main", "Main", "", message));
    const std::string pics = lib.root + "/Pics";
    fs::create_directory(pics);
    WriteAll(pics + "/GROUP.DAT", "Pictures\r\nTwo pages");
    testsupport::WriteSolidBmp(pics + "/thumb.bmp", 16, 12, 0, 128, 255);
    WriteAll(pics + "/Page1.KXF", Template("Page One", "thumb.bmp"));
    WriteAll(pics + "/Page2.KXF", Template("Page Two", "thumb.bmp"));
    // A cache that names files outside the root: they are never shown,
    // read or deleted.
    WriteAll(pics + "/CACHE.DAT", "***** Don't edit this file! *****\n\n1.0\n\n#Pictures\n#Pics\n%Evil\n"
                                  "@../../outside/victim.BMP\n&../../outside/victim.KXF\n\n");
    const std::vector<std::string> outside = lib.Outside();

    const std::vector<std::string> hostile = {"../outside/x", lib.top.file("outside/y"), "a/../../outside"};
    ModalScript script;
    script.ExpectDialog(IDD_TEMPLATE_MANAGER, [&](Step& step) -> std::optional<int> {
        auto* page = DialogOf<CTemplateManagerPage>(step);
        EXPECT_TRUE(testsupport::RunUntil([&] { return !page->IsScanning(); }));
        EXPECT_EQ(ListBoxLines(page->m_listGroups), (std::vector<std::string>{"Main", "Pictures"}));

        // Preview: both pages, one thumbnail file, a window per item.
        SelectGroup(page, "Pictures");
        EXPECT_EQ(Previewed(page->m_preview), (std::vector<std::string>{"Page One", "Page Two"}));
        EXPECT_EQ(page->m_preview.GetThumbnailFiles().size(), 1u);
        page->m_preview.UpdateWindow();
        EXPECT_TRUE(testsupport::RunUntil([&] { return page->m_preview.Cache().GetCount() == 2; }));
        EXPECT_STREQ(page->m_preview.Cache().GetSlot(0)->GetFileName(), (pics + "/thumb.bmp").c_str());

        // A new group: folder and files, listed and selected.
        NotifyControl(page, IDC_TEMPLATE_NEW_GROUP);
        EXPECT_EQ(ReadAll(lib.root + "/Extra/GROUP.DAT"), "Extra\r\nMore pages");
        EXPECT_EQ(ListBoxLines(page->m_listGroups), (std::vector<std::string>{"Extra", "Main", "Pictures"}));
        EXPECT_EQ(page->m_listGroups.GetCurSel(), 0);
        EXPECT_EQ(Previewed(page->m_preview), std::vector<std::string>{"Blank"});

        // Folders typed to lead outside are refused.
        for (size_t i = 0; i < hostile.size(); ++i)
            NotifyControl(page, IDC_TEMPLATE_NEW_GROUP);
        EXPECT_EQ(ListBoxLines(page->m_listGroups).size(), 3u);

        // Deleting a template takes its file.
        SelectGroup(page, "Pictures");
        page->m_preview.SetSelectedItem(0);
        NotifyControl(page, IDC_TEMPLATE_DELETE);
        EXPECT_FALSE(fs::exists(pics + "/Page1.KXF"));
        EXPECT_EQ(Previewed(page->m_preview), std::vector<std::string>{"Page Two"});

        // Deleting a group asks, then takes its folder.
        SelectGroup(page, "Extra");
        NotifyControl(page, IDC_TEMPLATE_DELETE_GROUP);
        EXPECT_TRUE(fs::exists(lib.root + "/Extra"));
        NotifyControl(page, IDC_TEMPLATE_DELETE_GROUP);
        EXPECT_FALSE(fs::exists(lib.root + "/Extra"));
        EXPECT_EQ(ListBoxLines(page->m_listGroups), (std::vector<std::string>{"Main", "Pictures"}));

        // OK gives the chosen template and its group.
        SelectGroup(page, "Pictures");
        page->m_preview.SetSelectedItem(0);
        page->SendMessage(WM_COMMAND, IDOK);
        return IDOK;
    });
    script.ExpectDialog(IDD_ADD_GROUP, AddGroup("Extra", "", "More pages"));
    for (const std::string& folder : hostile)
        script.ExpectDialog(IDD_ADD_GROUP, AddGroup("Bad", folder))
            .ExpectMessageBox("leads outside the template folder");
    script.ExpectMessageBox("Delete this Template?", IDYES);
    script.ExpectMessageBox("Delete group 'Extra'? Are you sure?", IDNO);
    script.ExpectMessageBox("Delete group 'Extra'? Are you sure?", IDYES);

    CTemplateManagerPage page(nullptr);
    page.m_strRoot = lib.root.c_str();
    EXPECT_EQ(page.DoModal(), IDOK);
    EXPECT_STREQ(page.m_strChosenFile, (pics + "/Page2.KXF").c_str());
    EXPECT_STREQ(page.m_strGroupName, "Pictures");
    EXPECT_EQ(lib.Outside(), outside);
    EXPECT_FALSE(fs::exists(lib.top.file("outside/x")));
    EXPECT_FALSE(fs::exists(lib.top.file("outside/y")));
}

TEST(TemplateManager, OpenedAgainItSelectsTheRememberedGroupWhenTheScanReachesIt)
{
    Library lib;
    CString message;
    ASSERT_TRUE(CTemplateLibrary::CreateGroup(lib.root.c_str(), "Main", "Main", "", message));
    ASSERT_TRUE(CTemplateLibrary::CreateGroup(lib.root.c_str(), "Second", "Second", "", message));
    ModalScript script;
    script.ExpectDialog(IDD_TEMPLATE_MANAGER, [](Step& step) -> std::optional<int> {
        auto* page = DialogOf<CTemplateManagerPage>(step);
        EXPECT_TRUE(testsupport::RunUntil([&] { return !page->IsScanning(); }));
        CString selected;
        page->m_listGroups.GetText(page->m_listGroups.GetCurSel(), selected);
        EXPECT_STREQ(selected, "Second");
        EXPECT_EQ(Previewed(page->m_preview), std::vector<std::string>{"Blank"});
        return IDCANCEL;
    });
    CTemplateManagerPage page(nullptr);
    page.m_strRoot = lib.root.c_str();
    page.m_strGroupName = "Second";
    page.DoModal();
}

TEST(TemplatePreviewList, ItemsShareThumbnailEntriesAndWindowsAreMadeAgainAfterADelete)
{
    testsupport::TempDir dir;
    const std::string a = dir.file("a.bmp"), b = dir.file("b.bmp");
    testsupport::WriteSolidBmp(a, 8, 8, 255, 0, 0);
    testsupport::WriteSolidBmp(b, 8, 8, 0, 255, 0);
    CWnd parent;
    parent.CreateEx(0, nullptr, "Preview", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0);
    CTemplatePreviewList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &parent, 581));
    list.SetPictureSize(64, 48, 8, 8);
    EXPECT_EQ(list.AddItem(a.c_str(), "One", 4), 0);
    EXPECT_EQ(list.AddItem(a.c_str(), "Two", 5), 1);
    EXPECT_EQ(list.AddItem(b.c_str(), "Three", 6), 2);
    EXPECT_EQ(list.AddItem(dir.file("unreadable.bmp").c_str(), "Four", 7), 3);
    EXPECT_EQ(list.GetThumbnailFiles().size(), 3u);
    EXPECT_EQ(list.GetItemImage(1), 5);
    EXPECT_EQ(list.GetItemImage(9), -1);
    EXPECT_EQ(list.GetSelectedItem(), -1);

    // Every item in view gets its window, made once the paint is over; the
    // unreadable one none.
    list.UpdateWindow();
    EXPECT_TRUE(testsupport::RunUntil([&] { return list.Cache().GetCount() == 3; }));
    list.UpdateWindow();
    EXPECT_EQ(list.Cache().GetCount(), 3);
    // A click selects the item under it.
    const CRect rcThree = list.GetItemRect(2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rcThree.CenterPoint().x, rcThree.CenterPoint().y));
    EXPECT_EQ(list.GetSelectedItem(), 2);

    // Deleting one of two items of a file keeps its entry; every window is
    // made again at the next paint.
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetThumbnailFiles().size(), 3u);
    EXPECT_EQ(list.Cache().GetCount(), 0);
    EXPECT_EQ(list.GetSelectedItem(), 1);
    list.Invalidate();
    list.UpdateWindow();
    EXPECT_TRUE(testsupport::RunUntil([&] { return list.Cache().GetCount() == 2; }));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetThumbnailFiles().size(), 2u);
    EXPECT_FALSE(list.DeleteItem(5));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.GetThumbnailFiles().empty());
    list.DestroyWindow();
    parent.DestroyWindow();
}

// A list that notes whether it is painting when a message comes up.
class WatchedPreviewList : public CTemplatePreviewList {
public:
    bool painting = false;

protected:
    void OnPaint() override
    {
        painting = true;
        CTemplatePreviewList::OnPaint();
        painting = false;
    }
};

// Thumbnails that begin as pictures but are damaged: the reader's message
// about each comes once, after the paint that found it (a message box inside
// a paint would paint the list again from its own loop), and the item shows
// its name without a picture; the good picture beside them is shown.
TEST(TemplatePreviewList, ADamagedThumbnailIsReportedOnceAndNeverFromInsideAPaint)
{
    testsupport::TempDir dir;
    const std::string good = dir.file("good.bmp"), cut = dir.file("cut.bmp"), junk = dir.file("junk.bmp");
    testsupport::WriteSolidBmp(good, 16, 12, 0, 128, 255);
    const std::string bytes = ReadAll(good);
    WriteAll(cut, bytes.substr(0, 20));
    WriteAll(junk, "BM" + std::string(60, '\x7f'));
    CWnd parent;
    parent.CreateEx(0, nullptr, "Preview", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0);
    WatchedPreviewList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &parent, 581));
    list.SetPictureSize(64, 48, 8, 8);
    list.AddItem(cut.c_str(), "Cut", 0);
    list.AddItem(good.c_str(), "Good", 1);
    list.AddItem(junk.c_str(), "Junk", 2);

    std::vector<std::string> raisedInPaint;
    auto note = [&](const char* name) {
        return [&, name](Step& step) -> std::optional<int> {
            if (list.painting)
                raisedInPaint.push_back(name);
            EXPECT_NE(step.text.Find(name), -1) << step.text.GetString();
            return IDOK;
        };
    };
    {
        ModalScript script;
        script.Expect(platform::ModalKind::MessageBox, note("cut.bmp"));
        script.Expect(platform::ModalKind::MessageBox, note("junk.bmp"));
        for (int shown = 0; shown < 3; ++shown) {
            list.Invalidate();
            list.UpdateWindow();
            testsupport::RunUntil([&] { return script.Done() && list.Cache().GetCount() == 1; }, 2000);
        }
        EXPECT_TRUE(script.Done());
    }
    EXPECT_TRUE(raisedInPaint.empty()) << raisedInPaint.front();
    ASSERT_EQ(list.Cache().GetCount(), 1);
    EXPECT_NE(list.Cache().GetSlot(0)->GetFileName().Find("good.bmp"), -1);
    list.DestroyWindow();
    parent.DestroyWindow();
}

// A group of four templates whose thumbnails are not all pictures: each
// shows its name, the ones without a picture with no picture and no message,
// however often the group is shown, and the second row is reached with the
// scroll bar and the mouse wheel.
TEST(TemplateManager, ThumbnailsThatAreNoPicturesShowTheirNamesQuietlyAndEveryRowIsReached)
{
    Library lib;
    CString message;
    ASSERT_TRUE(CTemplateLibrary::CreateGroup(lib.root.c_str(), "Main", "Main", "", message));
    const std::string pics = lib.root + "/Four";
    fs::create_directory(pics);
    WriteAll(pics + "/GROUP.DAT", "Four\r\nFour pages");
    testsupport::WriteSolidBmp(pics + "/thumb.bmp", 16, 12, 0, 128, 255);
    WriteAll(pics + "/notes.jpg", "a text file given a picture's name");
    WriteAll(pics + "/odd.gif", "neither is this one");
    WriteAll(pics + "/A.KXF", Template("Page A", "thumb.bmp"));
    WriteAll(pics + "/B.KXF", Template("Page B", "notes.jpg"));
    WriteAll(pics + "/C.KXF", Template("Page C", "odd.gif"));
    WriteAll(pics + "/D.KXF", Template("Page D", "thumb.bmp"));

    ModalScript script;
    script.ExpectDialog(IDD_TEMPLATE_MANAGER, [&](Step& step) -> std::optional<int> {
        auto* page = DialogOf<CTemplateManagerPage>(step);
        EXPECT_TRUE(testsupport::RunUntil([&] { return !page->IsScanning(); }));
        CTemplatePreviewList& list = page->m_preview;
        for (int shown = 0; shown < 3; ++shown) {
            SelectGroup(page, "Main");
            list.UpdateWindow();
            SelectGroup(page, "Four");
            EXPECT_EQ(Previewed(list), (std::vector<std::string>{"Page A", "Page B", "Page C", "Page D"}));
            list.UpdateWindow();
        }
        // The pictures have their windows; the others none.
        int pictures = 0;
        for (int i = 0; i < list.Cache().GetCount(); ++i)
            pictures += list.Cache().GetSlot(i)->GetFileName().Find("thumb.bmp") >= 0;
        EXPECT_EQ(pictures, list.Cache().GetCount());

        // The last item lies below the first row and is scrolled into view.
        CRect client;
        list.GetClientRect(&client);
        const int last = list.GetItemCount() - 1;
        EXPECT_GT(list.GetItemRect(last).top, list.GetItemRect(0).top);
        auto inView = [&] {
            CRect rc = list.GetItemRect(last);
            return rc.top >= client.top && rc.bottom <= client.bottom;
        };
        EXPECT_FALSE(inView()) << "the list shows one row whole";
        // A bar along the right edge, inside the list; clicks below its
        // thumb page down.
        CScrollBar& bar = list.ScrollBar();
        if (!bar.GetSafeHwnd()) {
            ADD_FAILURE() << "no scroll bar";
            return IDCANCEL;
        }
        EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);
        CRect rcBar;
        bar.GetWindowRect(&rcBar);
        list.ScreenToClient(&rcBar);
        EXPECT_EQ(rcBar.right, client.right);
        EXPECT_GT(rcBar.Height(), 40);
        EXPECT_LE(list.GetItemRect(1).right, rcBar.left) << "no item lies under the bar";
        for (int i = 0; i < 3 && !inView(); ++i) {
            platform::SimulateMouseButton(bar.GetSafeHwnd(), WM_LBUTTONDOWN, POINT{rcBar.Width() / 2, rcBar.Height() - 20});
            platform::SimulateMouseButton(bar.GetSafeHwnd(), WM_LBUTTONUP, POINT{rcBar.Width() / 2, rcBar.Height() - 20});
        }
        EXPECT_TRUE(inView()) << list.GetItemRect(last).top << " " << client.bottom;
        // The wheel takes it back up, and down again.
        list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(120 * 5)), 0);
        EXPECT_FALSE(inView());
        list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120 * 5)), 0);
        EXPECT_TRUE(inView());
        // The item drawn there is the one a click there selects.
        const CRect rcLast = list.GetItemRect(last);
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rcLast.CenterPoint().x, rcLast.CenterPoint().y));
        EXPECT_EQ(list.GetSelectedItem(), last);
        return IDCANCEL;
    });
    CTemplateManagerPage page(nullptr);
    page.m_strRoot = lib.root.c_str();
    page.m_strGroupName = "Four";
    page.DoModal();
}
