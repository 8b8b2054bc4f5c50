// Makes sure a Qt application object exists, so that fonts, images and
// screens work in tools and tests that do not run the program's own
// application (a test calls it once before drawing).
#pragma once

namespace platform {

void EnsureGuiApplication();

} // namespace platform
