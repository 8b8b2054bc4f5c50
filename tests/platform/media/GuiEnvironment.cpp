// One application object and the program's resources for the whole test
// program (offscreen).
#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"

#include <gtest/gtest.h>

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        RegisterEmbeddedResources();
        platform::EnsureGuiApplication();
    }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
