#include "foundation/ShownName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* what;
    std::string name;
    std::string shown;
};

// A name as long as a shown name may be stays whole; one character more is
// cut to its beginning and the ellipsis, whatever letters it holds.
TEST(ShownName, ANameLongerThanALineShowsItsBeginningAndAnEllipsis)
{
    const std::string full(kShownNameChars, 'a');
    const std::string umlauts(kShownNameChars + 1, '\xFC'); // "ü" in the program's code page
    const Case cases[] = {
        {"empty", "", ""},
        {"short, beyond ASCII", "Übungen \xFC", "Übungen \xFC"},
        {"as long as a shown name", full, full},
        {"one character more", full + "b", std::string(kShownNameChars - 1, 'a') + "\x85"},
        {"letters beyond ASCII", umlauts, std::string(kShownNameChars - 1, '\xFC') + "\x85"},
        {"200,000 characters", "Seite " + std::string(200000, 'x'),
         "Seite " + std::string(kShownNameChars - 7, 'x') + "\x85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CString shown = ShownName(c.name.c_str());
        EXPECT_EQ(std::string(shown.GetString()), c.shown);
        EXPECT_LE(shown.GetLength(), kShownNameChars);
    }
}

} // namespace
