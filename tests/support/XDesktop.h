// The desktop as a user and a window manager meet it on an X server: the
// top-level windows with what they tell the manager about their size and
// buttons, the windows the manager lists and their stacking, which one is
// active, and a mouse and keyboard of the user's own that move the real X
// pointer and press real keys (the XTEST extension). For tests that link
// xcb and xcb-xtest and run on an X server of their own (TestDesktop).
#pragma once

#include "tests/support/BusyMachine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedEnv.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Whether this process runs on an X server (as TestDesktop runs the cases).
inline bool OnAnXServer()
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
    bool dialogType = false;              // its first window type is a dialog's
    xcb_window_t transientFor = XCB_NONE; // the window it belongs to

    bool OneSizeOnly() const
    {
        return hasMin && hasMax && minWidth == maxWidth && minHeight == maxHeight;
    }
};

class XDesktop {
public:
    XDesktop() : m_conn(xcb_connect(nullptr, nullptr)) {}
    ~XDesktop() { xcb_disconnect(m_conn); }
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool Connected() const { return xcb_connection_has_error(m_conn) == 0; }
    bool ManagerRunning() { return !RootList("_NET_SUPPORTING_WM_CHECK").empty(); }

    // The shown top-level window with this caption, read from the server.
    std::optional<ManagedWindow> Find(const std::string& caption)
    {
        const xcb_window_t window = FindByName(caption);
        if (window == XCB_NONE)
            return std::nullopt;
        return Read(window);
    }

