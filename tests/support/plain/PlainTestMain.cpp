// The main function of the test programs that link no windows: like the
// GUI test programs, a run reads and writes nothing of the user's (profile,
// data, cache and runtime folders of its own in a fresh folder, removed
// once the process has ended).
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testsupport::TempDir home(testsupport::TempDir::Lifetime::Process);
    testsupport::IsolateHome(home);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
