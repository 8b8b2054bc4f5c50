// Windows made for one input are deleted when it is done: their deletion
// otherwise waits for an event loop that a fuzz run never enters, and every
// input would keep its windows to the end of the run. Declare one first in
// the input's function, so that it goes after everything else.
#pragma once

#include "platform/gdi/GuiInit.h"

namespace fuzzseeds {

struct DeleteWindowsAfterInput {
    DeleteWindowsAfterInput() = default;
    DeleteWindowsAfterInput(const DeleteWindowsAfterInput&) = delete;
    DeleteWindowsAfterInput& operator=(const DeleteWindowsAfterInput&) = delete;
    ~DeleteWindowsAfterInput() { platform::DeleteDestroyedWindows(); }
};

} // namespace fuzzseeds
