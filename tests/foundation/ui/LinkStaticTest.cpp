/*
 * Checks the link control: completing addresses, opening them, its colours, shortcut files,
 * context menu and clipboard. The fixture creates a real link window and replaces the process
 * launcher, so opening a link only adds an entry to m_launched, and m_launchResult decides whether
 * it succeeded. Tests drive the control by window messages; a click only posts its command, so
 * pending messages must be pumped before the result is visible. Folder tests point environment
 * variables at a temporary directory.
 */
#include "foundation/ui/LinkStatic.h"

#include "foundation/RunApplication.h"
#include "foundation/ui/HLinkSheet.h"
#include "platform/core/Modal.h"
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/MessageLoop.h"
#include "resources/ids/HLinkPage.h"
#include "resources/ids/LinkStatic.h"
#include "tests/support/TempDir.h"

#include "platform/ui/Clipboard.h"
#include "tests/support/ScopedModalHook.h"
#include "tests/support/ScopedOverride.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

// Opened as binary so that the carriage returns in shortcut files can be compared. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Also true for directories; any failure of stat counts as not existing.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Sets an environment variable for the test's lifetime.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar()
    {
        // A variable that was not set before is removed again, because an empty value is not the
        // same as none.
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

class LinkStaticTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        // Reads m_launchResult at the time of the launch, so a test can change the outcome between
        // two openings.
        m_launcher.emplace(foundation::SetProcessLauncher, [this](const std::vector<std::string>& argv) {
            m_launched.push_back(argv);
            return m_launchResult;
        });
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr));
        ASSERT_TRUE(m_link.Create("Veldran Home", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 10, 210, 30), &m_parent, 700));
        // Given without a protocol on purpose: tests can tell the address as entered from the
        // completed one.
        m_link.SetURL("www.example.org/start");
    }
    void TearDown() override
    {
        // Destroys the link window too, as a child of the parent, before the members are
        // destroyed.
        m_parent.DestroyWindow();
    }

    testsupport::IsolatedProfile m_profile;
    testsupport::TempDir m_dir;
    CWnd m_parent;
    CLinkStatic m_link;
    std::optional<testsupport::ScopedOverride> m_launcher;
    std::vector<std::vector<std::string>> m_launched;
    // Zero means the launch succeeded; another value, such as the 2 used below, means failure.
    int m_launchResult = 0;
};

TEST(LinkStaticText, ProtocolIsGuessedOnlyWhenMissing)
{
    // A missing protocol is chosen by the start of the name: "ftp." gives ftp, other text http.
    // The colon of a drive letter does not count as a protocol, and an empty address stays empty.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"www.example.org", "http://www.example.org"},
        {"ftp.example.org/pub", "ftp://ftp.example.org/pub"},
        {"http://example.org", "http://example.org"},
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"C:\\DOCS\\A.HTM", "http://C:\\DOCS\\A.HTM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString(CLinkStatic::GuessProtocol(c.in)), CString(c.out)) << c.in;
    EXPECT_EQ(CLinkStatic::MakeShortcutText("www.example.org"),
              CString("[InternetShortcut]\r\nURL=http://www.example.org\r\n"));
}

TEST_F(LinkStaticTest, OpenGoesToTheDesktopHandlerAsAnArgumentList)
{
    m_link.SetURL("http://example.org/a b;rm -rf ~");
    EXPECT_TRUE(m_link.OpenLink());
    ASSERT_EQ(m_launched.size(), 1u);
    // The address remains a single argument, blanks and semicolon included, because no shell
    // splits it.
    EXPECT_EQ(m_launched[0], (std::vector<std::string>{"xdg-open", "http://example.org/a b;rm -rf ~"}));
}

