// The desktop as a user meets it on an X server: the windows the window
// manager lists, which one is active, and a mouse of the user's own that
// moves the real X pointer (the XTEST extension). For tests that link xcb
// and xcb-xtest and run on an X server of their own.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class XDesktop {
public:
    XDesktop() : m_conn(xcb_connect(nullptr, nullptr)) {}
    ~XDesktop() { xcb_disconnect(m_conn); }
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool Connected() const { return xcb_connection_has_error(m_conn) == 0; }
    bool ManagerRunning() { return !RootList("_NET_SUPPORTING_WM_CHECK").empty(); }

    // The managed window with this caption, from the manager's list.
    xcb_window_t Client(const std::string& caption)
    {
        for (xcb_window_t window : RootList("_NET_CLIENT_LIST"))
            if (Name(window) == caption)
                return window;
        return XCB_NONE;
    }
    xcb_window_t Active()
    {
        const std::vector<xcb_window_t> active = RootList("_NET_ACTIVE_WINDOW");
        return active.empty() ? XCB_NONE : active.front();
    }

    // Where a window's top left corner is on the screen.
    bool Origin(xcb_window_t window, int& x, int& y)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, window, screen->root, 0, 0),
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
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        xcb_test_fake_input(m_conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, static_cast<int16_t>(x),
                            static_cast<int16_t>(y), 0);
        Sync();
    }
    // A click of the left button at a point of the screen, as a user's.
    void Click(int x, int y)
    {
        MovePointer(x, y);
        xcb_test_fake_input(m_conn, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_conn, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        Sync();
    }
    // A press and release of the key that gives the keysym, as a user's.
    void Key(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
            xcb_get_keyboard_mapping_reply(
                m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
            &std::free);
        if (!map)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        for (int i = 0; i < count; ++i) {
            if (syms[i * map->keysyms_per_keycode] != keysym)
                continue;
            const auto code = static_cast<uint8_t>(setup->min_keycode + i);
            xcb_test_fake_input(m_conn, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(m_conn, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            Sync();
            return;
        }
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
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
            xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, screen->root), nullptr), &std::free);
        if (!reply)
            return false;
        x = reply->root_x;
        y = reply->root_y;
        return true;
    }

private:
    // Waits until the server has carried out what was sent.
    void Sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

    std::vector<xcb_window_t> RootList(const char* property)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        std::vector<xcb_window_t> out;
        for (uint32_t v : Property(screen->root, Atom(property), XCB_ATOM_WINDOW, 1024))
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

    std::vector<uint32_t> Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t longs)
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

    xcb_connection_t* m_conn;
};

} // namespace testsupport
