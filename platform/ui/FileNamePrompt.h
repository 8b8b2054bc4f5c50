// The file-name prompt behind Open and Save As of the document framework:
// the modal hook first (ModalKind::FileDialog, text = proposed path; IDOK
// takes the path the hook wrote back), then a Qt file dialog.
#pragma once

#include "platform/core/String.h"

namespace platform {

// filter: the platform's form "Courses (*.qxc)|*.qxc||" or a plain
// description; empty for all files. TRUE with path set when confirmed.
BOOL PromptFileName(bool open, CString& path, const CString& caption, const CString& filter);

} // namespace platform
