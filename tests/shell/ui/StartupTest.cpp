// Start-up: the course named on the command line, the course appended to a
// copy of the program, and the plain start; the saved frame state's numbers.
#include "tests/shell/ui/ShellTestSupport.h"

#include "platform/profile/Profile.h"
#include "platform/ui/SimulatedInput.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/WindowCapture.h"
#include "resources/ids/MainFrame.h"
#include "store/ExeHeader.h"
#include "tests/support/ChildProcess.h"

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace shelltest;

// Runs a program and gives back what it printed.
std::string RunProgram(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::ProgramOutput(all);
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = user.file("Sample.QXC");
        ASSERT_TRUE(samplecourse::MakeCourse(path, samplecourse::SampleSpec()));
    }
    IsolatedUser user;
    ScopedEnv platformName{"QT_QPA_PLATFORM", "offscreen"};
    std::string path;
};

TEST_F(Startup, ACourseOnTheCommandLineOpensOnItsFirstPageWithoutMenu)
{
    const std::string out = RunProgram(SHELL_PROBE_PATH, {path});
    EXPECT_NE(out.find("started=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("title=Sample - Welcome\n"), std::string::npos) << out;
    EXPECT_NE(out.find("book=Introduction\npage=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("packaged=0\nmenu=0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("message: "), std::string::npos) << out;
    // The network, printing and the secret store load at their first use.
    EXPECT_NE(out.find("network=0 printing=0 secrets=0\n"), std::string::npos) << out;
    // The first page shows no browser: the browser engine is not loaded.
    EXPECT_NE(out.find("engine=0\n"), std::string::npos) << out;
    // Nor does it play anything: the sound and film engine is not loaded.
    EXPECT_NE(out.find("media=0\n"), std::string::npos) << out;
}

TEST_F(Startup, AMissingCourseOnTheCommandLineEndsTheProgram)
{
    const std::string out = RunProgram(SHELL_PROBE_PATH, {user.file("none.QXC")});
    EXPECT_NE(out.find("message: File Not Found.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("started=0\n"), std::string::npos) << out;
}

TEST_F(Startup, ACopyOfTheProgramWithAnAppendedCourseOpensIt)
{
    const std::string copy = user.file("intro");
    {
        std::ifstream in(SHELL_PROBE_PATH, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    ::chmod(copy.c_str(), 0755);
    {
        CExeHeader exe;
        ASSERT_EQ(exe.Open(copy.c_str()), 0);
        ASSERT_EQ(exe.AddAFile(path.c_str()), 0);
        exe.Close();
    }
    const std::string out = RunProgram(copy, {});
    EXPECT_NE(out.find("started=1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("title=intro - Welcome\n"), std::string::npos) << out;
    EXPECT_NE(out.find("book=Introduction\npage=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("packaged=1\nmenu=0\n"), std::string::npos) << out;
}

TEST_F(Startup, APlainStartKeepsTheMenuAndShowsNoCourse)
{
    ModalScript script;
    RunningApp running({});
    ASSERT_TRUE(running.started);
    ASSERT_NE(running.frame(), nullptr);
    EXPECT_NE(running.frame()->GetMenu(), nullptr);
    // No first page is due, and none came.
    EXPECT_TRUE(PumpUntil([&] { return !running.view()->IsFirstPageDue(); }));
    EXPECT_FALSE(running.view()->IsPageShown());
    EXPECT_EQ(running.app->m_bPackagedCourse, 0);
    // The empty view says how to open a course: its pixels hold text in a
    // colour other than the background's.
    CMentoraView* v = running.view();
    const CRect rc = v->GetClientRect();
    CClientDC screen(v);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap picture;
    picture.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height());
    CBitmap* pOld = memory.SelectObject(&picture);
    ASSERT_TRUE(RenderWindowInto(v, &memory, 0, 0));
    const COLORREF back = memory.GetPixel(rc.Width() - 2, rc.Height() - 2) & 0xFFFFFF;
    int nText = 0;
    for (int y = 0; y < std::min<int>(rc.Height(), 80); ++y)
        for (int x = 0; x < rc.Width(); ++x)
            nText += (memory.GetPixel(x, y) & 0xFFFFFF) != back;
    memory.SelectObject(pOld);
    EXPECT_GT(nText, 100);
    EXPECT_NE(std::string(CMentoraView::kEmptyStartHint).find("File > Open"), std::string::npos);
    EXPECT_EQ(platform::GetProfileInt("Settings", "ShowToolTips", 7), 1u);
}

// "--open" (./run.sh's way): the course opens as File Open opens it, the
// menu stays, and the Reader Mode button brings the author's full menu.
TEST_F(Startup, TheOpenOptionOpensTheCourseWithItsMenusAndWriterModeOneClickAway)
{
    ModalScript script;
    const ScopedMode mode(FALSE);
    RunningApp running({"--open", path});
    ASSERT_TRUE(running.started);
    ASSERT_TRUE(running.WaitForFirstPage());
    EXPECT_EQ(running.doc()->GetTitle(), "Sample - Welcome");
    CMainFrame* frame = running.frame();
    ASSERT_NE(frame->GetMenu(), nullptr);
    ASSERT_EQ(frame->GetMenu()->GetMenuItemCount(), 3);
    // --help says which menus this start shows.
    std::string said;
    for (UINT i = 0; i < 3; ++i) {
        CString strTitle;
        frame->GetMenu()->GetMenuString(i, strTitle, MF_BYPOSITION);
        strTitle.Remove('&');
        said += (i == 0 ? "" : i == 2 ? " and " : ", ") + std::string(strTitle.GetString());
    }
    EXPECT_EQ(said, "File, View and Help");
    EXPECT_NE(std::string(CommandLineUsage()).find("menu (" + said + " in Reader mode)"), std::string::npos)
        << CommandLineUsage();

    CToolBar& bar = frame->m_wndToolBar;
    const int nIndex = bar.CommandToIndex(ID_READER_MODE);
    ASSERT_GE(nIndex, 0);
    CRect rc;
    bar.GetItemRect(nIndex, &rc);
    platform::SimulateMouseButton(bar.m_hWnd, WM_LBUTTONDOWN, rc.CenterPoint());
    platform::SimulateMouseButton(bar.m_hWnd, WM_LBUTTONUP, rc.CenterPoint());
    PumpUntil([] { return IsWriterMode() != FALSE; });
    EXPECT_TRUE(IsWriterMode());
    ASSERT_NE(frame->GetMenu(), nullptr);
    EXPECT_GT(frame->GetMenu()->GetMenuItemCount(), 3);
}

// A course that "--open" cannot open leaves the program empty with its
// menu, as File Open does.
TEST_F(Startup, TheOpenOptionOnAMissingCourseKeepsTheEmptyProgram)
{
    ModalScript script;
    RunningApp running({"--open", user.file("none.QXC")});
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].rfind("File Not Found.", 0), 0u) << script.messages[0];
    ASSERT_TRUE(running.started);
    ASSERT_NE(running.frame(), nullptr);
    EXPECT_NE(running.frame()->GetMenu(), nullptr);
    EXPECT_FALSE(running.view()->IsPageShown());
}

TEST(ParseProfileNumber, ReadsDecimalHexAndSignsAndStopsAtOtherCharacters)
{
    struct Case {
        const char* text;
        std::vector<int> numbers;
        const char* rest;
    };
    const Case cases[] = {
        {"", {0}, ""},
        {"1,3", {1}, ",3"},
        {"  12  34 ", {12, 34}, ""},
        {"-5 0x1F 0XAb", {-5, 31, 0}, "XAb"},
        {"4294967295", {-1}, ""},
        {"0xffffFFFF", {-1}, ""},
        {"x9", {0}, "x9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* p = c.text;
        std::vector<int> numbers;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            numbers.push_back(ParseProfileNumber(p));
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_STREQ(p, c.rest);
    }
}

} // namespace
