// A fixture for tests of windows that need the program around them: the
// GUI, the embedded resources, an isolated profile and an application
// object (icons and the main window come through it).
#pragma once

#include "platform/gdi/GuiInit.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/ui/WinApp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace apptest {

class AppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::EnsureGuiApplication();
        RegisterEmbeddedResources();
    }
    void SetUp() override
    {
        if (!AfxGetApp())
            m_app = std::make_unique<CWinApp>("Test");
    }

    testsupport::IsolatedProfile m_profile;
    std::unique_ptr<CWinApp> m_app;
};

} // namespace apptest
