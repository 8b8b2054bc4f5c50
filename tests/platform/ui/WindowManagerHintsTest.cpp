// What a window manager is told about the program's top-level windows, read
// as the manager reads it from an X server: a dialog without a sizing border
// has one size only (its WM_NORMAL_HINTS give the same smallest and largest
// size, so the manager draws no sizing handle under it and offers no
// maximise), and its frame offers a minimise or maximise button only where
// the dialog's style asks for one. Windows with a sizing border, and Zoom
// Image (which the program maximises), stay free to be sized.
//
// The windows are shown on an X server of the test's own, in a process of
// its own (the test program again, on the xcb platform).
#include "platform/resources/Resources.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Messages.h"
#include "resources/ids/ImageMenu.h"
#include "resources/ids/ImageViewerDlg.h"
#include "resources/ids/MediaChooser.h"
#include "resources/ids/TocDlg.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunEvents.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

bool OnAnXServer()
{
    const char* platformName = std::getenv("QT_QPA_PLATFORM");
    return platformName && std::strcmp(platformName, "xcb") == 0 && std::getenv("DISPLAY");
}

// ICCCM WM_SIZE_HINTS flags and Motif decoration bits.
constexpr uint32_t kPMinSize = 1u << 4;
constexpr uint32_t kPMaxSize = 1u << 5;
constexpr uint32_t kMwmHintsDecorations = 1u << 1;
constexpr uint32_t kMwmDecorMinimize = 1u << 5;
constexpr uint32_t kMwmDecorMaximize = 1u << 6;

// One top-level window as the window manager sees it.
struct ManagedWindow {
    int width = 0, height = 0;
    bool hasMin = false, hasMax = false;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    bool minimiseButton = false, maximiseButton = false;

    bool OneSizeOnly() const
    {
        return hasMin && hasMax && minWidth == maxWidth && minHeight == maxHeight;
    }
};

class XServerView {
public:
    XServerView() : m_conn(xcb_connect(nullptr, nullptr)) {}
    ~XServerView() { xcb_disconnect(m_conn); }
    XServerView(const XServerView&) = delete;
    XServerView& operator=(const XServerView&) = delete;

    bool Connected() const { return xcb_connection_has_error(m_conn) == 0; }

    // The top-level window with this caption, read from the server.
    std::optional<ManagedWindow> Find(const std::string& caption)
    {
        const xcb_window_t window = FindByName(caption);
        if (window == XCB_NONE)
            return std::nullopt;
        ManagedWindow w;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr), &std::free);
        if (!geometry)
            return std::nullopt;
        w.width = geometry->width;
        w.height = geometry->height;
        const std::vector<uint32_t> hints = Property(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
        if (hints.size() >= 9) {
            w.hasMin = (hints[0] & kPMinSize) != 0;
            w.hasMax = (hints[0] & kPMaxSize) != 0;
            w.minWidth = static_cast<int>(hints[5]);
            w.minHeight = static_cast<int>(hints[6]);
            w.maxWidth = static_cast<int>(hints[7]);
            w.maxHeight = static_cast<int>(hints[8]);
        }
        const xcb_atom_t motif = Atom("_MOTIF_WM_HINTS");
        const std::vector<uint32_t> mwm = Property(window, motif, motif);
        if (mwm.size() >= 3 && (mwm[0] & kMwmHintsDecorations)) {
            w.minimiseButton = (mwm[2] & kMwmDecorMinimize) != 0;
            w.maximiseButton = (mwm[2] & kMwmDecorMaximize) != 0;
        }
        return w;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::vector<uint32_t> Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, property, type, 0, 64), nullptr),
            &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    std::string Name(xcb_window_t window)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_conn,
                                   xcb_get_property(m_conn, 0, window, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 256),
                                   nullptr),
            &std::free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    }

    xcb_window_t FindByName(const std::string& caption)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, screen->root), nullptr), &std::free);
        if (!tree)
            return XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, children[i]), nullptr),
                &std::free);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && Name(children[i]) == caption)
                return children[i];
        }
        return XCB_NONE;
    }

    xcb_connection_t* m_conn;
};

struct DialogCase {
    UINT templateId;
    const char* what;
    bool oneSize;
    bool minimiseButton;
    bool maximiseButton;
};

std::ostream& operator<<(std::ostream& os, const DialogCase& c) { return os << c.what; }

class DialogOnX : public ::testing::TestWithParam<DialogCase> {};

