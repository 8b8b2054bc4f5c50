// The file-name prompt behind Open and Save As of the document framework:
// the file dialog with the document template's filter and default
// extension; an open needs an existing file, a save asks before it
// replaces one.
#pragma once

#include "platform/core/String.h"

namespace platform {

// filterName: "Courses (*.qxc)", filterExt: ".qxc" (either may be empty).
// TRUE with path set when confirmed.
BOOL PromptFileName(bool open, CString& path, const CString& caption, const CString& filterName,
                    const CString& filterExt);

} // namespace platform
