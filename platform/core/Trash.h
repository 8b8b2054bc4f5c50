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

// An entry KeepInTrash made: its file and its description in the trash.
struct TrashEntry {
    std::string file;
    std::string info;
};
// Puts the present content of a file (native path) into the trash while the
// file stays where it is, for a file about to be replaced by a rename: the
// entry names the file's own path, so the desktop's Restore puts it back
// there. The entry is a second link to the file where the trash is on the
// file's own file system, else a copy (in the home trash when the file
// system has no trash of ours). A file the trash already links under its own
// path (kept by a replacement that never took place) is kept as it is:
// nothing is made. Returns 0 or the platform's error code; entry (may be
// NULL) receives what was made, empty when nothing was.
DWORD KeepInTrash(const std::string& nativePath, TrashEntry* entry = nullptr);
// Takes back an entry KeepInTrash made (the replacement did not happen).
void RemoveTrashEntry(const TrashEntry& entry);
// Whether the folder is the "files" or the "info" folder of a trash that
// this user's entries go to (the home trash, or a trash at the top of a
// disk: ".Trash-<uid>", ".Trash/<uid>"); part receives which.
bool IsTrashPart(const std::string& nativeFolder, std::string& part);

} // namespace platform
