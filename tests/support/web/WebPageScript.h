// A page of the browser engine for the tests of exported HTML: loads a file
// offscreen, runs scripts in it as a reader's clicks would, and reads back
// values and the script errors the page reported. The engine is used here
// only, apart from the program's own browser window.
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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace testsupport
