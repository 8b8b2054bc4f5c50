// A page of the browser engine for the tests of exported HTML: loads a file
// in a view offscreen, clicks and types into it as a reader does (mouse and
// key events through the engine), runs scripts in it, and reads back values,
// the message boxes and script errors the page raised and where it went.
// The engine is used here only, apart from the program's own browser window.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class WebPageScript {
public:
    WebPageScript();
    ~WebPageScript();
    WebPageScript(const WebPageScript&) = delete;
    WebPageScript& operator=(const WebPageScript&) = delete;

    // Loads the file; false when it did not load in time.
    bool Load(const std::string& path);
    // Runs the script in the page and gives its result as text ("" when it
    // gave nothing in time).
    std::string Run(const std::string& script);
    // The error messages the page's scripts raised so far.
    std::vector<std::string> Errors() const;

    // ---- a reader's hand: real mouse and key input through the engine ----
    // Clicks the left button at a point of the page (view coordinates).
    void ClickAt(int x, int y);
    // Clicks the middle of the first element the CSS selector finds; false
    // when there is none or it takes no room.
    bool Click(const std::string& selector);
    // Types the text key by key into what has the focus ("\b" is Backspace).
    void Type(const std::string& text);
    // Presses and releases Enter.
    void PressEnter();
    // The texts of the browser's message boxes (alert) so far; each was
    // answered with OK.
    std::vector<std::string> Alerts() const;
    // The address shown now.
    std::string Url() const;
    // Waits until the shown address ends with the text and its page has
    // loaded.
    bool WaitForUrl(const std::string& end);
    // Runs the event loop for a while (the page's timers run).
    static void Pump(int milliseconds);
    // The page as shown, as a PNG file.
    bool Grab(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
