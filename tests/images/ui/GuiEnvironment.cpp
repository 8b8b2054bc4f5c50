// One application object for the whole test program (offscreen).
#include "platform/gdi/GuiInit.h"

#include <gtest/gtest.h>

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { platform::EnsureGuiApplication(); }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
