// The user guide says what the program does: every link of the help leads
// to a page and place that exist, and the commands the guide names are in
// the menu of the mode it names them for, enabled or greyed as it says;
// Ctrl+P prints where the menu has Print.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/print/Printers.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Menu.h"
#include "platform/ui/SimulatedInput.h"
#include "resources/ids/MainFrame.h"
#include "resources/ids/ViewCommands.h"
#include "tools/samplecourse/SampleCourse.h"

#include <dirent.h>
#include <regex>
#include <set>

namespace {

using namespace shelltest;

// A menu item as the menu shows it: its update handler decides, and a
// command nothing carries out is greyed.
struct Probe : CCmdUI {
    // An update handler that never calls Enable leaves the command enabled, so this starts as
    // TRUE.
    BOOL enabled = TRUE;
    void Enable(BOOL bOn) override
    {
        enabled = bOn;
        // Marks that a handler has decided. DoUpdate, called with TRUE in Enabled, greys a command
        // by itself only when this is still unset and no handler carries the command out.
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}
};

// Gives bare file names in whatever order the folder lists them; the caller puts HELP_SOURCE_DIR
// in front. A folder that cannot be opened gives an empty list.
std::vector<std::string> HelpPages()
{
    std::vector<std::string> pages;
    if (DIR* dir = ::opendir(HELP_SOURCE_DIR)) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            // The length test keeps size() - 5 from wrapping below zero for short names and leaves
            // out a name that is just the suffix: "a.html" has 6 characters and is compared from
            // position 1.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".html") == 0)
                pages.push_back(name);
        }
        ::closedir(dir);
    }
    return pages;
}

TEST(HelpWords, EveryLinkOfTheGuideLeadsToAPageAndPlaceThatExist)
{
    const std::vector<std::string> pages = HelpPages();
    // Without this an unreadable folder would leave the loop below with no page to look at.
    ASSERT_GT(pages.size(), 5u);
    // Group 1 is the file and group 3 the place: "a.html#top" gives "a.html" and "top", while
    // "#top" gives an empty file. A colon in the file part stops the match, so addresses with a
    // scheme are passed over.
    const std::regex link("href=\"([^\"#:]*)(#([^\"]*))?\"");
    int links = 0;
    for (const std::string& page : pages) {
        const std::string text = WholeFile(std::string(HELP_SOURCE_DIR) + "/" + page);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
            const std::string file = (*it)[1].str().empty() ? page : (*it)[1].str();
            const std::string anchor = (*it)[3].str();
            const std::string target = WholeFile(std::string(HELP_SOURCE_DIR) + "/" + file);
            EXPECT_FALSE(target.empty()) << page << " links to " << file;
            if (!anchor.empty())
                EXPECT_NE(target.find("id=\"" + anchor + "\""), std::string::npos) << page << " links to " << file
                                                                                  << "#" << anchor;
            ++links;
        }
    }
    EXPECT_GT(links, 20);
}

class HelpCommands : public ::testing::Test {
protected:
    // Can be called again in one test for the other mode. The old program and mode are destroyed
    // first, the program before its mode; assignment alone would build the new one while the old
    // one still lived.
    void Start(BOOL bWriter)
    {
        running.reset();
        mode.reset();
        mode = std::make_unique<ScopedMode>(bWriter);
        running = std::make_unique<RunningApp>(std::vector<std::string>{"--open", path});
        ASSERT_TRUE(running->started);
        ASSERT_TRUE(running->WaitForFirstPage());
    }
    void TearDown() override
    {
        running.reset();
        mode.reset();
    }
    // The command is an item of the program's menu, at any depth.
    static bool InMenu(const CMenu* menu, UINT nID)
    {
        // An item without a submenu hands the recursion a null menu, which ends it here.
        if (!menu)
            return false;
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            if (menu->GetMenuItemID(i) == nID)
                return true;
            if (InMenu(menu->GetSubMenu(i), nID))
                return true;
        }
        return false;
    }
    bool Enabled(UINT nID)
    {
        Probe ui;
        ui.m_nID = nID;
        ui.DoUpdate(running->frame(), TRUE);
        return ui.enabled != FALSE;
    }

    // Order matters: path is made with user.file, so user has to come first, and members are
    // destroyed in reverse, so user outlives the running program.
    IsolatedUser user;
    ModalScript script;
    std::string path = [this] {
        const std::string p = user.file("Sample.QXC");
        samplecourse::MakeCourse(p, samplecourse::SampleSpec());
        return p;
    }();
    std::unique_ptr<ScopedMode> mode;
    std::unique_ptr<RunningApp> running;
};