    // What the window tells the window manager, read from the server.
    std::optional<ManagedWindow> Read(xcb_window_t window)
    {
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
        const std::vector<uint32_t> types = Property(window, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
        w.dialogType = !types.empty() && types.front() == Atom("_NET_WM_WINDOW_TYPE_DIALOG");
        const std::vector<uint32_t> transient = Property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        w.transientFor = transient.empty() ? XCB_NONE : transient.front();
        return w;
    }

    // The managed window with this caption, from the manager's list.
    xcb_window_t Client(const std::string& caption)
    {
        for (xcb_window_t window : RootList("_NET_CLIENT_LIST"))
            if (Name(window) == caption)
                return window;
        return XCB_NONE;
    }
    // The managed windows from the bottom of the stack to its top.
    std::vector<xcb_window_t> Stacking() { return RootList("_NET_CLIENT_LIST_STACKING"); }
    // Whether a is above b in the manager's stacking order.
    bool Above(xcb_window_t a, xcb_window_t b)
    {
        const std::vector<xcb_window_t> order = Stacking();
        const auto ia = std::find(order.begin(), order.end(), a);
        const auto ib = std::find(order.begin(), order.end(), b);
        return ia != order.end() && ib != order.end() && ia > ib;
    }
    xcb_window_t Active()
    {
        const std::vector<xcb_window_t> active = RootList("_NET_ACTIVE_WINDOW");
        return active.empty() ? XCB_NONE : active.front();
    }
    // The stacking order and the two windows, for a failure's message.
    std::string Describe(xcb_window_t a, xcb_window_t b)
    {
        std::string out = "stacking";
        for (xcb_window_t w : Stacking())
            out += " " + std::to_string(w) + (w == a ? "*" : w == b ? "+" : "");
        return out + " (" + std::to_string(a) + " above " + std::to_string(b) + "?)";
    }

    // Where a window's top left corner is on the screen.
    bool Origin(xcb_window_t window, int& x, int& y)
    {
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, window, Root(), 0, 0),
                                            nullptr),
            &std::free);
        if (!reply)
            return false;
        x = reply->dst_x;
        y = reply->dst_y;
        return true;
    }

    // The pointer moves to a point of the screen, as the user's hand moves
    // the mouse there.
    void MovePointer(int x, int y)
    {
        FakeMotion(x, y);
        Sync();
    }
    // The size of a window's inside.
    bool Size(xcb_window_t window, int& width, int& height)
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr), &std::free);
        if (!reply)
            return false;
        width = reply->width;
        height = reply->height;
        return true;
    }
    // Whether the manager still lists the window.
    bool Listed(xcb_window_t window)
    {
        for (xcb_window_t w : RootList("_NET_CLIENT_LIST"))
            if (w == window)
                return true;
        return false;
    }

    // Where the pointer is on the screen.
    bool PointerAt(int& x, int& y)
    {
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, Root()), nullptr), &std::free);
        if (!reply)
            return false;
        x = reply->root_x;
        y = reply->root_y;
        return true;
    }
    // A click of the left button at a point of the screen, as a user's.
    void Click(int x, int y)
    {
        FakeMotion(x, y);
        xcb_test_fake_input(m_conn, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_conn, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    // The left button goes down at a point of the screen and stays down
    // (a drag begins), and comes up where the pointer is.
    void PressAt(int x, int y)
    {
        FakeMotion(x, y);
        xcb_test_fake_input(m_conn, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    void ReleaseButton()
    {
        xcb_test_fake_input(m_conn, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    // Gives the keyboard a key for a character its layout lacks (as a
    // layout that holds it has one): a key code without symbols takes the
    // small and the capital letter's keysyms, for good. Programs started
    // afterwards read it with the rest of the keyboard. True when a key
    // gives the keysym now.
    bool HoldKeysym(uint32_t lower, uint32_t upper)
    {
        if (KeyCode(lower) != 0)
            return true;
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(
                m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
            &std::free);
        if (!map || map->keysyms_per_keycode < 2)
            return false;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int per = map->keysyms_per_keycode;
        for (int i = count - 1; i >= 0; --i) {
            if (std::any_of(syms + i * per, syms + (i + 1) * per, [](xcb_keysym_t s) { return s != 0; }))
                continue;
            std::vector<xcb_keysym_t> given(static_cast<size_t>(per), 0);
            given[0] = lower;
            given[1] = upper;
            xcb_change_keyboard_mapping(m_conn, 1, static_cast<xcb_keycode_t>(setup->min_keycode + i),
                                        static_cast<uint8_t>(per), given.data());
            Sync();
            return KeyCode(lower) != 0;
        }
        return false;
    }
    // A press and release of the key that gives the keysym, as a user's.
    void Key(uint32_t keysym) { Chord(0, keysym); }
    // The key pressed while a modifier key (Control_L, Shift_L...) is held
    // down; 0: none.
    void Chord(uint32_t modifier, uint32_t keysym)
    {
        const uint8_t held = modifier != 0 ? KeyCode(modifier) : 0;
        const uint8_t code = KeyCode(keysym);
        if (code == 0 || (modifier != 0 && held == 0))
            return;
        if (held != 0)
            xcb_test_fake_input(m_conn, XCB_KEY_PRESS, held, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_conn, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_conn, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        if (held != 0)
            xcb_test_fake_input(m_conn, XCB_KEY_RELEASE, held, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    // Each character of a text of small letters, digits and spaces typed.
    void Type(const std::string& text)
    {
        for (char c : text)
            Key(static_cast<unsigned char>(c));
    }

private:
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root; }

    // The key code whose first symbol is the keysym; 0 when none.
    uint8_t KeyCode(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(
                m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
            &std::free);
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < count; ++i)
            if (syms[i * map->keysyms_per_keycode] == keysym)
                return static_cast<uint8_t>(setup->min_keycode + i);
        return 0;
    }

    void FakeMotion(int x, int y)
    {
        xcb_test_fake_input(m_conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(), static_cast<int16_t>(x),
                            static_cast<int16_t>(y), 0);
    }

    // Waits until the server has carried out what was sent: a server that
    // finds a connection closed drops the requests it has not read yet, so
    // a key sent just before the connection closes may never be pressed.
    void Sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

    std::vector<xcb_window_t> RootList(const char* property)
    {
        std::vector<xcb_window_t> out;
        for (uint32_t v : Property(Root(), Atom(property), XCB_ATOM_WINDOW, 1024))
            out.push_back(v);
        return out;
    }

    xcb_atom_t Atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::vector<uint32_t> Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t longs = 64)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, property, type, 0, longs), nullptr),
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
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, Root()), nullptr), &std::free);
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

// An X server of the test's own for as long as it lives, named in DISPLAY
// with the xcb platform for the programs the test starts there; with a
// window manager (openbox) when asked, which has taken the screen before
// Ready() answers true.
class TestDesktop {
public:
    explicit TestDesktop(bool withManager)
        : m_display("DISPLAY", m_server.display()), m_platform("QT_QPA_PLATFORM", "xcb")
    {
        if (m_server.display().empty() || !withManager)
            return;
        m_manager = StartProgram({"openbox", "--sm-disable"});
        if (m_manager <= 0)
            return;
        XDesktop desktop;
        const int patience = RoomForABusyMachine(10000);
        for (int waited = 0; desktop.Connected() && waited < patience && !desktop.ManagerRunning(); waited += 10)
            ::usleep(10000);
        m_managerRunning = desktop.Connected() && desktop.ManagerRunning();
        // The manager has taken the screen before the windows come.
        ::usleep(500000);
    }
    ~TestDesktop() { EndProgram(m_manager); }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    bool Ready() const { return !m_server.display().empty() && (m_manager == 0 || m_managerRunning); }

    // This test program again, with the filter, on the desktop; how it
    // ended (as WaitForProgram says it), -1 when it did not start, -2 when
    // it was stuck.
    int RunTests(const std::string& filter) const
    {
        const pid_t child = StartProgram({"/proc/self/exe", "--gtest_filter=" + filter});
        return child > 0 ? WaitForProgram(child, kTestRunLimitMs) : -1;
    }

private:
    XServer m_server;
    ScopedEnv m_display;
    ScopedEnv m_platform;
    pid_t m_manager = 0;
    bool m_managerRunning = false;
};

} // namespace testsupport
