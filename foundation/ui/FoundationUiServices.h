// The window layer's implementation of the services foundation's non-window
// units ask for; the application installs it at start-up.
#pragma once

#include "foundation/FoundationServices.h"

FoundationServices MakeFoundationUiServices();
