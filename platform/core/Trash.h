// The desktop's trash, laid out as freedesktop.org desktops share it.
#pragma once

#include "platform/core/Handles.h"

#include <string>

namespace platform {

// Moves a file or folder (native path) into the trash:
// $XDG_DATA_HOME/Trash (default ~/.local/share/Trash) when it is on the same
// file system, else the trash at the top of its own file system. Returns 0
// or the platform's error code.
DWORD MoveToTrash(const std::string& nativePath);
// The home trash folder.
std::string GetHomeTrashFolder();

} // namespace platform
