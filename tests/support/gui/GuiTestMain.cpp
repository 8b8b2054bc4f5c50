// The main function of the GUI test programs. It makes a run need nothing
// from the environment: the offscreen platform unless one is set, one
// application object, the program's resources, a profile, data and cache of
// its own in a fresh folder (removed once the process has ended, after the
// program's exit handlers have saved its settings there), and a modal hook
// that fails a test on any modal step the test did not say it expects
// (before each test, so that a test that leaves another hook behind does
// not change the next one).
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "tests/support/StrictModalHook.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class StrictModalListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::InstallStrictModalHook(); }
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::InstallStrictModalHook(); }
};

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::TempDir home(testsupport::TempDir::Lifetime::Process);
    testsupport::IsolateHome(home);
    ::testing::InitGoogleTest(&argc, argv);
    platform::EnsureGuiApplication();
    RegisterEmbeddedResources();
    ::testing::UnitTest::GetInstance()->listeners().Append(new StrictModalListener);
    return RUN_ALL_TESTS();
}