TEST_F(LinkStaticTest, ClickPostsOpenAndOnlySuccessMarksVisited)
{
    m_launchResult = 2;
    m_link.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    // Posted, not yet run.
    EXPECT_TRUE(m_launched.empty());
    // Runs the posted open command. The launch fails with 2, so the link keeps its normal colour.
    AfxPumpPendingMessages();
    ASSERT_EQ(m_launched.size(), 1u);
    EXPECT_EQ(m_link.GetColorState(), CLinkStatic::STATE_NORMAL);

    m_launchResult = 0;
    // Sent rather than posted, so the link has been opened when the call returns and no pumping is
    // needed.
    m_link.SendMessage(WM_COMMAND, ID_HLINK_OPEN, 0);
    EXPECT_EQ(m_link.GetColorState(), CLinkStatic::STATE_VISITED);
    EXPECT_EQ(m_link.GetCurrentColor(), RGB(128, 0, 128));
}

TEST_F(LinkStaticTest, OpeningWhileHoveredShowsVisitedWhenThePointerLeaves)
{
    m_link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(m_link.GetColorState(), CLinkStatic::STATE_HOVER);
    EXPECT_EQ(m_link.GetCurrentColor(), RGB(255, 0, 0));
    m_link.SendMessage(WM_COMMAND, ID_HLINK_OPEN, 0);
    // Hovering takes precedence over visited as long as the pointer is on the link.
    EXPECT_EQ(m_link.GetColorState(), CLinkStatic::STATE_HOVER);
    // The link is 200 pixels wide, so x = 500 lies outside; leaving must also release the mouse
    // capture.
    m_link.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(m_link.GetColorState(), CLinkStatic::STATE_VISITED);
    EXPECT_NE(CWnd::GetCapture(), &m_link);
}

TEST_F(LinkStaticTest, FavoritesShortcutIsNamedAfterTheTextUnderTheDataHome)
{
    EnvVar data("XDG_DATA_HOME", m_dir.path());
    EXPECT_EQ(CLinkStatic::GetSpecialFolder(CLinkStatic::CSIDL_FAVORITES),
              m_dir.path() + "/Veldran/Brevalincoursia/Favorites");
    // The test creates no Favorites folder itself; the control has to make it under the data home.
    ASSERT_TRUE(m_link.AddShortcutToFolder(CLinkStatic::CSIDL_FAVORITES));
    const std::string file = m_dir.path() + "/Veldran/Brevalincoursia/Favorites/Veldran Home.url";
    EXPECT_EQ(ReadFile(file), "[InternetShortcut]\r\nURL=http://www.example.org/start\r\n");
    // No temporary file may be left beside the finished shortcut.
    EXPECT_FALSE(Exists(file + ".tmp"));
}

