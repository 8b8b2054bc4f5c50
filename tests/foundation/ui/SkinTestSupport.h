// Shared pieces of the skinned-window tests: the program's resources and
// skin loaded (with test templates when a script is given), and a pixel of
// a skin piece.
#pragma once

#include "foundation/ui/SkinBitmaps.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/resources/EmbeddedFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/GuiApplication.h"

namespace skintest {

// For SetUpTestSuite.
inline void LoadSkin(const char* script = nullptr)
{
    platform::EnsureGuiApplication();
    RegisterEmbeddedResources();
    if (script)
        platform::SetResourceScriptForTesting(script);
    LoadSkinBitmaps();
}

inline COLORREF PixelOf(CBitmap& bitmap, int x, int y)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    COLORREF c = dc.GetPixel(x, y);
    dc.SelectObject(pOld);
    return c;
}

} // namespace skintest
