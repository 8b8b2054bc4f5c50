// The preview of the Hotspot and Marker dialogs: an image element of the
// dialog's own showing the picture being edited, stretched in proportion,
// without tracker or context menu.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/String.h"

#include <memory>

class CImage;
class CPmtStore;
class CWnd;

namespace images {

// Creates the preview as child 5000 of the dialog at rc and loads the file
// (an empty name or a picture that cannot be read leaves it empty).
std::unique_ptr<CImage> CreateEditorPreview(CWnd* pDialog, const RECT& rc, CPmtStore* pStore,
                                            const CString& strFileName);

} // namespace images
