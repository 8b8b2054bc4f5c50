/*
 * Checks that a ScopedOverride calls a setter with a new value and undoes it when the scope ends.
 * What comes back depends on the setter: the previous value if it returned one, otherwise an empty
 * value or the third argument. The setters work on globals that outlive each test, so the tests
 * leave them empty.
 */
#include "tests/support/ScopedOverride.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Setters of the two kinds the program has: one gives back the previous
// service, the other does not.
int* g_counter = nullptr;
int* SetCounter(int* counter)
{
    int* previous = g_counter;
    g_counter = counter;
    return previous;
}

std::string g_script;
void SetScript(const std::string& text)
{
    g_script = text;
}

std::function<int()> g_source;
void SetSource(std::function<int()> source)
{
    g_source = std::move(source);
}

TEST(ScopedOverride, RestoresThePreviousServiceTheSetterGaveBack)
{
    int outer = 0, inner = 0;
    g_counter = &outer;
    {
        testsupport::ScopedOverride override(SetCounter, &inner);
        EXPECT_EQ(g_counter, &inner);
    }
    EXPECT_EQ(g_counter, &outer);
    g_counter = nullptr;
}

TEST(ScopedOverride, ResetsASetterWithoutResultToNothingOrTheGivenValue)
{
    {
        testsupport::ScopedOverride script(SetScript, "STRINGTABLE");
        EXPECT_EQ(g_script, "STRINGTABLE");
    }
    EXPECT_EQ(g_script, "");
    {
        testsupport::ScopedOverride source(SetSource, [] { return 7; });
        EXPECT_EQ(g_source(), 7);
    }
    EXPECT_FALSE(g_source);
    {
        // "A" holds inside the scope and "B" after it, not the "" that stood before.
        testsupport::ScopedOverride script(SetScript, "A", std::string("B"));
        EXPECT_EQ(g_script, "A");
    }
    EXPECT_EQ(g_script, "B");
    g_script.clear();
}

int g_inner = 0;
// A failed ASSERT_TRUE returns from this function, which destroys the override.
// EXPECT_FATAL_FAILURE cannot use a test's local variables, so g_inner is a global.
void FailHalfway()
{
    testsupport::ScopedOverride override(SetCounter, &g_inner);
    ASSERT_TRUE(false) << "an assertion that ends the test early";
}

TEST(ScopedOverride, RestoresWhenAnAssertionEndsTheScope)
{
    g_counter = nullptr;
    EXPECT_FATAL_FAILURE(FailHalfway(), "ends the test early");
    EXPECT_EQ(g_counter, nullptr);
}

} // namespace