TEST_F(LinkStaticTest, DesktopFromUserDirsElseHomeDesktop)
{
    // user-dirs.dirs in the isolated configuration names the desktop.
    const std::string desk = m_dir.path() + "/Schreibtisch";
    // The folder must exist, since the control does not create a missing desktop.
    ASSERT_EQ(::mkdir(desk.c_str(), 0700), 0);
    {
        // The inner block closes the stream, so the file is completely written before the control
        // reads it.
        std::ofstream dirs(m_profile.path() + "/user-dirs.dirs");
        dirs << "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    }
    // $HOME in the file is replaced by this value, which turns the entry into the path in desk.
    EnvVar home("HOME", m_dir.path());
    EXPECT_EQ(CLinkStatic::GetSpecialFolder(CLinkStatic::CSIDL_DESKTOP), desk);
    m_link.SendMessage(WM_COMMAND, ID_HLINK_ADDTODESKTOP, 0);
    EXPECT_TRUE(Exists(desk + "/Veldran Home.url"));

    ::unlink((m_profile.path() + "/user-dirs.dirs").c_str());
    // With the file gone, the desktop falls back to the Desktop folder under HOME.
    EXPECT_EQ(CLinkStatic::GetSpecialFolder(CLinkStatic::CSIDL_DESKTOP), m_dir.path() + "/Desktop");
    // A missing desktop folder is not made up.
    EXPECT_FALSE(m_link.AddShortcutToFolder(CLinkStatic::CSIDL_DESKTOP));
}

TEST_F(LinkStaticTest, TextsThatAreNoFileNameAreRefused)
{
    EnvVar data("XDG_DATA_HOME", m_dir.path());
    // The window text becomes the file name, so empty text, "..", either kind of slash and a line
    // break are refused.
    for (const char* text : {"", "..", "../../escape", "a/b", "a\\b", "line\nbreak"}) {
        m_link.SetWindowText(text);
        EXPECT_FALSE(m_link.AddShortcutToFolder(CLinkStatic::CSIDL_FAVORITES)) << text;
    }
    // Longer than the 255 bytes that common Linux file systems allow for a name.
    m_link.SetWindowText(CString('x', 300));
    EXPECT_FALSE(m_link.AddShortcutToFolder(CLinkStatic::CSIDL_FAVORITES));
    EXPECT_FALSE(Exists(m_dir.path() + "/escape.url"));
}

TEST_F(LinkStaticTest, ContextMenuCommandsAndReadOnlyProperties)
{
    EnvVar data("XDG_DATA_HOME", m_dir.path());
    CString menuItems;
    CString textShown, addressShown;
    testsupport::ScopedModalHook hook([&](platform::ModalStep& step) -> std::optional<int> {
        // Stands in for the user's choice in the menu: the returned number is the chosen command,
        // and step.text lists the items one per line.
        if (step.kind == platform::ModalKind::Tracking) {
            menuItems = step.text;
            return ID_HLINK_ADDTOFAVORITES;
        }
        if (step.kind == platform::ModalKind::Dialog) {
            auto* sheet = static_cast<CPropertySheet*>(step.window);
            CPropertyPage* page = sheet->GetPage(0);
            // The controls can only be read once the page has a window.
            if (page && page->GetSafeHwnd()) {
                page->GetDlgItemText(IDC_HLINK_TEXT, textShown);
                page->GetDlgItemText(IDC_HLINK_ADDRESS, addressShown);
            }
            return IDOK;
        }
        return IDOK;
    });
    // The position -1, -1 is what Windows sends when the menu is opened from the keyboard.
    m_link.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_link.GetSafeHwnd()), MAKELPARAM(-1, -1));
    AfxPumpPendingMessages();
    EXPECT_EQ(menuItems, CString("&Open\nCopy Shor&tcut\nAdd to &Favorites\nAdd to &Desktop\nP&roperties\n"));
    EXPECT_TRUE(Exists(m_dir.path() + "/Veldran/Brevalincoursia/Favorites/Veldran Home.url"));

    m_link.SendMessage(WM_COMMAND, ID_HLINK_PROPERTIES, 0);
    EXPECT_EQ(textShown, CString("Veldran Home"));
    // The page shows the address as entered, without the protocol that the shortcut file gets.
    EXPECT_EQ(addressShown, CString("www.example.org/start"));
}

TEST_F(LinkStaticTest, CopyShortcutUsesTheInstalledClipboard)
{
    CString copied;
    testsupport::ScopedOverride clipboard(CLinkStatic::SetClipboardWriter, [&](const CString& text) {
        copied = text;
        return TRUE;
    });
    m_link.SendMessage(WM_COMMAND, ID_HLINK_COPYSHORTCUT, 0);
    EXPECT_EQ(copied, CString("www.example.org/start"));
}

TEST_F(LinkStaticTest, CopyShortcutPutsTheAddressOnTheClipboard)
{
    // Puts another text on the clipboard first, so the final comparison only passes if the command
    // replaced it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // GHND fills the block with zeros, so the three copied letters are followed by a terminating
    // null.
    HGLOBAL old = GlobalAlloc(GHND, 4);
    std::memcpy(GlobalLock(old), "old", 3);
    GlobalUnlock(old);
    // From here on the clipboard owns the block, so it must not be freed here.
    SetClipboardData(CF_TEXT, old);
    // Must be closed before the command, since the control has to open the clipboard itself.
    CloseClipboard();

    m_link.SendMessage(WM_COMMAND, ID_HLINK_COPYSHORTCUT, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle still belongs to the clipboard, so it is only locked and unlocked, and only while
    // the clipboard is open.
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "www.example.org/start");
    GlobalUnlock(h);
    CloseClipboard();
}

} // namespace
