// Runs a test under a German locale, whose decimal point is a comma, the
// way the program runs for such a user (the window toolkit takes the user's
// locale at start-up). When the machine has no such locale generated, one
// is compiled with localedef into a temporary folder and found through
// LOCPATH. The previous locale comes back when the object goes away.
#pragma once

#include "tests/support/TempDir.h"

#include <memory>
#include <string>

namespace testsupport {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // FALSE when no such locale could be set or made: the test skips.
    bool active() const { return m_active; }

private:
    bool TrySet();

    bool m_active = false;
    std::string m_savedLocale;
    std::string m_savedLocPath;
    bool m_hadLocPath = false;
    std::unique_ptr<TempDir> m_dir;
};

} // namespace testsupport