TEST_F(HelpCommands, TheCommandsTheGuideNamesAreWhereItSaysAndAsItSays)
{
    // What the guide says of each command, mode by mode.
    struct Named {
        BOOL bWriter;
        UINT nID;
        const char* what;
        bool inMenu;
        // Compared only where inMenu is true; in the two rows of commands left out of Reader
        // mode's menu it has no effect.
        bool enabled;
    } named[] = {
        {FALSE, ID_FILE_OPEN, "File > Open", true, true},
        {FALSE, ID_PRINT_PAGE, "no Print in Reader mode's menu", false, true},
        {FALSE, ID_VIEW_FULLSCREEN, "no Full Screen in Reader mode's View menu", false, true},
        {TRUE, ID_FILE_OPEN, "File > Open", true, true},
        {TRUE, ID_PRINT_PAGE, "File > Print > Page", true, true},
        {TRUE, ID_VIEW_FULLSCREEN, "View > Full Screen", true, true},
        {TRUE, ID_EXPORT_PAGE_HTML, "Tools > Export > Page to HTML", true, true},
        {TRUE, ID_EXPORT_BOOK_HTML, "Book to HTML stays greyed", true, false},
        {TRUE, ID_EXPORT_COURSE_HTML, "Course to HTML stays greyed", true, false},
        {TRUE, ID_INSERT_JAVASCRIPT, "Insert > JavaScript opens the wizard", true, true},
    };
    for (BOOL bWriter : {FALSE, TRUE}) {
        Start(bWriter);
        const CMenu* menu = running->frame()->GetMenu();
        ASSERT_NE(menu, nullptr);
        for (const Named& n : named) {
            if (n.bWriter != bWriter)
                continue;
            EXPECT_EQ(InMenu(menu, n.nID), n.inMenu) << n.what;
            if (n.inMenu)
                EXPECT_EQ(Enabled(n.nID), n.enabled) << n.what;
        }
    }
}

TEST_F(HelpCommands, CtrlPPrintsThePageWhereTheMenuHasPrint)
{
    const std::string pdf = user.file("page.pdf");
    platform::ScopedPdfPrinter printer(pdf.c_str());
    for (BOOL bWriter : {FALSE, TRUE}) {
        Start(bWriter);
        int printDialogs = 0;
        script.onDialog = [&](platform::ModalStep& step) -> std::optional<int> {
            if (step.caption != "Print")
                return std::nullopt;
            ++printDialogs;
            return IDCANCEL;
        };
        CWnd* view = running->view();
        platform::SimulateKeyToFocus(view->GetSafeHwnd(), 'P', true, "", MK_CONTROL);
        platform::SimulateKeyToFocus(view->GetSafeHwnd(), 'P', false, "", MK_CONTROL);
        AfxPumpPendingMessages(); // what the key posted has run
        // In Reader mode the count is already 0, so this wait is satisfied at once; the pump
        // before it is what gives an unwanted dialog its chance to be counted. In Writer mode the
        // wait lasts until the count reaches 1.
        PumpUntil([&] { return printDialogs == (bWriter ? 1 : 0); });
        // The handler refers to printDialogs, which ends with this round of the loop.
        script.onDialog = nullptr;
        EXPECT_EQ(printDialogs, bWriter ? 1 : 0) << (bWriter ? "Writer" : "Reader");
    }
}

} // namespace