// A dialog of the program's resources shown modeless; it then grows by its
// skin's margin, as every dialog of the program does after it is made.
TEST_P(DialogOnX, TellsTheWindowManagerWhetherItMayBeSized)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "runs on an X server, from WindowManagerHints.DialogsOnAnXServer";
    const DialogCase& c = GetParam();
    XServerView server;
    ASSERT_TRUE(server.Connected());
    CDialog dialog(c.templateId);
    ASSERT_TRUE(dialog.Create(c.templateId));
    CString caption;
    dialog.GetWindowText(caption);
    ASSERT_FALSE(caption.IsEmpty());
    CRect rc;
    dialog.GetWindowRect(&rc);
    dialog.SetWindowPos(nullptr, 0, 0, rc.Width() + 20, rc.Height() + 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.ShowWindow(SW_SHOW);
    CRect client;
    dialog.GetClientRect(&client);
    std::optional<ManagedWindow> shown;
    ASSERT_TRUE(testsupport::RunUntil([&] {
        shown = server.Find(caption.GetString());
        return shown && shown->width == client.Width() && shown->height == client.Height();
    })) << caption.GetString();
    EXPECT_EQ(shown->OneSizeOnly(), c.oneSize)
        << "min " << shown->minWidth << "x" << shown->minHeight << ", max " << shown->maxWidth << "x" << shown->maxHeight;
    if (c.oneSize) {
        EXPECT_EQ(shown->minWidth, client.Width());
        EXPECT_EQ(shown->minHeight, client.Height());
    }
    EXPECT_EQ(shown->minimiseButton, c.minimiseButton);
    EXPECT_EQ(shown->maximiseButton, c.maximiseButton);

    // The program itself still sizes a shown dialog, and the window manager
    // hears of the new size.
    dialog.GetWindowRect(&rc);
    dialog.SetWindowPos(nullptr, 0, 0, rc.Width() + 30, rc.Height() + 10, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.GetClientRect(&client);
    const CRect before(0, 0, shown->width, shown->height);
    EXPECT_EQ(client.Width(), before.Width() + 30);
    EXPECT_EQ(client.Height(), before.Height() + 10);
    ASSERT_TRUE(testsupport::RunUntil([&] {
        shown = server.Find(caption.GetString());
        return shown && shown->width == client.Width() && shown->height == client.Height();
    })) << caption.GetString();
    if (c.oneSize) {
        EXPECT_TRUE(shown->OneSizeOnly());
        EXPECT_EQ(shown->maxWidth, client.Width());
        EXPECT_EQ(shown->maxHeight, client.Height());
    }
    dialog.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    ProgramDialogs, DialogOnX,
    ::testing::Values(DialogCase{IDD_TOC, "Table of Contents: one size, no minimise or maximise", true, false, false},
                      DialogCase{IDD_IMAGE_VIEWER, "Image Viewer: one size, no minimise or maximise", true, false, false},
                      DialogCase{IDD_MEDIA_LIBRARY, "Multimedia Library: one size, a minimise button", true, true, false},
                      DialogCase{IDD_ZOOM_IMAGE, "Zoom Image: sized by maximising, a maximise button", false, false,
                                 true}));

// The main window has a sizing border and both buttons.
TEST(FrameOnX, ASizingBorderLeavesTheWindowFreeToBeSized)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "runs on an X server, from WindowManagerHints.DialogsOnAnXServer";
    XServerView server;
    ASSERT_TRUE(server.Connected());
    auto* frame = new CFrameWnd; // it deletes itself when destroyed
    ASSERT_TRUE(frame->Create(nullptr, "Rahmen", WS_OVERLAPPEDWINDOW, CRect(20, 20, 620, 420)));
    frame->ShowWindow(SW_SHOW);
    std::optional<ManagedWindow> shown;
    ASSERT_TRUE(testsupport::RunUntil([&] { return (shown = server.Find("Rahmen")).has_value(); }));
    EXPECT_FALSE(shown->OneSizeOnly());
    EXPECT_TRUE(shown->minimiseButton);
    EXPECT_TRUE(shown->maximiseButton);
    frame->DestroyWindow();
}

TEST(WindowManagerHints, DialogsOnAnXServer)
{
    if (!testsupport::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    testsupport::XServer server;
    ASSERT_FALSE(server.display().empty());
    testsupport::ScopedEnv display("DISPLAY", server.display());
    testsupport::ScopedEnv platformName("QT_QPA_PLATFORM", "xcb");
    const pid_t child = testsupport::StartProgram({"/proc/self/exe", "--gtest_filter=ProgramDialogs/DialogOnX.*:FrameOnX.*"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(testsupport::WaitForProgram(child), 0);
}

} // namespace
