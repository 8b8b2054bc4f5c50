// The preview pictures of the media chooser and the media library: an image
// element that reads files from disk, keeps their aspect and fits them to
// its window, made in place of a placeholder control of a dialog.
#pragma once

#include "platform/core/Rect.h"
#include "platform/core/Types.h"

class CImage;
class CWnd;

// The placeholder's rectangle in the dialog's client coordinates, the
// placeholder hidden; the fallback when the dialog has no such control.
CRect TakePlaceholder(CWnd& dialog, UINT nId, const CRect& rcFallback);
// Null when the window could not be made.
CImage* CreatePreviewImage(CWnd& parent, const CRect& rc, UINT nId, DWORD dwExtraStyle, BOOL bCenter,
                           BOOL bAnimateGif);
// Frees the picture, destroys the window and the element; null after.
void DestroyPreviewImage(CImage*& pImage);
